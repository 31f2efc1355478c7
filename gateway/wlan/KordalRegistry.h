#pragma once
// The registry of known WLAN units (ListViewKordal, one row per works number) and its
// state file "Kordal.stm". Rows: caption = works number, then the columns below.

#include "order/OrderClass.h"
#include "platform/ListView.h"

#include <QString>

namespace korvel {

namespace KordalColumn {
enum : int { NAME = 0, ID = 1, QUALITY = 2, FIRMWARE = 3, IP = 4, WLAN = 5, DATE_TIME = 6, COUNT = 7 };
}

// The quality a new unit gets until the user chooses one.
inline constexpr char KordalDefaultQuality[] = "011";
inline constexpr char KordalStateFileName[] = "Kordal.stm";

// "Kordal" (3), "JYX" (4), "unknown".
QString KordalTypeName(int unitType);
// 1 + the highest ID in use.
int NextKordalId(const ListView& registry);
// Appends a unit from the record (works number, type, firmware, IP, WLAN, date + time);
// returns its row.
int AddKordalUnit(ListView& registry, const TOrderClass& record);
// A known unit's announcement: firmware, IP, WLAN and time change; ID and quality stay.
void UpdateKordalAnnouncement(ListView& registry, int row, const TOrderClass& record);

// The whole registry, written atomically; false with the reason when it could not be.
bool SaveKordalRegistry(const ListView& registry, const QString& path, QString* error);
// Replaces the rows with the file's; a file that is not a registry leaves the rows as they
// were and returns false with the reason.
bool LoadKordalRegistry(ListView& registry, const QString& path, QString* error);

}  // namespace korvel

/*
 * Builds and stores the rows of the WLAN unit registry. It names a unit type, hands out IDs, adds
 * or refreshes a unit from a decoded record, and writes or reads the whole list through the shared
 * list file format. The caller owns the ListView, and no state is kept between calls.
 */
#include "wlan/KordalRegistry.h"

#include "order/ListFileFormat.h"
#include "platform/AtomicFileWriter.h"
#include "wlan/DvxngMessage.h"

#include <QFile>

#include <vector>

namespace korvel {

namespace {
const QString RegistryListName = QStringLiteral("ListViewKordal");
}  // namespace

QString KordalTypeName(int unitType)
{
    if (unitType == Dvxng::UnitTypeKordal)
        return QStringLiteral("Kordal");
    if (unitType == Dvxng::UnitTypeJyx)
        return QStringLiteral("JYX");
    return QStringLiteral("unknown");
}

int NextKordalId(const ListView& registry)
{
    int highest = 0;
    // A non-numeric ID reads as 0, and an empty registry gives 1. Only the highest ID counts, so
    // IDs 1, 2 and 5 give 6 and gaps are not refilled; after the row with 5 is deleted, the next
    // ID is 3.
    for (const ListItem& item : registry)
        highest = std::max(highest, item.subItem(KordalColumn::ID).toInt());
    return highest + 1;
}

int AddKordalUnit(ListView& registry, const TOrderClass& r)
{
    QStringList columns(KordalColumn::COUNT);
    columns[KordalColumn::NAME] = KordalTypeName(r.DispenserTyp);
    columns[KordalColumn::ID] = QString::number(NextKordalId(registry));
    columns[KordalColumn::QUALITY] = QString::fromLatin1(KordalDefaultQuality);
    columns[KordalColumn::FIRMWARE] = r.DispenserFirmware;
    columns[KordalColumn::IP] = r.ClientIP;
    columns[KordalColumn::WLAN] = r.DispenserWLAN;
    // Date and time come from the record; for an announcement DecodeUdpData fills them from the
    // gateway's clock.
    columns[KordalColumn::DATE_TIME] = r.Datum + QLatin1Char(' ') + r.Zeit;
    return registry.add(r.DispenserNummer, columns);
}

void UpdateKordalAnnouncement(ListView& registry, int row, const TOrderClass& r)
{
    registry.setSubItem(row, KordalColumn::FIRMWARE, r.DispenserFirmware);
    registry.setSubItem(row, KordalColumn::IP, r.ClientIP);
    registry.setSubItem(row, KordalColumn::WLAN, r.DispenserWLAN);
    registry.setSubItem(row, KordalColumn::DATE_TIME, r.Datum + QLatin1Char(' ') + r.Zeit);
}

bool SaveKordalRegistry(const ListView& registry, const QString& path, QString* error)
{
    std::vector<ListRowText> rows;
    rows.reserve(registry.count());
    // Each row is copied as its caption plus its subitems, the form SerializeListRows takes.
    for (const ListItem& item : registry)
        rows.push_back({item.caption(), item.subItems()});
    return AtomicFileWriter::write(path, SerializeListRows(RegistryListName, registry.columnHeaders(), rows), error);
}

bool LoadKordalRegistry(ListView& registry, const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    std::vector<ListRowText> rows;
    if (!ParseListRows(file.readAll(), rows, error))
        return false;
    // The rows are cleared only after the whole file has parsed, so a file that cannot be opened
    // or parsed leaves the registry as it was.
    registry.clear();
    for (const ListRowText& row : rows)
        registry.add(row.caption, row.subItems);
    return true;
}

}  // namespace korvel

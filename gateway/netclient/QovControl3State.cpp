// The order list control's state files in SaveDir: "vehicle.dat" and "state.dat", each a
// sequence of SEND record images (SaveTo / LoadFrom). They are rewritten atomically, so
// a crash during a write leaves the previous state; an unreadable file is kept aside and
// the control starts without it.

#include "netclient/QovControl3.h"
#include "netclient/QovStateFile.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>

namespace korvel {

namespace {

// 5,000 orders of 4096 bytes are 20 MB; anything far larger is no state file of ours.
constexpr qint64 MaxStateFileBytes = 64 * 1024 * 1024;

const QString VehicleFile = QStringLiteral("vehicle.dat");
const QString StateFile = QStringLiteral("state.dat");
const QString CrashText = QStringLiteral("aborted due to crashed application");

template <typename List>
bool imagesOf(const List& list, QByteArray& out)
{
    std::vector<IQovSend*> records;
    records.reserve(list.size());
    for (const auto& entry : list)
        records.push_back(entry->Send.get());
    return SaveSendImages(records, out);
}

}  // namespace

void TQovControl3::WriteStateFiles()
{
    QByteArray vehicles;
    QByteArray orders;
    QString error;
    bool written = QDir().mkpath(saveDir_);
    if (written && (!imagesOf(FVehicleList, vehicles) || !imagesOf(FOrderList, orders))) {
        error = QStringLiteral("a record cannot be saved");
        written = false;
    }
    written = written && AtomicFileWriter::write(saveDir_ + VehicleFile, vehicles, &error) &&
              AtomicFileWriter::write(saveDir_ + StateFile, orders, &error);
    if (written)
        return;
    WriteLog(QStringLiteral("TQovControl3: saving state in ") + saveDir_ + QStringLiteral(": ") + error);
    Dialogs::messageBox(QStringLiteral("Can't write to ") + saveDir_,
                        QStringLiteral("TQovControl3: Error saving state"), DlgOk, DialogIcon::Error);
}

bool TQovControl3::LoadStateFile(const QString& path, QChar refId, std::vector<QovPtr<IQovSend>>& records)
{
    records.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    QString error;
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly))
        error = file.errorString();
    else if (file.size() > MaxStateFileBytes)
        error = QStringLiteral("%1 bytes is too large for a state file").arg(file.size());
    else
        bytes = file.readAll();
    file.close();
    if (error.isEmpty())
        LoadSendImages(bytes, refId, records, &error);
    if (error.isEmpty())
        return true;
    WriteLog(QStringLiteral("TQovControl3: ") + path + QStringLiteral(": ") + error);
    records.clear();
    SetUnreadableAside(path);
    return false;
}

// The next write would overwrite the unreadable file; keep it for a person to look at.
void TQovControl3::SetUnreadableAside(const QString& path)
{
    const QString aside =
        path + QStringLiteral(".unreadable-") + Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (QFile::rename(path, aside))
        WriteLog(QStringLiteral("TQovControl3: kept as ") + aside);
    else
        WriteLog(QStringLiteral("TQovControl3: cannot keep ") + path + QStringLiteral(" as ") + aside);
}

void TQovControl3::RestoreState()
{
    // Dirty as the last stop left it: a window that was only left and entered again wrote
    // 0, so its active order resumes instead of being aborted as after a crash.
    if (!iniPath_.isEmpty() && ini_.load())
        FOldDirty = ini_.readInteger(QStringLiteral("QOV"), QStringLiteral("Dirty"), 0);
    EmptyOrderLists();
    FVehicleList.clear();
    std::vector<QovPtr<IQovSend>> records;
    LoadStateFile(saveDir_ + VehicleFile, u'3', records);
    for (auto& record : records) {
        auto entry = std::make_unique<TQovVehicleEntry>();
        entry->Send = std::move(record);
        RefreshVehicleEntry(*entry, NormalizePlate);
        FVehicleList.push_back(std::move(entry));
    }
    LoadStateFile(saveDir_ + StateFile, u'5', records);
    for (auto& record : records) {
        TQovOrderEntry* entry = MakeOrderEntry(std::move(record));
        if (orderIndex_.contains(OrderMatchKey(entry->Order, entry->Pos)))
            delete entry;  // a position twice: the first one counts
        else
            InsertOrder(entry);
    }
    UpdateGridRows();
    SortCurrent();

    std::vector<TQovOrderEntry*> active;
    for (TQovOrderEntry* entry : FOrderList)
        if (IsOwnActive(*entry))
            active.push_back(entry);
    bool aborted = false;
    for (TQovOrderEntry* entry : active) {
        FPos = entry->Pos;
        FOrder = entry->Order;
        FVehicle = entry->LicPlate;
        FSelOrderCache = -1;
        ++FDirty;
        QovPtr<IQovOrder> order = OrderOf(entry->Send.get());
        QString fileName;
        if (FOldDirty < 1) {
            FIsLocked = true;
            if (OnResume)
                OnResume(this, entry->Send.get(), order.get(), fileName);
        } else {
            if (OnCrash)
                OnCrash(this, entry->Send.get(), order.get(), fileName);
            FIsRestoring = true;
            AbortOrder(u'5', CrashText, fileName);
            FIsRestoring = false;
            aborted = true;
        }
        WriteDirty();
    }
    // The aborted orders must not come back as active after another stop.
    if (aborted)
        WriteStateFiles();
}

}  // namespace korvel

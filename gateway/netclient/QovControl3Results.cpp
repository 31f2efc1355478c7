// The order list control's results and list access: sending a result file, removing
// result records, emptying the lists, and reading records by index.

#include "netclient/QovControl3.h"

#include <QFile>

namespace korvel {

namespace {

// Holds a file path of the data block plus the NUL.
constexpr int PathBufferChars = QOV_DATA_CHARS + 1;

// Gives the file name stored in a record's data only when the data type is 'F' and the created
// data object is a file; anything else gives an empty string, which callers take as no file to
// remove.
QString fileOf(IQovSend* send)
{
    if (!send || send->GetDataType() != u'F')
        return {};
    QovPtr<IQovData> data(send->CreateData());
    if (!data || data->GetObjType() != FILE_OBJ)
        return {};
    QOVCHAR path[PathBufferChars] = {};
    static_cast<IQovFile*>(data.get())->GetFileName(path);
    return QString::fromUtf16(path);
}

}  // namespace

// Uses OrderDId's service entry, created by ServiceEntry when not yet known, or with an empty
// OrderDId the first non-order entry. The record goes out as an insert under id '5' when the
// reference has an order, and again under '3' when it has a plate. Only the order send's result is
// returned, so a plate-only reference returns -1 even after sending.
int TQovControl3::StoreResult(IQovReference* RefObj, int Pos, const QString& OrderDId, const QString& ResText,
                              const QString& Filename)
{
    TQovServInfo3* entry = OrderDId.isEmpty() ? nullptr : FindServiceEntry(OrderDId);
    if (!entry && !OrderDId.isEmpty())
        entry = ServiceEntry(OrderDId);
    if (!entry) {
        for (const auto& e : FServInfoList)
            if (e->SType != TQovServType::stOrder) {
                entry = e.get();
                break;
            }
    }
    if (!entry || !RefObj)
        return -1;
    TQovSimpleService3* service = SendOnlyService(*entry, u'0');
    QovPtr<IQovReference> ref(CreateQovReference(RefObj));
    QovPtr<IQovSend> send(CreateQovSend(nullptr));
    QovPtr<IQovFile> file(CreateQovFile(QovStr(Filename)));
    int result = -1;
    if (ref && send && file) {
        ref->SetId(u'5');
        send->SetReference(ref.get());
        send->SetPos(Pos);
        send->SetResult(QovStr(ResText));
        send->SetOperation(u'I');
        send->SetData(file.get());
        service->Login();
        if (!QovText(ref->GetOrder()).isEmpty())
            result = service->SendData(send.get(), false);
        if (!QovText(ref->GetLicPlate(0)).isEmpty()) {
            ref->SetId(u'3');
            send->SetReference(ref.get());
            service->SendData(send.get(), false);
        }
    }
    // Once an entry is found, its service is disposed on every path, even when building the
    // objects failed.
    DisposeService(entry->Service);
    return result;
}

// Acts only in history mode and on a valid index. With FromNet, a copy of the record goes out as a
// delete to the service named in the entry, when that service entry exists; the local file and
// entry are removed in every case.
void TQovControl3::DeleteResult(int Index, bool FromNet)
{
    if (mode_ != TMode::mHistory || Index < 0 || Index >= static_cast<int>(FResultList.size()))
        return;
    TQovResultEntry& entry = *FResultList[Index];
    if (FromNet) {
        if (TQovServInfo3* service = ServiceEntry(entry.ServiceDId)) {
            QovPtr<IQovSend> copy(CreateQovSend(entry.Send.get()));
            copy->SetOperation(u'D');
            copy->SetDataType(u'D');
            TQovSimpleService3* sender = SendOnlyService(*service, u'0');
            sender->Login();
            sender->SendData(copy.get(), false);
            sender->Logout();
            DisposeService(service->Service);
        }
    }
    if (const QString file = fileOf(entry.Send.get()); !file.isEmpty())
        QFile::remove(file);
    FResultList.erase(FResultList.begin() + Index);
    UpdateGridRows();
}

// Removes each result's file from disk, then the list, but does not refresh the grid; ClearList
// does that.
void TQovControl3::DeleteAllResults()
{
    for (const auto& entry : FResultList)
        if (const QString file = fileOf(entry->Send.get()); !file.isEmpty())
            QFile::remove(file);
    FResultList.clear();
}

void TQovControl3::ClearList()
{
    // Throws with text 35 while an own order is active, leaving every list unchanged.
    if (OwnOrderIsActive())
        throw EDeleteDisabled(Str(35).toStdString());
    if (mode_ == TMode::mHistory) {
        DeleteAllResults();
    } else {
        EmptyOrderLists();
        FVehicleList.clear();
    }
    UpdateGridRows();
    InvalidateGrid();
}

IQovSend* TQovControl3::GetSendObj(int Index) const
{
    const auto& list = curList();
    if (Index < 0 || Index >= static_cast<int>(list.size()))
        throw ENoSuchOrder("Internal error: No such order, index \"" + std::to_string(Index) + "\" out of bounds");
    return list[Index]->Send.get();
}

IQovSend* TQovControl3::GetResult(int Index) const
{
    if (Index < 0 || Index >= static_cast<int>(FResultList.size()))
        return nullptr;
    return FResultList[Index]->Send.get();
}

QString TQovControl3::GetResultFile(int Index) const
{
    return fileOf(GetResult(Index));
}

// True when some vehicle record has the same plate as the entry at Index, ignoring case; an empty
// plate or a bad index gives false.
bool TQovControl3::HasVehicle(int Index) const
{
    const auto& list = curList();
    if (Index < 0 || Index >= static_cast<int>(list.size()) || list[Index]->LicPlate.isEmpty())
        return false;
    const QString& plate = list[Index]->LicPlate;
    return std::any_of(FVehicleList.begin(), FVehicleList.end(),
                       [&](const auto& v) { return v->LicPlate.compare(plate, Qt::CaseInsensitive) == 0; });
}

// Uses FVehicle when set, else the selected entry's plate, and returns the first matching record
// whose data is a vehicle object; release hands that object to the caller.
IQovVehicle* TQovControl3::GetVehicle()
{
    const int index = GetSelOrder();
    if (index < 0)
        return nullptr;
    const QString plate = FVehicle.isEmpty() ? curList()[index]->LicPlate : FVehicle;
    for (const auto& v : FVehicleList) {
        if (plate.isEmpty() || v->LicPlate.compare(plate, Qt::CaseInsensitive) != 0)
            continue;
        QovPtr<IQovData> data(v->Send->CreateData());
        if (data && data->GetObjType() == VEHICLE_OBJ)
            return static_cast<IQovVehicle*>(data.release());
    }
    return nullptr;
}

}  // namespace korvel

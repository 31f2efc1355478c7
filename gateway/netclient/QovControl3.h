#pragma once
// TQovControl3, the order list control: keeps the workshop orders (mOrders) or the result
// records of several result services (mHistory) of the ravelink network, through services
// of its own described in its own INI file, and shows them in a draw grid (OrderGrid.h).
// In mOrders its owner selects an order and starts, updates, finishes, interrupts, marks
// unfinished or aborts it; the orders are kept in state files in SaveDir, so that an order
// that was active when the program stopped is resumed at the next activation - or aborted,
// when [QOV] Dirty shows that the program did not stop normally.
//
// Life of an own order (the selected one):
//
//   ' '/'I' (/'F' with UseFinished) --StartOrder--> 'A'  Dirty+1, state files written
//   'A' --UpdateOrder--> 'A'                              state files written
//   'A' --FinishOrder/InterruptOrder/UnFinishOrder/AbortOrder--> 'F'/'I'/'!'/'T'
//                                                         Dirty-1, state files written
//   program stops:  Deactivate writes Dirty 0 and the state files
//   activation with 'A' own orders in "state.dat" (Restore):
//        Dirty 0   --> OnResume, the order stays selected and active
//        Dirty > 0 --> OnCrash, AbortOrder('5', "aborted due to crashed application")
//
// Main thread only: all work happens in timer events and the services' events.

#include "netclient/OrderGrid.h"
#include "netclient/QovControl3Entries.h"
#include "netclient/QovServiceInfo3.h"
#include "platform/Controls.h"
#include "platform/IniFile.h"
#include "platform/Timer.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace korvel {

enum class TMode { mOrders, mHistory };
enum class TResultInfo { riOrderDid, riInfoText };
enum class TResultRef { rrLicensePlate, rrVehicleIdentification, rrOrder };

// ClearList while an own order is active.
class EDeleteDisabled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// GetSendObj with an index beyond the current list.
class ENoSuchOrder : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class TQovControl3 : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TQovControl3* Sender)>;
    using TCountEvent = std::function<void(TQovControl3* Sender, int count)>;
    // A handler that sets Suppress takes the record over (it is neither taken in nor freed).
    using TBeforeDataEvent =
        std::function<void(TQovControl3* Sender, IQovSend* SendObj, QChar Operation, bool& Suppress)>;
    using TBeforeDeleteEvent = std::function<void(TQovControl3* Sender, IQovSend* SendObj, bool Selected)>;
    using TOrderEvent =
        std::function<void(TQovControl3* Sender, IQovSend* SendObj, IQovOrder* OrderObj, QString& FileName)>;
    using LogWriter = std::function<void(const QString&)>;

    static constexpr unsigned DefaultOtherOrderColor = 12713983;  // light yellow (BGR)
    static constexpr unsigned DefaultSelOrderColor = 12632256;    // silver (BGR)

    explicit TQovControl3(QObject* parent = nullptr);
    ~TQovControl3() override;
    TQovControl3(const TQovControl3&) = delete;
    TQovControl3& operator=(const TQovControl3&) = delete;

    // ---- Published properties ---------------------------------------------------------
    QString About() const { return QStringLiteral("Version 5.3.0.220"); }
    void setAbout(const QString&) {}
    bool Active() const { return active_; }
    void setActive(bool active);
    QString Address() const;
    void setAddress(const QString& address);
    bool DeleteOnQuery = false;
    TDrawGrid* Display() const { return display_; }
    void setDisplay(TDrawGrid* grid);
    bool DisplayAll() const { return displayAll_; }
    void setDisplayAll(bool all);
    QString DLoc() const { return FDLoc; }
    QString Filter;
    QString IniFile() const { return iniPath_; }
    void setIniFile(const QString& path);
    TLedPanel* Led() const { return led_; }
    void setLed(TLedPanel* led);
    TMode Mode() const { return mode_; }
    void setMode(TMode mode);
    bool MultiOrderSelect = false;
    bool NormalizePlate = false;
    int OrderCount() const { return static_cast<int>(curList().size()); }
    unsigned OtherOrderColor = DefaultOtherOrderColor;
    bool QueryOnStart = true;
    int ResultCount() const { return static_cast<int>(FResultList.size()); }
    TResultInfo ResultInfo = TResultInfo::riInfoText;
    TResultRef ResultRef = TResultRef::rrLicensePlate;
    QString SaveDir() const { return saveDir_; }
    void setSaveDir(const QString& dir);
    unsigned SelOrderColor = DefaultSelOrderColor;
    bool ShowVehicle = false;
    TSortMode SortMode() const { return sortMode_; }
    void setSortMode(TSortMode mode);
    TLabel* Status() const { return status_; }
    void setStatus(TLabel* status);
    int Timeout() const { return timeoutMs_; }
    void setTimeout(int ms);
    bool UseFinished = false;
    // Device key every service of the control logs in with (20 characters).
    QString ServiceKey = QStringLiteral("KORVEL-ORDER-CONTROL");

    // ---- Events -----------------------------------------------------------------------
    TBeforeDataEvent OnBeforeDataReceived;
    TBeforeDeleteEvent OnBeforeDelete;
    TNotifyEvent OnConnect;
    TNotifyEvent OnConnectionLost;
    TNotifyEvent OnDataReceived;
    TCountEvent OnQuery;
    TCountEvent OnQueryEnd;
    TOrderEvent OnStarted, OnUpdated, OnFinished, OnInterrupted, OnUnFinished, OnTerminated, OnResume, OnCrash;

    // Where the control's own diagnostics go (unreadable state files and the like).
    void SetLog(LogWriter log) { log_ = std::move(log); }

    // ---- Operations ---------------------------------------------------------------------
    int StartOrder();
    int UpdateOrder();
    int FinishOrder(QChar ResCode, const QString& ResText, const QString& FileName);
    int AbortOrder(QChar ResCode, const QString& ResText, const QString& FileName);
    int InterruptOrder();
    int UnFinishOrder(QChar ResCode, const QString& ResText, const QString& FileName);
    int InsertSend(IQovSend* SendObj);
    int QueryOrder(const QString& OrderStr, int Pos);
    int QueryVehicle(const QString& LicPlate);
    int QueryResult(const QString& DId, const QString& Item, int Limit);
    void AbortQuery();
    int SearchOrder(int Start, const QString& OrderStr, int& Pos, bool Query);
    int StoreResult(IQovReference* RefObj, int Pos, const QString& OrderDId, const QString& ResText,
                    const QString& Filename);
    void DeleteResult(int Index, bool FromNet);
    void ClearList();
    IQovSend* GetSendObj(int Index) const;
    IQovSend* GetResult(int Index) const;
    QString GetResultFile(int Index) const;
    // A copy of the selected order's vehicle record (the caller frees it), or null.
    IQovVehicle* GetVehicle();
    bool HasVehicle(int Index) const;
    int GetSelOrder();
    void SetSelOrder(int Value);
    int GetDispIndex() const;
    void SortList(bool Up);
    void DispResize();

    // ---- Display (read by the view) ----------------------------------------------------
    TGridCell Cell(int col, int row) const;
    static bool SortUp();  // the direction shared by all controls of the program
    // The grid's handlers, as the widget's events call them.
    void GridKeyUp();
    void GridMouseUp(int col, int row);
    void GridMouseMove();
    // The string table (ids 1 to 35); empty for other ids.
    static QString Str(int id);

    // Diagnostics and tests.
    int Dirty() const { return FDirty; }
    bool QueryIsRunning() const { return FQueryIsRunning; }
    bool Initialised() const { return FInitDone; }
    const std::vector<std::unique_ptr<TQovServInfo3>>& ServInfoList() const { return FServInfoList; }
    TQovSimpleService3* OrderService() const { return FOrderService; }
    int VehicleCount() const { return static_cast<int>(FVehicleList.size()); }

private:
    // ---- INI file and services (QovControl3Ini.cpp) ----
    bool ReadIniFile();
    void ShowError(const QString& text) const;
    QString IniError(const QString& what) const;
    TQovServInfo3* ServiceEntry(const QString& did);
    TQovServInfo3* FindServiceEntry(const QString& did) const;
    TQovSimpleService3* CreateService(TQovServInfo3& entry, QChar resend);
    TQovSimpleService3* SendOnlyService(TQovServInfo3& entry, QChar resend);
    void AnnounceService(TQovServInfo3& entry);
    void AttachEvents(TQovSimpleService3* service);
    void DisposeService(std::unique_ptr<TQovSimpleService3>& service);
    void WriteDirty();
    void ReadColumnWidths();
    void WriteColumnWidths();
    bool IsOwnService(const QString& orderDId) const;

    // ---- network events and records (QovControl3Receive.cpp) ----
    void ServiceEvent(TQovSimpleService3* sender, QOV_NOTIFY reason);
    QString StateText(TQovSimpleService3* service) const;
    void StatusTimerFired();
    void TakeRecordIn(QovPtr<IQovSend> record);
    void TakeOrder(QovPtr<IQovSend> record, QChar operation);
    void TakeVehicle(QovPtr<IQovSend> record, QChar operation);
    void TakeResult(QovPtr<IQovSend> record, QChar operation);
    TQovOrderEntry* MakeOrderEntry(QovPtr<IQovSend> record);
    void InsertOrder(TQovOrderEntry* entry);
    void InsertOwnOrder(TQovOrderEntry* entry);
    void ReplaceOrder(TQovOrderEntry* old, TQovOrderEntry* entry);
    void RemoveOrder(TQovOrderEntry* entry);
    bool PassesFilter(const TQovOrderEntry& entry) const;
    void AfterOrderListChange(TQovOrderEntry* changed);

    // ---- queries (QovControl3Queries.cpp) ----
    void QueryStepEnd();
    void QueryTimedOut();
    void EmptyOrderLists();
    QChar ResultRefId() const;

    // ---- order operations (QovControl3Orders.cpp) ----
    // The selected order's entry and its order data; null when none is selected (or no
    // order service exists).
    TQovOrderEntry* SelectedOrder(QovPtr<IQovOrder>& order);
    int ChangeActiveOrder(QChar state, QChar ResCode, const QString& ResText, const QString& FileName);
    int ChangeResumedOrder(const QString& ResText, const QString& FileName);
    int SendOrder(IQovSend* send);
    const TOrderEvent& StateEvent(QChar state) const;
    void ForgetSelection();
    bool OwnOrderIsActive() const;
    bool IsOwnActive(const TQovOrderEntry& entry) const;
    int IndexInCurList(const TQovOrderEntry* entry) const;

    void DeleteAllResults();

    // ---- state files (QovControl3State.cpp) ----
    void WriteStateFiles();
    void RestoreState();
    bool LoadStateFile(const QString& path, QChar refId, std::vector<QovPtr<IQovSend>>& records);
    void SetUnreadableAside(const QString& path);

    // ---- display (QovControl3Display.cpp) ----
    void SetupGrid();
    void UpdateGridRows();
    void InvalidateGrid();
    void ShowLed(TLedColor color);
    void UpdateStatusLine(bool force = false);
    QString OrderLine(const TQovOrderEntry& entry) const;
    QString HistoryLine(const TQovResultEntry& entry) const;
    TGridCell OrderCell(int col, const TQovOrderEntry& entry, int row) const;
    TGridCell ResultCell(int col, const TQovResultEntry& entry) const;
    void SortCurrent();
    void PlaceSorted(TQovOrderEntry* entry);

    void WriteLog(const QString& text) const;

    const std::vector<TQovOrderEntry*>& curList() const { return displayAll_ ? FOrderList : FOurOrderList; }
    std::vector<TQovOrderEntry*>& curList() { return displayAll_ ? FOrderList : FOurOrderList; }

    // Lists: FOrderList owns its entries; FOurOrderList is a subset of them.
    std::vector<TQovOrderEntry*> FOrderList;
    std::vector<TQovOrderEntry*> FOurOrderList;
    QHash<QString, TQovOrderEntry*> orderIndex_;  // FOrderList by order number and position
    std::vector<std::unique_ptr<TQovVehicleEntry>> FVehicleList;
    std::vector<std::unique_ptr<TQovResultEntry>> FResultList;
    std::vector<std::unique_ptr<TQovServInfo3>> FServInfoList;
    TQovSimpleService3* FOrderService = nullptr;  // owned by its entry

    Timer FTimer1;  // status refresh, one-shot
    Timer FTimer2;  // query time-out

    korvel::IniFile ini_;
    QString iniPath_;
    QString saveDir_ = QStringLiteral("Save/");
    QString address_;
    TMode mode_ = TMode::mOrders;
    TSortMode sortMode_ = TSortMode::sOrder;
    int timeoutMs_ = 5000;
    bool active_ = false;
    bool displayAll_ = false;
    bool curSorted_ = false;

    bool FInitDone = false;
    bool FDebug = false;
    QString FDLoc;
    int FDirty = 0;
    int FOldDirty = 0;
    bool FIsLocked = false;
    bool FIsRestoring = false;
    bool FQueryIsRunning = false;
    bool FAbortQuery = false;
    int FQOrderCount = 0;
    int FQHistCount = 0;
    int FDataServCount = 0;
    int FSelOrderCache = -1;
    int FPos = 0;
    QString FOrder;
    QString FVehicle;
    QString FQovState;
    int serviceEventDepth_ = 0;

    QPointer<TDrawGrid> display_;
    QPointer<TLedPanel> led_;
    QPointer<TLabel> status_;
    int lastStatusRow_ = -1;
    QVector<int> orderWidths_{75, 75, 75, 75};
    QVector<int> histWidths_{75, 75, 75};

    LogWriter log_;
};

}  // namespace korvel

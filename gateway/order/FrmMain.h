#pragma once
// TFormMain, the main form: owns the order lists and drives the gateway. One class,
// implemented across files named by concern:
//   order/OrderLists.cpp      the lists, their columns, LookupSend, user-list refresh, dumps
//   order/OrderListFiles.cpp  "Orderlist.dat" / "ExOrderlist.dat"
//   order/ReleaseCheck.cpp    AuftragsfreigabePruefen and the release dispatch
// Further parts of the form add their own block below and their own .cpp file.
//
// Everything here runs on the main thread.

#include "order/FrmMainPorts.h"
#include "order/ListFileFormat.h"
#include "order/OrderClass.h"
#include "platform/Controls.h"
#include "platform/ListView.h"
#include "platform/Timer.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

struct IQovSend;
struct IQovOrder;

namespace korvel {

// Sub-item indexes (0 = first column after the caption) of the order lists.
namespace RvlColumn {
enum : int { POS = 0, QOVTXOM = 1, RESULT = 2, STATUS = 3, SOLL = 4, IST = 5 };
}
namespace RequestColumn {
enum : int { DATE = 0, MENGE = 1, GERAET = 2, POINT = 3, QUALITY = 4, USERNAME = 5, POS = 6, KOMM = 7 };
}
namespace ActiveColumn {
enum : int { ORDER = 0, DATE_TIME = 1, ABG_MENGE = 2, QUALITY = 3, POS = 4, USERNAME = 5, STATUS = 6,
             GERAET = 7, RESULT = 8, KOMM = 9 };
}

class TFormMain : public QObject {
    Q_OBJECT
public:
    explicit TFormMain(QObject* parent = nullptr);
    ~TFormMain() override;

    // ---- Collaborators (order/FrmMainPorts.h) ------------------------------------------
    void SetPorts(const FrmMainPorts& ports) { ports_ = ports; }
    const FrmMainPorts& Ports() const { return ports_; }

    // ---- Main-form state read across parts -------------------------------------------
    bool DEBUG = false;         // status output on
    bool bSaveLOG = false;      // serial data log on
    bool POLLING_START = true;  // start controller polling at the next user-list rebuild
    QString DirUserData;        // settings folder, with trailing separator
    QLocale Locale;             // local number and date format of all list cells

    // ---- Order lists (OrderLists.cpp) -------------------------------------------------
    ListView ListViewRVL;           // network order positions; each row owns its IQovSend and
                                    // enters through RvlRowFill (LookupSend relies on it)
    ListView ListViewUser;          // display copy of ListViewRVL
    ListView ListViewOrderRequest;  // release requests waiting for the check
    // Released and running dispensings, one row per key point + device. Life of a row:
    //   release check ---> "A" --device reports the order active--> "D"
    //   "A"/"D" --end or interruption--> "R" --result delivered to the network--> removed
    // Rows survive restarts in "Orderlist.dat"; "R" rows are results still owed.
    ListView ListViewActiveOrders;
    ListView ListViewKordalOrder;   // WLAN meter orders (filled by the WLAN link)
    TEdit* const EditAuftragsnummerAbfrage;  // order-number search field of the network tab
    TCheckBox* const CheckBoxDebugListView;  // hidden "Debug ListView"
    Timer TimerUserListe;                    // one-shot display-copy refresh, 50 ms

    // Result code character of an order as the RESULT text; order state as STATUS letter.
    static QString ResultCodeText(char16_t code);
    static QString OrderStateLetter(char16_t state);

    // The ListViewRVL row whose send object equals send (QovCmp), its sub-items cleared;
    // -1 for none.
    int LookupSend(IQovSend* send);
    // Fills a ListViewRVL row (-1: a new one) from an order send object and its order data:
    // caption, attached object (a different old one is released), sub-items. Takes
    // ownership of send; returns the row's index.
    int RvlRowFill(int row, IQovSend* send, IQovOrder* order);
    // The ListViewRVL sub-items of an order position.
    QStringList RvlRowTexts(IQovSend* send, IQovOrder* order) const;
    IQovSend* RvlRowSend(int row) const;

    void TimerUserListeTimer();
    // Deletes the last ListViewActiveOrders row with this key and the WLAN link's entry.
    void ListViewActiveOrdersReplace(const QString& key, const TOrderClass& record);
    void DebugListViews();
    void WriteOrderRecordLog(const QString& label, const TOrderClass& record);

    // ---- Saved order lists (OrderListFiles.cpp) ---------------------------------------
    // Both files, "Orderlist.dat" first; false when one could not be written (logged).
    bool SaveOrderLists();
    // Both files, replacing the rows; a missing file is created empty.
    void LoadOrderLists();
    QString OrderListPath() const;
    QString ExOrderListPath() const;

    // ---- Release check (ReleaseCheck.cpp) ---------------------------------------------
    Timer TimerOrderRequest;  // one-shot, 15 s after a request; initially off
    void TimerOrderRequestTimer();
    void AuftragsfreigabePruefen();
    // Records travel by value: each holder keeps its own copy.
    void AuftragsfreigabeFreigeben(TOrderClass record);
    void AuftragsfreigabeAblehnen(TOrderClass record);
    void AuftragsfreigabeSenden(TOrderClass record);

signals:
    // The user-list rebuild found POLLING_START set: start the controller polling.
    void ControllerPollingStartDue();

private:
    void WriteLog(const QString& text) const;

    // Order lists
    void CopyRvlRowToUser(int row);

    // Saved order lists
    bool SaveOrderList(const QString& path, const QString& listName, const ListView& list);
    void LoadOrderList(const QString& path, const QString& listName, ListView& list);
    void SetUnreadableListAside(const QString& path);

    // Release check
    struct ReleaseRequest;
    struct ReleaseScan;
    ReleaseRequest ReadReleaseRequest(const ListRowText& row) const;
    void FillRecordFromRequest(const ReleaseRequest& request, TOrderClass& record) const;
    void CheckReleaseRequest(const ReleaseRequest& request, TOrderClass& record);
    enum class RowMatch { None, Category, Exact };
    ReleaseScan ScanRvlForRequest(const ReleaseRequest& request) const;
    RowMatch EvaluateRvlRow(const ReleaseRequest& request, const ListItem& item, ReleaseScan& scan) const;
    bool ActivateNetworkOrder(int rvlRow, const ReleaseRequest& request);
    void ReleaseRequestRecord(const ReleaseRequest& request, const QString& rvlPos, TOrderClass& record);
    void RefuseRequestRecord(const TOrderClass& record);
    void RefuseStaleRequests(TOrderClass& record);
    bool RemoveRequestRow(const ListRowText& snapshot);

    FrmMainPorts ports_;
};

}  // namespace korvel

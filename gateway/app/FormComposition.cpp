// Composition of the main form: its order lists with their columns, the controls every part
// of the form adds, and the handlers wired at creation. Kept apart from the order heart because
// the form's in-class controls come from the shell and database halves too.

#include "order/FrmMain.h"

#include "database/RefusalRecorder.h"
#include "database/ThreadExportData.h"
#include "order/ListFileWriter.h"

#include <qov3.h>

namespace korvel {

namespace {

QStringList rvlHeaders()
{
    return {QStringLiteral("ORDER"),  QStringLiteral("POS"),  QStringLiteral("QOVTXOM"), QStringLiteral("RESULT"),
            QStringLiteral("STATUS"), QStringLiteral("SOLL"), QStringLiteral("IST")};
}

QStringList activeHeaders()
{
    return {QStringLiteral("POINT+GERÄT"), QStringLiteral("ORDER"),  QStringLiteral("DATE+TIME"),
            QStringLiteral("ABG.MENGE"),   QStringLiteral("Quality"), QStringLiteral("POS"),
            QStringLiteral("USERNAME"),    QStringLiteral("STATUS"),  QStringLiteral("Gerät"),
            QStringLiteral("RESULT"),      QStringLiteral("KOMM"),    QStringLiteral("IST-BASIS"),
            QStringLiteral("SUMME"),       QStringLiteral("CODE"),    QStringLiteral("ENDE")};
}

}  // namespace

TFormMain::TFormMain(QObject* parent)
    : QObject(parent)
    , ListViewRVL(rvlHeaders())
    , ListViewUser(rvlHeaders())
    , ListViewOrderRequest({QStringLiteral("ORDER"), QStringLiteral("DATE"), QStringLiteral("MENGE"),
                            QStringLiteral("Gerät"), QStringLiteral("POINT"), QStringLiteral("Quality"),
                            QStringLiteral("USERNAME"), QStringLiteral("POS"), QStringLiteral("KOMM")})
    , ListViewActiveOrders(activeHeaders())
    , ListViewReportedResults({QStringLiteral("POINT+GERÄT"), QStringLiteral("ORDER"), QStringLiteral("POS"),
                               QStringLiteral("GEMELDET"), QStringLiteral("ENDE"), QStringLiteral("DATE+TIME")})
    , ListViewSentResults(activeHeaders() << QStringLiteral("GESENDET"))
    , ListViewKordalOrder({QStringLiteral("Gerät"), QStringLiteral("IP"), QStringLiteral("Order"),
                           QStringLiteral("Position"), QStringLiteral("Quality"), QStringLiteral("Auftr.Menge"),
                           QStringLiteral("Status"), QStringLiteral("Frei"), QStringLiteral("Count"),
                           QStringLiteral("Date+Time"), QStringLiteral("KOMM")})
    , EditAuftragsnummerAbfrage(new TEdit(QStringLiteral("EditAuftragsnummerAbfrage"), 0, this))
    , CheckBoxDebugListView(new TCheckBox(QStringLiteral("CheckBoxDebugListView"), 0, this))
    , TimerUserListe(50, this)
    , TimerOrderRequest(15000, this)
{
    // A queued list save that fails is logged on the main thread.
    listWriter_ = std::make_unique<ListFileWriter>([this](const QString& error) {
        QMetaObject::invokeMethod(
            this, [this, error] { WriteLog(QStringLiteral("SaveOrderLists:") + error); }, Qt::QueuedConnection);
    });
    // A row owns its send object: released with the row or when a newer one replaces it.
    ListViewRVL.setDataDeleter([](void* data) { static_cast<IQovSend*>(data)->Delete(); });

    CheckBoxDebugListView->setCaption(QStringLiteral("Debug ListView"));
    CheckBoxDebugListView->setVisible(false);
    connect(&TimerUserListe, &Timer::onTimer, this, &TFormMain::TimerUserListeTimer);
    connect(&TimerOrderRequest, &Timer::onTimer, this, &TFormMain::TimerOrderRequestTimer);
    WireIntakeHandlers();
}

TFormMain::~TFormMain() = default;

}  // namespace korvel

// ReportResult: one finished dispensing to the network as the results document "xml.txt",
// two data-service sends (for the vehicle, for the order) and the order update with the
// new actual amount. The caller decides the total (see SendPass.cpp); this file only says it.

#include "order/FrmMain.h"

#include "order/LocalFormat.h"
#include "order/QovPtr.h"
#include "order/ResultCodes.h"
#include "order/ResultDocument.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"

#include <qov3.h>

namespace korvel {

namespace {

const QString DataServicePrefix = QStringLiteral("QOVTXOM");
const QString ResultServiceInfo = QStringLiteral("Oelmanagement Deutsche Braxwell");

const QOVCHAR* q(const QString& text)
{
    return reinterpret_cast<const QOVCHAR*>(text.utf16());
}

ResultDocumentValues documentValues(IQovOrder* order, const TFormMain::ResultReport& report, double total)
{
    QOVCHAR plate[32] = {};
    QOVCHAR km[32] = {};
    QOVCHAR start[32] = {};
    order->GetVehLicPlate(plate, 0);
    order->GetVehKm(km);
    order->GetOrderRealStartAsStr(start);
    ResultDocumentValues v;
    v.registration = QString::fromUtf16(plate).trimmed();
    v.odometer = QString::fromUtf16(km).trimmed();
    v.startTest = QString::fromUtf16(start);
    v.endTest = Clock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    v.operatorName = report.operatorName;
    v.order = report.order;
    v.account = report.pointData.account;
    v.tankNumber = report.pointData.tanknumber;
    v.qualityName = report.pointData.qualityname;
    v.itemNumber = report.pointData.itemnumber;
    v.total = total;
    v.code = report.code;
    return v;
}

}  // namespace

QString TFormMain::ResultDocumentPath() const
{
    return DirUserData + QStringLiteral("xml.txt");
}

int TFormMain::ResultNetworkRow(const QString& order, const QString& position) const
{
    const int first = ListViewRVL.findCaption(order);
    if (first < 0)
        return -1;
    for (int row = first; row < ListViewRVL.count() && ListViewRVL.item(row).caption() == order; ++row) {
        if (!position.isEmpty() && ListViewRVL.item(row).subItem(RvlColumn::POS) == position)
            return row;
    }
    return first;
}

void TFormMain::WriteDataSendLog(IQovSend* send, int sendResult)
{
    IQovReference* reference = send->GetReference();
    WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:DataServiceSendData=\"") + QString::fromUtf16(send->GetResult()) +
             QStringLiteral("\" Operation=") + QChar(send->GetOperation()) + QStringLiteral(" Pos=") +
             QString::number(send->GetPos()) + QStringLiteral(" \"") +
             (reference ? QString::fromUtf16(reference->GetReferenceStr()) : QString()) + QStringLiteral("\" ") +
             (reference ? QString(QChar(reference->GetId())) : QString()) + u' ' +
             (reference ? QString::fromUtf16(reference->GetReferenceIdStr()) : QString()));
    // The library refuses a record it finds invalid (an order without a number plate has
    // no vehicle reference): say so rather than let the line above read as sent.
    if (sendResult < 0)
        WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:DataServiceSendData refused, error ") +
                 QString::number(sendResult));
}

bool TFormMain::ReportResult(int rvlRow, const ResultReport& report, double total)
{
    if (rvlRow < 0 || rvlRow >= ListViewRVL.count() || !ports_.orderService)
        return false;
    ListViewRVL.setSelectedRow(rvlRow);
    IQovSend* rowSend = RvlRowSend(rvlRow);
    if (!rowSend)
        return false;
    QovPtr<IQovData> data(rowSend->CreateData());
    if (!data || data->GetObjType() != ORDER_OBJ) {
        WriteLog(QStringLiteral("ReportResult:kein Auftrag in ListViewRVL"));
        return false;
    }
    auto* order = static_cast<IQovOrder*>(data.get());
    const double soll = ParseLocalFloat(ListViewRVL.item(rvlRow).subItem(RvlColumn::SOLL), Locale).value_or(0);
    const QChar state = soll != 0 && total >= soll ? QChar(u'F') : QChar(u'I');
    const QString serviceId = DataServicePrefix + report.quality;
    order->SetOrderDId(q(serviceId));

    // The document first: the file object reads it when the send goes out. It is built anew
    // for every send, so it need not wait for the disk.
    QString error;
    const QByteArray document = BuildResultDocument(documentValues(order, report, total), Locale, &error);
    if (document.isEmpty() || !AtomicFileWriter::replace(ResultDocumentPath(), document, &error))
        WriteLog(QStringLiteral("ReportResult:xml.txt:") + error);

    QOVCHAR plateBuffer[32] = {};
    order->GetVehLicPlate(plateBuffer, 0);
    const QString plate = QString::fromUtf16(plateBuffer).trimmed();
    QovPtr<IQovFile> file(CreateQovFile(q(ResultDocumentPath())));
    QovPtr<IQovSend> resultSend(CreateQovSend(nullptr));
    QovPtr<IQovReference> reference(CreateQovReference(rowSend->GetReference()));
    const int rowPos = rowSend->GetPos();
    reference->SetIdAndStr(u'3', q(plate));
    resultSend->SetResult(q(QStringLiteral("RESULT FOR VEHICLE ") + plate));
    resultSend->SetOperation(u'I');
    resultSend->SetReference(reference.get());
    resultSend->SetData(file.get());

    ServiceLogin login;
    login.LDId = serviceId;
    login.LDLoc = ports_.settings ? ports_.settings->DLOC() : DLOCValue;
    login.LInfo = ResultServiceInfo;
    login.LDebug = CheckBoxDebugRVL->Checked();
    DService = ports_.orderService->DataServiceStart(login);
    WriteDataSendLog(resultSend.get(), ports_.orderService->DataServiceSendData(resultSend.get(), false));

    const QString forOrder = QStringLiteral("RESULT FOR ORDER ") + QString::fromUtf16(reference->GetOrder()).trimmed();
    resultSend->SetResult(q(forOrder));
    reference->SetId(u'5');
    resultSend->SetPos(rowPos);
    resultSend->SetReference(reference.get());
    WriteDataSendLog(resultSend.get(), ports_.orderService->DataServiceSendData(resultSend.get(), false));
    ports_.orderService->DataServiceActive(false);

    // Starting and stopping the data service lets the library deliver what came in meanwhile:
    // a refreshed order list may have replaced (and released) the row's send object.
    rvlRow = ResultNetworkRow(report.order, report.position);
    rowSend = rvlRow >= 0 ? RvlRowSend(rvlRow) : nullptr;
    if (!rowSend) {
        WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:Auftrag waehrend des Sendens aus ListViewRVL verschwunden:") +
                 report.order);
        return false;
    }

    const QString resultText = ResultCodeSendText(report.code);
    const QString sentResult = resultText.isEmpty() ? forOrder : resultText;
    rowSend->SetResult(q(sentResult));
    order->SetOrderState(state.unicode());
    order->SetResultCode(OrderResultCode(report.code).unicode());
    order->SetOrderTxt(q(report.pointData.qualityname));
    order->SetItemNumber(q(report.pointData.itemnumber));
    order->SetActualAmount(total);
    order->SetOrderRealWorker(q(report.operatorName));
    rowSend->SetOperation(u'U');
    rowSend->SetData(order);
    // The send, too, may deliver what came in: nothing of the row is touched after it.
    const int sent = ports_.orderService->OrderServiceSendData(rowSend, false);
    rowSend = nullptr;
    WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:OrderServiceSendData:") + report.pointData.qualityname +
             QStringLiteral(" OrderQual=") + report.pointData.itemnumber + QStringLiteral(" OrderAbgabemenge=") +
             ShortestFloatText(total, Locale) + QStringLiteral(" OrderState=") + state +
             QStringLiteral(" OrderUsername=") + report.operatorName + QStringLiteral(" Operation=U OrderResult=") +
             OrderResultCode(report.code) + QStringLiteral(" Result=") + sentResult +
             QStringLiteral(" Status=") + QString::number(sent));
    if (sent < 0)
        return false;  // not on its way: the result stays owed
    rvlRow = ResultNetworkRow(report.order, report.position);
    if (rvlRow < 0)
        return true;
    ListViewRVL.setSubItem(rvlRow, RvlColumn::IST, FormatQuantity(total, Locale));
    ListViewRVL.setSubItem(rvlRow, RvlColumn::STATUS, OrderStateLetter(state.unicode()));
    ListViewRVL.setSubItem(rvlRow, RvlColumn::RESULT, ResultCodeText(OrderResultCode(report.code).unicode()));
    return true;
}

}  // namespace korvel

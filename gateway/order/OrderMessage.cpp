// RVL_ORDER_MESSAGE: a device reports the end of a dispensing. The result becomes an owed
// "R" row (saved before anything is sent), is delivered at once when the network is there
// (SendPass.cpp), and goes to the storage worker for T_DISPENSING_DATA.
//
// Stored once: the storage worker keeps one row per dispensing identity, and the device is
// cleared (whenStored) only once that row is durable and the owed row is written. Reported
// once: a repeated end report (the device was not cleared before a kill) finds its delivered
// twin in ListViewReportedResults and is not reported again; an end report after the
// interrupted part was reported brings only the rest.
//
// A DVX controller stamps its reports with its clock of the moment, in minutes: a repeated
// end may carry another minute, and two dispensings of one order at one point may share
// one. So its end gets a mark of the gateway's own at the first report (kept in the owed row,
// the note and the database row), and a repeat is known by point, order and amount while no
// new release has been made there; it takes over the first report's mark, date and time.

#include "order/FrmMain.h"

#include "order/LocalFormat.h"
#include "order/ResultCodes.h"
#include "platform/Clock.h"

#include <algorithm>

namespace korvel {

namespace {

QString fourDigits(const QString& position)
{
    return position.trimmed().rightJustified(4, u'0');
}

}  // namespace

namespace {

// "date time stamp ml": the mark of a controller's end report. The stamp (milliseconds of
// the gateway's clock) never repeats within a run, even where the clock stands still.
QString controllerEndIdent(const QString& date, const QString& time, double litres)
{
    static qint64 last = 0;
    last = std::max(Clock::now().toMSecsSinceEpoch(), last + 1);
    return date + u' ' + time + u' ' + QString::number(last) + u' ' + QString::number(qRound64(litres * 1000));
}

bool isControllerEndIdent(const QString& ident)
{
    return ident.count(u' ') == 3;
}

bool sameAmount(const QString& ident, double litres)
{
    return ident.section(u' ', 3, 3) == QString::number(qRound64(litres * 1000));
}

}  // namespace

TFormMain::EndTwin TFormMain::FindControllerEndTwin(const QString& key, const QString& order, double litres) const
{
    EndTwin twin;
    for (int row = ListViewActiveOrders.count() - 1; row >= 0; --row) {
        const ListItem& item = ListViewActiveOrders.item(row);
        const QString ident = item.subItem(ActiveColumn::END_IDENT);
        if (item.caption() == key && item.subItem(ActiveColumn::ORDER) == order &&
            ActiveRowStateOf(item.subItem(ActiveColumn::STATUS)) == ActiveRowState::ResultOwed &&
            isControllerEndIdent(ident) && sameAmount(ident, litres)) {
            twin.owedRow = row;
            twin.endIdent = ident;
            return twin;
        }
    }
    for (int row = ListViewReportedResults.count() - 1; row >= 0; --row) {
        const ListItem& item = ListViewReportedResults.item(row);
        const QString ident = item.subItem(ReportedColumn::END_IDENT);
        if (item.caption() == key && item.subItem(ReportedColumn::ORDER) == order && isControllerEndIdent(ident) &&
            sameAmount(ident, litres)) {
            twin.reportedRow = row;
            twin.endIdent = ident;
            return twin;
        }
    }
    return twin;
}

void TFormMain::ForgetControllerEnds(const QString& key)
{
    // A new release at this point: the controller was cleared, no earlier end comes again.
    bool removed = false;
    for (int row = ListViewReportedResults.count() - 1; row >= 0; --row) {
        if (ListViewReportedResults.item(row).caption() == key) {
            ListViewReportedResults.remove(row);
            removed = true;
        }
    }
    if (removed && !SaveResultList())
        WriteLog(QStringLiteral("ForgetControllerEnds:Resultlist.dat:ERROR"));
}

int TFormMain::FindActiveRowForEnd(const QString& key, const QString& order, bool serial) const
{
    // A released or running dispensing first; else an owed row of the same order that is
    // still waiting for this end (interrupted, or this very end reported before).
    int owed = -1;
    for (int row = ListViewActiveOrders.count() - 1; row >= 0; --row) {
        const ListItem& item = ListViewActiveOrders.item(row);
        if (item.caption() != key)
            continue;
        const auto state = ActiveRowStateOf(item.subItem(ActiveColumn::STATUS));
        if (state == ActiveRowState::Released || state == ActiveRowState::Running)
            return row;
        // A controller's owed end with a mark of its own is another dispensing (its twin was
        // looked for before): only an interrupted row waits for this end.
        if (owed < 0 && state == ActiveRowState::ResultOwed && item.subItem(ActiveColumn::ORDER) == order &&
            (!serial || item.subItem(ActiveColumn::END_IDENT).isEmpty()))
            owed = row;
    }
    return owed;
}

int TFormMain::FindReported(const QString& key, const QString& order, const QString& endIdent) const
{
    for (int row = 0; row < ListViewReportedResults.count(); ++row) {
        const ListItem& item = ListViewReportedResults.item(row);
        if (item.caption() == key && item.subItem(ReportedColumn::ORDER) == order &&
            item.subItem(ReportedColumn::END_IDENT) == endIdent)
            return row;
    }
    return -1;
}

QString TFormMain::RVL_ORDER_MESSAGE(const QString& Adr, const QString& Stelle, const QString& Status,
                                     double AbgabeMenge, const QString& Auftragsnummer, const QString& Bediener,
                                     const QString& Datum, const QString& Uhrzeit, TOrderClass LOrderClass,
                                     std::function<void()> whenStored)
{
    TOrderClass record = std::move(LOrderClass);
    record.Job = QStringLiteral("RVL_ORDER_MESSAGE");
    QString position = QStringLiteral("0000");
    QString operatorName = QStringLiteral("USER");
    QString sequence = QStringLiteral("000");
    const int status = Status.trimmed().toInt();
    const bool serial = record.KOMM != u"UDP";
    QString order = NormaliseOrderNumber(Auftragsnummer);
    const QString amountText = ShortestFloatText(AbgabeMenge, Locale);

    if (serial) {
        operatorName = GetUsername(Bediener);
        record.BedienerName = operatorName;
        WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:DispenserNummer=") + Adr + QStringLiteral(" Stelle=") + Stelle +
                 QStringLiteral(" Status=") + Status + QStringLiteral(" AbgabeMenge=") + amountText +
                 QStringLiteral(" Auftrag=") + Auftragsnummer + QStringLiteral(" Bedienenamer=") + operatorName +
                 QStringLiteral(" Bediener=") + Bediener + QStringLiteral(" Datum=") + Datum +
                 QStringLiteral(" Uhrzeit=") + Uhrzeit + QStringLiteral(" KOMM=") + record.KOMM);
    } else {
        WriteOrderRecordLog(QString(), record);
    }

    const QString key = Stelle + Adr;
    QString endIdent = Datum + u' ' + Uhrzeit;
    QString storedDate = Datum;
    QString storedTime = Uhrzeit;
    int delivered = -1;
    int row = -1;
    if (serial) {
        row = FindActiveRowForEnd(key, order, true);
        const bool releasedHere =
            row >= 0 && ActiveRowStateOf(ListViewActiveOrders.item(row).subItem(ActiveColumn::STATUS)) !=
                            ActiveRowState::ResultOwed;
        const EndTwin twin = releasedHere ? EndTwin{} : FindControllerEndTwin(key, order, AbgabeMenge);
        if (!twin.endIdent.isEmpty()) {
            row = twin.owedRow;
            delivered = twin.reportedRow;
            endIdent = twin.endIdent;
            storedDate = endIdent.section(u' ', 0, 0);
            storedTime = endIdent.section(u' ', 1, 1);
            WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:dasselbe Ende erneut:Auftrag=") + order +
                     QStringLiteral(" Ende=") + endIdent);
        } else {
            endIdent = controllerEndIdent(Datum, Uhrzeit, AbgabeMenge);
        }
    } else {
        delivered = FindReported(key, order, endIdent);
        row = delivered >= 0 ? -1 : FindActiveRowForEnd(key, order);
    }
    QString quality;
    QString rowPosition;
    if (delivered >= 0) {
        rowPosition = ListViewReportedResults.item(delivered).subItem(ReportedColumn::POS);
        position = fourDigits(rowPosition);
        WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:schon gemeldet:Auftrag=") + order + QStringLiteral(" Ende=") +
                 endIdent);
    } else if (row >= 0) {
        const ListItem& item = ListViewActiveOrders.item(row);
        order = item.subItem(ActiveColumn::ORDER);
        quality = item.subItem(ActiveColumn::QUALITY);
        rowPosition = item.subItem(ActiveColumn::POS);
        if (serial)
            operatorName = item.subItem(ActiveColumn::USERNAME);
        position = fourDigits(rowPosition);
        sequence = rowPosition;
        WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:ListViewActiveOrders:gefunden:Auftrag:") + order +
                 QStringLiteral(" Qovtxom=") + quality + QStringLiteral(" Position=") + rowPosition +
                 QStringLiteral(" Username=") + item.subItem(ActiveColumn::USERNAME) + QStringLiteral(" AbgabeMenge=") +
                 amountText + QStringLiteral(" Status=") + Status + QStringLiteral(" KOMM=") +
                 item.subItem(ActiveColumn::KOMM));
    } else {
        WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:ListViewActiveOrders:nicht gefunden:Auftrag=") + order);
    }

    PointData pointData;
    QString storedAddress = Adr;
    if (serial) {
        pointData = AbgabestelleDaten(Adr.toInt(), Stelle.toInt());
        storedAddress = QString::number(Adr.toInt() - 1);  // so it is logged, stored and exported
    } else if (row >= 0 || delivered >= 0) {
        operatorName = record.BedienerName;
        ProduktQualityBezeichnung(quality, pointData.qualityname, pointData.itemnumber);
        record.QualityItem = pointData.itemnumber;
        WriteOrderRecordLog(QStringLiteral("ProduktQualityBezeichnung"), record);
    } else {
        order = NormaliseOrderNumber(record.Auftragsnummer.isEmpty() ? Auftragsnummer : record.Auftragsnummer);
        rowPosition = record.DispenserPosition;
        operatorName = record.BedienerName;
        quality = record.Quality;
        pointData.qualityname = record.QualityName;
    }
    const QChar code = serial ? ResultCode485(status, AbgabeMenge) : ResultCodeUdp(status, AbgabeMenge, row >= 0);

    if (delivered < 0) {
        // The network still needs this result; an interrupted part it has received is not
        // counted again.
        double owedLitres = AbgabeMenge;
        const int interrupted = FindReported(key, order, QString());
        if (interrupted >= 0) {
            const double reported =
                ParseLocalFloat(ListViewReportedResults.item(interrupted).subItem(ReportedColumn::REPORTED), Locale)
                    .value_or(0);
            owedLitres = std::max(0.0, AbgabeMenge - reported);
        }
        if (row < 0) {
            row = ListViewActiveOrders.add(key, {order, LocalDateTimeText(Clock::now(), Locale), QString(), quality,
                                                 rowPosition, operatorName, QString(), Adr, Status, record.KOMM});
        }
        ListViewActiveOrders.setSubItem(row, ActiveColumn::ABG_MENGE, ShortestFloatText(owedLitres, Locale));
        ListViewActiveOrders.setSubItem(row, ActiveColumn::STATUS, ActiveRowLetter(ActiveRowState::ResultOwed));
        ListViewActiveOrders.setSubItem(row, ActiveColumn::RESULT, Status);
        ListViewActiveOrders.setSubItem(row, ActiveColumn::USERNAME, operatorName);
        ListViewActiveOrders.setSubItem(row, ActiveColumn::END_CODE, QString(code));
        ListViewActiveOrders.setSubItem(row, ActiveColumn::END_IDENT, endIdent);
        if (NetworkReachable()) {
            // Queues the owed row with its plan; it is sent once that is on disk.
            DeliverOwedResults(QStringLiteral("RVL_ORDER_MESSAGE"));
        } else {
            if (!SaveOrderLists())
                WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:SaveOrderLists:ERROR"));
            if (DEBUG && ports_.statusOutput)
                ports_.statusOutput->STATUSAUSGABE(QStringLiteral("RVL-CONNECTION - LOST"));
            BOOL_ORDER_MESSAGE = true;
        }
    }

    if (Database_OK) {
        WriteLog(QStringLiteral("RVL_ORDER_MESSAGE->rvl.db:T_DISPENSING_DATA:Auftragsnummer=") + order +
                 QStringLiteral(" Pos=") + sequence + QStringLiteral(" Quality=") + quality +
                 QStringLiteral(" Qualityname=") + pointData.qualityname + QStringLiteral(" Status=") + Status +
                 QStringLiteral(" Adr=") + storedAddress + QStringLiteral(" Stelle=") + Stelle +
                 QStringLiteral(" DBMenge=") + amountText + QStringLiteral(" Datum=") + Datum +
                 QStringLiteral(" Uhrzeit=") + Uhrzeit + QStringLiteral(" BedienerName=") + operatorName +
                 QStringLiteral(" KOMM=") + record.KOMM);
    }
    record.Auftragsnummer = order;
    if (ports_.wlanLink)
        ports_.wlanLink->ListViewKordalOrderDelete(record);
    // The device forgets its end once it is cleared: by then the owed row (or what became of
    // it) must be on disk as well as the database row.
    auto clearDevice = [this, whenStored = std::move(whenStored)] {
        if (whenStored)
            AfterListFilesWritten(0, [whenStored](bool) { whenStored(); });
    };
    StoreDispensing(quint8(status), storedAddress, Stelle, AbgabeMenge, quality, pointData.qualityname, sequence, order,
                    storedDate, storedTime, Bediener, operatorName, std::move(clearDevice),
                    serial ? endIdent : QString());
    WriteLog(QStringLiteral("RVL_ORDER_MESSAGE:_________________________________________Ende."));
    return position;
}

}  // namespace korvel

/*
 * Evaluates decoded controller telegrams point by point against the status matrix DVX.
 * EvaluateFourPoint and EvaluateList skip points whose status has not changed, and DVX3_Protokoll
 * handles the list form's records. Each change becomes a status line, a log entry and a call into
 * the order heart: a release request, a dispensed amount, or a finished dispensing. Refusal ("F")
 * and clear ("L") bodies go out through queue_. When no heart is set, requests and finished
 * reports reach no one and no clear body is queued.
 */
#include "serial/StatusEvaluation.h"

#include "order/OrderHeartPort.h"
#include "serial/DvxTelegram.h"
#include "serial/SerialDataLog.h"
#include "serial/SerialLinkHost.h"

#include <memory>

namespace korvel {

namespace {

QString Text(std::string_view view)
{
    return QString::fromLatin1(view.data(), static_cast<qsizetype>(view.size()));
}

QString Trimmed(std::string_view view)
{
    return Text(view).trimmed();
}

// A report without a readable quantity counts as 0 ml; 5000 ml gives 5.0 litres.
double Litres(const dvx::PointReport& point)
{
    return static_cast<double>(point.quantityMl().value_or(0)) / 1000.0;
}

// Every status other than finished or finished with error is logged as interrupted.
const char* FourPointEndLog(int status)
{
    switch (status) {
    case dvx::kFinished:
        return "STATUSAUSWERTUNG:Abgabe ohne Fehler beendet";
    case dvx::kFinishedWithError:
        return "STATUSAUSWERTUNG:Abgabe mit Fehler beendet";
    default:
        return "STATUSAUSWERTUNG:Abgabe unterbrochen";
    }
}

// Returns nullptr for any other status, and the caller then writes no log line.
const char* ListEndLog(int status)
{
    switch (status) {
    case dvx::kFinished:
        return "DVX3_Protokoll:Abgabe ohne Fehler beendet";
    case dvx::kFinishedWithError:
        return "DVX3_Protokoll:Abgabe mit Fehler beendet";
    case dvx::kInterrupted:
        return "DVX3_Protokoll:Abgabe unterbrochen";
    case dvx::kFromMemory:
        return "DVX3_Protokoll:Übertragung aus Speicher ";
    default:
        return nullptr;
    }
}

// The clear telegram's position field: up to four digits, filled with "0" on the left.
// Anything else cannot go into the field; empty when it does not fit.
QString ClearPositionField(const QString& position)
{
    // An empty position becomes "0000", "12" becomes "0012", and "12345" or "1a" gives an empty
    // string.
    const QString text = position.trimmed();
    if (text.isEmpty())
        return QStringLiteral("0000");
    if (text.size() > static_cast<qsizetype>(dvx::kPositionWidth) || !dvx::ParseDigits(text.toStdString()))
        return {};
    return text.rightJustified(static_cast<qsizetype>(dvx::kPositionWidth), u'0');
}

}  // namespace

QString FourPointOperator(std::string_view field)
{
    return QString::number(dvx::FourPointOperatorNumber(field));
}

QString LitreText(double litres, int decimals)
{
    return QString::number(litres, 'f', decimals);
}

void DvxStatusEvaluation::StatusLine(const dvx::ReceivedTelegram& t, const QString& point, const QString& text)
{
    // The text passed in starts with "]", so address "A", point "3" and "] = Order activ" give
    // "ADR [A][3] = Order activ". Only the debug output is trimmed.
    const QString line = QStringLiteral("ADR [") + QLatin1Char(t.addressChar) + QStringLiteral("][") + point + text;
    if (host_.DEBUG())
        host_.STATUSAUSGABE(line.trimmed());
    if (host_.bSaveLOG())
        dataLog_.SaveLokalData(line);
}

void DvxStatusEvaluation::SaveTelegram(std::string_view packet)
{
    if (host_.bSaveLOG())
        dataLog_.SaveLokalData(Trimmed(packet));
}

void DvxStatusEvaluation::FillRecord(TOrderClass& record, const dvx::PointReport& point, const dvx::ReceivedTelegram& t)
{
    // Callers run this before they write the matrix, so DispenserMatrix holds the point's previous
    // status. AuftragsMenge stays in millilitres.
    record.Status = QString::number(point.status);
    record.Auftragsnummer = Text(point.order());
    record.DispenserPosition = Text(point.position());
    record.AuftragsMenge = static_cast<double>(point.quantityMl().value_or(0));
    record.BedienerNummer = Text(point.operatorField());
    record.DispenserPoint = QString::number(point.point);
    record.DispenserMatrix = QString::number(Entry(t.address, point.point));
    record.Datum = Text(t.date);
    record.Zeit = Text(t.time);
    record.Daten = Text(point.block());
}

// ---- Four-point form ----------------------------------------------------------------------

void DvxStatusEvaluation::EvaluateFourPoint(const dvx::DecodeResult& decoded, std::string_view packet,
                                            TOrderClass record, Outcome& outcome)
{
    // record is a copy shared by all points of this telegram. Any field that FillRecord does not
    // set carries over from one point to the next.
    const dvx::ReceivedTelegram& t = decoded.telegram;
    for (const dvx::PointReport& point : t.points()) {
        // The remaining points are still evaluated. A decoder error found later replaces this
        // errorText.
        if (point.status < 0) {  // not a digit: this block cannot be evaluated
            outcome.failed = true;
            outcome.errorText = QStringLiteral("wrong telegram data");
            continue;
        }
        // An unchanged status is skipped. Dispensing is the exception: it is evaluated at every
        // poll so that the current amount keeps reaching the heart.
        if (point.status == Entry(t.address, point.point) && point.status != dvx::kDispensing)
            continue;
        FillRecord(record, point, t);
        host_.WriteOrderRecordLog(QStringLiteral("SerRX"), record);
        STATUSAUSWERTUNG(point, t, record);
        // The packet is saved once for each changed point, so a telegram with two changes is
        // written to the log twice.
        SaveTelegram(packet);
    }
    // Reported after the kept points have been evaluated, so points decoded before a bad block
    // still count.
    if (!decoded.ok()) {
        outcome.failed = true;
        outcome.errorText = QString::fromStdString(decoded.errorText());
    }
}

void DvxStatusEvaluation::STATUSAUSWERTUNG(const dvx::PointReport& point, const dvx::ReceivedTelegram& t,
                                           TOrderClass& record)
{
    // This is a reference into DVX, so every assignment below updates the stored status directly.
    uint8_t& entry = Entry(t.address, point.point);
    const QString pointText = QString::number(point.point);
    switch (point.status) {
    // Idle clears only this point. The "X" line is written only when all ten points of the address
    // are 0.
    case dvx::kIdle: {
        entry = 0;
        bool allIdle = true;
        for (uint8_t e : DVX[t.address - 1])
            allIdle &= e == 0;
        if (allIdle)
            StatusLine(t, QStringLiteral("X"), QStringLiteral("] = no dispensing aktiv"));
        return;
    }
    case dvx::kReleaseRequest:
        // A request without an order is only logged. The entry is not written, so a later poll
        // with the same request is evaluated again.
        if (point.order() == dvx::kNoOrder) {
            StatusLine(t, pointText, QStringLiteral("] = RVL Network request"));
        } else if (host_.RVLNETWORKCONNECTION()) {
            // The entry becomes 1 only when the network is there. Without the network the entry
            // stays, and a repeated request queues a new refusal each time.
            entry = dvx::kReleaseRequest;
            const QString quality = host_.GetQualityNumber(t.address, point.point);
            const QString name = host_.GetUsername(FourPointOperator(point.operatorField()));
            StatusLine(t, pointText,
                       QStringLiteral("] = Order request: ") + Trimmed(point.order()) + QStringLiteral(" / Quality[") +
                           quality + QStringLiteral("] / ") + LitreText(Litres(point), 3) + QStringLiteral(" ltr"));
            RequestRelease(point, t, record, quality, name, QString());
        } else {
            StatusLine(t, pointText, QStringLiteral("] = No RVL network connection"));
            // The refusal carries release flag "0" and position "0000", because the four-point
            // form has no position field.
            queue_(dvx::BuildReleaseBody(std::to_string(t.address), point.order(), "0", "0000"));
        }
        return;
    case dvx::kDispensing:
        // "Order activ" is logged only on the change into dispensing, while the amount goes to the
        // heart at every poll.
        if (entry != dvx::kDispensing)
            StatusLine(t, pointText, QStringLiteral("] = Order activ"));
        entry = dvx::kDispensing;
        if (heart_)
            heart_->DVX_ORDER_AMOUNT(static_cast<quint8>(t.address), static_cast<quint8>(point.point),
                                     Text(point.quantity()));
        return;
    case dvx::kFinished:
    case dvx::kFinishedWithError:
    case dvx::kInterrupted:
        StatusLine(t, pointText,
                   QStringLiteral("] = Order finished: ") + LitreText(Litres(point), 2) + QStringLiteral(" ltr"));
        host_.WriteLog(QString::fromUtf8(FourPointEndLog(point.status)));
        ReportFinished(point, t, record, FourPointOperator(point.operatorField()));
        // The matrix is written after ReportFinished, so the record handed to the heart still
        // shows the old status.
        entry = static_cast<uint8_t>(point.status);
        return;
    // Any other status, including a negative one, leaves the matrix unchanged.
    default:
        return;
    }
}

// ---- List form ----------------------------------------------------------------------------

void DvxStatusEvaluation::EvaluateList(const dvx::DecodeResult& decoded, std::string_view packet, TOrderClass record,
                                       Outcome& outcome)
{
    const dvx::ReceivedTelegram& t = decoded.telegram;
    // A clean telegram with no records means that no point of the address is busy, so the whole
    // row goes back to 0. This is how the list form leaves the finished states.
    if (decoded.ok() && t.reportCount == 0) {
        DVX[t.address - 1].fill(0);
        return;
    }
    for (const dvx::PointReport& point : t.points()) {
        FillRecord(record, point, t);
        host_.WriteOrderRecordLog(QStringLiteral("SerRX"), record);
        // A record whose status is unchanged and not dispensing is not evaluated. It marks the
        // outcome as failed with the default text "no Error", but the loop continues and the
        // matrix is still written.
        if (point.status != Entry(t.address, point.point) || point.status == dvx::kDispensing) {
            QString error;
            if (!DVX3_Protokoll(point, t, record, &error)) {
                outcome.failed = true;
                outcome.errorText = QStringLiteral("[DVXIII/01] ") + error;
                // This returns at once, so later records are not evaluated and this record's
                // matrix entry is not written. A decoder error is not reported either.
                return;
            }
        } else {
            host_.WriteLog(QStringLiteral("DataPacketStringPacket:no Error"));
            outcome.failed = true;
        }
        // The matrix is written only after DVX3_Protokoll, so the Entry checks inside it still see
        // the previous status.
        Entry(t.address, point.point) = static_cast<uint8_t>(point.status);
        SaveTelegram(packet);
    }
    if (!decoded.ok()) {
        outcome.failed = true;
        outcome.errorText = QString::fromStdString(decoded.errorText());
    }
}

bool DvxStatusEvaluation::DVX3_Protokoll(const dvx::PointReport& point, const dvx::ReceivedTelegram& t,
                                         TOrderClass& record, QString* error)
{
    record.Job = QStringLiteral("DVX3_Protokoll");
    const QString pointText(QLatin1Char(point.pointChar));
    QString operatorNumber;
    QString orderForLog;
    // Idle records skip the operator check. For the log, leading zeros are removed from the order:
    // "00012345" becomes "12345", and an order of all zeros becomes empty.
    if (point.status != dvx::kIdle) {
        const auto number = point.operatorNumber();
        if (!number) {
            *error = QStringLiteral("operator '") + Text(point.operatorField()) + QStringLiteral("' is not a number");
            return false;
        }
        operatorNumber = QString::number(*number);
        orderForLog = Trimmed(point.order());
        while (orderForLog.startsWith(QLatin1Char('0')))
            orderForLog.remove(0, 1);
    }
    host_.WriteOrderRecordLog(QString(), record);
    // A position of 0 ("0000") means the record names no position.
    const auto position = dvx::ParseDigits(point.position());
    switch (point.status) {
    case dvx::kIdle:
        StatusLine(t, pointText, QStringLiteral("] = no dispensing aktiv"));
        return true;
    case dvx::kReleaseRequest:
        if (point.order() == dvx::kNoOrder) {
            StatusLine(t, pointText, QStringLiteral("] = RVL Network request"));
        } else if (host_.RVLNETWORKCONNECTION()) {
            const QString quality = host_.GetQualityNumber(t.address, point.point);
            const QString name = host_.GetUsername(operatorNumber);
            record.BedienerName = name;
            const bool none = position && *position == 0;
            // The position shows as "none" for 0, as "12" for "0012", and unchanged when it is not
            // made of digits.
            const QString positionForLog = none       ? QStringLiteral("none")
                                           : position ? QString::number(*position)
                                                      : Text(point.position());
            StatusLine(t, pointText,
                       QStringLiteral("] = Order request: ") + orderForLog + QStringLiteral(" / Position: ") +
                           positionForLog + QStringLiteral(" / Quality[") + quality + QStringLiteral("] / ") +
                           LitreText(Litres(point), 3) + QStringLiteral(" ltr"));
            // A record without a position hands an empty position to the heart.
            RequestRelease(point, t, record, quality, name, none ? QString() : Text(point.position()));
        } else {
            StatusLine(t, pointText, QStringLiteral("] = No RVL network connection"));
            // Unlike the four-point form, the refusal repeats the record's own position field.
            queue_(dvx::BuildReleaseBody(std::to_string(t.address), point.order(), "0", point.position()));
        }
        return true;
    case dvx::kDispensing:
        if (Entry(t.address, point.point) != dvx::kDispensing)
            StatusLine(t, pointText, QStringLiteral("] = Order activ"));
        if (heart_)
            heart_->DVX_ORDER_AMOUNT(static_cast<quint8>(t.address), static_cast<quint8>(point.point),
                                     Text(point.quantity()));
        return true;
    // Every status other than 0, 1 and 2 reports a finished dispensing. Only the statuses known to
    // ListEndLog also get a log line.
    default:
        StatusLine(t, pointText,
                   QStringLiteral("] = Order finished: ") + LitreText(Litres(point), 2) + QStringLiteral(" ltr"));
        if (const char* line = ListEndLog(point.status))
            host_.WriteLog(QString::fromUtf8(line));
        ReportFinished(point, t, record, operatorNumber);
        return true;
    }
}

// ---- Calls into the order heart -----------------------------------------------------------

void DvxStatusEvaluation::RequestRelease(const dvx::PointReport& point, const dvx::ReceivedTelegram& t,
                                         TOrderClass& record, const QString& quality, const QString& name,
                                         const QString& position)
{
    if (!heart_)
        return;
    heart_->AUFTRAGSABFRAGE(Text(point.order()), Litres(point), QString::number(t.address),
                            QString::number(point.point), quality, name, position, QStringLiteral("485"), record);
}

// The clear telegram goes out only once the heart has stored the dispensing for good: a
// kill before that makes the controller report it again instead of losing it. whenStored
// may run inside RVL_ORDER_MESSAGE or later, so the returned position and the stored
// signal meet in a small shared state.
void DvxStatusEvaluation::ReportFinished(const dvx::PointReport& point, const dvx::ReceivedTelegram& t,
                                         TOrderClass& record, const QString& operatorNumber)
{
    if (!heart_)
        return;
    // Shared by this call and whenStored. The clear body is queued by whichever of the two comes
    // second.
    struct ClearPending {
        bool stored = false;
        bool returned = false;
        std::string body;
    };
    auto pending = std::make_shared<ClearPending>();
    // The callback keeps its own copy of the queue function and does not reach back into this
    // evaluation.
    QueueFunction queue = queue_;
    auto whenStored = [pending, queue] {
        pending->stored = true;
        // Queues only once this call has returned and built the body. This covers the case where
        // the heart stores the dispensing later.
        if (pending->returned && !pending->body.empty())
            queue(pending->body);
    };
    QString position = heart_->RVL_ORDER_MESSAGE(QString::number(t.address), QString::number(point.point),
                                                 QString::number(point.status), Litres(point), Trimmed(point.order()),
                                                 operatorNumber, Text(t.date), Text(t.time), record, whenStored);
    const auto field = dvx::ParseDigits(point.position());
    // The four-point form, and a list record without a position, always clear with "0000",
    // whatever position the heart returned.
    if (!point.listForm || (field && *field == 0))
        position = QStringLiteral("0000");
    const QString clearField = ClearPositionField(position);
    if (clearField.isEmpty())
        host_.WriteLog(QStringLiteral("STATUSAUSWERTUNG:Position '") + position +
                       QStringLiteral("' passt nicht ins Telegramm, L mit 0000"));
    // A position that does not fit is logged and replaced by "0000" rather than left out.
    position = clearField.isEmpty() ? QStringLiteral("0000") : clearField;
    pending->body = dvx::BuildClearBody(t.address, point.order(), position.toStdString());
    // returned is set only after the body is built, so whenStored never queues an empty body.
    pending->returned = true;
    // This branch runs when the heart called whenStored inside RVL_ORDER_MESSAGE, before the body
    // existed.
    if (pending->stored)
        queue(pending->body);
}

}  // namespace korvel

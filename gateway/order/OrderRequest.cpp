// A dispenser's release request: entered into ListViewOrderRequest and its order queried in
// the network; the update end of the answer (or TimerOrderRequest 15 s later) runs the
// release check.

#include "order/FrmMain.h"

#include "order/LocalFormat.h"
#include "platform/Clock.h"

namespace korvel {

QString TFormMain::NormaliseOrderNumber(const QString& order)
{
    // Controllers send 11 characters and may pad with zeros; the network's order numbers
    // have no leading zeros, so "00000012345" and "12345" are the same order.
    QString trimmed = order.trimmed();
    int zeros = 0;
    while (zeros + 1 < trimmed.size() && trimmed[zeros] == u'0')
        ++zeros;
    return trimmed.mid(zeros);
}

void TFormMain::AUFTRAGSABFRAGE(const QString& Order, double Abgabemenge, const QString& TerminalAdresse,
                                const QString& Stelle, const QString& Quality, const QString& Username,
                                const QString& Position, const QString& KOMM, TOrderClass LOrderClass)
{
    const QString order = NormaliseOrderNumber(Order);
    LOrderClass.Job = QStringLiteral("AUFTRAGSABFRAGE");
    if (KOMM == QLatin1String("UDP"))
        WriteOrderRecordLog({}, LOrderClass);
    else if (KOMM == QLatin1String("485"))
        WriteLog(QStringLiteral("AUFTRAGSABFRAGE:Auftrag=") + order + QStringLiteral(" Pos=") + Position +
                 QStringLiteral(" Abgabemenge=") + FormatQuantity(Abgabemenge, Locale) +
                 QStringLiteral(" DispenserNummer=") + TerminalAdresse + QStringLiteral(" Stelle=") + Stelle +
                 QStringLiteral(" Quality=") + Quality + QStringLiteral(" Username=") + Username +
                 QStringLiteral(" KOMM=") + KOMM);
    WriteLog(QStringLiteral("AUFTRAGSABFRAGE in ListViewOrderRequest eintragen..."));

    ListViewOrderRequest.add(order, {LocalDateTimeText(Clock::now(), Locale), FormatQuantity(Abgabemenge, Locale),
                                     TerminalAdresse, Stelle, Quality, Username, Position, KOMM});
    TimerOrderRequest.setEnabled(true);  // a running count is not restarted

    // An empty or wildcard key would ask the network for every order: such a request is
    // left to the release check, which refuses it.
    if (order.isEmpty() || order.startsWith(u'*')) {
        WriteLog(QStringLiteral("AUFTRAGSABFRAGE:keine Auftragsnummer, keine Abfrage"));
        return;
    }
    bool numeric = false;
    const int position = Position.trimmed().toInt(&numeric);
    QueryOrders(order, numeric ? position : AllPositions);
}

}  // namespace korvel

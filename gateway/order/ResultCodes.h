#pragma once
// The decisions of result reporting as pure functions: result code, order state and total,
// the texts sent, and the point of an active row's key.

#include <QChar>
#include <QString>

namespace korvel {

// Below this a dispensing is a warning even when the device reports success.
inline constexpr double MinimumOkLitres = 0.5;

// Code of a DVX end status ("485"): 3, 5, 6 by amount, 4 bad, others OK.
QChar ResultCode485(int status, double litres);
// Code of a WLAN end report ("UDP"): status 1 by amount, bad when the meter's release is
// unknown to the gateway; other statuses OK.
QChar ResultCodeUdp(int status, double litres, bool activeRowFound);
// Code of a held result in the send pass (the device's status is not kept).
QChar ResultCodeByAmount(double litres);

struct OrderOutcome {
    QChar state;   // 'F' finished, 'I' incomplete
    double total;  // what the network's actual amount becomes
};
// SOLL 0 never finishes an order.
OrderOutcome OrderOutcomeFor(double soll, double ist, double litres);

// "OK", "Warning", "Bad" for '1'..'3'; empty for any other code.
QString ResultCodeSendText(QChar code);
// The code the order carries: '1'..'3', else '0'.
QChar OrderResultCode(QChar code);

// The cubic-metre text of a litre text: "," becomes "." and "E-3" follows, in every locale.
QString CubicMetreText(const QString& litreText);

// The point of an active row: its key "point + device" without the device it names.
// A key that does not end with the device falls back to its first character.
QString PointOfActiveKey(const QString& key, const QString& device);

}  // namespace korvel

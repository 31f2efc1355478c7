/*
 * Maps a device's end status and the litres dispensed to a one-character result code, derives an
 * order's state and new total, and turns codes into send texts. It also reformats litre text and
 * active-row keys. The two status functions fall back to ResultCodeByAmount, and OrderResultCode
 * reuses ResultCodeSendText to tell known codes from others.
 */
#include "order/ResultCodes.h"

namespace korvel {

QChar ResultCodeByAmount(double litres)
{
    // Exactly 0.5 litres already gives '1', while 0.49 gives '2'.
    return litres >= MinimumOkLitres ? u'1' : u'2';
}

QChar ResultCode485(int status, double litres)
{
    switch (status) {
    case 3:
    case 5:
    case 6:
        return ResultCodeByAmount(litres);
    case 4:
        return u'3';
    default:
        return u'1';
    }
}

QChar ResultCodeUdp(int status, double litres, bool activeRowFound)
{
    if (status != 1)
        return u'1';
    return activeRowFound ? ResultCodeByAmount(litres) : QChar(u'3');
}

OrderOutcome OrderOutcomeFor(double soll, double ist, double litres)
{
    const double total = litres + ist;
    // With soll 10 and ist 6, litres 4 gives total 10 and 'F', and litres 3.9 gives 9.9 and 'I'.
    return {soll != 0 && total >= soll ? QChar(u'F') : QChar(u'I'), total};
}

QString ResultCodeSendText(QChar code)
{
    switch (code.unicode()) {
    case u'1':
        return QStringLiteral("OK");
    case u'2':
        return QStringLiteral("Warning");
    case u'3':
        return QStringLiteral("Bad");
    default:
        return {};
    }
}

QChar OrderResultCode(QChar code)
{
    return ResultCodeSendText(code).isEmpty() ? QChar(u'0') : code;
}

QString CubicMetreText(const QString& litreText)
{
    QString text = litreText;
    text.replace(u',', u'.');
    return text + QStringLiteral("E-3");
}

QString PointOfActiveKey(const QString& key, const QString& device)
{
    // Key "3AB" with device "AB" gives "3". A key equal to the device fails the size test and
    // falls back to its first character.
    if (!device.isEmpty() && key.size() > device.size() && key.endsWith(device))
        return key.left(key.size() - device.size());
    return key.left(1);
}

}  // namespace korvel

/*
 * Turns the dialog's settings into the nine lines of network.dat and scrambles or unscrambles them
 * with one byte-wise XOR. It also limits what may be typed into the SSID and passphrase fields.
 */
#include "wlan/NetworkDat.h"

namespace korvel {

namespace {
const QString NoAddress = QStringLiteral("000.000.000.000");
}  // namespace

QStringList NetworkDatLines(const WlanUnitSettings& s)
{
    return {QStringLiteral("CONFIG-ID=0200"),
            QStringLiteral("DHCP=") + (s.dhcp ? QLatin1Char('1') : QLatin1Char('0')),
            QStringLiteral("IP-ADDRESS=") + (s.dhcp ? NoAddress : s.ipAddress.trimmed()),
            QStringLiteral("SUBNET-MASK=") + (s.dhcp ? NoAddress : s.subnetMask.trimmed()),
            QStringLiteral("IP-GATEWAY=") + (s.dhcp ? NoAddress : s.gatewayIp.trimmed()),
            QStringLiteral("PORT=") + s.port,
            QStringLiteral("SSID=") + s.ssid.trimmed(),
            QStringLiteral("PASSPHRASE=") + s.passphrase.trimmed(),
            QStringLiteral("ENCRYPTION=") + QString::number(s.encryption)};
}

QByteArray ScrambleNetworkDatLine(const QByteArray& line)
{
    QByteArray out = line;
    // XOR with the same key undoes itself, so ReadNetworkDat calls this same function to get the
    // clear text back.
    for (char& c : out)
        if (static_cast<unsigned char>(c) >= 32)
            c = static_cast<char>(static_cast<unsigned char>(c) ^ NetworkDatKey);
    return out;
}

QByteArray BuildNetworkDat(const WlanUnitSettings& settings)
{
    QByteArray content;
    for (const QString& line : NetworkDatLines(settings))
        content += ScrambleNetworkDatLine(line.toLatin1()) + "\r\n";
    return content;
}

QStringList ReadNetworkDat(const QByteArray& content)
{
    QStringList lines;
    // Splitting on LF and chopping a trailing CR accepts lines ended by CR LF or by LF alone. The
    // empty piece after the final line end is skipped.
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines << QString::fromLatin1(ScrambleNetworkDatLine(line));
    }
    return lines;
}

QString WlanFieldText(const QString& typed, int maxLength)
{
    QString text;
    // Non-ASCII characters are dropped, not replaced: "Café-Net" becomes "Caf-Net". Once maxLength
    // is reached, further characters are skipped.
    for (QChar c : typed)
        if (c.unicode() < 128 && text.size() < maxLength)
            text += c;
    return text;
}

}  // namespace korvel

#pragma once
// "network.dat": the network settings a WLAN unit reads from its configuration file. Nine
// single-byte lines ended by CR LF, each scrambled: every byte of 32 or more is XORed with
// the key the units' firmware shares; bytes below 32 (the line ends) stay as they are.
// The key is below 32, so a scrambled byte never falls below 32 (never a CR or LF inside a
// line) and scrambling twice gives the text back.
//
//   CONFIG-ID=0200 / DHCP=1|0 / IP-ADDRESS= / SUBNET-MASK= / IP-GATEWAY= / PORT= / SSID=
//   / PASSPHRASE= / ENCRYPTION=0..4   (with DHCP the three addresses are 000.000.000.000)

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvel {

inline constexpr unsigned char NetworkDatKey = 0x17;
inline constexpr char NetworkDatFileName[] = "network.dat";
inline constexpr int WlanSsidMaxLength = 32;
inline constexpr int WlanPassphraseMaxLength = 63;

struct WlanUnitSettings {
    bool dhcp = true;
    QString ipAddress;
    QString subnetMask;
    QString gatewayIp;
    QString port;
    QString ssid;
    QString passphrase;
    int encryption = 4;  // 0 No, 1 WEP-64, 2 WEP-128, 3 WPA-TKIP, 4 WPA2-AES
};

QStringList NetworkDatLines(const WlanUnitSettings& settings);
QByteArray ScrambleNetworkDatLine(const QByteArray& line);
// The file's bytes: every line scrambled and ended by CR LF.
QByteArray BuildNetworkDat(const WlanUnitSettings& settings);
// The lines of such a file in clear.
QStringList ReadNetworkDat(const QByteArray& content);

// What may be typed into the SSID and passphrase fields: codes below 128, at most max.
QString WlanFieldText(const QString& typed, int maxLength);

}  // namespace korvel

#pragma once
// The gateway's answer lines to a WLAN meter, sent over a short TCP connection with CR LF:
//
//   type 1 (to message 1):  "1 <gateway IP> <works number> <ddmmyy> <hhnnss> 0 <CRC>"
//   type 9 (request, data): "9 <gateway IP> <works number> <code> <order> <position> <CRC>"
//
// Fields end with one blank each; the CRC (wlan/DvxngCrc.h) covers all text before it.
// Release codes of type 9: 1 refused, 2 released, 3 dispensing data received and saved.

#include <QDateTime>
#include <QString>

namespace korvel {

namespace DvxngCode {
inline constexpr int Refused = 1;
inline constexpr int Released = 2;
inline constexpr int DataSaved = 3;
}  // namespace DvxngCode

QString BuildAnswerType1(const QString& serverIp, const QString& worksNumber, const QDateTime& now);
QString BuildAnswerType9(const QString& serverIp, const QString& worksNumber, int code, const QString& order,
                         const QString& position);

}  // namespace korvel

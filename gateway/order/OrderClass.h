#pragma once
// TOrderClass: the value record that carries one release request or one dispensing result
// between the main form, the serial link and the WLAN link. Each holder owns its copy.

#include <QLocale>
#include <QString>

namespace korvel {

struct TOrderClass {
    QString Job;  // operation that last handled the record; prefix of its log line
    QString DispenserNummer;
    QString DispenserPoint;
    QString DispenserPosition;  // "0" when none was given
    QString DispenserFirmware;
    QString DispenserKonfigurationsbyte;
    QString DispenserWLAN;
    QString DispenserProtokoll;
    QString DispenserMatrix;
    QString FreigabeStatus;  // "freigegeben", "ablehnen" or empty
    QString FreigabeGrund;   // reason of the last release decision
    QString Status;          // dispensing state letter
    QString Auftragsnummer;
    QString BedienerNummer;
    QString BedienerName;
    QString KOMM;  // "485" (serial controller line) or "UDP" (WLAN meter)
    QString Datum;
    QString Zeit;
    QString Quality;  // three digits, "007"
    QString QualityName;
    QString QualityItem;
    QString Daten;
    QString ClientIP;
    QString ClientPort;
    QString ServerIP;
    QString ServerPort;
    char DispenserAdresse = 0;  // meaningful only above blank
    double AuftragsMenge = 0;   // litres
    double AbgabeMenge = 0;     // litres: requested in a request, dispensed in a result
    qint32 Abgabestatus = 0;
    qint32 Freigabe = 0;  // -1 none, 0 refused, 1 released (the WLAN link gets it plus one)
    qint32 DispenserTyp = 0;
    qint32 Telegramm = 0;
    bool Debug = false;
    bool Simulation = false;
};

// The record's one-line text form for the debug log, ending with ".". An empty label
// leaves the label part out. Quantities use the shortest float text of the locale.
QString OrderRecordLogText(const QString& label, const TOrderClass& record, const QLocale& locale);

}  // namespace korvel

#pragma once
// The results document of one dispensing, built with the XML results library. Pure apart
// from the library: the same values give the same bytes.

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <QString>

namespace korvel {

struct ResultDocumentValues {
    QString registration;  // the vehicle's number plate
    QString odometer;
    QString startTest;  // the order's real start as text
    QString endTest;    // "dd.mm.yyyy HH:nn:ss"
    QString operatorName;
    QString order;
    QString account;     // under "TANK"
    QString tankNumber;  // under "HOSE"
    QString qualityName;
    QString itemNumber;
    double total = 0;  // litres
    QChar code = u'1';
};

// The document as ISO-8859-1 bytes; empty when the library refused it (reason in *error).
QByteArray BuildResultDocument(const ResultDocumentValues& values, const QLocale& locale, QString* error = nullptr);

}  // namespace korvel

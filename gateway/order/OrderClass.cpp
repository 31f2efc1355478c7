/*
 * Builds one debug-log line from an order record: the job name, an optional label, then name=value
 * pairs for the fields that carry something, closed with a full stop. Empty texts are left out,
 * and so are padding-like device texts that do not sort after a single blank. Counters and types
 * appear only above zero and Freigabe only from zero on, while both quantities always appear in
 * the locale's shortest float text. The network endpoints are added only for "UDP" records.
 */
#include "order/OrderClass.h"

#include "order/LocalFormat.h"

namespace korvel {

namespace {

void appendIfNotEmpty(QString& line, const char* name, const QString& value)
{
    if (!value.isEmpty())
        line += QLatin1Char(' ') + QLatin1String(name) + QLatin1Char('=') + value;
}

// Device texts that are only blanks or padding carry nothing: they must sort after " ".
void appendIfAfterBlank(QString& line, const char* name, const QString& value)
{
    // The comparison runs by code units: an empty text, " " itself, or a text starting with a
    // control character is left out, while "A" is kept.
    if (QString::compare(value, QStringLiteral(" "), Qt::CaseSensitive) > 0)
        line += QLatin1Char(' ') + QLatin1String(name) + QLatin1Char('=') + value;
}

}  // namespace

QString OrderRecordLogText(const QString& label, const TOrderClass& r, const QLocale& locale)
{
    QString line = r.Job;
    if (!label.isEmpty())
        line += QLatin1Char(':') + label;
    line += QLatin1Char(':');
    appendIfNotEmpty(line, "Auftragsnummer", r.Auftragsnummer);
    appendIfNotEmpty(line, "DispenserNummer", r.DispenserNummer);
    if (r.DispenserTyp > 0)
        line += QStringLiteral(" DispenserTyp=") + QString::number(r.DispenserTyp);
    appendIfNotEmpty(line, "DispenserPosition", r.DispenserPosition);
    appendIfNotEmpty(line, "DispenserPoint", r.DispenserPoint);
    // The cast keeps addresses above 127 from turning negative; 'A' (65) is written, while 0 or a
    // blank is not.
    if (static_cast<unsigned char>(r.DispenserAdresse) > 32)
        line += QStringLiteral(" DispenserAdresse=") + QChar::fromLatin1(r.DispenserAdresse);
    appendIfAfterBlank(line, "DispenserMatrix", r.DispenserMatrix);
    appendIfAfterBlank(line, "DispenserProtokoll", r.DispenserProtokoll);
    appendIfNotEmpty(line, "DispenserFirmware", r.DispenserFirmware);
    appendIfAfterBlank(line, "DispenserKonfig", r.DispenserKonfigurationsbyte);
    appendIfNotEmpty(line, "DispenserWLAN", r.DispenserWLAN);
    appendIfNotEmpty(line, "Quality", r.Quality);
    appendIfNotEmpty(line, "QualityName", r.QualityName);
    appendIfNotEmpty(line, "QualityItem", r.QualityItem);
    appendIfNotEmpty(line, "Status", r.Status);
    // A refusal (0) is logged; only negative values are dropped.
    if (r.Freigabe >= 0)
        line += QStringLiteral(" Freigabe=") + QString::number(r.Freigabe);
    appendIfNotEmpty(line, "FreigabeStatus", r.FreigabeStatus);
    // The reason is quoted because it may contain blanks, which would otherwise read as separate
    // pairs.
    if (!r.FreigabeGrund.isEmpty())
        line += QStringLiteral(" FreigabeGrund=\"") + r.FreigabeGrund + QLatin1Char('"');
    appendIfNotEmpty(line, "BedienerNummer", r.BedienerNummer);
    appendIfNotEmpty(line, "BedienerName", r.BedienerName);
    if (r.Telegramm > 0)
        line += QStringLiteral(" Telegramm=") + QString::number(r.Telegramm);
    // Quantities are written even at zero, for example "AbgabeMenge=0".
    line += QStringLiteral(" AuftragsMenge=") + ShortestFloatText(r.AuftragsMenge, locale);
    line += QStringLiteral(" AbgabeMenge=") + ShortestFloatText(r.AbgabeMenge, locale);
    appendIfNotEmpty(line, "Datum", r.Datum);
    appendIfNotEmpty(line, "Zeit", r.Zeit);
    appendIfNotEmpty(line, "KOMM", r.KOMM);
    if (r.KOMM == QLatin1String("UDP")) {
        appendIfNotEmpty(line, "ServerIP", r.ServerIP);
        appendIfNotEmpty(line, "ServerPort", r.ServerPort);
        appendIfNotEmpty(line, "ClientIP", r.ClientIP);
        appendIfNotEmpty(line, "ClientPort", r.ClientPort);
    }
    if (r.Simulation)
        line += QStringLiteral(" Simulation");
    if (r.Debug)
        line += QStringLiteral(" Debug");
    appendIfNotEmpty(line, "Daten", r.Daten);
    line += QLatin1Char('.');
    return line;
}

}  // namespace korvel

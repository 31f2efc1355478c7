/*
 * Explains one memo line field by field. It cuts out the telegram, reads the address and the type
 * character through the shared layout, and then adds point blocks for "t", list records for "i",
 * or order fields for F, f, L and l. Fields are sliced by position without checks. The result is
 * one string of lines joined by "\n\r".
 */
#include "serial/TelegramHint.h"

#include "serial/DvxReceivedTelegram.h"
#include "serial/DvxTelegramLayout.h"

#include <QStringList>

#include <string>

namespace korvel {

namespace {

namespace layout = dvx::layout;

// The length is taken over the cut-out text, which includes ">" and the characters from "<"
// onward.
constexpr int kLongFourPointTelegram = 100;  // longer "t" telegrams carry a fifth block

const QString kSeparator(66, QLatin1Char('-'));

// The telegram from ">" up to and including the two characters after "<".
QString telegramPart(const QString& line)
{
    // The caller has already checked that a ">" exists, so the text always starts with it.
    QString text = line.mid(line.indexOf(QLatin1Char('>')));
    const int end = text.indexOf(QLatin1Char('<'));
    // Keeps "<" and at most the two characters after it. A line that ends sooner keeps whatever
    // follows.
    if (end >= 0)
        text.truncate(end + 3);
    return text;
}

QString Text(std::string_view view)
{
    return QString::fromLatin1(view.data(), static_cast<qsizetype>(view.size()));
}

// body: everything after ">", read by the positions of the telegram layout whatever it holds.
void addPointBlocks(QStringList& lines, std::string_view body, qsizetype textLength)
{
    const int blocks = textLength > kLongFourPointTelegram ? 5 : 4;
    for (int n = 1; n <= blocks; ++n) {
        const dvx::PointReport p = dvx::ReadFourPointBlock(body, n);
        lines << kSeparator << QStringLiteral("Status Zapfstelle %1: ").arg(n) + Text(p.statusField())
              << QStringLiteral("Auftragsnummer: ") + Text(p.order())
              << QStringLiteral("Vorwahlmenge: ") + Text(p.quantity())
              << QStringLiteral("Bediener: ") + Text(p.operatorField());
    }
    // Date and time follow the last block, so their position moves when a fifth block is present.
    const size_t dateAt = layout::kFieldsStart + static_cast<size_t>(blocks) * layout::kBlockWidth;
    lines << kSeparator << QStringLiteral("Datum: ") + Text(layout::Slice(body, layout::DateAfter(dateAt)))
          << QStringLiteral("Uhrzeit: ") + Text(layout::Slice(body, layout::TimeAfter(dateAt)));
}

int recordCount(std::string_view countField, qsizetype textLength)
{
    // A missing or non-digit count shows no records, though the raw count field is still listed.
    if (countField.empty() || countField[0] < '0' || countField[0] > '9')
        return 0;
    // Never more records than the text could hold.
    return qMin(countField[0] - '0', static_cast<int>(textLength / static_cast<qsizetype>(layout::kRecordWidth)));
}

void addListRecords(QStringList& lines, std::string_view body, qsizetype textLength)
{
    const std::string_view countField = layout::Slice(body, layout::kCount);
    lines << QStringLiteral("Datensätze: ") + Text(countField);
    const int count = recordCount(countField, textLength);
    for (int k = 1; k <= count; ++k) {
        const dvx::PointReport r = dvx::ReadListRecord(body, k);
        lines << kSeparator << QStringLiteral("Abgabestelle: ") + Text(layout::Slice(r.field, layout::kRecordPoint))
              << QStringLiteral("Status: ") + Text(r.statusField())
              << QStringLiteral("Auftragsnummer: ") + Text(r.order())
              << QStringLiteral("Position: ") + Text(r.position())
              << QStringLiteral("Vorwahlmenge: ") + Text(r.quantity())
              << QStringLiteral("Bediener: ") + Text(r.operatorField());
    }
    // Date and time are read after the records actually shown, not after the count the telegram
    // claims.
    const size_t dateAt = layout::ListDateAt(static_cast<size_t>(count));
    lines << kSeparator << QStringLiteral("Datum: ") + Text(layout::Slice(body, layout::DateAfter(dateAt)))
          << QStringLiteral("Uhrzeit: ") + Text(layout::Slice(body, layout::TimeAfter(dateAt)));
}

void addOrderFields(QStringList& lines, std::string_view body, char kind)
{
    lines << QStringLiteral("Auftragsnummer: ") + Text(layout::Slice(body, layout::kOrder));
    // Lowercase "f" is read as a release too, but only "F" and "L" list a position.
    const bool release = kind == 'F' || kind == 'f';
    lines << (release ? QStringLiteral("Freigabe: ") : QStringLiteral("Status Zapfauftrag: ")) +
                 Text(layout::Slice(body, layout::kFlag));
    if (kind == 'F' || kind == 'L')
        lines << QStringLiteral("Positionsnummer: ") + Text(layout::Slice(body, layout::kPosition));
}

}  // namespace

QString TelegramHint(const QString& memoLine)
{
    if (!memoLine.contains(QLatin1Char('>')))
        return {};
    const QString text = telegramPart(memoLine);
    // Removing ">" makes the layout's positions count from the first character after it. Latin-1
    // gives one byte per character.
    const std::string bytes = text.mid(1).toLatin1().toStdString();
    const std::string_view body(bytes);
    const std::string_view kind = layout::Slice(body, layout::kType);
    QStringList lines{text, QStringLiteral("Adresse: ") + Text(layout::Slice(body, layout::kAddress)),
                      QStringLiteral("Telegramm: ") + Text(kind)};
    if (kind == "t")
        addPointBlocks(lines, body, text.size());
    else if (kind == "i")
        addListRecords(lines, body, text.size());
    else if (kind.size() == 1 && std::string_view("FfLl").find(kind[0]) != std::string_view::npos)
        addOrderFields(lines, body, kind[0]);
    return lines.join(QStringLiteral("\n\r"));
}

}  // namespace korvel

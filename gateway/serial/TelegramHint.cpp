#include "serial/TelegramHint.h"

#include <QStringList>

namespace korvel {

namespace {

constexpr int kPointBlockLength = 20;   // one dispensing point in a "t" telegram
constexpr int kListRecordLength = 27;   // one record in an "i" telegram
constexpr int kLongFourPointTelegram = 100;  // longer "t" telegrams carry a fifth block

const QString kSeparator(66, QLatin1Char('-'));

// The telegram from ">" up to and including the two characters after "<".
QString telegramPart(const QString& line)
{
    QString text = line.mid(line.indexOf(QLatin1Char('>')));
    const int end = text.indexOf(QLatin1Char('<'));
    if (end >= 0)
        text.truncate(end + 3);
    return text;
}

class Fields {
public:
    explicit Fields(const QString& text) : text_(text) {}
    // Positions count from 1, ">" being position 1.
    QString at(int position, int length = 1) const { return text_.mid(position - 1, length); }

private:
    const QString& text_;
};

void addPointBlocks(QStringList& lines, const QString& text)
{
    const Fields f(text);
    const int blocks = text.size() > kLongFourPointTelegram ? 5 : 4;
    for (int n = 1; n <= blocks; ++n) {
        const int offset = kPointBlockLength * (n - 1);
        lines << kSeparator << QStringLiteral("Status Zapfstelle %1: ").arg(n) + f.at(4 + offset)
              << QStringLiteral("Auftragsnummer: ") + f.at(5 + offset, 11)
              << QStringLiteral("Vorwahlmenge: ") + f.at(16 + offset, 5)
              << QStringLiteral("Bediener: ") + f.at(21 + offset, 3);
    }
    const int offset = kPointBlockLength * blocks;
    lines << kSeparator << QStringLiteral("Datum: ") + f.at(4 + offset, 6)
          << QStringLiteral("Uhrzeit: ") + f.at(10 + offset, 4);
}

int recordCount(const QString& countCharacter, int textLength)
{
    bool ok = false;
    const int count = countCharacter.toInt(&ok);
    if (!ok || count < 0)
        return 0;
    // Never more records than the text could hold.
    return qMin(count, qMax(0, textLength / kListRecordLength));
}

void addListRecords(QStringList& lines, const QString& text)
{
    const Fields f(text);
    lines << QStringLiteral("Datensätze: ") + f.at(4);
    const int count = recordCount(f.at(4), text.size());
    for (int n = 1; n <= count; ++n) {
        const int offset = kListRecordLength * (n - 1);
        lines << kSeparator << QStringLiteral("Abgabestelle: ") + f.at(5 + offset)
              << QStringLiteral("Status: ") + f.at(6 + offset)
              << QStringLiteral("Auftragsnummer: ") + f.at(7 + offset, 11)
              << QStringLiteral("Position: ") + f.at(18 + offset, 4)
              << QStringLiteral("Vorwahlmenge: ") + f.at(22 + offset, 6)
              << QStringLiteral("Bediener: ") + f.at(28 + offset, 4);
    }
    const int offset = kListRecordLength * count;
    lines << kSeparator << QStringLiteral("Datum: ") + f.at(5 + offset, 6)
          << QStringLiteral("Uhrzeit: ") + f.at(11 + offset, 4);
}

void addOrderFields(QStringList& lines, const QString& text, QChar kind)
{
    const Fields f(text);
    lines << QStringLiteral("Auftragsnummer: ") + f.at(4, 11);
    const bool release = kind == QLatin1Char('F') || kind == QLatin1Char('f');
    lines << (release ? QStringLiteral("Freigabe: ") : QStringLiteral("Status Zapfauftrag: ")) + f.at(15);
    if (kind == QLatin1Char('F') || kind == QLatin1Char('L'))
        lines << QStringLiteral("Positionsnummer: ") + f.at(16, 4);
}

} // namespace

QString TelegramHint(const QString& memoLine)
{
    if (!memoLine.contains(QLatin1Char('>')))
        return {};
    const QString text = telegramPart(memoLine);
    const Fields f(text);
    QStringList lines{text, QStringLiteral("Adresse: ") + f.at(2), QStringLiteral("Telegramm: ") + f.at(3)};
    const QString kind = f.at(3);
    if (kind == QLatin1String("t"))
        addPointBlocks(lines, text);
    else if (kind == QLatin1String("i"))
        addListRecords(lines, text);
    else if (kind.size() == 1 && QStringLiteral("FfLl").contains(kind))
        addOrderFields(lines, text, kind[0]);
    return lines.join(QStringLiteral("\n\r"));
}

} // namespace korvel

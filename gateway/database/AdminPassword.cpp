/*
 * Makes and checks the stored administrator password values. HashAdminPassword draws a random salt
 * and builds the "scheme$iterations$salt$hash" text. AdminPasswordMatches runs that text back
 * through parse, derives a key from the entered password with the stored salt and count, and
 * compares the two with sameBytes. A stored value that does not parse is compared as clear text.
 */
#include "database/AdminPassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace korvel {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Slow enough to make guessing from a copied settings file costly, quick enough for a click.
constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored count above this is not ours (and would stall the login).
constexpr int kMaxIterations = 10000000;

struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString& stored, StoredHash* out)
{
    // Accepts exactly four '$'-separated parts with our scheme first; Base64 never contains '$',
    // so any other part count means the value is not ours.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool number = false;
    const int iterations = parts[1].toInt(&number);
    if (!number || iterations < 1 || iterations > kMaxIterations)
        return false;
    // Strict decoding: a character outside Base64 makes the value unparseable, so it is then
    // compared as clear text instead of being half read.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The hash must be exactly kHashBytes long because derive always produces that many bytes; any
    // other length could never match.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    *out = {iterations, salt.decoded, hash.decoded};
    return true;
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

// Compares in time independent of where the first difference lies.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Only the length can end the comparison early; equal lengths always walk every byte and OR
    // the differences together.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

QString HashAdminPassword(const QString& password)
{
    if (password.isEmpty())
        return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Four quint32 values fill the 16 salt bytes (kSaltBytes / 4).
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return HashAdminPassword(password, salt, kIterations);
}

QString HashAdminPassword(const QString& password, const QByteArray& salt, int iterations)
{
    // With 20000 iterations the result starts "pbkdf2-sha256$20000$", followed by the Base64 salt,
    // a '$' and the Base64 hash.
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(derive(password, salt, iterations).toBase64());
}

bool IsAdminPasswordHash(const QString& stored)
{
    StoredHash parsed;
    return parse(stored, &parsed);
}

bool AdminPasswordMatches(const QString& stored, const QString& entered)
{
    StoredHash parsed;
    // An unparseable stored value is compared byte for byte with the entry as UTF-8.
    if (!parse(stored, &parsed))
        return sameBytes(stored.toUtf8(), entered.toUtf8());
    return sameBytes(derive(entered, parsed.salt, parsed.iterations), parsed.hash);
}

}  // namespace korvel

#pragma once
// How the administrator password is kept in SETTING/PWD: as a salted PBKDF2-SHA256 hash
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in Base64), so the settings
// file no longer gives the password away. Older files hold the password in clear; such a
// value still matches and is replaced by its hash at the next successful login. An empty
// value means no password is set and stays empty.

#include <QByteArray>
#include <QString>

namespace korvel {

// A new hash of password with a fresh random salt; empty for an empty password.
QString HashAdminPassword(const QString& password);
// The same with a given salt and iteration count (tests, and checking a stored hash).
QString HashAdminPassword(const QString& password, const QByteArray& salt, int iterations);

// Whether stored is a hash made by HashAdminPassword (otherwise it is a clear value).
bool IsAdminPasswordHash(const QString& stored);
// Whether entered is the password kept in stored, hashed or clear; exact and case-sensitive.
bool AdminPasswordMatches(const QString& stored, const QString& entered);

}  // namespace korvel

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace strevant::admin {

// Passwords of table Admin are stored as salted PBKDF2-HMAC-SHA256 hashes in
// one text:
//
//     pbkdf2-sha256$<iterations>$<salt, base64>$<derived key, base64>
//
// with a random salt per password. Anything else in the column is an older
// clear-text password (see isPasswordHash).

inline constexpr int PasswordIterations = 120000;
inline constexpr int PasswordSaltBytes = 16;
inline constexpr int PasswordKeyBytes = 32;
// Stored hashes with more iterations are refused, so a damaged row cannot
// keep the program busy for hours.
inline constexpr int PasswordMaxIterations = 10000000;

// PBKDF2 (RFC 8018) with HMAC-SHA256: keyLength bytes derived from the
// password and salt; iterations and keyLength must be at least 1.
QByteArray pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, int iterations, int keyLength);

// The stored form of a password (hashed as UTF-8) with a fresh random salt.
QString hashPassword(const QString& password, int iterations = PasswordIterations);
// The same with a given salt (for reproducible values).
QString hashPassword(const QString& password, const QByteArray& salt, int iterations);

// True when the text is a well-formed stored hash: the prefix, an iteration
// count from 1 to PasswordMaxIterations, a non-empty salt and a key of
// PasswordKeyBytes, both valid base64.
bool isPasswordHash(const QString& stored);

// True when the password gives the stored hash; false for a wrong password
// and for a text that is not a well-formed hash. The comparison of the keys
// takes the same time wherever they differ.
bool verifyPassword(const QString& password, const QString& stored);

} // namespace strevant::admin

/*
 * Creates and checks stored password hashes of the form prefix$iterations$salt$key, with salt and
 * key in Base64. The key is derived by PBKDF2 over HMAC-SHA256 from the UTF-8 password.
 * hashPassword draws a random salt or takes a given one. verifyPassword parses the stored text and
 * derives a key with the same salt and iteration count, then compares the two keys byte by byte.
 * Any text that parse rejects, such as a clear-text password, counts as no hash in isPasswordHash
 * and fails verifyPassword.
 */
#include "admin/passwordhash.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <array>
#include <optional>

namespace strevant::admin {

namespace {

const QString Prefix = QStringLiteral("pbkdf2-sha256");
constexpr QChar Separator = QLatin1Char('$');

struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<QByteArray> strictBase64(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Invalid Base64 aborts the decoding. An empty input or an empty result counts as absent, so
    // both salt and key must hold at least one byte.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return std::nullopt;
    }
    return decoded.decoded;
}

std::optional<StoredHash> parse(const QString& stored)
{
    const QStringList parts = stored.split(Separator);
    if (parts.size() != 4 || parts.at(0) != Prefix) {
        return std::nullopt;
    }
    const QString& count = parts.at(1);
    // Only plain decimal digits without a leading zero pass, so "0100", "+5" and "" are rejected.
    // toInt fails beyond the int range, and the count must then lie between 1 and
    // PasswordMaxIterations.
    bool isNumber = !count.isEmpty() && !count.startsWith(QLatin1Char('0'));
    for (const QChar c : count) {
        isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    const int iterations = isNumber ? count.toInt(&isNumber) : 0;
    if (!isNumber || iterations < 1 || iterations > PasswordMaxIterations) {
        return std::nullopt;
    }
    auto salt = strictBase64(parts.at(2));
    auto key = strictBase64(parts.at(3));
    // The key must be exactly PasswordKeyBytes long; the salt may have any non-empty length.
    if (!salt || !key || key->size() != PasswordKeyBytes) {
        return std::nullopt;
    }
    return StoredHash{iterations, *salt, *key};
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    // Every byte difference is ORed in without an early exit, so the time taken does not depend on
    // where the first difference lies. Only a length mismatch returns early.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    }
    return diff == 0;
}

} // namespace

QByteArray pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, int iterations, int keyLength)
{
    Q_ASSERT(iterations >= 1 && keyLength >= 1);
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toByteArray());
    QByteArray derived;
    derived.reserve(keyLength);
    // The block index is a 32-bit big-endian counter starting at 1. A keyLength of 32 needs one
    // 32-byte SHA-256 block; a keyLength of 40 needs two blocks (64 bytes), which are then cut to
    // 40.
    for (quint32 block = 1; derived.size() < keyLength; ++block) {
        const char index[4] = {static_cast<char>(block >> 24), static_cast<char>(block >> 16),
                               static_cast<char>(block >> 8), static_cast<char>(block)};
        mac.reset();
        mac.addData(salt.data(), salt.size());
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Each round hashes the previous result and XORs it into t, so a count of 1 leaves t equal
        // to the first HMAC result.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j) {
                t[j] = static_cast<char>(t.at(j) ^ u.at(j));
            }
        }
        derived.append(t);
    }
    derived.truncate(keyLength);
    return derived;
}

QString hashPassword(const QString& password, int iterations)
{
    std::array<quint32, PasswordSaltBytes / 4> words{};
    // The salt comes from the system random generator as PasswordSaltBytes / 4 words of 32 bits,
    // read as PasswordSaltBytes bytes.
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray salt(reinterpret_cast<const char*>(words.data()), PasswordSaltBytes);
    return hashPassword(password, salt, iterations);
}

QString hashPassword(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray key = pbkdf2Sha256(password.toUtf8(), salt, iterations, PasswordKeyBytes);
    return Prefix + Separator + QString::number(iterations) + Separator + QString::fromLatin1(salt.toBase64()) +
           Separator + QString::fromLatin1(key.toBase64());
}

bool isPasswordHash(const QString& stored)
{
    return parse(stored).has_value();
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const auto hash = parse(stored);
    // Text that is not a parsable hash fails before any key is derived.
    if (!hash) {
        return false;
    }
    return sameBytes(pbkdf2Sha256(password.toUtf8(), hash->salt, hash->iterations, PasswordKeyBytes), hash->key);
}

} // namespace strevant::admin

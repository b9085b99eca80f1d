/*
 * Checks the password-hashing helpers in three layers: the raw key derivation against fixed
 * vectors, the stored text that hashPassword builds from it, and the verifyPassword and
 * isPasswordHash checks that read that text back. The stored form is split on '$' into a scheme
 * name, an iteration count, a Base64 salt and a Base64 key. The tests rebuild the key from those
 * parts to tie the layers together. Each malformed text must be refused by both readers alike.
 */
#include "admin/passwordhash.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

using namespace strevant::admin;

namespace {

TEST(Pbkdf2Sha256, MatchesPublishedVectors)
{
    // Each vector fixes password, salt, iteration count and output length in bytes; the expected
    // key is compared as lowercase hex, which is what toHex produces.
    struct Vector {
        const char* password;
        const char* salt;
        int iterations;
        int length;
        const char* hex;
    };
    const Vector vectors[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        // Two blocks, from RFC 7914.
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
        // A key shorter than one block is its prefix.
        {"password", "salt", 1, 20, "123aa5d32538a49b580cf4efbb015b19701fe849"},
    };
    // The password and iteration count are streamed on failure, so a broken vector can be told
    // apart from the others that share its salt.
    for (const Vector& v : vectors) {
        EXPECT_EQ(pbkdf2Sha256(QByteArray(v.password), QByteArray(v.salt), v.iterations, v.length).toHex(),
                  QByteArray(v.hex))
            << v.password << " " << v.iterations;
    }
}

TEST(PasswordHash, StoredFormCarriesPrefixIterationsSaltAndKey)
{
    // A low count of 1000 keeps the test fast; the default count is checked only by the stored
    // prefix at the end.
    const QString stored = hashPassword(QStringLiteral("secret"), 1000);
    const QStringList parts = stored.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts.at(0), QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts.at(1), QStringLiteral("1000"));
    // Decoding the salt and recomputing the key with pbkdf2Sha256 shows that the stored key comes
    // from exactly these parts, not merely that it has the right shape.
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    EXPECT_EQ(salt.size(), PasswordSaltBytes);
    EXPECT_EQ(QByteArray::fromBase64(parts.at(3).toLatin1()),
              pbkdf2Sha256(QByteArray("secret"), salt, 1000, PasswordKeyBytes));
    EXPECT_TRUE(isPasswordHash(stored));

    // Without an explicit count, the stored text carries 120000 as its iteration field.
    EXPECT_TRUE(hashPassword(QStringLiteral("x")).startsWith(QStringLiteral("pbkdf2-sha256$120000$")));
}

TEST(PasswordHash, EveryHashHasItsOwnSalt)
{
    QSet<QString> seen;
    // Eight hashes of one password at one count can differ only through their salts, so a set of
    // size 8 means no two salts were the same.
    for (int i = 0; i < 8; ++i) {
        seen.insert(hashPassword(QStringLiteral("same"), 10));
    }
    EXPECT_EQ(seen.size(), 8);
    // Once the salt is given, hashing is deterministic and the same inputs yield the same stored
    // text.
    EXPECT_EQ(hashPassword(QStringLiteral("same"), QByteArray("0123456789abcdef"), 10),
              hashPassword(QStringLiteral("same"), QByteArray("0123456789abcdef"), 10));
}

TEST(PasswordHash, VerifiesOnlyTheExactPassword)
{
    // Mixed Latin and CJK characters exercise the step that turns the text into bytes before
    // derivation.
    const QString password = QStringLiteral("Kennwort 密码");
    const QString stored = hashPassword(password, 500);
    EXPECT_TRUE(verifyPassword(password, stored));
    // A changed case, a trailing space, a truncated prefix and the null string must each fail.
    for (const QString& wrong : {QStringLiteral("kennwort 密码"), QStringLiteral("Kennwort 密码 "),
                                 QStringLiteral("Kennwort"), QString()}) {
        EXPECT_FALSE(verifyPassword(wrong, stored)) << wrong.toStdString();
    }
    // The empty password has a hash of its own.
    const QString empty = hashPassword(QString(), 500);
    EXPECT_TRUE(verifyPassword(QString(), empty));
    EXPECT_FALSE(verifyPassword(QStringLiteral(" "), empty));
}

TEST(PasswordHash, MalformedTextsAreNoHashes)
{
    // The salt is sixteen bytes and the key exactly PasswordKeyBytes, so good is accepted and each
    // bad entry differs from it in one respect.
    const QString salt = QString::fromLatin1(QByteArray("0123456789abcdef").toBase64());
    const QString key = QString::fromLatin1(QByteArray(PasswordKeyBytes, 'k').toBase64());
    const QString shortKey = QString::fromLatin1(QByteArray(PasswordKeyBytes - 1, 'k').toBase64());
    const QString good = QStringLiteral("pbkdf2-sha256$10$") + salt + QLatin1Char('$') + key;
    ASSERT_TRUE(isPasswordHash(good));

    // The cases are: no text, a bare word, a lone scheme name, a wrong or upper-case scheme, an
    // iteration field that is zero, zero-padded, negative, space-padded, overflowing or above
    // 10000000, an empty salt or key, a key one byte short, a salt outside Base64, and a fifth
    // field.
    const QString bad[] = {
        QString(),
        QStringLiteral("secret"),
        QStringLiteral("pbkdf2-sha256"),
        QStringLiteral("pbkdf2-sha1$10$") + salt + QLatin1Char('$') + key,
        QStringLiteral("PBKDF2-SHA256$10$") + salt + QLatin1Char('$') + key,
        QStringLiteral("pbkdf2-sha256$0$") + salt + QLatin1Char('$') + key,
        QStringLiteral("pbkdf2-sha256$010$") + salt + QLatin1Char('$') + key,
        QStringLiteral("pbkdf2-sha256$-5$") + salt + QLatin1Char('$') + key,
        QStringLiteral("pbkdf2-sha256$ 10$") + salt + QLatin1Char('$') + key,
        QStringLiteral("pbkdf2-sha256$99999999999$") + salt + QLatin1Char('$') + key,
        QStringLiteral("pbkdf2-sha256$10000001$") + salt + QLatin1Char('$') + key,
        QStringLiteral("pbkdf2-sha256$10$$") + key,
        QStringLiteral("pbkdf2-sha256$10$") + salt + QStringLiteral("$"),
        QStringLiteral("pbkdf2-sha256$10$") + salt + QLatin1Char('$') + shortKey,
        QStringLiteral("pbkdf2-sha256$10$not*base64$") + key,
        good + QStringLiteral("$extra"),
    };
    // verifyPassword must refuse each text too, so it is never more lenient than isPasswordHash.
    for (const QString& text : bad) {
        EXPECT_FALSE(isPasswordHash(text)) << text.toStdString();
        EXPECT_FALSE(verifyPassword(QStringLiteral("secret"), text)) << text.toStdString();
    }
}

} // namespace

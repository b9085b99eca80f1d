#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace strevant::platform {

// The machine's ANSI code page: the environment variable STREVANT_CODEPAGE
// (an iconv name such as "GBK", "CP936", "BIG5", "CP1252"), "GBK" when unset or
// empty. Read on every call, so a change of the variable takes effect at once.
QByteArray ansiCodePage();

// Text of bytes in the ANSI code page. An invalid or incomplete byte sequence
// becomes U+FFFD and decoding goes on with the next byte. A code page that
// iconv does not know falls back to "GBK", and to Latin-1 when that is
// missing too.
QString decodeAnsi(QByteArrayView bytes);

// Bytes of a text in the ANSI code page. A character the code page cannot
// represent (and a lone surrogate) becomes one '?'.
QByteArray encodeAnsi(QStringView text);

// Number of bytes a text takes in the ANSI code page, an unrepresentable
// character counting as its one-byte '?'.
qsizetype ansiByteLength(QStringView text);

// Number of UTF-16 units of the longest leading part of a text that takes at
// most maxBytes bytes in the ANSI code page, without splitting a character.
qsizetype ansiPrefixLength(QStringView text, qsizetype maxBytes);

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence. Empty input is valid.
bool isValidUtf8(QByteArrayView bytes);

// True when every byte is below 0x80.
bool isAscii(QByteArrayView bytes);
bool isAscii(QStringView text);

} // namespace strevant::platform

#pragma once

#include <QString>

namespace strevant::platform {

// Profile (INI) files with the semantics of the classic private-profile
// routines.
//
// File syntax: "[section]" lines open sections, "key=value" lines follow,
// lines whose first non-blank character is ';' are comments. Section and key
// names are matched without regard to case and to surrounding blanks; the
// first section of a name and the first key of a name in it win. Lines that
// fit none of these forms (no '=', a '[' without ']', binary garbage) are
// skipped; keys before the first section belong to no section.
//
// Code page: a file that is valid UTF-8 and holds a non-ASCII byte is read and
// written as UTF-8, keeping a byte-order mark; any other file is in the ANSI
// code page (codepage.h). A new or pure-ASCII file is written in the ANSI code
// page.

// The buffer size the program passes to the reader.
inline constexpr int ProfileBufferSize = 500;

// The value of a key, or defaultValue when the file, the section or the key is
// missing or the file cannot be read. The value loses its surrounding blanks
// and a pair of matching quotes (' or ") around it, ends before a NUL, and is
// cut to at most bufferSize - 1 bytes counted in the ANSI code page (also for
// UTF-8 files) without splitting a character. The default gets the same cut
// and loses its trailing blanks.
QString getPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int bufferSize,
                                const QString& filePath);

// Writes key=value into the first section of that name, replacing the first
// line of the key in place, or adds the key at the end of the section, or the
// section at the end of the file, or creates the file. Every other line keeps
// its bytes and its place; lines end with CR LF. Line breaks and NULs in the
// value are written as blanks so the value stays on its line. Returns non-zero
// when written; 0 when not: folder missing, a directory, a file that cannot be
// read or written or has no write permission at all (read-only), or a section
// or key name that cannot be stored (empty, or holding a line break, NUL,
// "]" in a section name, "=" in a key name, or a key starting with ';' or '[').
qint32 writePrivateProfileString(const QString& section, const QString& key,
                                 const QString& value, const QString& filePath);

} // namespace strevant::platform

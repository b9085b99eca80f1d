#pragma once

// The workbook's package: the zip archive read within bounds, its parts read
// when used and written back on the save, the relationships that name the
// workbook, its sheets, styles, shared strings and document properties, and
// the parts no sheet may be.

#include "platform/atomicsave.h"
#include "platform/vberrors.h"
#include "platform/workbookstyles.h"
#include "platform/workbookxml.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>
#include <zip.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace strevant::platform::xlsx::detail {

struct Sheet;

// A part of the package. Parts are read from the file only when used; a part
// made or rewritten here holds its contents.
struct Part {
    std::string name;
    zip_int64_t index = -1;      // entry in the file; -1 for a part made here
    zip_uint64_t claimedSize = 0; // as the zip directory gives it
    bool own = false;            // data holds the part
    QByteArray data;
};

struct Book {
    Book() = default;
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    ~Book();

    QString path;
    QByteArray file;          // the workbook file as read
    zip_t* archive = nullptr; // over `file`
    qint64 inflated = 0;      // bytes inflated from it so far
    std::vector<Part> parts;
    std::string workbookPath;
    std::string stylesPath;
    std::string sharedStringsPath;
    std::string corePath;
    // Parts the package model reads or writes apart from the sheets: what the
    // package relationships name, the styles, the shared strings, the formula
    // chain, and where the save adds the properties.
    std::vector<std::string> reservedParts;
    // The parts the save reads or changes, as parsed on the open (empty when
    // missing), so that a save reads nothing from the file.
    pugi::xml_document packageRels;
    pugi::xml_document contentTypes;
    pugi::xml_document coreXml;
    pugi::xml_document workbookXml;
    pugi::xml_document workbookRels;
    std::string workbookRelsPath;
    std::vector<std::pair<QString, std::string>> sheetPaths; // name, part
    std::vector<std::unique_ptr<Sheet>> sheets;
    // Sheets that did not open, by part: taken again, each fails the same
    // way without reading its part again.
    std::map<std::string, VbError> sheetFailures;
    std::vector<QString> sharedStrings;
    Styles styles;
    QString title;
    QString subject;
    bool propertiesChanged = false;

    Part* part(const std::string& name)
    {
        for (Part& p : parts) {
            if (p.name == name) {
                return &p;
            }
        }
        return nullptr;
    }

    // A part's contents, inflated within the bounds; throws 7 beyond them and
    // 75 for damaged data.
    QByteArray content(const Part& p);
    // Parses the named part; false when it is missing, 75 when it is
    // malformed (see parseXml).
    bool parsePart(const std::string& name, pugi::xml_document& doc, Space space);
    // Makes the named part hold `data`, adding it when missing.
    void setContent(const std::string& name, QByteArray data);
    // A part no sheet may be: a reserved one, the content types or any
    // relationships, the case of letters ignored.
    bool reserved(const std::string& name) const;
    // Where the formula chain is when no relationship names it.
    std::string calcChainPath() const;
    [[noreturn]] void failTooLarge() const;
    [[noreturn]] void failDamaged() const;

    void loadSharedStrings();
    const QString& sharedString(int index) const; // empty beyond the table
    // The styles (workbookstyles.cpp).
    void loadStyles();
    int deriveStyle(int base, const std::string& key, const std::function<void(pugi::xml_node xf)>& change);
    int fontStyle(int base, const std::string& key, const std::function<void(pugi::xml_node font)>& change);
    int numberFormatId(const QString& code);
};

// Reads the zip directory and the parts of the package model; the sheets are
// read when used. Null with `failure` set when the file is not a workbook.
std::shared_ptr<Book> readBook(const QString& path, VbError& failure);

// The save's parts, made from what the book holds. The document properties
// as the book holds them; the properties part added to a package that has
// none, with its relationship and content type; the formula chain left out
// (marked by an empty entry in `replaced`).
QByteArray coreProperties(Book& book);
void addCoreProperties(Book& book);
void dropCalcChain(Book& book, std::map<std::string, QByteArray>& replaced);
// Writes the package to `temporary`: every part, those in `replaced` with
// their new contents, those in `omitted` left out.
WriteResult writeArchive(const Book& book, const std::map<std::string, QByteArray>& replaced,
                         const std::vector<std::string>& omitted, const QString& temporary);

} // namespace strevant::platform::xlsx::detail

#pragma once

// The XML and text helpers the workbook's parts share: elements made at their
// place in the schema order, texts and numbers as the file keeps them, and
// cell references.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <pugixml.hpp>

#include <initializer_list>
#include <string>
#include <vector>

namespace strevant::platform::xlsx::detail {

// Throws `number`, with `detail` after its description when given.
[[noreturn]] void fail(int number, const QString& detail = {});

// Children of a worksheet, a workbook and a font in schema order.
extern const std::vector<std::string> kSheetOrder;
extern const std::vector<std::string> kWorkbookOrder;
extern const std::vector<std::string> kFontOrder;

// Elements are matched by their local name, whatever prefix a part gives its
// namespace, and an element added takes its parent's prefix, so that it is in
// the parent's namespace.
std::string localName(const char* name);
// `name` with the prefix of `parent`: the name a new child of it takes.
std::string childTag(pugi::xml_node parent, const char* name);
// The child of that local name, made at its place in the schema order when
// missing.
pugi::xml_node ensureChild(pugi::xml_node parent, const std::string& name, const std::vector<std::string>& order);
pugi::xml_node childNamed(pugi::xml_node parent, const std::string& name);
// The next sibling element of that local name.
pugi::xml_node nextNamed(pugi::xml_node node, const std::string& name);
// Removes the children of these local names.
void removeChildren(pugi::xml_node parent, std::initializer_list<const char*> names);
void setAttr(pugi::xml_node node, const char* name, const char* value);
void setAttr(pugi::xml_node node, const char* name, const std::string& value);

// Parses a part; false, the document left empty, when it is not well-formed
// XML, nests deeper than any workbook does or has an element naming one
// attribute twice.
bool parseXml(pugi::xml_document& doc, const QByteArray& data);
QByteArray serializeXml(const pugi::xml_document& doc);

struct ByteWriter : pugi::xml_writer {
    QByteArray* out;
    void write(const void* data, std::size_t size) override
    {
        out->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

std::string numberText(double value); // throws 6 for infinities and NaN
std::string widthText(double value);
double parseDouble(const char* text);

// Texts as the file keeps them: characters XML cannot carry (and a text that
// looks like such an escape) as _xHHHH_.
std::string encodeText(const QString& text);
QString decodeText(const char* utf8);
// The text of a string item: a plain <t> or the runs of a rich text.
QString stringItemText(pugi::xml_node item);

// Column letters and cell references.
QString columnLetters(int column);
std::string cellRef(int row, int column);
// Splits "AB12" into column 28 and row 12; 0 for a missing part, -1 for a
// part beyond the sheet or not a number.
void splitRef(QStringView ref, int& row, int& column);

} // namespace strevant::platform::xlsx::detail

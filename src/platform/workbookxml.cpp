#include "platform/workbookxml.h"

#include "platform/vberrors.h"
#include "platform/workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace strevant::platform::xlsx::detail {

namespace {

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool escapeAt(const QString& text, qsizetype i)
{
    return i + 6 < text.size() && text[i] == u'_' && text[i + 1] == u'x' && isHex(text[i + 2]) && isHex(text[i + 3])
        && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_';
}

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Nodes nest at most this deep below the document: a workbook's parts nest a
// few tens, and freeing a node frees its subtree recursively.
constexpr int kMaxDepth = 1000;

// False when nodes nest deeper than kMaxDepth or an element names one
// attribute twice (the parser keeps both; other readers refuse the file or
// take either). Walks the document in order without recursion.
bool acceptable(const pugi::xml_document& doc)
{
    std::vector<const char*> names;
    const auto before = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
    const auto same = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    int depth = 1;
    pugi::xml_node node = doc.first_child();
    while (node) {
        if (node.first_attribute()) {
            names.clear();
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                names.push_back(a.name());
            }
            std::sort(names.begin(), names.end(), before);
            if (std::adjacent_find(names.begin(), names.end(), same) != names.end()) {
                return false;
            }
        }
        if (node.first_child()) {
            if (++depth > kMaxDepth) {
                return false;
            }
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node) {
            node = node.next_sibling();
        }
    }
    return true;
}

} // namespace

void fail(int number, const QString& detail)
{
    if (detail.isEmpty()) {
        throw VbException(number);
    }
    throw VbException(number, vbErrorDescription(number) + QStringLiteral(": ") + detail);
}

const std::vector<std::string> kSheetOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst"};
const std::vector<std::string> kWorkbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", "functionGroups",
    "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
    "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};
const std::vector<std::string> kFontOrder = {"b", "i", "strike", "condense", "extend", "outline", "shadow", "u",
                                             "vertAlign", "sz", "color", "name", "family", "charset", "scheme"};

std::string localName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(colon + 1) : std::string(name);
}

std::string childTag(pugi::xml_node parent, const char* name)
{
    const char* parentName = parent.name();
    const char* colon = std::strchr(parentName, ':');
    return colon ? std::string(parentName, static_cast<std::size_t>(colon - parentName) + 1) + name : std::string(name);
}

pugi::xml_node ensureChild(pugi::xml_node parent, const std::string& name, const std::vector<std::string>& order)
{
    const auto rank = [&](const std::string& n) {
        const auto it = std::find(order.begin(), order.end(), n);
        return it == order.end() ? order.size() : static_cast<std::size_t>(it - order.begin());
    };
    const std::size_t wanted = rank(name);
    if (pugi::xml_node child = childNamed(parent, name)) {
        return child;
    }
    const std::string tag = childTag(parent, name.c_str());
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (rank(localName(child.name())) > wanted) {
            return parent.insert_child_before(tag.c_str(), child);
        }
    }
    return parent.append_child(tag.c_str());
}

pugi::xml_node childNamed(pugi::xml_node parent, const std::string& name)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && localName(child.name()) == name) {
            return child;
        }
    }
    return {};
}

pugi::xml_node nextNamed(pugi::xml_node node, const std::string& name)
{
    for (pugi::xml_node next = node.next_sibling(); next; next = next.next_sibling()) {
        if (next.type() == pugi::node_element && localName(next.name()) == name) {
            return next;
        }
    }
    return {};
}

void removeChildren(pugi::xml_node parent, std::initializer_list<const char*> names)
{
    for (pugi::xml_node child = parent.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        const std::string local = localName(child.name());
        if (child.type() == pugi::node_element
            && std::any_of(names.begin(), names.end(), [&](const char* n) { return local == n; })) {
            parent.remove_child(child);
        }
        child = next;
    }
}

void setAttr(pugi::xml_node node, const char* name, const char* value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        a = node.append_attribute(name);
    }
    a.set_value(value);
}

void setAttr(pugi::xml_node node, const char* name, const std::string& value) { setAttr(node, name, value.c_str()); }

bool parseXml(pugi::xml_document& doc, const QByteArray& data)
{
    if (doc.load_buffer(data.constData(), static_cast<std::size_t>(data.size()), kParseFlags, pugi::encoding_utf8)
        && acceptable(doc)) {
        return true;
    }
    doc.reset(); // frees its memory as a whole, never node by node
    return false;
}

QByteArray serializeXml(const pugi::xml_document& doc)
{
    QByteArray out(kDeclaration);
    ByteWriter writer;
    writer.out = &out;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out;
}

std::string numberText(double value)
{
    if (!std::isfinite(value)) {
        fail(vberr::Overflow);
    }
    if (value == 0.0) {
        return "0"; // no "-0"
    }
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string widthText(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

double parseDouble(const char* text)
{
    double value = 0.0;
    const char* end = text + std::strlen(text);
    while (text < end && *text == ' ') {
        ++text;
    }
    std::from_chars(text, end, value);
    return value;
}

std::string encodeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        bool escape = (u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF || escapeAt(text, i);
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
                continue;
            }
            escape = true;
        } else if (c.isLowSurrogate()) {
            escape = true;
        }
        if (escape) {
            out += QStringLiteral("_x%1_").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0')).toUpper().replace(
                QStringLiteral("_X"), QStringLiteral("_x"));
        } else {
            out += c;
        }
    }
    return out.toStdString();
}

QString decodeText(const char* utf8)
{
    const QString text = QString::fromUtf8(utf8);
    if (!text.contains(QStringLiteral("_x"))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (escapeAt(text, i)) {
            out += QChar(static_cast<char16_t>(text.mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString stringItemText(pugi::xml_node item)
{
    QString text;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        const std::string n = localName(child.name());
        if (n == "t") {
            text += decodeText(child.text().get());
        } else if (n == "r") {
            text += decodeText(childNamed(child, "t").text().get());
        }
    }
    return text;
}

QString columnLetters(int column)
{
    QString letters;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        letters.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return letters;
}

std::string cellRef(int row, int column) { return QString(columnLetters(column) + QString::number(row)).toStdString(); }

void splitRef(QStringView ref, int& row, int& column)
{
    row = 0;
    column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && isAsciiLetter(ref[i]); ++i) {
        column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (column > Range::kMaxColumns) {
            column = -1;
            return;
        }
    }
    for (; i < ref.size(); ++i) {
        if (ref[i] < u'0' || ref[i] > u'9') {
            row = -1;
            return;
        }
        row = row * 10 + (ref[i].unicode() - u'0');
        if (row > Range::kMaxRows) {
            row = -1;
            return;
        }
    }
}

} // namespace strevant::platform::xlsx::detail

#include "platform/workbook.h"

#include "platform/atomicsave.h"
#include "platform/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace strevant::platform::xlsx {

namespace {

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Where the save adds the document properties to a package without them.
constexpr const char* kAddedCorePath = "docProps/core.xml";
constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// What one workbook file may make the reader hold; beyond these the open
// fails. The program's own largest sheet (32000 sample rows) is about 5 MB.
constexpr qint64 kMaxArchiveBytes = qint64(64) << 20; // the file itself
constexpr qint64 kMaxPartBytes = qint64(32) << 20;    // one part, inflated
constexpr qint64 kMaxReadBytes = qint64(64) << 20;    // all parts read from one file, inflated
// Each element becomes a node of the parsed document and may become a cell of
// the sheet's index, up to 200 bytes and 1 us together; a sheet of 300,000 rows
// of one number has 900,000.
constexpr qint64 kMaxPartElements = qint64(1) << 20;
constexpr std::size_t kMaxSharedStrings = std::size_t(1) << 20;

[[noreturn]] void fail(int number, const QString& detail = {})
{
    if (detail.isEmpty()) {
        throw VbException(number);
    }
    throw VbException(number, vbErrorDescription(number) + QStringLiteral(": ") + detail);
}

// Children of a worksheet, a workbook, a font and a stylesheet in schema order.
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

// The child of that local name, made at its place in the schema order when
// missing. Namespace prefixes of the parent are kept for the new child.
pugi::xml_node ensureChild(pugi::xml_node parent, const std::string& name, const std::vector<std::string>& order)
{
    const std::string parentName = parent.name();
    const auto colon = parentName.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : parentName.substr(0, colon + 1);
    const auto rank = [&](const std::string& n) {
        const auto it = std::find(order.begin(), order.end(), n);
        return it == order.end() ? order.size() : static_cast<std::size_t>(it - order.begin());
    };
    const std::size_t wanted = rank(name);
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && localName(child.name()) == name) {
            return child;
        }
    }
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (rank(localName(child.name())) > wanted) {
            return parent.insert_child_before((prefix + name).c_str(), child);
        }
    }
    return parent.append_child((prefix + name).c_str());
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

void setAttr(pugi::xml_node node, const char* name, const char* value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        a = node.append_attribute(name);
    }
    a.set_value(value);
}

void setAttr(pugi::xml_node node, const char* name, const std::string& value) { setAttr(node, name, value.c_str()); }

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

// Texts as the file keeps them: characters XML cannot carry (and a text that
// looks like such an escape) as _xHHHH_.
bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool escapeAt(const QString& text, qsizetype i)
{
    return i + 6 < text.size() && text[i] == u'_' && text[i + 1] == u'x' && isHex(text[i + 2]) && isHex(text[i + 3])
        && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_';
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

// The text of a string item: a plain <t> or the runs of a rich text.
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

// Column letters and cell references.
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

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Splits "AB12" into column 28 and row 12; 0 for a missing part, -1 for a
// part beyond the sheet or not a number.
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

bool isStandaloneNumberText(const QString& text)
{
    // The spreadsheet reads typed text with an "E" exponent only.
    if (text.contains(u'd', Qt::CaseInsensitive)) {
        return false;
    }
    return vb::IsNumeric(text);
}

} // namespace

double numberOf(const CellValue& cell)
{
    switch (cell.type) {
    case CellType::Empty:
        return 0.0;
    case CellType::Number:
        return cell.number;
    case CellType::Text:
        return vb::CDbl(cell.text);
    case CellType::Bool:
        return cell.number != 0 ? -1.0 : 0.0;
    case CellType::Error:
        break;
    }
    fail(vberr::TypeMismatch);
}

Range Range::cells(int row1, int column1, int row2, int column2)
{
    return {std::min(row1, row2), std::min(column1, column2), std::max(row1, row2), std::max(column1, column2)};
}

Range Range::columns(int first, int last) { return {1, std::min(first, last), kMaxRows, std::max(first, last)}; }

Range Range::rows(int first, int last) { return {std::min(first, last), 1, std::max(first, last), kMaxColumns}; }

Range Range::parse(const QString& address)
{
    const QStringList parts = address.trimmed().split(u':');
    if (parts.size() < 1 || parts.size() > 2) {
        fail(vberr::InvalidProcedureCall, address);
    }
    int r[2] = {0, 0};
    int c[2] = {0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        splitRef(parts[i], r[i], c[i]);
        if (r[i] < 0 || c[i] < 0 || (r[i] == 0 && c[i] == 0)) {
            fail(vberr::InvalidProcedureCall, address);
        }
    }
    if (parts.size() == 1) {
        r[1] = r[0];
        c[1] = c[0];
    }
    if (r[0] == 0 && r[1] == 0 && c[0] > 0 && c[1] > 0) {
        return columns(c[0], c[1]);
    }
    if (c[0] == 0 && c[1] == 0 && r[0] > 0 && r[1] > 0) {
        return rows(r[0], r[1]);
    }
    if (r[0] <= 0 || r[1] <= 0 || c[0] <= 0 || c[1] <= 0) {
        fail(vberr::InvalidProcedureCall, address);
    }
    return cells(r[0], c[0], r[1], c[1]);
}

namespace detail {

// A part of the package. Parts are read from the file only when used; a part
// made or rewritten here holds its contents.
struct Part {
    std::string name;
    zip_int64_t index = -1;      // entry in the file; -1 for a part made here
    zip_uint64_t claimedSize = 0; // as the zip directory gives it
    bool own = false;            // data holds the part
    QByteArray data;
};

struct Xml {
    pugi::xml_document doc;
    bool changed = false;
};

struct Column {
    bool present = false;
    bool customWidth = false;
    double width = 0.0;
    int style = 0;
    std::vector<std::pair<std::string, std::string>> other;

    bool operator==(const Column&) const = default;
};

struct Row {
    pugi::xml_node node;
    std::map<int, pugi::xml_node> cells;
};

struct Book;

struct Sheet {
    Book* book = nullptr;
    std::string path;
    pugi::xml_document doc;
    pugi::xml_node root;
    pugi::xml_node sheetData;
    std::map<int, Row> rows;
    std::vector<Column> columns; // index 1 to kMaxColumns once loaded
    bool columnsChanged = false;
    bool changed = false;

    void load(const QByteArray& data);
    // A node just inserted; throws 7 when pugixml made none (out of memory,
    // or the node to insert before is elsewhere), so no write goes astray.
    pugi::xml_node made(pugi::xml_node node) const;
    Row& row(int r, bool create);
    pugi::xml_node cell(int r, int c, bool create);
    void loadColumns();
    void storeColumns();
    int newCellStyle(Row& row, int c);
    void serialize(QByteArray& out);
};

struct Styles {
    pugi::xml_document doc;
    bool loaded = false;
    bool changed = false;
    pugi::xml_node fonts;
    pugi::xml_node cellXfs;
    std::vector<pugi::xml_node> fontNodes;
    std::vector<pugi::xml_node> xfNodes;
    std::unordered_map<std::string, int> derived;
};

struct Book {
    Book() = default;
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    ~Book()
    {
        if (archive) {
            zip_discard(archive);
        }
    }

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
    pugi::xml_document workbookXml;
    pugi::xml_document workbookRels;
    std::string workbookRelsPath;
    std::vector<std::pair<QString, std::string>> sheetPaths; // name, part
    std::vector<std::unique_ptr<Sheet>> sheets;
    std::vector<QString> sharedStrings;
    bool sharedStringsLoaded = false;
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
    // Parses the named part; false when it is missing or not XML.
    bool parsePart(const std::string& name, pugi::xml_document& doc);
    // Makes the named part hold `data`, adding it when missing.
    void setContent(const std::string& name, QByteArray data);
    // A part no sheet may be: a reserved one, the content types or any
    // relationships, the case of letters ignored.
    bool reserved(const std::string& name) const;
    // Where the formula chain is when no relationship names it.
    std::string calcChainPath() const;
    [[noreturn]] void failTooLarge() const;
    [[noreturn]] void failDamaged() const;

    const QString& sharedString(int index);
    void loadStyles();
    int deriveStyle(int base, const std::string& key, const std::function<void(pugi::xml_node xf)>& change);
    int fontStyle(int base, const std::string& key, const std::function<void(pugi::xml_node font)>& change);
    int numberFormatId(const QString& code);
};

namespace {

bool parseXml(pugi::xml_document& doc, const QByteArray& data)
{
    return doc.load_buffer(data.constData(), static_cast<std::size_t>(data.size()), kParseFlags, pugi::encoding_utf8);
}

struct ByteWriter : pugi::xml_writer {
    QByteArray* out;
    void write(const void* data, std::size_t size) override
    {
        out->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

QByteArray serializeXml(const pugi::xml_document& doc)
{
    QByteArray out(kDeclaration);
    ByteWriter writer;
    writer.out = &out;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out;
}

// Resolves a relationship target against the folder of the part that owns it.
std::string resolveTarget(const std::string& base, const std::string& target)
{
    if (!target.empty() && target[0] == '/') {
        return target.substr(1);
    }
    std::string folder = base.substr(0, base.rfind('/') + 1);
    std::string t = target;
    while (t.rfind("../", 0) == 0) {
        t = t.substr(3);
        if (!folder.empty()) {
            folder.pop_back();
            folder = folder.substr(0, folder.rfind('/') + 1);
        }
    }
    return folder + t;
}

std::string relsPathOf(const std::string& part)
{
    const auto slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

bool endsWith(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The start tags in an XML text (end tags, declarations and comments not).
qint64 elementCount(const QByteArray& xml)
{
    qint64 count = 0;
    for (qsizetype i = xml.indexOf('<'); i >= 0 && i + 1 < xml.size(); i = xml.indexOf('<', i + 1)) {
        const char next = xml[i + 1];
        count += next != '/' && next != '?' && next != '!';
    }
    return count;
}

// Part names are the same when they differ at most in the case of letters.
bool sameName(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// True when an element names one attribute twice: the parser keeps both, and
// other readers refuse the file or take either.
bool repeatsAnAttribute(const pugi::xml_document& doc)
{
    std::vector<const char*> names;
    const auto before = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
    const auto same = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    pugi::xml_node node = doc.first_child();
    while (node) {
        names.clear();
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            names.push_back(a.name());
        }
        std::sort(names.begin(), names.end(), before);
        if (std::adjacent_find(names.begin(), names.end(), same) != names.end()) {
            return true;
        }
        // The next node in document order.
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
        }
        if (node) {
            node = node.next_sibling();
        }
    }
    return false;
}

// A row number as the file gives it; 0 unless it is 1 to the last row.
int rowNumberOf(const char* text)
{
    int row = 0;
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, row);
    return r.ec == std::errc() && r.ptr == end && row >= 1 && row <= Range::kMaxRows ? row : 0;
}

} // namespace

bool Book::reserved(const std::string& name) const
{
    const auto same = [&](std::string_view other) { return sameName(name, other); };
    const std::string_view tail = std::string_view(name).substr(name.size() - std::min<std::size_t>(name.size(), 5));
    return sameName(tail, ".rels") || same("[Content_Types].xml")
        || std::any_of(reservedParts.begin(), reservedParts.end(), same);
}

std::string Book::calcChainPath() const { return resolveTarget(workbookPath, "calcChain.xml"); }

void Book::failTooLarge() const { fail(vberr::OutOfMemory, path); }

void Book::failDamaged() const { fail(vberr::PathFileAccessError, path); }

QByteArray Book::content(const Part& p)
{
    if (p.own) {
        return p.data;
    }
    if (p.claimedSize > static_cast<zip_uint64_t>(kMaxPartBytes)) {
        failTooLarge();
    }
    // Inflated in chunks and counted as it comes: the directory's sizes are
    // only claims.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(p.index), 0), zip_fclose);
    if (!entry) {
        failDamaged();
    }
    QByteArray data;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), chunk.data(), chunk.size());
        if (n < 0) {
            failDamaged();
        }
        if (n == 0) {
            break;
        }
        if (data.size() + n > kMaxPartBytes || inflated + n > kMaxReadBytes) {
            failTooLarge();
        }
        inflated += n;
        data.append(chunk.data(), static_cast<qsizetype>(n));
    }
    if (static_cast<zip_uint64_t>(data.size()) != p.claimedSize) {
        failDamaged();
    }
    if (elementCount(data) > kMaxPartElements) {
        failTooLarge();
    }
    return data;
}

void Book::setContent(const std::string& name, QByteArray data)
{
    Part* p = part(name);
    if (!p) {
        parts.push_back({name, -1, 0, true, {}});
        p = &parts.back();
    }
    p->own = true;
    p->data = std::move(data);
}

bool Book::parsePart(const std::string& name, pugi::xml_document& doc)
{
    const Part* p = part(name);
    return p && parseXml(doc, content(*p));
}

void Sheet::load(const QByteArray& data)
{
    if (!parseXml(doc, data) || repeatsAnAttribute(doc)) {
        fail(vberr::PathFileAccessError, QString::fromStdString(path));
    }
    root = doc.document_element();
    sheetData = ensureChild(root, "sheetData", kSheetOrder);
    // Row and cell numbers beyond the sheet make the workbook malformed. Rows
    // and cells out of order or repeated are put in order: a repeated row is
    // merged into its first element, its attributes winning, and of a repeated
    // cell the later one is kept. A cell belongs to the row its address names,
    // whichever row element holds it.
    bool ordered = true;
    std::vector<pugi::xml_node> dropped; // repeated rows, replaced cells
    std::vector<std::pair<pugi::xml_node, int>> elements; // each row element and its row
    int previousRow = 0;
    for (pugi::xml_node r = sheetData.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || localName(r.name()) != "row") {
            continue;
        }
        const pugi::xml_attribute numbered = r.attribute("r");
        const int rowNumber = numbered ? rowNumberOf(numbered.value()) : previousRow + 1;
        if (rowNumber < 1 || rowNumber > Range::kMaxRows) {
            book->failDamaged();
        }
        ordered = ordered && rowNumber > previousRow;
        previousRow = rowNumber;
        elements.emplace_back(r, rowNumber);
        const auto [at, first] = rows.try_emplace(rowNumber);
        Row& entry = at->second;
        if (first) {
            entry.node = r;
        } else {
            for (pugi::xml_attribute a = r.first_attribute(); a; a = a.next_attribute()) {
                setAttr(entry.node, a.name(), a.value());
            }
            dropped.push_back(r);
        }
    }
    // The cells in document order, so that of two equal ones the later wins
    // wherever each lies. An unnumbered cell follows the one before it in its
    // element.
    for (const auto& [r, rowNumber] : elements) {
        int next = 1;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || localName(c.name()) != "c") {
                continue;
            }
            int rr = 0;
            int cc = next;
            if (const char* ref = c.attribute("r").value(); *ref) {
                splitRef(QString::fromLatin1(ref), rr, cc);
                if (rr < 0 || cc <= 0) {
                    book->failDamaged();
                }
            } else if (cc > Range::kMaxColumns) {
                book->failDamaged();
            } else {
                setAttr(c, "r", cellRef(rowNumber, cc));
            }
            const int owner = rr > 0 ? rr : rowNumber;
            ordered = ordered && owner == rowNumber && cc >= next;
            Row& entry = owner == rowNumber ? rows[rowNumber] : row(owner, true);
            if (const auto [cell, fresh] = entry.cells.try_emplace(cc, c); !fresh) {
                dropped.push_back(cell->second);
                cell->second = c;
            }
            next = cc + 1;
        }
    }
    if (ordered) {
        return;
    }
    // Each row's cells go ahead of anything else it holds.
    for (auto& [rowNumber, entry] : rows) {
        sheetData.append_move(entry.node);
        setAttr(entry.node, "r", std::to_string(rowNumber));
        pugi::xml_node rest;
        for (pugi::xml_node child = entry.node.first_child(); child && !rest; child = child.next_sibling()) {
            if (child.type() == pugi::node_element && localName(child.name()) != "c") {
                rest = child;
            }
        }
        for (auto& [column, cell] : entry.cells) {
            if (rest) {
                entry.node.insert_move_before(cell, rest);
            } else {
                entry.node.append_move(cell);
            }
        }
        entry.node.remove_attribute("spans");
    }
    // A replaced cell may lie in a repeated row: the later ones go first.
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
        it->parent().remove_child(*it);
    }
    changed = true;
}

pugi::xml_node Sheet::made(pugi::xml_node node) const
{
    if (!node) {
        fail(vberr::OutOfMemory, QString::fromStdString(path));
    }
    return node;
}

Row& Sheet::row(int r, bool create)
{
    static Row none;
    auto it = rows.lower_bound(r);
    if (it != rows.end() && it->first == r) {
        return it->second;
    }
    if (!create) {
        none = {};
        return none;
    }
    pugi::xml_node node = made(it == rows.end() ? sheetData.append_child("row")
                                                 : sheetData.insert_child_before("row", it->second.node));
    node.append_attribute("r").set_value(r);
    Row& entry = rows.emplace_hint(it, r, Row{})->second;
    entry.node = node;
    return entry;
}

void Sheet::loadColumns()
{
    if (!columns.empty()) {
        return;
    }
    columns.assign(Range::kMaxColumns + 1, Column{});
    // Column ranges do not overlap: together they cover the sheet's columns
    // at most once. More makes the workbook malformed (and would take hours).
    long long covered = 0;
    pugi::xml_node cols = childNamed(root, "cols");
    for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
        if (col.type() != pugi::node_element) {
            continue;
        }
        Column c;
        c.present = true;
        for (pugi::xml_attribute a = col.first_attribute(); a; a = a.next_attribute()) {
            const std::string n = a.name();
            if (n == "min" || n == "max") {
                continue;
            }
            if (n == "width") {
                c.width = parseDouble(a.value());
            } else if (n == "customWidth") {
                c.customWidth = a.as_bool();
            } else if (n == "style") {
                c.style = a.as_int();
            } else {
                c.other.emplace_back(n, a.value());
            }
        }
        const int first = std::clamp(col.attribute("min").as_int(1), 1, Range::kMaxColumns);
        const int last = std::clamp(col.attribute("max").as_int(first), first, Range::kMaxColumns);
        covered += last - first + 1;
        if (covered > Range::kMaxColumns) {
            columns.clear();
            book->failDamaged();
        }
        for (int i = first; i <= last; ++i) {
            columns[static_cast<std::size_t>(i)] = c;
        }
    }
}

void Sheet::storeColumns()
{
    if (!columnsChanged) {
        return;
    }
    const double defaultWidth = childNamed(root, "sheetFormatPr").attribute("defaultColWidth").as_double(9.140625);
    pugi::xml_node cols = ensureChild(root, "cols", kSheetOrder);
    while (cols.first_child()) {
        cols.remove_child(cols.first_child());
    }
    for (int i = 1; i <= Range::kMaxColumns;) {
        const Column& c = columns[static_cast<std::size_t>(i)];
        int j = i;
        while (j < Range::kMaxColumns && columns[static_cast<std::size_t>(j + 1)] == c) {
            ++j;
        }
        if (c.present) {
            pugi::xml_node col = cols.append_child("col");
            col.append_attribute("min").set_value(i);
            col.append_attribute("max").set_value(j);
            col.append_attribute("width").set_value(widthText(c.width > 0.0 ? c.width : defaultWidth).c_str());
            if (c.style != 0) {
                col.append_attribute("style").set_value(c.style);
            }
            if (c.customWidth) {
                col.append_attribute("customWidth").set_value("1");
            }
            for (const auto& [name, value] : c.other) {
                col.append_attribute(name.c_str()).set_value(value.c_str());
            }
        }
        i = j + 1;
    }
    if (!cols.first_child()) {
        root.remove_child(cols);
    }
    columnsChanged = false;
}

int Sheet::newCellStyle(Row& r, int c)
{
    if (r.node.attribute("customFormat").as_bool()) {
        return r.node.attribute("s").as_int();
    }
    if (columns.empty() && !childNamed(root, "cols")) {
        return 0;
    }
    loadColumns();
    return columns[static_cast<std::size_t>(c)].style;
}

pugi::xml_node Sheet::cell(int r, int c, bool create)
{
    if (r < 1 || r > Range::kMaxRows || c < 1 || c > Range::kMaxColumns) {
        fail(vberr::InvalidProcedureCall);
    }
    Row& entry = row(r, create);
    if (!entry.node) {
        return {};
    }
    auto it = entry.cells.lower_bound(c);
    if (it != entry.cells.end() && it->first == c) {
        return it->second;
    }
    if (!create) {
        return {};
    }
    pugi::xml_node node = made(it == entry.cells.end() ? entry.node.append_child("c")
                                                       : entry.node.insert_child_before("c", it->second));
    node.append_attribute("r").set_value(cellRef(r, c).c_str());
    if (const int style = newCellStyle(entry, c); style != 0) {
        node.append_attribute("s").set_value(style);
    }
    entry.node.remove_attribute("spans");
    entry.cells.emplace_hint(it, c, node);
    return node;
}

void Sheet::serialize(QByteArray& out)
{
    storeColumns();
    int minRow = 0;
    int maxRow = 0;
    int minCol = 0;
    int maxCol = 0;
    for (const auto& [r, entry] : rows) {
        if (entry.cells.empty()) {
            continue;
        }
        if (minRow == 0) {
            minRow = r;
        }
        maxRow = r;
        const int first = entry.cells.begin()->first;
        const int last = entry.cells.rbegin()->first;
        minCol = minCol == 0 ? first : std::min(minCol, first);
        maxCol = std::max(maxCol, last);
    }
    pugi::xml_node dimension = ensureChild(root, "dimension", kSheetOrder);
    std::string ref = minRow == 0 ? std::string("A1") : cellRef(minRow, minCol);
    if (minRow != 0 && (minRow != maxRow || minCol != maxCol)) {
        ref += ":" + cellRef(maxRow, maxCol);
    }
    setAttr(dimension, "ref", ref);
    out = serializeXml(doc);
}

const QString& Book::sharedString(int index)
{
    if (!sharedStringsLoaded) {
        pugi::xml_document doc;
        if (parsePart(sharedStringsPath, doc)) {
            for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling()) {
                if (si.type() == pugi::node_element && localName(si.name()) == "si") {
                    if (sharedStrings.size() == kMaxSharedStrings) {
                        sharedStrings.clear();
                        failTooLarge();
                    }
                    sharedStrings.push_back(stringItemText(si));
                }
            }
        }
        sharedStringsLoaded = true;
    }
    static const QString empty;
    return index >= 0 && static_cast<std::size_t>(index) < sharedStrings.size()
        ? sharedStrings[static_cast<std::size_t>(index)]
        : empty;
}

void Book::loadStyles()
{
    if (styles.loaded) {
        return;
    }
    if (!parsePart(stylesPath, styles.doc)) {
        fail(vberr::PathFileAccessError, path);
    }
    styles.loaded = true;
    pugi::xml_node root = styles.doc.document_element();
    styles.fonts = childNamed(root, "fonts");
    styles.cellXfs = childNamed(root, "cellXfs");
    if (!styles.fonts || !styles.cellXfs) {
        fail(vberr::PathFileAccessError, path);
    }
    for (pugi::xml_node f = styles.fonts.child("font"); f; f = f.next_sibling("font")) {
        styles.fontNodes.push_back(f);
    }
    for (pugi::xml_node x = styles.cellXfs.child("xf"); x; x = x.next_sibling("xf")) {
        styles.xfNodes.push_back(x);
    }
    if (styles.fontNodes.empty() || styles.xfNodes.empty()) {
        fail(vberr::PathFileAccessError, path);
    }
}

int Book::deriveStyle(int base, const std::string& key, const std::function<void(pugi::xml_node xf)>& change)
{
    loadStyles();
    if (base < 0 || static_cast<std::size_t>(base) >= styles.xfNodes.size()) {
        base = 0;
    }
    const std::string fullKey = std::to_string(base) + '|' + key;
    if (auto it = styles.derived.find(fullKey); it != styles.derived.end()) {
        return it->second;
    }
    pugi::xml_node xf = styles.cellXfs.append_copy(styles.xfNodes[static_cast<std::size_t>(base)]);
    change(xf);
    // An identical existing style is reused.
    QByteArray wanted;
    {
        ByteWriter w;
        w.out = &wanted;
        xf.print(w, "", pugi::format_raw);
    }
    int index = static_cast<int>(styles.xfNodes.size());
    for (std::size_t i = 0; i < styles.xfNodes.size(); ++i) {
        QByteArray have;
        ByteWriter w;
        w.out = &have;
        styles.xfNodes[i].print(w, "", pugi::format_raw);
        if (have == wanted) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index == static_cast<int>(styles.xfNodes.size())) {
        styles.xfNodes.push_back(xf);
        setAttr(styles.cellXfs, "count", std::to_string(styles.xfNodes.size()));
        styles.changed = true;
    } else {
        styles.cellXfs.remove_child(xf);
    }
    styles.derived.emplace(fullKey, index);
    return index;
}

int Book::fontStyle(int base, const std::string& key, const std::function<void(pugi::xml_node font)>& change)
{
    return deriveStyle(base, "font:" + key, [&](pugi::xml_node xf) {
        std::size_t fontId = xf.attribute("fontId").as_uint();
        if (fontId >= styles.fontNodes.size()) {
            fontId = 0;
        }
        pugi::xml_node font = styles.fonts.append_copy(styles.fontNodes[fontId]);
        change(font);
        styles.fontNodes.push_back(font);
        setAttr(styles.fonts, "count", std::to_string(styles.fontNodes.size()));
        setAttr(xf, "fontId", std::to_string(styles.fontNodes.size() - 1));
        setAttr(xf, "applyFont", "1");
        styles.changed = true;
    });
}

int Book::numberFormatId(const QString& code)
{
    if (code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0) {
        return 0;
    }
    if (code == QStringLiteral("0")) {
        return 1;
    }
    if (code == QStringLiteral("0.00")) {
        return 2;
    }
    pugi::xml_node root = styles.doc.document_element();
    pugi::xml_node numFmts = ensureChild(root, "numFmts", {"numFmts", "fonts", "fills", "borders", "cellStyleXfs",
                                                           "cellXfs", "cellStyles", "dxfs", "tableStyles", "colors",
                                                           "extLst"});
    const std::string wanted = code.toStdString();
    int highest = 163;
    int count = 0;
    for (pugi::xml_node f = numFmts.child("numFmt"); f; f = f.next_sibling("numFmt")) {
        if (wanted == f.attribute("formatCode").value()) {
            return f.attribute("numFmtId").as_int();
        }
        highest = std::max(highest, f.attribute("numFmtId").as_int());
        ++count;
    }
    pugi::xml_node f = numFmts.append_child("numFmt");
    f.append_attribute("numFmtId").set_value(highest + 1);
    f.append_attribute("formatCode").set_value(wanted.c_str());
    setAttr(numFmts, "count", std::to_string(count + 1));
    styles.changed = true;
    return highest + 1;
}

} // namespace detail

using detail::Book;
using detail::Sheet;

namespace {

// The package's relationships, the workbook's sheets and the document
// properties; false when the package is not a workbook.
bool readPackage(Book& book)
{
    // Package relationships: the workbook and the document properties.
    pugi::xml_document rels;
    if (!book.parsePart("_rels/.rels", rels)) {
        return false;
    }
    for (pugi::xml_node r = rels.document_element().child("Relationship"); r; r = r.next_sibling("Relationship")) {
        const std::string type = r.attribute("Type").value();
        const std::string target = detail::resolveTarget("", r.attribute("Target").value());
        book.reservedParts.push_back(target);
        if (detail::endsWith(type, "/officeDocument")) {
            book.workbookPath = target;
        } else if (detail::endsWith(type, "/core-properties")) {
            book.corePath = target;
        }
    }
    if (!book.parsePart(book.workbookPath, book.workbookXml)) {
        return false;
    }
    book.workbookRelsPath = detail::relsPathOf(book.workbookPath);
    if (!book.parsePart(book.workbookRelsPath, book.workbookRels)) {
        return false;
    }
    std::map<std::string, std::string> targets;
    for (pugi::xml_node r = book.workbookRels.document_element().child("Relationship"); r;
         r = r.next_sibling("Relationship")) {
        const std::string type = r.attribute("Type").value();
        const std::string target = detail::resolveTarget(book.workbookPath, r.attribute("Target").value());
        targets[r.attribute("Id").value()] = target;
        if (detail::endsWith(type, "/styles")) {
            book.stylesPath = target;
        } else if (detail::endsWith(type, "/sharedStrings")) {
            book.sharedStringsPath = target;
        }
        for (const char* reserved : {"/styles", "/sharedStrings", "/calcChain"}) {
            if (detail::endsWith(type, reserved)) {
                book.reservedParts.push_back(target);
            }
        }
    }
    book.reservedParts.push_back(book.calcChainPath());
    book.reservedParts.push_back(kAddedCorePath);
    pugi::xml_node sheets = childNamed(book.workbookXml.document_element(), "sheets");
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element) {
            continue;
        }
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute()) {
            if (localName(a.name()) == "id" && std::strchr(a.name(), ':')) {
                book.sheetPaths.emplace_back(QString::fromUtf8(s.attribute("name").value()), targets[a.value()]);
            }
        }
    }
    pugi::xml_document core;
    if (book.parsePart(book.corePath, core)) {
        book.title = QString::fromUtf8(childNamed(core.document_element(), "title").text().get());
        book.subject = QString::fromUtf8(childNamed(core.document_element(), "subject").text().get());
    }
    return true;
}

// Reads the zip directory; the parts are read when used.
std::shared_ptr<Book> readBook(const QString& path, VbError& failure)
{
    const QString native = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        failure = {vberr::FileNotFound, vbErrorDescription(vberr::FileNotFound) + QStringLiteral(": ") + native};
        return nullptr;
    }
    const VbError notWorkbook{vberr::PathFileAccessError,
                              vbErrorDescription(vberr::PathFileAccessError) + QStringLiteral(": ") + native};
    auto book = std::make_shared<Book>();
    book->path = native;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = notWorkbook;
        return nullptr;
    }
    // The file is read at its size: nothing beyond the bound is reserved, and
    // what is read holds no spare room. A file that does not end there (it
    // changed while read, or its size is not its length) is not taken.
    const qint64 size = file.size();
    if (size > kMaxArchiveBytes) {
        failure = {vberr::OutOfMemory, vbErrorDescription(vberr::OutOfMemory) + QStringLiteral(": ") + native};
        return nullptr;
    }
    book->file = QByteArray(size, Qt::Uninitialized);
    char beyond = 0;
    if (file.read(book->file.data(), size) != size || file.read(&beyond, 1) != 0) {
        failure = notWorkbook;
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(book->file.constData(),
                                                    static_cast<zip_uint64_t>(book->file.size()), 0, &error);
    if (source) {
        book->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!book->archive) {
            zip_source_free(source);
        }
    }
    zip_error_fini(&error);
    if (!book->archive) {
        failure = notWorkbook;
        return nullptr;
    }
    const zip_int64_t entries = zip_get_num_entries(book->archive, 0);
    if (entries <= 0) {
        failure = notWorkbook;
        return nullptr;
    }
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(book->archive, static_cast<zip_uint64_t>(i), 0, &st) != 0
            || (st.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE)) != (ZIP_STAT_NAME | ZIP_STAT_SIZE)) {
            failure = notWorkbook;
            return nullptr;
        }
        detail::Part part;
        part.name = st.name;
        if (!part.name.empty() && part.name.back() == '/') {
            continue;
        }
        part.index = i;
        part.claimedSize = st.size;
        book->parts.push_back(std::move(part));
    }
    try {
        if (!readPackage(*book)) {
            failure = notWorkbook;
            return nullptr;
        }
    } catch (const VbException& e) {
        failure = e.error();
        return nullptr;
    }
    return book;
}

void setCellText(pugi::xml_node c, const QString& text)
{
    c.remove_attribute("t");
    for (const char* name : {"f", "v", "is"}) {
        while (pugi::xml_node n = c.child(name)) {
            c.remove_child(n);
        }
    }
    setAttr(c, "t", "inlineStr");
    pugi::xml_node t = c.prepend_child("is").append_child("t");
    const std::string encoded = encodeText(text);
    if (!encoded.empty() && (encoded.front() == ' ' || encoded.back() == ' ' || encoded.front() == '\t'
                             || encoded.back() == '\t' || encoded.front() == '\n' || encoded.back() == '\n')) {
        t.append_attribute("xml:space").set_value("preserve");
    }
    t.text().set(encoded.c_str());
}

void setCellNumber(pugi::xml_node c, double value)
{
    const std::string text = numberText(value);
    c.remove_attribute("t");
    for (const char* name : {"f", "v", "is"}) {
        while (pugi::xml_node n = c.child(name)) {
            c.remove_child(n);
        }
    }
    c.prepend_child("v").text().set(text.c_str());
}

} // namespace

// ---- Worksheet ----

Worksheet::Worksheet(std::shared_ptr<Book> book, Sheet* sheet, VbError failure)
    : book_(std::move(book)), sheet_(sheet), failure_(std::move(failure))
{
}

Sheet& Worksheet::sheet() const
{
    if (!sheet_) {
        throw VbException(failure_.isSet() ? failure_ : vbError(vberr::ObjectVariableNotSet));
    }
    return *sheet_;
}

CellValue Worksheet::value(int row, int column) const
{
    Sheet& s = sheet();
    pugi::xml_node c = s.cell(row, column, false);
    CellValue out;
    if (!c) {
        return out;
    }
    const std::string type = c.attribute("t").value();
    if (type == "inlineStr") {
        out.type = CellType::Text;
        out.text = stringItemText(c.child("is"));
        return out;
    }
    pugi::xml_node v = c.child("v");
    if (!v) {
        return out;
    }
    if (type == "s") {
        out.type = CellType::Text;
        out.text = s.book->sharedString(v.text().as_int(-1));
    } else if (type == "str") {
        out.type = CellType::Text;
        out.text = decodeText(v.text().get());
    } else if (type == "b") {
        out.type = CellType::Bool;
        out.number = v.text().as_int() != 0 ? 1.0 : 0.0;
    } else if (type == "e") {
        out.type = CellType::Error;
        out.text = QString::fromUtf8(v.text().get());
    } else if (*v.text().get()) {
        out.type = CellType::Number;
        out.number = parseDouble(v.text().get());
    }
    return out;
}

void Worksheet::setText(int row, int column, const QString& text)
{
    Sheet& s = sheet();
    if (isStandaloneNumberText(text)) {
        const double value = vb::CDbl(text);
        setCellNumber(s.cell(row, column, true), value);
    } else {
        setCellText(s.cell(row, column, true), text);
    }
    s.changed = true;
}

void Worksheet::setNumber(int row, int column, double value)
{
    Sheet& s = sheet();
    setCellNumber(s.cell(row, column, true), value);
    s.changed = true;
}

namespace {

// Applies a style change to a range the way the spreadsheet does: the columns'
// or rows' own style when whole ones are given, and every cell of the range
// that exists (each cell of a plain block, made when missing).
void restyle(Sheet& s, const Range& range, const std::function<int(int)>& derive)
{
    if (range.wholeColumns()) {
        s.loadColumns();
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            detail::Column& col = s.columns[static_cast<std::size_t>(c)];
            col.present = true;
            col.style = derive(col.style);
        }
        s.columnsChanged = true;
        for (auto& [r, entry] : s.rows) {
            if (entry.node.attribute("customFormat").as_bool() && range.wholeRows()) {
                setAttr(entry.node, "s", std::to_string(derive(entry.node.attribute("s").as_int())));
            }
            for (auto it = entry.cells.lower_bound(range.firstColumn);
                 it != entry.cells.end() && it->first <= range.lastColumn; ++it) {
                setAttr(it->second, "s", std::to_string(derive(it->second.attribute("s").as_int())));
            }
        }
    } else if (range.wholeRows()) {
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            detail::Row& entry = s.row(r, true);
            setAttr(entry.node, "s", std::to_string(derive(entry.node.attribute("s").as_int())));
            setAttr(entry.node, "customFormat", "1");
            for (auto& [c, node] : entry.cells) {
                setAttr(node, "s", std::to_string(derive(node.attribute("s").as_int())));
            }
        }
    } else {
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
                pugi::xml_node node = s.cell(r, c, true);
                setAttr(node, "s", std::to_string(derive(node.attribute("s").as_int())));
            }
        }
    }
    s.changed = true;
}

const char* alignmentText(Alignment a) { return a == Alignment::Center ? "center" : nullptr; }

void setAlignment(pugi::xml_node xf, const char* attribute, Alignment a)
{
    pugi::xml_node alignment = ensureChild(xf, "alignment", {"alignment", "protection", "extLst"});
    if (const char* text = alignmentText(a)) {
        setAttr(alignment, attribute, text);
    } else {
        alignment.remove_attribute(attribute);
    }
    setAttr(xf, "applyAlignment", "1");
}

} // namespace

void Worksheet::setFontSize(const Range& range, double points)
{
    Sheet& s = sheet();
    const std::string size = widthText(points);
    restyle(s, range, [&](int base) {
        return s.book->fontStyle(base, "sz=" + size, [&](pugi::xml_node font) {
            setAttr(ensureChild(font, "sz", kFontOrder), "val", size);
        });
    });
}

void Worksheet::setBold(const Range& range, bool bold)
{
    Sheet& s = sheet();
    restyle(s, range, [&](int base) {
        return s.book->fontStyle(base, bold ? "b=1" : "b=0", [&](pugi::xml_node font) {
            if (bold) {
                ensureChild(font, "b", kFontOrder);
            } else if (pugi::xml_node b = font.child("b")) {
                font.remove_child(b);
            }
        });
    });
}

void Worksheet::setHorizontalAlignment(const Range& range, Alignment alignment)
{
    Sheet& s = sheet();
    restyle(s, range, [&](int base) {
        return s.book->deriveStyle(base, "h=" + std::to_string(static_cast<int>(alignment)),
                                   [&](pugi::xml_node xf) { setAlignment(xf, "horizontal", alignment); });
    });
}

void Worksheet::setVerticalAlignment(const Range& range, Alignment alignment)
{
    Sheet& s = sheet();
    restyle(s, range, [&](int base) {
        return s.book->deriveStyle(base, "v=" + std::to_string(static_cast<int>(alignment)),
                                   [&](pugi::xml_node xf) { setAlignment(xf, "vertical", alignment); });
    });
}

void Worksheet::setNumberFormat(const Range& range, const QString& code)
{
    Sheet& s = sheet();
    s.book->loadStyles();
    const int id = s.book->numberFormatId(code);
    restyle(s, range, [&](int base) {
        return s.book->deriveStyle(base, "n=" + std::to_string(id), [&](pugi::xml_node xf) {
            setAttr(xf, "numFmtId", std::to_string(id));
            setAttr(xf, "applyNumberFormat", "1");
        });
    });
}

void Worksheet::setColumnWidth(const Range& range, double width)
{
    Sheet& s = sheet();
    if (!(width >= 0.0 && width <= 255.0)) {
        fail(vberr::InvalidPropertyValue);
    }
    s.loadColumns();
    for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
        detail::Column& col = s.columns[static_cast<std::size_t>(c)];
        col.present = true;
        col.width = width;
        col.customWidth = true;
    }
    s.columnsChanged = true;
    s.changed = true;
}

void Worksheet::setRowHeight(const Range& range, double height)
{
    Sheet& s = sheet();
    if (!(height >= 0.0 && height <= 409.0)) {
        fail(vberr::InvalidPropertyValue);
    }
    const std::string text = widthText(height);
    if (range.wholeColumns()) {
        pugi::xml_node format = ensureChild(s.root, "sheetFormatPr", kSheetOrder);
        setAttr(format, "defaultRowHeight", text);
        setAttr(format, "customHeight", "1");
        for (auto& [r, entry] : s.rows) {
            entry.node.remove_attribute("ht");
            entry.node.remove_attribute("customHeight");
        }
    } else {
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            detail::Row& entry = s.row(r, true);
            setAttr(entry.node, "ht", text);
            setAttr(entry.node, "customHeight", "1");
        }
    }
    s.changed = true;
}

void Worksheet::merge(const Range& range)
{
    Sheet& s = sheet();
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn) {
        return;
    }
    pugi::xml_node merges = ensureChild(s.root, "mergeCells", kSheetOrder);
    // Areas that overlap the new one are taken into it.
    for (pugi::xml_node m = merges.first_child(); m;) {
        pugi::xml_node next = m.next_sibling();
        const Range old = Range::parse(QString::fromUtf8(m.attribute("ref").value()));
        if (old.firstRow <= range.lastRow && range.firstRow <= old.lastRow && old.firstColumn <= range.lastColumn
            && range.firstColumn <= old.lastColumn) {
            merges.remove_child(m);
        }
        m = next;
    }
    std::string ref = cellRef(range.firstRow, range.firstColumn) + ":" + cellRef(range.lastRow, range.lastColumn);
    if (range.wholeColumns()) {
        ref = QString(columnLetters(range.firstColumn) + u':' + columnLetters(range.lastColumn)).toStdString();
    } else if (range.wholeRows()) {
        ref = std::to_string(range.firstRow) + ":" + std::to_string(range.lastRow);
    }
    merges.append_child("mergeCell").append_attribute("ref").set_value(ref.c_str());
    int count = 0;
    for (pugi::xml_node m = merges.first_child(); m; m = m.next_sibling()) {
        ++count;
    }
    setAttr(merges, "count", std::to_string(count));
    s.changed = true;
}

double Worksheet::columnWidth(int column) const
{
    Sheet& s = sheet();
    s.loadColumns();
    const detail::Column& c = s.columns[static_cast<std::size_t>(std::clamp(column, 1, Range::kMaxColumns))];
    return c.width > 0.0 ? c.width
                         : childNamed(s.root, "sheetFormatPr").attribute("defaultColWidth").as_double(9.140625);
}

double Worksheet::rowHeight(int row) const
{
    Sheet& s = sheet();
    const detail::Row& entry = s.row(row, false);
    if (entry.node && entry.node.attribute("ht")) {
        return entry.node.attribute("ht").as_double();
    }
    return childNamed(s.root, "sheetFormatPr").attribute("defaultRowHeight").as_double(15.0);
}

// ---- Workbook ----

Workbook Workbook::open(const QString& path)
{
    Workbook wb;
    wb.failure_ = {};
    try {
        wb.book_ = readBook(path, wb.failure_);
    } catch (const std::bad_alloc&) {
        wb.failure_ = {vberr::OutOfMemory, vbErrorDescription(vberr::OutOfMemory) + QStringLiteral(": ")
                                               + QDir::toNativeSeparators(path)};
    }
    return wb;
}

bool Workbook::isOpen() const { return book_ != nullptr; }

const VbError& Workbook::failure() const { return failure_; }

Worksheet Workbook::sheet(const QString& name) const
{
    if (!book_) {
        return Worksheet(nullptr, nullptr, failure_);
    }
    for (const auto& [sheetName, path] : book_->sheetPaths) {
        if (sheetName.compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const auto& loaded : book_->sheets) {
            if (loaded->path == path) {
                return Worksheet(book_, loaded.get(), {});
            }
        }
        detail::Part* part = book_->part(path);
        if (!part) {
            break;
        }
        auto s = std::make_unique<Sheet>();
        s->book = book_.get();
        s->path = path;
        try {
            if (book_->reserved(path)) {
                book_->failDamaged();
            }
            s->load(book_->content(*part));
        } catch (const VbException& e) {
            return Worksheet(nullptr, nullptr, e.error());
        } catch (const std::bad_alloc&) {
            return Worksheet(nullptr, nullptr,
                             VbError{vberr::OutOfMemory,
                                     vbErrorDescription(vberr::OutOfMemory) + QStringLiteral(": ") + book_->path});
        }
        Sheet* raw = s.get();
        book_->sheets.push_back(std::move(s));
        return Worksheet(book_, raw, {});
    }
    return Worksheet(nullptr, nullptr,
                     VbError{vberr::SubscriptOutOfRange,
                             vbErrorDescription(vberr::SubscriptOutOfRange) + QStringLiteral(": ") + name});
}

void Workbook::setTitle(const QString& title)
{
    if (!book_) {
        throw VbException(failure_);
    }
    book_->title = title;
    book_->propertiesChanged = true;
}

void Workbook::setSubject(const QString& subject)
{
    if (!book_) {
        throw VbException(failure_);
    }
    book_->subject = subject;
    book_->propertiesChanged = true;
}

QString Workbook::title() const { return book_ ? book_->title : QString(); }

QString Workbook::subject() const { return book_ ? book_->subject : QString(); }

namespace {

constexpr const char* kCoreType = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

QByteArray coreProperties(Book& book)
{
    pugi::xml_document doc;
    if (!book.parsePart(book.corePath, doc)) {
        doc.reset();
        pugi::xml_node root = doc.append_child("cp:coreProperties");
        root.append_attribute("xmlns:cp")
            .set_value("http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
        root.append_attribute("xmlns:dc").set_value("http://purl.org/dc/elements/1.1/");
        root.append_attribute("xmlns:dcterms").set_value("http://purl.org/dc/terms/");
        root.append_attribute("xmlns:xsi").set_value("http://www.w3.org/2001/XMLSchema-instance");
    }
    pugi::xml_node root = doc.document_element();
    if (!root.attribute("xmlns:dc")) {
        root.append_attribute("xmlns:dc").set_value("http://purl.org/dc/elements/1.1/");
    }
    for (const auto& [name, value] : {std::pair{"title", &book.title}, std::pair{"subject", &book.subject}}) {
        pugi::xml_node node = childNamed(root, name);
        if (!node) {
            node = root.append_child((std::string("dc:") + name).c_str());
        }
        node.text().set(encodeText(*value).c_str());
    }
    return detail::serializeXml(doc);
}

// Adds the document-properties part to a package that has none.
void addCoreProperties(Book& book)
{
    book.corePath = kAddedCorePath;
    pugi::xml_document rels;
    if (book.parsePart("_rels/.rels", rels)) {
        pugi::xml_node r = rels.document_element().append_child("Relationship");
        r.append_attribute("Id").set_value("rIdCoreProperties");
        r.append_attribute("Type").set_value(kCoreType);
        r.append_attribute("Target").set_value(kAddedCorePath);
        book.setContent("_rels/.rels", detail::serializeXml(rels));
    }
    pugi::xml_document types;
    if (book.parsePart("[Content_Types].xml", types)) {
        pugi::xml_node o = types.document_element().append_child("Override");
        o.append_attribute("PartName").set_value((std::string("/") + kAddedCorePath).c_str());
        o.append_attribute("ContentType").set_value("application/vnd.openxmlformats-package.core-properties+xml");
        book.setContent("[Content_Types].xml", detail::serializeXml(types));
    }
    book.setContent(book.corePath, {});
}

// The formula chain is dropped: the spreadsheet rebuilds it on loading.
void dropCalcChain(Book& book, std::map<std::string, QByteArray>& replaced)
{
    const std::string chainPath = book.calcChainPath();
    pugi::xml_document rels;
    rels.reset(book.workbookRels);
    bool relsChanged = false;
    std::vector<std::string> chains{chainPath};
    for (pugi::xml_node r = rels.document_element().child("Relationship"); r;) {
        pugi::xml_node next = r.next_sibling("Relationship");
        if (detail::endsWith(r.attribute("Type").value(), "/calcChain")) {
            chains.push_back(detail::resolveTarget(book.workbookPath, r.attribute("Target").value()));
            rels.document_element().remove_child(r);
            relsChanged = true;
        }
        r = next;
    }
    if (relsChanged) {
        replaced[book.workbookRelsPath] = detail::serializeXml(rels);
    }
    bool present = false;
    for (const std::string& c : chains) {
        present = present || book.part(c);
        replaced[c] = QByteArray(); // marks the part as left out
    }
    if (!present) {
        return;
    }
    pugi::xml_document types;
    if (book.parsePart("[Content_Types].xml", types)) {
        for (pugi::xml_node o = types.document_element().child("Override"); o;) {
            pugi::xml_node next = o.next_sibling("Override");
            const std::string name = o.attribute("PartName").value();
            for (const std::string& c : chains) {
                if (name == "/" + c) {
                    types.document_element().remove_child(o);
                }
            }
            o = next;
        }
        replaced["[Content_Types].xml"] = detail::serializeXml(types);
    }
}

} // namespace

void Workbook::saveAs(const QString& path) const
{
    if (!book_) {
        throw VbException(failure_);
    }
    Book& book = *book_;
    if (book.propertiesChanged && !book.part(book.corePath)) {
        addCoreProperties(book);
    }
    std::map<std::string, QByteArray> replaced;
    dropCalcChain(book, replaced);
    std::vector<std::string> omitted;
    for (auto& [name, data] : replaced) {
        if (data.isEmpty()) {
            omitted.push_back(name);
        }
    }
    {
        pugi::xml_document wb;
        wb.reset(book.workbookXml);
        pugi::xml_node calc = ensureChild(wb.document_element(), "calcPr", kWorkbookOrder);
        setAttr(calc, "fullCalcOnLoad", "1");
        replaced[book.workbookPath] = detail::serializeXml(wb);
    }
    for (const auto& sheet : book.sheets) {
        if (sheet->changed) {
            sheet->serialize(replaced[sheet->path]);
        }
    }
    if (book.styles.changed) {
        replaced[book.stylesPath] = detail::serializeXml(book.styles.doc);
    }
    if (book.propertiesChanged) {
        replaced[book.corePath] = coreProperties(book);
    }

    saveReplacing(path, [&](const QString& temporary) {
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive) {
            return WriteResult::failed();
        }
        bool ok = true;
        for (const detail::Part& part : book.parts) {
            // Parts not made or changed here are copied as they are stored,
            // never inflated.
            const QByteArray* data = part.own ? &part.data : nullptr;
            if (auto it = replaced.find(part.name); it != replaced.end()) {
                if (std::find(omitted.begin(), omitted.end(), part.name) != omitted.end()) {
                    continue;
                }
                data = &it->second;
            }
            zip_source_t* source =
                data ? zip_source_buffer(archive, data->constData(), static_cast<zip_uint64_t>(data->size()), 0)
                     : zip_source_zip(archive, book.archive, static_cast<zip_uint64_t>(part.index),
                                      ZIP_FL_COMPRESSED, 0, -1);
            if (!source) {
                ok = false;
                break;
            }
            const zip_int64_t index = zip_file_add(archive, part.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
                ok = false;
                break;
            }
            if (data) {
                zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
            }
        }
        if (!ok) {
            zip_discard(archive);
            return WriteResult::failed();
        }
        if (zip_close(archive) != 0) {
            // A failure of the system carries its cause, a full disk among
            // them; a failed close leaves the archive open.
            const zip_error_t* failure = zip_get_error(archive);
            const WriteResult failed = WriteResult::failed(
                zip_error_system_type(failure) == ZIP_ET_SYS ? zip_error_code_system(failure) : 0);
            zip_discard(archive);
            return failed;
        }
        return WriteResult::done();
    });
}

} // namespace strevant::platform::xlsx

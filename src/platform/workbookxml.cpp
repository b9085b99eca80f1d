/*
 * Reads and writes the package's XML with pugixml: parsing with checks, serializing with a fixed
 * declaration, resolving namespace prefixes, finding and placing children by local name and
 * namespace, and converting text, numbers and cell addresses. A Scope resolves prefixes either
 * from bindings collected by walking an element's ancestors once, or by chaining onto an outer
 * Scope and looking at an inner element's own declarations only when parseXml reported
 * declarations below the document element. The child finders all run through eachChild, which
 * resolves a namespace only for children whose local name is wanted. fail turns an error number
 * into the VbException the callers throw.
 */
#include "platform/workbookxml.h"

#include "platform/vberrors.h"
#include "platform/workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace strevant::platform::xlsx::detail {

namespace {

// Whitespace-only text that is an element's only child is kept, so a text of spaces survives a
// load and save.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;
// Written ahead of every serialized part, because the save is told to write no declaration of its
// own.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Matches "_xHHHH_" starting at i, such as "_x000D_"; the bound makes sure all seven characters
// exist.
bool escapeAt(const QString& text, qsizetype i)
{
    return i + 6 < text.size() && text[i] == u'_' && text[i + 1] == u'x' && isHex(text[i + 2]) && isHex(text[i + 3])
        && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_';
}

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// True when the attribute declares a namespace, with the prefix it declares
// ("" for the default namespace).
bool declaration(const char* name, std::string_view& prefix)
{
    // Accepts "xmlns" and "xmlns:p" but not a name such as "xmlnsfoo"; the strncmp makes name[5]
    // safe to read.
    if (name[0] != 'x' || std::strncmp(name, "xmlns", 5) != 0 || (name[5] != '\0' && name[5] != ':')) {
        return false;
    }
    // The prefix views the attribute's own name, so it lives as long as the attribute does.
    prefix = name[5] ? std::string_view(name + 6) : std::string_view();
    return true;
}

// Nodes nest at most this deep below the document: a workbook's parts nest a
// few tens, and freeing a node frees its subtree recursively.
constexpr int kMaxDepth = 1000;

// False when nodes nest deeper than kMaxDepth or an element names one
// attribute twice (the parser keeps both; other readers refuse the file or
// take either). Tells whether an element below the document element declares
// a namespace. Walks the document in order without recursion.
bool acceptable(const pugi::xml_document& doc, bool& declaredBelow)
{
    // Depth 1 is the level of the document's own children, the document element among them.
    declaredBelow = false;
    std::string_view prefix;
    std::vector<const char*> names;
    const auto before = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
    const auto same = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    int depth = 1;
    pugi::xml_node node = doc.first_child();
    while (node) {
        if (node.first_attribute()) {
            names.clear();
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                const char* name = a.name();
                names.push_back(name);
                // Declarations on the document element, at depth 1, do not count; only those on
                // elements below it do.
                if (name[0] == 'x' && depth > 1 && declaration(name, prefix)) {
                    declaredBelow = true;
                }
            }
            // Sorting brings equal names together for adjacent_find: attributes r, s, r sort to r,
            // r, s.
            std::sort(names.begin(), names.end(), before);
            if (std::adjacent_find(names.begin(), names.end(), same) != names.end()) {
                return false;
            }
        }
        if (node.first_child()) {
            // The count is for the level being entered, so a child below depth 1000 refuses the
            // document.
            if (++depth > kMaxDepth) {
                return false;
            }
            node = node.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling; past the document node the
        // parent is null and the walk ends.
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

// Always throws: a bare number without detail, otherwise the number's description followed by the
// detail.
void fail(int number, const QString& detail)
{
    if (detail.isEmpty()) {
        throw VbException(number);
    }
    throw VbException(number, vbErrorDescription(number) + QStringLiteral(": ") + detail);
}

// The order of a worksheet's children, for ensureChild to place a missing one among them.
const std::vector<std::string> kSheetOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst"};
// The same for the workbook part's children.
const std::vector<std::string> kWorkbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", "functionGroups",
    "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
    "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};
// The same for a font's children.
const std::vector<std::string> kFontOrder = {"b", "i", "strike", "condense", "extend", "outline", "shadow", "u",
                                             "vertAlign", "sz", "color", "name", "family", "charset", "scheme"};

namespace {

// What the element itself declares for `prefix`.
bool declaredOn(pugi::xml_node element, std::string_view prefix, std::string_view& uri)
{
    // Looks at the element's own attributes only, never its ancestors.
    std::string_view declared;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (declaration(a.name(), declared) && declared == prefix) {
            uri = a.value();
            return true;
        }
    }
    return false;
}

bool declaresAny(pugi::xml_node element)
{
    std::string_view prefix;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (declaration(a.name(), prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The spreadsheet and document relationship spaces each accept two URIs; every other space accepts
// one.
bool inSpace(std::string_view uri, Space space)
{
    switch (space) {
    case Space::Spreadsheet:
        return uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
            || uri == "http://purl.oclc.org/ooxml/spreadsheetml/main";
    case Space::Relationships:
        return uri == "http://schemas.openxmlformats.org/package/2006/relationships";
    case Space::ContentTypes:
        return uri == "http://schemas.openxmlformats.org/package/2006/content-types";
    case Space::CoreProperties:
        return uri == "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
    case Space::DublinCore:
        return uri == "http://purl.org/dc/elements/1.1/";
    case Space::DocumentRelationships:
        return uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
            || uri == "http://purl.oclc.org/ooxml/officeDocument/relationships";
    }
    // Reached only for a value outside the listed ones.
    return false;
}

// Walks from the element up to the document, inner elements first; a prefix already bound is
// skipped, so the nearest declaration wins. With xmlns:x="a" on the root and xmlns:x="b" on the
// child, x resolves to "b".
Scope::Scope(pugi::xml_node element, bool declaredBelow) : element_(element), declaredBelow_(declaredBelow)
{
    std::string_view prefix;
    for (pugi::xml_node e = element; e.type() == pugi::node_element; e = e.parent()) {
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            const auto bound = [&](const Binding& b) { return b.first == prefix; };
            if (declaration(a.name(), prefix) && std::none_of(bindings_.begin(), bindings_.end(), bound)) {
                bindings_.emplace_back(prefix, a.value());
            }
        }
    }
}

// Collects nothing; declares_ is true only when declarations below the root exist and this element
// has one, so lookups skip scanning its attributes otherwise.
Scope::Scope(const Scope& outer, pugi::xml_node element)
    : element_(element), outer_(&outer), declaredBelow_(outer.declaredBelow_),
      declares_(declaredBelow_ && declaresAny(element))
{
}

std::string_view Scope::lookup(std::string_view prefix) const
{
    if (outer_) {
        std::string_view uri;
        // The element's own declaration wins; otherwise the outer scope answers, down to the
        // bindings of the outermost one.
        return declares_ && declaredOn(element_, prefix, uri) ? uri : outer_->lookup(prefix);
    }
    for (const Binding& b : bindings_) {
        if (b.first == prefix) {
            return b.second;
        }
    }
    // The xml prefix is bound by XML itself; any other unbound prefix gives an empty URI, the same
    // as no namespace.
    return prefix == "xml" ? kXmlNamespace : std::string_view();
}

std::string_view Scope::uriOf(pugi::xml_node child) const
{
    const std::string_view prefix = prefixOf(child.name());
    std::string_view uri;
    // A child's declaration of its own prefix counts before the scope's, but is looked for only
    // when declarations below the root exist.
    return declaredBelow_ && child.first_attribute() && declaredOn(child, prefix, uri) ? uri : lookup(prefix);
}


// Builds a full Scope, walking every ancestor on each call.
std::string_view namespaceOf(pugi::xml_node element) { return Scope(element).uri(); }

// A new child takes its parent's prefix: under x:sheetData a row is x:row, under sheetData plain
// row.
std::string childTag(pugi::xml_node parent, const char* name)
{
    const std::string_view prefix = prefixOf(parent.name());
    return prefix.empty() ? std::string(name) : std::string(prefix) + ':' + name;
}

namespace {

// The children of `parent` whose local name `wanted` takes and whose
// namespace `ours` takes (given the parent's), in order, while `each` returns
// true; `each` removes nothing. Namespaces are resolved only for the names
// wanted; with `own`, where `ours` takes the parent's namespace alone, not
// for a child that names the parent's prefix without declaring it: that
// child is in the parent's.
template <typename Wanted, typename Ours, typename Each>
void eachChild(pugi::xml_node parent, Wanted wanted, Ours ours, bool own, Each each)
{
    // The scope and the parent's prefix are made only when the first wanted child needs them.
    std::optional<Scope> scope;
    std::string_view ns;
    std::optional<std::string_view> parentPrefix;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        const char* name = child.name();
        const char* local = localName(name);
        if (child.type() == pugi::node_element && wanted(local)) {
            bool taken = false;
            if (own) {
                if (!parentPrefix) {
                    parentPrefix = prefixOf(parent.name());
                }
                const std::string_view prefix = prefixOf(name);
                std::string_view declared;
                // Under x:row, a child x:c that does not itself declare x is taken without
                // resolving any namespace.
                taken = prefix == *parentPrefix && !(child.first_attribute() && declaredOn(child, prefix, declared));
            }
            if (!taken) {
                if (!scope) {
                    scope.emplace(parent);
                    ns = scope->uri();
                }
                // Otherwise the child's resolved namespace and the parent's are compared by
                // `ours`.
                taken = ours(scope->uriOf(child), ns);
            }
            // `each` returning false stops the walk at that child.
            if (taken && !each(child)) {
                return;
            }
        }
    }
}

// The same, for the children in the parent's namespace.
template <typename Wanted, typename Each>
void eachOwnChild(pugi::xml_node parent, Wanted wanted, Each each)
{
    eachChild(
        parent, wanted, [](std::string_view uri, std::string_view parentUri) { return uri == parentUri; }, true,
        each);
}

} // namespace

pugi::xml_node ensureChild(pugi::xml_node parent, const std::string& name, const std::vector<std::string>& order)
{
    // Names missing from the order rank after every listed one.
    const auto rank = [&](const char* n) {
        const auto it = std::find(order.begin(), order.end(), n);
        return it == order.end() ? order.size() : static_cast<std::size_t>(it - order.begin());
    };
    // An existing child is returned where it lies, even when out of order.
    if (pugi::xml_node child = childNamed(parent, name.c_str())) {
        return child;
    }
    // Placed among the parent's own children; others keep their place.
    const std::size_t wanted = rank(name.c_str());
    pugi::xml_node after;
    // The new element goes before the first own child ranked after it, else at the end: adding
    // cols to a worksheet holding sheetPr and sheetData puts it before sheetData.
    eachOwnChild(
        parent, [&](const char* local) { return rank(local) > wanted; },
        [&](pugi::xml_node child) {
            after = child;
            return false;
        });
    const std::string tag = childTag(parent, name.c_str());
    return after ? parent.insert_child_before(tag.c_str(), after) : parent.append_child(tag.c_str());
}

pugi::xml_node childNamed(pugi::xml_node parent, const char* name)
{
    pugi::xml_node found;
    eachOwnChild(
        parent, [&](const char* local) { return std::strcmp(local, name) == 0; },
        [&](pugi::xml_node child) {
            found = child;
            return false;
        });
    return found;
}

// Takes the first child with that local name whose namespace is in `space`, whatever the parent's
// namespace is.
pugi::xml_node childNamed(pugi::xml_node parent, const char* name, Space space)
{
    pugi::xml_node found;
    eachChild(
        parent, [&](const char* local) { return std::strcmp(local, name) == 0; },
        [&](std::string_view uri, std::string_view) { return inSpace(uri, space); }, false,
        [&](pugi::xml_node child) {
            found = child;
            return false;
        });
    return found;
}

std::vector<pugi::xml_node> childrenNamed(pugi::xml_node parent, const char* name)
{
    std::vector<pugi::xml_node> found;
    eachOwnChild(
        parent, [&](const char* local) { return std::strcmp(local, name) == 0; },
        [&](pugi::xml_node child) {
            found.push_back(child);
            return true;
        });
    return found;
}

void removeChildren(pugi::xml_node parent, std::initializer_list<const char*> names)
{
    const auto wanted = [&](const char* local) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::strcmp(local, n) == 0; });
    };
    // Removal happens outside the walk, since `each` may remove nothing, so the search restarts
    // after each child removed.
    for (;;) {
        pugi::xml_node found;
        eachOwnChild(parent, wanted, [&](pugi::xml_node child) {
            found = child;
            return false;
        });
        if (!found) {
            return;
        }
        parent.remove_child(found);
    }
}

void keepNamespaces(pugi::xml_node node, pugi::xml_node parent)
{
    // `from` is the node's current place and `parent` its destination, so this is called before
    // the node moves.
    const Scope from(node.parent());
    const Scope to(parent);
    std::vector<Scope::Binding> wanted = from.bindings();
    // The source has no default namespace but the destination has one: an empty xmlns keeps the
    // node's unprefixed names out of it.
    if (from.lookup({}).empty() && !to.lookup({}).empty()) {
        wanted.emplace_back(std::string_view(), std::string_view()); // undeclares the default
    }
    std::string_view own;
    for (const auto& [prefix, uri] : wanted) {
        // Skips bindings the destination already gives the same URI and prefixes the node declares
        // itself.
        if (to.lookup(prefix) == uri || declaredOn(node, prefix, own)) {
            continue;
        }
        const std::string name = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
        node.append_attribute(name.c_str()).set_value(std::string(uri).c_str());
    }
}

// The preferred prefix is kept when it already names `uri` here, then any prefix bound to `uri` is
// taken; only otherwise is a new declaration added to the element.
std::string prefixFor(pugi::xml_node element, std::string_view uri, std::string_view preferred)
{
    const Scope here(element);
    if (!preferred.empty() && here.lookup(preferred) == uri) {
        return std::string(preferred);
    }
    for (const auto& [prefix, bound] : here.bindings()) {
        if (!prefix.empty() && bound == uri) {
            return std::string(prefix);
        }
    }
    std::string prefix(preferred.empty() ? std::string_view("ns") : preferred);
    // A taken prefix is replaced by ns1, ns2 and so on until one is unbound; with "r" bound
    // elsewhere, "ns1" is tried next.
    for (int n = 1; !here.lookup(prefix).empty(); ++n) {
        prefix = "ns" + std::to_string(n);
    }
    element.append_attribute(("xmlns:" + prefix).c_str()).set_value(std::string(uri).c_str());
    return prefix;
}

void copyAttribute(pugi::xml_node to, pugi::xml_attribute a, const Scope& from)
{
    std::string_view declared;
    if (declaration(a.name(), declared)) {
        // Declarations are not copied; namespaces reach the target through prefixFor instead.
        return;
    }
    const std::string_view prefix = prefixOf(a.name());
    const std::string_view uri = prefix.empty() ? std::string_view() : from.lookup(prefix);
    // An unprefixed, xml-prefixed or unbound-prefix attribute is set by its literal name.
    if (uri.empty() || uri == kXmlNamespace) {
        setAttr(to, a.name(), a.value());
        return;
    }
    // An attribute of that name in that namespace takes the value, whatever
    // its prefix; otherwise one is added under a prefix naming the namespace.
    const char* local = localName(a.name());
    const Scope here(to);
    for (pugi::xml_attribute b = to.first_attribute(); b; b = b.next_attribute()) {
        const std::string_view p = prefixOf(b.name());
        if (!p.empty() && std::strcmp(localName(b.name()), local) == 0 && here.lookup(p) == uri) {
            b.set_value(a.value());
            return;
        }
    }
    const std::string name = prefixFor(to, uri, prefix) + ':' + local;
    to.append_attribute(name.c_str()).set_value(a.value());
}

// Replaces the value of the attribute of that name, or appends one when there is none.
void setAttr(pugi::xml_node node, const char* name, const char* value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        a = node.append_attribute(name);
    }
    a.set_value(value);
}

void setAttr(pugi::xml_node node, const char* name, const std::string& value) { setAttr(node, name, value.c_str()); }

bool parseXml(pugi::xml_document& doc, const QByteArray& data, Space space, bool* declaredBelowRoot)
{
    bool declaredBelow = true;
    // Three checks in turn: the buffer parses as UTF-8, no element nests too deep or repeats an
    // attribute, and the document element is in `space`.
    if (doc.load_buffer(data.constData(), static_cast<std::size_t>(data.size()), kParseFlags, pugi::encoding_utf8)
        && acceptable(doc, declaredBelow) && inSpace(namespaceOf(doc.document_element()), space)) {
        // Written only on success; on failure the caller's flag keeps its value.
        if (declaredBelowRoot) {
            *declaredBelowRoot = declaredBelow;
        }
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

// NaN and infinity throw Overflow; otherwise to_chars gives the shortest form that reads back the
// same value, so 0.1 gives "0.1" and 1e21 gives "1e+21".
std::string numberText(double value)
{
    if (!std::isfinite(value)) {
        fail(vberr::Overflow);
    }
    if (value == 0.0) {
        // -0.0 compares equal to 0.0 and is caught here too.
        return "0"; // no "-0"
    }
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Unlike numberText, no check for non-finite values or for -0.
std::string widthText(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Leading spaces are skipped and trailing text ignored: " 12.5x" gives 12.5, and text that does
// not parse gives 0.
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

// Escapes as "_xHHHH_" every control character but tab and newline, U+FFFE, U+FFFF, unpaired
// surrogates and the underscore of text that already looks like an escape. A carriage return
// becomes "_x000D_", and "_x0041_" becomes "_x005F_x0041_", which decodeText turns back into
// "_x0041_".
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
            // toUpper makes the hex digits upper case but turns "_x" into "_X", which the replace
            // undoes.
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
    // Text without "_x" has nothing to decode and is returned as read.
    if (!text.contains(QStringLiteral("_x"))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (escapeAt(text, i)) {
            // Each escape gives one UTF-16 unit; i += 6 and the loop's increment step past all
            // seven characters.
            out += QChar(static_cast<char16_t>(text.mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Joins the item's direct t text and each run's t text in order; other children are skipped.
QString stringItemText(pugi::xml_node item)
{
    QString text;
    eachOwnChild(
        item, [](const char* local) { return std::strcmp(local, "t") == 0 || std::strcmp(local, "r") == 0; },
        [&](pugi::xml_node child) {
            const bool run = std::strcmp(localName(child.name()), "r") == 0;
            text += decodeText((run ? childNamed(child, "t") : child).text().get());
            return true;
        });
    return text;
}

// Bijective base 26: 28 gives 'B' from (28-1)%26 = 1, then 27/26 = 1 gives 'A', so "AB"; 0 or less
// gives an empty string.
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

// cellRef(3, 28) gives "AB3".
std::string cellRef(int row, int column) { return QString(columnLetters(column) + QString::number(row)).toStdString(); }

// Letters then digits, case ignored. A missing part stays 0 ("B" gives row 0, column 2); the
// column is -1 past the last column, and the row -1 past the last row or at any other character
// ("A1:B2" stops at ':').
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

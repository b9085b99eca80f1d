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
#include <string_view>
#include <utility>
#include <vector>

namespace strevant::platform::xlsx::detail {

// Throws `number`, with `detail` after its description when given.
[[noreturn]] void fail(int number, const QString& detail = {});

// Children of a worksheet, a workbook and a font in schema order.
extern const std::vector<std::string> kSheetOrder;
extern const std::vector<std::string> kWorkbookOrder;
extern const std::vector<std::string> kFontOrder;

// Namespaces. An element is one of the layer's own only when its name is in
// the namespace of its part (any prefix, or the default namespace); elements
// of any other namespace are left as stored and nothing is written into them.
enum class Space {
    Spreadsheet,           // transitional or strict
    Relationships,         // the package's relationships parts
    ContentTypes,
    CoreProperties,
    DublinCore,            // the document properties' title and subject
    DocumentRelationships, // the sheets' relationship attribute, transitional or strict
};
bool inSpace(std::string_view uri, Space space);

// The part of a name after its prefix, and the prefix ("" for none).
// Inline: they run for every element a lookup passes.
inline const char* localName(const char* name)
{
    for (const char* c = name; *c; ++c) {
        if (*c == ':') {
            return c + 1;
        }
    }
    return name;
}
inline std::string_view prefixOf(const char* name)
{
    const char* local = localName(name);
    return std::string_view(name, local == name ? 0 : static_cast<std::size_t>(local - name - 1));
}

// The namespace declarations in force at an element: its own, then its
// ancestors'. Views into the document: valid while no declaration changes.
class Scope {
public:
    using Binding = std::pair<std::string_view, std::string_view>; // prefix ("" the default), namespace

    // At `element`, from its declarations and its ancestors'. Where no
    // element below the document element declares a namespace, the
    // elements below are not searched for declarations.
    explicit Scope(pugi::xml_node element, bool declaredBelowRoot = true);
    // At `element`, a child of `outer`'s element: its declarations over
    // those of `outer`, which must outlive this.
    Scope(const Scope& outer, pugi::xml_node element);

    pugi::xml_node element() const { return element_; }
    // The namespace a prefix names here; empty when none does.
    std::string_view lookup(std::string_view prefix) const;
    // The namespace of the element's name.
    std::string_view uri() const { return lookup(prefixOf(element_.name())); }
    // The namespace of a child element's name: its own declarations first.
    std::string_view uriOf(pugi::xml_node child) const;
    // Each prefix in force here once, innermost first; of a scope made at
    // an element alone, not from an outer one.
    const std::vector<Binding>& bindings() const { return bindings_; }

private:
    pugi::xml_node element_;
    const Scope* outer_ = nullptr;
    bool declaredBelow_ = true;
    bool declares_ = false;          // with outer_: the element declares a namespace
    std::vector<Binding> bindings_; // without outer_: every prefix in force
};

// The namespace of an element's name.
std::string_view namespaceOf(pugi::xml_node element);

// Elements are found by their local name among the children in the parent's
// namespace (or the one given), and an element added takes its parent's
// prefix, so that it is in the parent's namespace.
// `name` with the prefix of `parent`: the name a new child of it takes.
std::string childTag(pugi::xml_node parent, const char* name);
// The child of that local name, made at its place in the schema order when
// missing.
pugi::xml_node ensureChild(pugi::xml_node parent, const std::string& name, const std::vector<std::string>& order);
pugi::xml_node childNamed(pugi::xml_node parent, const char* name);
pugi::xml_node childNamed(pugi::xml_node parent, const char* name, Space space);
std::vector<pugi::xml_node> childrenNamed(pugi::xml_node parent, const char* name);
// Removes the children of these local names.
void removeChildren(pugi::xml_node parent, std::initializer_list<const char*> names);
// Declares on `node` what it needs to keep the namespaces of its names when
// it becomes a child of `parent`; called before the move.
void keepNamespaces(pugi::xml_node node, pugi::xml_node parent);
// A prefix naming `uri` at `element`: `preferred` or another in force there,
// or one declared on `element`.
std::string prefixFor(pugi::xml_node element, std::string_view uri, std::string_view preferred);
// Gives `to` the attribute `a` of the element `from` is at, in the same
// namespace; namespace declarations are not copied.
void copyAttribute(pugi::xml_node to, pugi::xml_attribute a, const Scope& from);
void setAttr(pugi::xml_node node, const char* name, const char* value);
void setAttr(pugi::xml_node node, const char* name, const std::string& value);

// Parses a part; false, the document left empty, when it is not well-formed
// XML, nests deeper than any workbook does, has an element naming one
// attribute twice or its document element is not in `space`. Tells whether an
// element below the document element declares a namespace.
bool parseXml(pugi::xml_document& doc, const QByteArray& data, Space space, bool* declaredBelowRoot = nullptr);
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

/*
 * Checks and indexes the styles part on first use, then derives new cell formats and fonts from
 * existing ones for the sheets. deriveStyle calls loadStyles, and fontStyle works through
 * deriveStyle, so no derivation runs before the checks pass, and once they fail every later
 * derivation throws as well. Derived formats are memoized by base and key, and a derived format
 * whose markup equals an existing one reuses that one. numberFormatId finds or appends a number
 * format by its code. Each addition sets styles.changed and updates the list's count attribute.
 */
#include "platform/workbookstyles.h"

#include "platform/vberrors.h"
#include "platform/workbookpackage.h"
#include "platform/workbookxml.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace strevant::platform::xlsx::detail {

void Book::loadStyles()
{
    // Set only after every check passed, so later calls skip the checks.
    if (styles.loaded) {
        return;
    }
    // Nothing is kept from a check that fails: the styles stay refused and
    // are saved as stored.
    const auto refuse = [&] {
        styles.refused = true;
        // fail throws, so any call to refuse ends loadStyles there.
        fail(vberr::PathFileAccessError, path);
    };
    // The styles part was parsed with the package; a workbook without one
    // cannot be styled.
    pugi::xml_node root = styles.doc.document_element();
    // A refusal from an earlier call is repeated without checking again; an empty styles document
    // has a null root.
    if (styles.refused || !root) {
        refuse();
    }
    // Cells name their format, and formats their font, by the place in these
    // lists. Readers that go by local names count an element of another
    // namespace there and readers that go by namespace do not, so the numbers
    // the save writes would name different styles to them: such a style
    // sheet is malformed.
    const Scope sheet(root);
    const std::string_view ns = sheet.uri();
    const auto numbered = [](const char* local) {
        return std::strcmp(local, "fonts") == 0 || std::strcmp(local, "cellXfs") == 0
            || std::strcmp(local, "numFmts") == 0;
    };
    for (pugi::xml_node list = root.first_child(); list; list = list.next_sibling()) {
        if (list.type() != pugi::node_element || !numbered(localName(list.name()))) {
            continue;
        }
        // The list itself must be in the style sheet's namespace, not only its entries.
        if (sheet.uriOf(list) != ns) {
            refuse();
        }
        const Scope inList(sheet, list);
        for (pugi::xml_node entry = list.first_child(); entry; entry = entry.next_sibling()) {
            // Only element entries are checked; text and comments between them are not counted by
            // either kind of reader.
            if (entry.type() == pugi::node_element && inList.uriOf(entry) != ns) {
                refuse();
            }
        }
    }
    const pugi::xml_node fonts = childNamed(root, "fonts");
    const pugi::xml_node cellXfs = childNamed(root, "cellXfs");
    std::vector<pugi::xml_node> fontNodes = childrenNamed(fonts, "font");
    std::vector<pugi::xml_node> xfNodes = childrenNamed(cellXfs, "xf");
    // At least one of each is needed, because deriveStyle falls back to format 0 and fontStyle to
    // font 0.
    if (fontNodes.empty() || xfNodes.empty()) {
        refuse();
    }
    styles.fonts = fonts;
    styles.cellXfs = cellXfs;
    styles.fontNodes = std::move(fontNodes);
    styles.xfNodes = std::move(xfNodes);
    styles.loaded = true;
}

int Book::deriveStyle(int base, const std::string& key, const std::function<void(pugi::xml_node xf)>& change)
{
    loadStyles();
    // An out-of-range base derives from format 0 instead; with 5 formats, base 7 or -1 becomes 0.
    if (base < 0 || static_cast<std::size_t>(base) >= styles.xfNodes.size()) {
        base = 0;
    }
    // Base 3 and key "bold" give "3|bold". A hit returns without calling `change`, so the key must
    // tell apart every change a caller makes.
    const std::string fullKey = std::to_string(base) + '|' + key;
    if (auto it = styles.derived.find(fullKey); it != styles.derived.end()) {
        return it->second;
    }
    // The copy is appended so that `change` edits a node in the tree; it is removed again when it
    // matches an existing format.
    pugi::xml_node xf = styles.cellXfs.append_copy(styles.xfNodes[static_cast<std::size_t>(base)]);
    change(xf);
    // An identical existing style is reused.
    QByteArray wanted;
    {
        ByteWriter w;
        w.out = &wanted;
        // Raw printing compares the exact markup, so the same attributes in another order count as
        // a different format.
        xf.print(w, "", pugi::format_raw);
    }
    // The new copy is not in xfNodes yet, so it cannot match itself; no match leaves index at the
    // next free place.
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
    // Both outcomes are memoized, so a repeated base and key never prints or copies again.
    styles.derived.emplace(fullKey, index);
    return index;
}

int Book::fontStyle(int base, const std::string& key, const std::function<void(pugi::xml_node font)>& change)
{
    return deriveStyle(base, "font:" + key, [&](pugi::xml_node xf) {
        // A missing or out-of-range fontId copies font 0.
        std::size_t fontId = xf.attribute("fontId").as_uint();
        if (fontId >= styles.fontNodes.size()) {
            fontId = 0;
        }
        pugi::xml_node font = styles.fonts.append_copy(styles.fontNodes[fontId]);
        change(font);
        styles.fontNodes.push_back(font);
        setAttr(styles.fonts, "count", std::to_string(styles.fontNodes.size()));
        // The new font is the last one: with 3 fonts before, the format gets fontId 3.
        setAttr(xf, "fontId", std::to_string(styles.fontNodes.size() - 1));
        setAttr(xf, "applyFont", "1");
        styles.changed = true;
    });
}

int Book::numberFormatId(const QString& code)
{
    // These codes map to fixed ids without touching the styles part; only General is compared
    // ignoring case.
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
    // When missing, numFmts goes before the first of the style sheet's own children ranked after
    // it here, which is any of the others listed.
    pugi::xml_node numFmts = ensureChild(root, "numFmts", {"numFmts", "fonts", "fills", "borders", "cellStyleXfs",
                                                           "cellXfs", "cellStyles", "dxfs", "tableStyles", "colors",
                                                           "extLst"});
    const std::string wanted = code.toStdString();
    // Starting at 163 makes the first added id 164; otherwise it is one above the highest present,
    // so ids 164 and 170 give 171.
    int highest = 163;
    int count = 0;
    for (pugi::xml_node f : childrenNamed(numFmts, "numFmt")) {
        // The match is exact and case-sensitive on the code's UTF-8 text.
        if (wanted == f.attribute("formatCode").value()) {
            return f.attribute("numFmtId").as_int();
        }
        highest = std::max(highest, f.attribute("numFmtId").as_int());
        ++count;
    }
    pugi::xml_node f = numFmts.append_child(childTag(numFmts, "numFmt").c_str());
    f.append_attribute("numFmtId").set_value(highest + 1);
    f.append_attribute("formatCode").set_value(wanted.c_str());
    // The count is the numFmt children found plus the one added.
    setAttr(numFmts, "count", std::to_string(count + 1));
    styles.changed = true;
    return highest + 1;
}

} // namespace strevant::platform::xlsx::detail

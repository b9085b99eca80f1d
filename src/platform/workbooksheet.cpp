#include "platform/workbooksheet.h"

#include "platform/vberrors.h"
#include "platform/workbook.h"
#include "platform/workbookpackage.h"
#include "platform/workbookxml.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace strevant::platform::xlsx::detail {

namespace {

// A row number as the file gives it; 0 unless it is 1 to the last row.
int rowNumberOf(const char* text)
{
    int row = 0;
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, row);
    return r.ec == std::errc() && r.ptr == end && row >= 1 && row <= Range::kMaxRows ? row : 0;
}

} // namespace

void Sheet::load(const QByteArray& data)
{
    bool declaredBelowRoot = true;
    if (!parseXml(doc, data, Space::Spreadsheet, &declaredBelowRoot)) {
        fail(vberr::PathFileAccessError, QString::fromStdString(path));
    }
    root = doc.document_element();
    sheetData = ensureChild(root, "sheetData", kSheetOrder);
    // Rows and cells are the elements of these names in the sheet's
    // namespace; any other is left as it is. Where nothing below the
    // worksheet declares a namespace, a name with sheetData's prefix is in
    // its namespace.
    const Scope inData(sheetData, declaredBelowRoot);
    const std::string_view ns = inData.uri();
    const std::string rowTag = childTag(sheetData, "row");
    const std::string cellTag = childTag(sheetData, "c");
    const auto named = [&](pugi::xml_node node, const char* local, const std::string& tag, const Scope& scope) {
        if (node.type() != pugi::node_element) {
            return false;
        }
        const char* name = node.name();
        return (!declaredBelowRoot && tag == name)
            || (std::strcmp(localName(name), local) == 0 && scope.uriOf(node) == ns);
    };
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
        if (!named(r, "row", rowTag, inData)) {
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
            const Scope repeated(inData, r);
            for (pugi::xml_attribute a = r.first_attribute(); a; a = a.next_attribute()) {
                copyAttribute(entry.node, a, repeated);
            }
            dropped.push_back(r);
        }
    }
    // The cells in document order, so that of two equal ones the later wins
    // wherever each lies. An unnumbered cell follows the one before it in its
    // element.
    for (const auto& [r, rowNumber] : elements) {
        const Scope inRow(inData, r);
        int next = 1;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!named(c, "c", cellTag, inRow)) {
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
    // Each row's cells go ahead of anything else it holds; a cell from
    // another row element keeps its namespaces.
    for (auto& [rowNumber, entry] : rows) {
        sheetData.append_move(entry.node);
        setAttr(entry.node, "r", std::to_string(rowNumber));
        const Scope inRow(inData, entry.node);
        pugi::xml_node rest;
        for (pugi::xml_node child = entry.node.first_child(); child && !rest; child = child.next_sibling()) {
            if (child.type() == pugi::node_element && !named(child, "c", cellTag, inRow)) {
                rest = child;
            }
        }
        for (auto& [column, cell] : entry.cells) {
            if (cell.parent() != entry.node) {
                keepNamespaces(cell, entry.node);
            }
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
    return addRow(it, r);
}

Row& Sheet::addRow(std::map<int, Row>::iterator next, int r)
{
    const std::string tag = childTag(sheetData, "row");
    pugi::xml_node node = made(next == rows.end() ? sheetData.append_child(tag.c_str())
                                                   : sheetData.insert_child_before(tag.c_str(), next->second.node));
    node.append_attribute("r").set_value(r);
    Row& entry = rows.emplace_hint(next, r, Row{})->second;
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
    for (pugi::xml_node col : childrenNamed(childNamed(root, "cols"), "col")) {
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
    removeChildren(cols, {"col"});
    for (int i = 1; i <= Range::kMaxColumns;) {
        const Column& c = columns[static_cast<std::size_t>(i)];
        int j = i;
        while (j < Range::kMaxColumns && columns[static_cast<std::size_t>(j + 1)] == c) {
            ++j;
        }
        if (c.present) {
            pugi::xml_node col = cols.append_child(childTag(cols, "col").c_str());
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
    if (!cols.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })) {
        root.remove_child(cols);
    }
    columnsChanged = false;
}

void Sheet::readColumns()
{
    if (!columns.empty() || noColumns) {
        return;
    }
    if (childNamed(root, "cols")) {
        loadColumns();
    } else {
        noColumns = true;
    }
}

int Sheet::newCellStyle(pugi::xml_node rowNode, int c)
{
    if (rowNode.attribute("customFormat").as_bool()) {
        return rowNode.attribute("s").as_int();
    }
    readColumns();
    return columns.empty() ? 0 : columns[static_cast<std::size_t>(c)].style;
}

pugi::xml_node Sheet::cell(int r, int c, bool create)
{
    if (r < 1 || r > Range::kMaxRows || c < 1 || c > Range::kMaxColumns) {
        fail(vberr::InvalidProcedureCall);
    }
    const auto at = rows.lower_bound(r);
    const bool rowFound = at != rows.end() && at->first == r;
    std::map<int, pugi::xml_node>::iterator it;
    if (rowFound) {
        it = at->second.cells.lower_bound(c);
        if (it != at->second.cells.end() && it->first == c) {
            return it->second;
        }
    }
    if (!create) {
        return {};
    }
    // Its style is read before anything is made: columns that refuse it
    // leave no row or cell behind.
    const int style = newCellStyle(rowFound ? at->second.node : pugi::xml_node(), c);
    Row& entry = rowFound ? at->second : addRow(at, r);
    if (!rowFound) {
        it = entry.cells.end();
    }
    const std::string tag = childTag(entry.node, "c");
    pugi::xml_node node = made(it == entry.cells.end() ? entry.node.append_child(tag.c_str())
                                                       : entry.node.insert_child_before(tag.c_str(), it->second));
    node.append_attribute("r").set_value(cellRef(r, c).c_str());
    if (style != 0) {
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

} // namespace strevant::platform::xlsx::detail

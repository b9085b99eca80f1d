/*
 * Reads and edits cells, styles, column widths, row heights and merged areas of a spreadsheet
 * workbook held in memory, and writes it back out. Workbook::open reads the package into a shared
 * Book, or records why it could not. Workbook::sheet loads each sheet part on first request and
 * caches the loaded Sheet, or the load failure, per path, handing out Worksheet handles that share
 * the Book. Worksheet methods find or create the cell, row and column entries and set the sheet's
 * changed flags, and saveAs then serializes only the changed sheets, styles and properties and
 * writes the archive through a temporary file.
 */
#include "platform/workbook.h"

#include "platform/atomicsave.h"
#include "platform/vb.h"
#include "platform/workbookpackage.h"
#include "platform/workbooksheet.h"
#include "platform/workbookxml.h"

#include <QDir>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

namespace strevant::platform::xlsx {

using namespace detail;

namespace {

// Decides whether setText stores a number: "1E3" qualifies, while "1D3" stays text even though
// vb::IsNumeric accepts D as an exponent.
bool isStandaloneNumberText(const QString& text)
{
    // The spreadsheet reads typed text with an "E" exponent only.
    if (text.contains(u'd', Qt::CaseInsensitive)) {
        return false;
    }
    return vb::IsNumeric(text);
}

void setCellText(pugi::xml_node c, const QString& text)
{
    // Type, formula, value and string children are all removed first, so nothing of the cell's
    // earlier content survives beside the new string.
    c.remove_attribute("t");
    removeChildren(c, {"f", "v", "is"});
    setAttr(c, "t", "inlineStr");
    // Prepended so that the string child comes ahead of any other children the cell keeps.
    pugi::xml_node is = c.prepend_child(childTag(c, "is").c_str());
    pugi::xml_node t = is.append_child(childTag(is, "t").c_str());
    const std::string encoded = encodeText(text);
    // Readers may drop leading and trailing whitespace, so xml:space="preserve" is added when the
    // encoded text starts or ends with a space, tab or line feed; an empty text gets no attribute.
    if (!encoded.empty() && (encoded.front() == ' ' || encoded.back() == ' ' || encoded.front() == '\t'
                             || encoded.back() == '\t' || encoded.front() == '\n' || encoded.back() == '\n')) {
        t.append_attribute("xml:space").set_value("preserve");
    }
    t.text().set(encoded.c_str());
}

// `text` as numberText gives it, made before the cell so that a value that
// cannot be written leaves nothing behind.
void setCellNumber(pugi::xml_node c, const std::string& text)
{
    // Without a t attribute the cell is a plain number, which is the default type.
    c.remove_attribute("t");
    removeChildren(c, {"f", "v", "is"});
    c.prepend_child(childTag(c, "v").c_str()).text().set(text.c_str());
}

} // namespace

// Reads a cell as a number. Empty gives 0, and text goes through vb::CDbl in the locale's
// notation, throwing 13 or 6 when that fails. True gives -1, as the classic run-time does, and an
// error cell falls through to a type mismatch.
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
    // Reached for CellType::Error, or for a value outside the listed enumerators.
    fail(vberr::TypeMismatch);
}

Range Range::cells(int row1, int column1, int row2, int column2)
{
    // Orders the corners so that first never exceeds last: cells(5, 4, 2, 1) spans rows 2 to 5 and
    // columns 1 to 4.
    return {std::min(row1, row2), std::min(column1, column2), std::max(row1, row2), std::max(column1, column2)};
}

Range Range::columns(int first, int last) { return {1, std::min(first, last), kMaxRows, std::max(first, last)}; }

Range Range::rows(int first, int last) { return {std::min(first, last), 1, std::max(first, last), kMaxColumns}; }

Range Range::parse(const QString& address)
{
    // Surrounding blanks are trimmed; inside the text, each colon splits off one more part.
    const QStringList parts = address.trimmed().split(u':');
    // A text with more than one colon fails with 5.
    if (parts.size() < 1 || parts.size() > 2) {
        fail(vberr::InvalidProcedureCall, address);
    }
    int r[2] = {0, 0};
    int c[2] = {0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        splitRef(parts[i], r[i], c[i]);
        // A part that is negative, or has neither a row nor a column, fails with 5.
        if (r[i] < 0 || c[i] < 0 || (r[i] == 0 && c[i] == 0)) {
            fail(vberr::InvalidProcedureCall, address);
        }
    }
    // A single reference is treated as its own end, so it names one cell, one whole column or one
    // whole row.
    if (parts.size() == 1) {
        r[1] = r[0];
        c[1] = c[0];
    }
    // Neither part has a row, so the parts name whole columns, ordered by columns().
    if (r[0] == 0 && r[1] == 0 && c[0] > 0 && c[1] > 0) {
        return columns(c[0], c[1]);
    }
    // Neither part has a column, so the parts name whole rows.
    if (c[0] == 0 && c[1] == 0 && r[0] > 0 && r[1] > 0) {
        return rows(r[0], r[1]);
    }
    // Mixed parts fail here: "A1:3" has a row in both parts but a column only in the first.
    if (r[0] <= 0 || r[1] <= 0 || c[0] <= 0 || c[1] <= 0) {
        fail(vberr::InvalidProcedureCall, address);
    }
    return cells(r[0], c[0], r[1], c[1]);
}

// ---- Worksheet ----

Worksheet::Worksheet(std::shared_ptr<Book> book, Sheet* sheet, VbError failure)
    : book_(std::move(book)), sheet_(sheet), failure_(std::move(failure))
{
}

Sheet& Worksheet::sheet() const
{
    // A handle without a sheet throws the failure it was made with, such as why the file or the
    // sheet failed to load, and 91 when none was recorded.
    if (!sheet_) {
        throw VbException(failure_.isSet() ? failure_ : vbError(vberr::ObjectVariableNotSet));
    }
    return *sheet_;
}

CellValue Worksheet::value(int row, int column) const
{
    Sheet& s = sheet();
    // Looks the cell up without creating it, so reading never changes the sheet.
    pugi::xml_node c = s.cell(row, column, false);
    CellValue out;
    if (!c) {
        return out;
    }
    const std::string type = c.attribute("t").value();
    // Inline strings keep their text in an is child, not in v, so they are handled before v is
    // looked for.
    if (type == "inlineStr") {
        out.type = CellType::Text;
        if (pugi::xml_node is = childNamed(c, "is")) {
            out.text = stringItemText(is);
        }
        return out;
    }
    // Every other type needs a v child; a cell holding only a formula and no cached value reads as
    // Empty.
    pugi::xml_node v = childNamed(c, "v");
    if (!v) {
        return out;
    }
    if (type == "s") {
        out.type = CellType::Text;
        // as_int(-1) gives -1 only when v has no text at all.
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
    // Number-like text is stored as a number value, the way typing it into the spreadsheet would:
    // "1E3" becomes 1000; anything else becomes an inline string.
    if (isStandaloneNumberText(text)) {
        const std::string number = numberText(vb::CDbl(text));
        setCellNumber(s.cell(row, column, true), number);
    } else {
        setCellText(s.cell(row, column, true), text);
    }
    // Marks the sheet so that saveAs serializes it.
    s.changed = true;
}

void Worksheet::setNumber(int row, int column, double value)
{
    Sheet& s = sheet();
    const std::string number = numberText(value);
    setCellNumber(s.cell(row, column, true), number);
    s.changed = true;
}

namespace {

// Applies a style change to a range the way the spreadsheet does: the columns'
// or rows' own style when whole ones are given, and every cell of the range
// that exists (each cell of a plain block, made when missing). What may refuse
// the change (the styles, the columns) is read before anything changes.
void restyle(Sheet& s, const Range& range, const std::function<int(int)>& derive)
{
    s.book->loadStyles();
    if (range.wholeColumns()) {
        s.loadColumns();
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            // The columns are indexed directly by column number, starting from 1.
            detail::Column& col = s.columns[static_cast<std::size_t>(c)];
            col.present = true;
            // derive maps the current style index to the index of a style with the change applied;
            // the column keeps the result as its own style.
            col.style = derive(col.style);
        }
        s.columnsChanged = true;
        for (auto& [r, entry] : s.rows) {
            // A row that carries its own format is restyled only when the range covers every
            // column and every row, that is, the whole sheet.
            if (entry.node.attribute("customFormat").as_bool() && range.wholeRows()) {
                setAttr(entry.node, "s", std::to_string(derive(entry.node.attribute("s").as_int())));
            }
            // Existing cells inside the columns are restyled too, because each keeps its own s
            // attribute; cells that do not exist stay absent.
            for (auto it = entry.cells.lower_bound(range.firstColumn);
                 it != entry.cells.end() && it->first <= range.lastColumn; ++it) {
                setAttr(it->second, "s", std::to_string(derive(it->second.attribute("s").as_int())));
            }
        }
    } else if (range.wholeRows()) {
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            // Missing rows are created and marked customFormat, so their style reaches cells that
            // are not written yet; each existing cell of the row is restyled as well.
            detail::Row& entry = s.row(r, true);
            setAttr(entry.node, "s", std::to_string(derive(entry.node.attribute("s").as_int())));
            setAttr(entry.node, "customFormat", "1");
            for (auto& [c, node] : entry.cells) {
                setAttr(node, "s", std::to_string(derive(node.attribute("s").as_int())));
            }
        }
    } else {
        s.readColumns(); // the style of each cell made
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
                // Each cell of a plain block is created when missing, so the number of cells made
                // grows with the block's area.
                pugi::xml_node node = s.cell(r, c, true);
                setAttr(node, "s", std::to_string(derive(node.attribute("s").as_int())));
            }
        }
    }
    s.changed = true;
}

// Only Center has a text; any other value removes the attribute and leaves the reader's default
// alignment.
const char* alignmentText(Alignment a) { return a == Alignment::Center ? "center" : nullptr; }

// Sets or clears one attribute of the style's alignment child, and marks the style as applying
// alignment either way.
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
    // The same text goes into both the change key and the sz value.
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
            } else if (pugi::xml_node b = childNamed(font, "b")) {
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
    // The format is added once the change has passed restyle's checks.
    int id = -1;
    restyle(s, range, [&](int base) {
        if (id < 0) {
            // Looked up on the first derive call only, after restyle has loaded the styles and
            // columns, and reused for every style in the range.
            id = s.book->numberFormatId(code);
        }
        return s.book->deriveStyle(base, "n=" + std::to_string(id), [&](pugi::xml_node xf) {
            setAttr(xf, "numFmtId", std::to_string(id));
            setAttr(xf, "applyNumberFormat", "1");
        });
    });
}

void Worksheet::setColumnWidth(const Range& range, double width)
{
    Sheet& s = sheet();
    // The negated test also rejects NaN; widths from 0 to 255 are accepted.
    if (!(width >= 0.0 && width <= 255.0)) {
        fail(vberr::InvalidPropertyValue);
    }
    s.loadColumns();
    // Only the range's columns matter, so "A1:B5" sets the widths of columns A and B.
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
    // The negated test also rejects NaN; heights from 0 to 409 are accepted.
    if (!(height >= 0.0 && height <= 409.0)) {
        fail(vberr::InvalidPropertyValue);
    }
    const std::string text = widthText(height);
    // For whole columns the sheet's default row height is changed, and each row's own height is
    // removed so that the default shows everywhere.
    if (range.wholeColumns()) {
        pugi::xml_node format = ensureChild(s.root, "sheetFormatPr", kSheetOrder);
        setAttr(format, "defaultRowHeight", text);
        setAttr(format, "customHeight", "1");
        for (auto& [r, entry] : s.rows) {
            entry.node.remove_attribute("ht");
            entry.node.remove_attribute("customHeight");
        }
    } else {
        // Otherwise each row of the range gets its own height and is created when missing; the
        // range's columns play no part.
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
    // A single cell is not a merged area, so nothing changes.
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn) {
        return;
    }
    // Areas that overlap the new one are taken into it. Every area is read
    // before any is removed: one the sheet cannot name refuses the merge.
    std::vector<pugi::xml_node> overlapping;
    for (pugi::xml_node m : childrenNamed(childNamed(s.root, "mergeCells"), "mergeCell")) {
        const Range old = Range::parse(QString::fromUtf8(m.attribute("ref").value()));
        // Two areas overlap when their row spans and their column spans both overlap; A1:B2 and
        // B2:C3 share B2.
        if (old.firstRow <= range.lastRow && range.firstRow <= old.lastRow && old.firstColumn <= range.lastColumn
            && range.firstColumn <= old.lastColumn) {
            overlapping.push_back(m);
        }
    }
    // Creates the mergeCells element when the sheet has none.
    pugi::xml_node merges = ensureChild(s.root, "mergeCells", kSheetOrder);
    for (pugi::xml_node m : overlapping) {
        merges.remove_child(m);
    }
    // Named by its first and last cell, whole columns and rows too: readers
    // refuse or drop the short forms ("C:D", "5:6") in a merged area.
    const std::string ref = cellRef(range.firstRow, range.firstColumn) + ":" + cellRef(range.lastRow, range.lastColumn);
    merges.append_child(childTag(merges, "mergeCell").c_str()).append_attribute("ref").set_value(ref.c_str());
    // The count is recomputed from the children that remain, so it always matches their number.
    setAttr(merges, "count", std::to_string(childrenNamed(merges, "mergeCell").size()));
    s.changed = true;
}

double Worksheet::columnWidth(int column) const
{
    Sheet& s = sheet();
    s.loadColumns();
    // Column numbers outside the sheet are clamped to the first or the last column instead of
    // failing.
    const detail::Column& c = s.columns[static_cast<std::size_t>(std::clamp(column, 1, Range::kMaxColumns))];
    // A width of 0 or less, including 0 set through setColumnWidth, reads as the sheet's default
    // column width, or as 9.140625 when the sheet sets none.
    return c.width > 0.0 ? c.width
                         : childNamed(s.root, "sheetFormatPr").attribute("defaultColWidth").as_double(9.140625);
}

double Worksheet::rowHeight(int row) const
{
    Sheet& s = sheet();
    // Looks the row up without creating it.
    const detail::Row& entry = s.row(row, false);
    if (entry.node && entry.node.attribute("ht")) {
        return entry.node.attribute("ht").as_double();
    }
    // A row without its own height reads the sheet's default row height, or 15 when none is set.
    return childNamed(s.root, "sheetFormatPr").attribute("defaultRowHeight").as_double(15.0);
}

// ---- Workbook ----

Workbook Workbook::open(const QString& path)
{
    Workbook wb;
    wb.failure_ = {};
    try {
        // Failures that readBook reports, and running out of memory here, end up in failure_, so
        // callers check isOpen and failure instead of catching.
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
    // A workbook that did not open gives a handle that carries its open failure.
    if (!book_) {
        return Worksheet(nullptr, nullptr, failure_);
    }
    for (const auto& [sheetName, path] : book_->sheetPaths) {
        // Sheet names match regardless of case.
        if (sheetName.compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // A sheet loaded before comes from the cache, so every handle to it shares one Sheet and
        // its edits.
        for (const auto& loaded : book_->sheets) {
            if (loaded->path == path) {
                return Worksheet(book_, loaded.get(), {});
            }
        }
        // A failure recorded by an earlier load is returned again without a second attempt.
        if (const auto failed = book_->sheetFailures.find(path); failed != book_->sheetFailures.end()) {
            return Worksheet(nullptr, nullptr, failed->second);
        }
        detail::Part* part = book_->part(path);
        if (!part) {
            // A listed sheet whose part is not in the package ends the search, which leads to
            // error 9.
            break;
        }
        auto s = std::make_unique<Sheet>();
        s->book = book_.get();
        s->path = path;
        try {
            // A reserved path goes through failDamaged, and its exception is caught below like any
            // other load failure.
            if (book_->reserved(path)) {
                book_->failDamaged();
            }
            s->load(book_->content(*part));
        } catch (const VbException& e) {
            // VbException failures are cached per path; out-of-memory is not cached, so a later
            // call tries the load again.
            book_->sheetFailures.emplace(path, e.error());
            return Worksheet(nullptr, nullptr, e.error());
        } catch (const std::bad_alloc&) {
            return Worksheet(nullptr, nullptr,
                             VbError{vberr::OutOfMemory,
                                     vbErrorDescription(vberr::OutOfMemory) + QStringLiteral(": ") + book_->path});
        }
        Sheet* raw = s.get();
        // The Book owns the Sheet; the handle's raw pointer stays valid through the shared_ptr to
        // the Book that it also holds.
        book_->sheets.push_back(std::move(s));
        return Worksheet(book_, raw, {});
    }
    // No sheet has that name, so the result is error 9 with the name appended to its description.
    return Worksheet(nullptr, nullptr,
                     VbError{vberr::SubscriptOutOfRange,
                             vbErrorDescription(vberr::SubscriptOutOfRange) + QStringLiteral(": ") + name});
}

void Workbook::setTitle(const QString& title)
{
    if (!book_) {
        // Setting a property on a workbook that did not open throws its open failure.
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

// Reading a property of a workbook that did not open gives an empty text instead of failing.
QString Workbook::title() const { return book_ ? book_->title : QString(); }

QString Workbook::subject() const { return book_ ? book_->subject : QString(); }

void Workbook::saveAs(const QString& path) const
{
    if (!book_) {
        throw VbException(failure_);
    }
    Book& book = *book_;
    // A book without a core-properties part gets one added before the changed title or subject is
    // written into it.
    if (book.propertiesChanged && !book.part(book.corePath)) {
        addCoreProperties(book);
    }
    std::map<std::string, QByteArray> replaced;
    // The calculation chain is dropped; the entries it leaves with empty data are passed to
    // writeArchive as parts to omit.
    dropCalcChain(book, replaced);
    std::vector<std::string> omitted;
    for (auto& [name, data] : replaced) {
        if (data.isEmpty()) {
            omitted.push_back(name);
        }
    }
    {
        pugi::xml_document wb;
        // Works on a copy, so book.workbookXml stays unchanged and each save starts from the same
        // text.
        wb.reset(book.workbookXml);
        pugi::xml_node calc = ensureChild(wb.document_element(), "calcPr", kWorkbookOrder);
        // Makes the reader recompute every formula, because values may have changed and the
        // calculation chain is gone.
        setAttr(calc, "fullCalcOnLoad", "1");
        replaced[book.workbookPath] = detail::serializeXml(wb);
    }
    for (const auto& sheet : book.sheets) {
        // Only sheets that were loaded and changed are serialized again; every other part is left
        // to writeArchive.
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

    // saveReplacing supplies a temporary path, and writeArchive writes the book there together
    // with the replaced parts and without the omitted ones.
    saveReplacing(path,
                  [&](const QString& temporary) { return detail::writeArchive(book, replaced, omitted, temporary); });
}

} // namespace strevant::platform::xlsx

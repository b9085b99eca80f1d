#pragma once

// Spreadsheet workbooks (.xlsx) edited in place: a workbook's parts are read
// when used, its sheets are changed cell by cell, and the save writes every
// part back, the changed ones rewritten and all others copied as stored.
//
// Opening a workbook and taking a sheet never fail themselves. A failure there
// (file missing, not a workbook, no such sheet) is kept and raised by the
// sheet's first cell operation, the way the program reports a template that
// did not open. A file or part beyond the reader's bounds fails that way with
// 7; rows and cells numbered beyond the sheet make it not a workbook (75), and
// so does a sheet whose part is one the package holds for itself (the
// workbook, styles, shared strings, document properties, formula chain,
// relationships, content types) or a part read here (those and the sheet)
// that is not well-formed XML, nests nodes more than 1000 deep or has an
// element naming an attribute twice. So does a package whose relationships
// name one part for two roles (the workbook, a sheet, the styles, the
// document properties, the formula chain, a theme...), counting the formula
// chain's own name and the name the save gives the properties where none are,
// or name a relationships part or the content types: the save would leave
// out or write over one of them.
// Elements are the layer's own only in their part's namespace (the
// spreadsheet's, transitional or strict, the relationships', the content
// types'), under any prefix or as the default namespace; elements of any
// other namespace are left as stored and nothing is written into them. An
// element added takes its parent's prefix, and a cell moved keeps its
// namespaces. A part whose document element is not in its namespace is
// malformed (75), and so are styles where an element of another namespace is
// named as the fonts, cell formats or number formats or stands among them:
// readers disagree on what the style numbers then mean.
// Rows and cells out of order or repeated are put in order when the sheet is
// taken, repeated rows merged; a cell belongs to the row its address names,
// whichever row element holds it, and of a repeated cell the later one in the
// file counts.
// Every failing operation throws VbException.

#include "platform/vberrors.h"

#include <QString>

#include <memory>

namespace strevant::platform::xlsx {

enum class CellType { Empty, Number, Text, Bool, Error };

struct CellValue {
    CellType type = CellType::Empty;
    double number = 0.0; // Number; Bool as 0 or 1
    QString text;        // Text; Error as its code ("#DIV/0!")
};

// The value of a cell as a number, as the run-time converts it: empty is 0,
// TRUE -1 and FALSE 0, a text must read as one number in the machine's
// locale; an error or any other text throws 13.
double numberOf(const CellValue& cell);

// A block of cells, rows and columns counted from 1. Whole columns span every
// row, whole rows every column.
struct Range {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;

    static Range cell(int row, int column) { return {row, column, row, column}; }
    static Range cells(int row1, int column1, int row2, int column2);
    static Range columns(int first, int last);
    static Range rows(int first, int last);
    static Range allColumns() { return columns(1, kMaxColumns); }
    // "A4", "a1:e1", "a:h", "E:E"; throws 1004-like 5 on anything else.
    static Range parse(const QString& address);

    bool wholeColumns() const { return firstRow == 1 && lastRow == kMaxRows; }
    bool wholeRows() const { return firstColumn == 1 && lastColumn == kMaxColumns; }

    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
};

enum class Alignment { General, Center };

namespace detail {
struct Book;
struct Sheet;
} // namespace detail

class Worksheet {
public:
    Worksheet() = default;

    CellValue value(int row, int column) const;
    // A text that is one number in the machine's locale is stored as that
    // number; any other text is stored as text exactly as given.
    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double value);
    void setNumber(int row, int column, float value) { setNumber(row, column, static_cast<double>(value)); }
    void setNumber(int row, int column, int value) { setNumber(row, column, static_cast<double>(value)); }

    void setFontSize(const Range& range, double points);
    void setBold(const Range& range, bool bold);
    void setHorizontalAlignment(const Range& range, Alignment alignment);
    void setVerticalAlignment(const Range& range, Alignment alignment);
    void setNumberFormat(const Range& range, const QString& code);
    // Widths in characters, heights in points; a cell range sets its columns
    // or its rows.
    void setColumnWidth(const Range& range, double width);
    void setRowHeight(const Range& range, double height);
    void merge(const Range& range);

    // Read-back helpers for the exports and the tests.
    double columnWidth(int column) const;
    double rowHeight(int row) const;

private:
    friend class Workbook;
    Worksheet(std::shared_ptr<detail::Book> book, detail::Sheet* sheet, VbError failure);
    detail::Sheet& sheet() const; // throws the pending failure

    std::shared_ptr<detail::Book> book_;
    detail::Sheet* sheet_ = nullptr;
    VbError failure_{vberr::ObjectVariableNotSet, {}};
};

class Workbook {
public:
    Workbook() = default;

    // Reads the file; a failure is kept for the first operation on a sheet.
    static Workbook open(const QString& path);

    bool isOpen() const; // false after a failed open
    const VbError& failure() const;

    // The sheet of that name, matched without regard to case.
    Worksheet sheet(const QString& name) const;

    void setTitle(const QString& title);
    void setSubject(const QString& subject);
    QString title() const;
    QString subject() const;

    // Writes the workbook to a temporary file beside the target and renames
    // it over the target when complete: 76 when the folder is missing, 70
    // when refused, 75 for any other failure. The earlier file stays on a
    // failure. Formulas are recalculated when the workbook is next opened.
    void saveAs(const QString& path) const;

private:
    std::shared_ptr<detail::Book> book_;
    VbError failure_{vberr::ObjectVariableNotSet, {}};
};

} // namespace strevant::platform::xlsx

/*
 * Fills and lays out the special report's result table. fillGrid reads the column settings from
 * the "Head" keys, empties the grid through init_zero, and files each result row's value under
 * every column whose code matches. It then computes per-column summaries into the rows after the
 * specimens. layOut writes the grid into the report's cells, spreads the columns across the page,
 * shows each placed column and hides empty cells and the summaries of columns that got no values.
 * The grid is shared state that each call overwrites, and statisticsCount_ carries what fillGrid
 * found over to layOut, so fillGrid must run first.
 */
#include "specialreport/reportmodule.h"

#include "core/modulesub.h"
#include "core/userdeffunc.h"
#include "platform/deferrederror.h"
#include "platform/report.h"
#include "platform/vb.h"
#include "results/resultlist.h"
#include "specialreport/resultcodes.h"
#include "specialreport/vasko.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace strevant::specialreport {

namespace vb = platform::vb;
using platform::ErrorScope;

namespace {

// Result code whose row also fills the gauge-length field; TestLable gives it for result number 1.
const QString GaugeLengthCode = QStringLiteral("L");
const QString GaugeLengthField = QStringLiteral("Field277");
const QString GaugeLengthUnit = QStringLiteral("Label43");

// Columns whose values are elongations in percent.
bool percentColumn(int column)
{
    return column == 6 || column == 8;
}

bool isBlank(QChar c)
{
    // Only space, tab and newline count as blanks, so a carriage return or any other whitespace
    // before the number makes startsWithNumber false.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// True when the text, read as Val reads it, begins with a number.
bool startsWithNumber(QStringView text)
{
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
    };
    skipBlanks();
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        ++i;
        skipBlanks();
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        skipBlanks();
    }
    // Accepts only an ASCII digit after optional blanks, one sign and one leading point, each of
    // which may be followed by blanks: " - .5" is true, while "--5", "..5" and "abc" are false.
    return i < text.size() && text[i].isDigit() && text[i].unicode() < 128;
}

// A "Head" key as a whole number: the number the text begins with, halves
// to even; 0 when it does not fit 16 bits.
qint16 keyNumber(const QString& text)
{
    try {
        // Val takes the leading number and CInt rounds it, so "2.5" gives 2 and "3.5" gives 4; a
        // value past 16 bits throws and is caught below.
        return vb::CInt(vb::Val(text));
    } catch (const platform::VbException&) {
        return 0;
    }
}

// The unit inside the brackets of a caption's unit part: "(mm)" gives "mm".
QString innerUnit(const QString& unit)
{
    QString inner = unit;
    if (inner.startsWith(QLatin1Char('('))) {
        inner.remove(0, 1);
    }
    if (inner.endsWith(QLatin1Char(')'))) {
        inner.chop(1);
    }
    // Each bracket is removed on its own and the rest is trimmed, so "( kN )" gives "kN" and a
    // bare "mm" stays "mm".
    return inner.trimmed();
}

} // namespace

ReportModule::ReportModule(ReportGrid& grid, VaskoInstance& vasko, const core::ModuleSub& sub,
                           platform::Prompts& prompts)
    : grid_(grid), vasko_(vasko), sub_(sub), prompts_(prompts)
{
}

platform::Report* ReportModule::report()
{
    // tryGet makes vasko on first use; when it cannot be made every caller gets null and skips its
    // report writes.
    Vasko* v = vasko_.tryGet();
    return v != nullptr ? &v->report() : nullptr;
}

QString ReportModule::cellName(int column, int row)
{
    // Columns are numbered in thousands: column 3, row 7 gives "Field3007", and the summary rows
    // use the same scheme with their row numbers.
    return QStringLiteral("Field%1").arg(1000 * column + row);
}

QString ReportModule::rowNumberName(int row)
{
    // The row is padded to two digits: row 5 gives "Field805" and row 12 gives "Field812".
    return QStringLiteral("Field8%1").arg(row, 2, 10, QLatin1Char('0'));
}

QString ReportModule::headingName(int column)
{
    // Column 2's heading is "Label2000" and its unit, from unitName, is "Label2001".
    return QStringLiteral("Label%1").arg(1000 * column);
}

QString ReportModule::unitName(int column)
{
    return QStringLiteral("Label%1").arg(1000 * column + 1);
}

bool ReportModule::columnValue(int column, const QString& text, double& value)
{
    // Percent columns use the looser leading-number check because their texts may carry a "%":
    // "12.5%" loses the sign and reads as 12.5.
    if (percentColumn(column)) {
        QString rest = text;
        if (rest.endsWith(QLatin1Char('%'))) {
            rest.chop(1);
        }
        if (!startsWithNumber(rest)) {
            return false;
        }
        // Val reads "." as the decimal sign whatever the locale, unlike CDbl below.
        value = vb::Val(rest);
        return true;
    }
    // The other columns must be numeric as a whole; "12.5%" there returns false and leaves value
    // untouched.
    if (!vb::IsNumeric(text)) {
        return false;
    }
    value = vb::CDbl(text);
    return true;
}

void ReportModule::init_zero()
{
    ErrorScope err(prompts_, QStringLiteral("init_zero"));
    // All 40 rows of every column and of GridNo go to Empty, which covers the specimen rows, the
    // summary rows and anything after them.
    for (int i = 0; i < 40; ++i) {
        for (int c = 1; c <= ReportGrid::Columns; ++c) {
            grid_.column(c)[std::size_t(i)] = ReportGrid::Empty;
        }
        grid_.GridNo[std::size_t(i)] = ReportGrid::Empty;
    }
    // The emptied values are written out before the columns are hidden, so the cells keep that
    // text until a later fill overwrites them.
    Input_value();
    for (qint16 c = 1; c <= ReportGrid::Columns; ++c) {
        // Every column starts hidden; in this file only placement through FileldLeftNumber shows a
        // column again.
        FileldVisDisEnabel(c);
    }
}

void ReportModule::Input_value()
{
    ErrorScope err(prompts_, QStringLiteral("Input_value"));
    platform::Report* r = report();
    if (r == nullptr) {
        return;
    }
    for (int rr = 0; rr < ReportGrid::Specimens; ++rr) {
        // Each write is its own attempt, so a control missing from the layout fails alone and the
        // rest are still written.
        err.attempt([&] { r->control(rowNumberName(rr)).text = vb::Format(grid_.GridNo[std::size_t(rr)], "#0"); });
    }
    for (int c = 1; c <= ReportGrid::Columns; ++c) {
        for (int rr = 0; rr < ReportGrid::Specimens; ++rr) {
            err.attempt(
                [&] { r->control(cellName(c, rr)).text = vb::Format(grid_.column(c)[std::size_t(rr)], "#0.00"); });
        }
    }
}

void ReportModule::Input_valueMaxMin()
{
    ErrorScope err(prompts_, QStringLiteral("Input_valueMaxMin"));
    platform::Report* r = report();
    if (r == nullptr) {
        return;
    }
    // Only the summary rows from MaxRow to AverageRow are written here; the specimen rows are left
    // to Input_value.
    for (int rr = ReportGrid::MaxRow; rr <= ReportGrid::AverageRow; ++rr) {
        for (int c = 1; c <= ReportGrid::Columns; ++c) {
            err.attempt(
                [&] { r->control(cellName(c, rr)).text = vb::Format(grid_.column(c)[std::size_t(rr)], "#0.00"); });
        }
    }
}

void ReportModule::ValueZeroDisVis()
{
    ErrorScope err(prompts_, QStringLiteral("ValueZeroDisVis"));
    platform::Report* r = report();
    if (r == nullptr) {
        return;
    }
    auto hideNegative = [&](const QString& name, double value) {
        // The test is written as not greater-or-equal, so NaN is hidden along with Empty and any
        // negative value, while 0 stays visible. Cells are only ever hidden here, never shown.
        if (!(value >= 0)) {
            err.attempt([&] { r->control(name).visible = false; });
        }
    };
    for (int rr = 0; rr < ReportGrid::Specimens; ++rr) {
        hideNegative(rowNumberName(rr), grid_.GridNo[std::size_t(rr)]);
    }
    for (int c = 1; c <= ReportGrid::Columns; ++c) {
        for (int rr = 0; rr < ReportGrid::Specimens; ++rr) {
            hideNegative(cellName(c, rr), grid_.column(c)[std::size_t(rr)]);
        }
    }
}

void ReportModule::setColumnVisible(const char* procedure, qint16 column, bool visible)
{
    ErrorScope err(prompts_, QString::fromLatin1(procedure));
    // Column numbers outside 1 to ReportGrid::Columns are ignored before any control is touched.
    if (column < 1 || column > ReportGrid::Columns) {
        return;
    }
    platform::Report* r = report();
    if (r == nullptr) {
        return;
    }
    // The specimen rows and the summary rows up to AverageRow are switched together.
    for (int rr = 0; rr <= ReportGrid::AverageRow; ++rr) {
        err.attempt([&] { r->control(cellName(column, rr)).visible = visible; });
    }
    err.attempt([&] { r->control(headingName(column)).visible = visible; });
    err.attempt([&] { r->control(unitName(column)).visible = visible; });
}

void ReportModule::FileldVisEnabel(qint16 column)
{
    setColumnVisible("FileldVisEnabel", column, true);
}

void ReportModule::FileldVisDisEnabel(qint16 column)
{
    setColumnVisible("FileldVisDisEnabel", column, false);
}

void ReportModule::FileldSet(qint16 n)
{
    ErrorScope err(prompts_, QStringLiteral("FileldSet"));
    // Column i goes to SpreadWidth / n × (i − 1) + FirstColumnLeft: for n = 4, column 1 sits at
    // 1020 and column 2 at 9800 / 4 + 1020 = 3470. An n of 0 or less places nothing.
    for (qint16 i = 1; i <= n; ++i) {
        qint16 left = 0;
        // When the conversion throws, the column is neither placed nor shown.
        if (err.attempt([&] { left = vb::CInt(double(SpreadWidth) / n * (i - 1) + FirstColumnLeft); })) {
            FileldLeftNumber(i, left);
        }
        // Stops before ++i would overflow when n is the largest qint16.
        if (i == std::numeric_limits<qint16>::max()) {
            break;
        }
    }
}

void ReportModule::FileldLeftNumber(qint16 column, qint16 left)
{
    {
        // The inner block ends this procedure's ErrorScope before FileldVisEnabel opens its own.
        ErrorScope err(prompts_, QStringLiteral("FileldLeftNumber"));
        if (column < 1 || column > ReportGrid::Columns) {
            return;
        }
        platform::Report* r = report();
        if (r == nullptr) {
            return;
        }
        for (int rr = 0; rr <= ReportGrid::AverageRow; ++rr) {
            err.attempt([&] { r->control(cellName(column, rr)).left = left; });
        }
        err.attempt([&] { r->control(headingName(column)).left = left; });
        err.attempt([&] { r->control(unitName(column)).left = left; });
        // Column c's separator is Line(98 + c), so columns 2 to 8 use Line100 to Line106, the same
        // lines fillGrid hides; column 1 has no separator.
        if (column >= 2) {
            const QString separator = QStringLiteral("Line%1").arg(98 + column);
            err.attempt([&] {
                // The separator sits SeparatorGap left of the column, so left 3470 puts it at
                // 3460. A result below the 16-bit range raises Overflow and the line is not moved.
                const int x = int(left) - SeparatorGap;
                if (x < std::numeric_limits<qint16>::min()) {
                    throw platform::VbException(platform::vberr::Overflow);
                }
                platform::ReportControl& line = r->control(separator);
                line.setX1(x);
                line.setX2(x);
            });
            err.attempt([&] { r->control(separator).visible = true; });
        }
    }
    // Placing a column shows all its cells, so ValueZeroDisVis must run afterwards to hide the
    // empty ones.
    FileldVisEnabel(column);
}

qint16 ReportModule::fillGrid(const results::ResultListView& listvResult, ErrorScope& err, Statistics statistics)
{
    // Column settings.
    std::array<qint16, ReportGrid::Columns> number{};
    std::array<qint16, ReportGrid::Columns> on{};
    for (int k = 0; k < ReportGrid::Columns; ++k) {
        // Head100 to Head107 hold each column's result number for TestLable; an unreadable or
        // over-16-bit text gives 0, which maps to no code.
        err.attempt([&] { number[std::size_t(k)] = keyNumber(sub_.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head10%1").arg(k))); });
    }
    for (int k = 0; k < ReportGrid::Columns; ++k) {
        // Head200 to Head207 are the column switches. n is their plain sum, so a key holding 2
        // counts twice.
        err.attempt([&] { on[std::size_t(k)] = keyNumber(sub_.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head20%1").arg(k))); });
    }
    // The sum is taken in int so a 16-bit overflow can be caught; in that case Overflow is raised
    // and n stays 0.
    int sum = 0;
    for (qint16 v : on) {
        sum += v;
    }
    qint16 n = 0;
    if (sum > std::numeric_limits<qint16>::max() || sum < std::numeric_limits<qint16>::min()) {
        err.raise(platform::vberr::Overflow);
    } else {
        n = qint16(sum);
    }

    // What the last print may have left: the gauge length, hidden row
    // numbers and shown separators.
    if (platform::Report* r = report()) {
        err.attempt([&] { r->control(GaugeLengthField).text.clear(); });
        for (int rr = 0; rr < ReportGrid::Specimens; ++rr) {
            err.attempt([&] { r->control(rowNumberName(rr)).visible = true; });
        }
        for (int s = 0; s < 7; ++s) {
            err.attempt([&] { r->control(QStringLiteral("Line%1").arg(100 + s)).visible = false; });
        }
    }

    // Must run before the loop, because it resets every cell and the grid rows that the loop then
    // fills.
    init_zero();

    std::array<int, ReportGrid::Columns> counter{};
    std::array<std::vector<double>, ReportGrid::Columns> converted;
    std::array<QString, ReportGrid::Columns> code;
    for (int k = 0; k < ReportGrid::Columns; ++k) {
        code[std::size_t(k)] = TestLable(number[std::size_t(k)]);
    }
    platform::Report* r = report();
    const int rows = listvResult.rowCount();
    for (int row = 0; row < rows; ++row) {
        results::ResultRow item;
        // A row that cannot be read is skipped for every column.
        if (!err.attempt([&] { item = listvResult.rowAt(row); })) {
            continue;
        }
        for (int k = 1; k <= ReportGrid::Columns; ++k) {
            const QString& wanted = code[std::size_t(k - 1)];
            // A column without a result takes no row.
            if (wanted.isEmpty() || item.code != wanted) {
                continue;
            }
            // at counts every matching row, stored or not, so rows beyond ReportGrid::Rows are
            // dropped, and only the first Specimens rows feed the statistics.
            int& at = counter[std::size_t(k - 1)];
            if (at < ReportGrid::Rows) {
                double value = 0;
                bool ok = false;
                err.attempt([&] { ok = columnValue(k, item.value, value); });
                // A value that does not parse leaves Empty in its cell but still uses up the row.
                if (ok) {
                    grid_.column(k)[std::size_t(at)] = value;
                    if (at < ReportGrid::Specimens) {
                        converted[std::size_t(k - 1)].push_back(value);
                    }
                }
                // Column 1 numbers its rows 1, 2, 3 and so on, even when the value did not parse.
                if (k == 1) {
                    grid_.GridNo[std::size_t(at)] = at + 1;
                }
            }
            ++at;
            if (r != nullptr) {
                err.attempt([&] {
                    // Heading and unit are rewritten on each matching row, so the caption of the
                    // last matching row is the one shown.
                    r->control(headingName(k)).text = BL_label_Head(item.item);
                    r->control(unitName(k)).text = BL_label_Unit(item.item);
                });
            }
        }
        // The gauge length is taken from every row coded "L", whether or not a column shows it,
        // and a later such row overwrites an earlier one.
        if (item.code == GaugeLengthCode && r != nullptr) {
            err.attempt([&] {
                r->control(GaugeLengthField).text = item.value;
                const QString unit = innerUnit(BL_label_Unit(item.item));
                // An empty unit leaves the previous unit label in place.
                if (!unit.isEmpty()) {
                    r->control(GaugeLengthUnit).text = unit;
                }
            });
        }
    }

    // Statistics over the values each column stored in its first 25 rows;
    // a column without any calls none.
    const core::UserDefFunc stats(prompts_);
    for (int k = 0; k < ReportGrid::Columns; ++k) {
        // layOut reads these counts and hides the summaries of any column whose count is 0.
        statisticsCount_[std::size_t(k)] = int(converted[std::size_t(k)].size());
    }
    auto summarise = [&](int row, double (core::UserDefFunc::*f)(std::span<const double>, qint32) const,
                         double none) {
        for (int k = 1; k <= ReportGrid::Columns; ++k) {
            const std::vector<double>& values = converted[std::size_t(k - 1)];
            // The statistic is called through the member pointer with the column's values and
            // their count.
            grid_.column(k)[std::size_t(row)] = values.empty() ? none : (stats.*f)(values, qint32(values.size()));
        }
    };
    const bool workbook = statistics == Statistics::Workbook;
    summarise(ReportGrid::MaxRow, &core::UserDefFunc::Test_Max, ReportGrid::Empty);
    summarise(ReportGrid::MinRow, &core::UserDefFunc::Test_Min, ReportGrid::Empty);
    // Only the average's fallback depends on the mode: Empty for the report, 0 for the workbook.
    summarise(ReportGrid::AverageRow, &core::UserDefFunc::Test_Average, workbook ? 0 : ReportGrid::Empty);
    if (workbook) {
        summarise(ReportGrid::MedianRow, &core::UserDefFunc::Test_midValue, 0);
        summarise(ReportGrid::CvRow, &core::UserDefFunc::Test_CV_Value, 0);
    }
    return n;
}

void ReportModule::copyCaptions()
{
    // get() throws when vasko cannot be made, before any caption is read.
    platform::Report& r = vasko_.get().report();
    std::array<QString, ReportGrid::Columns> head;
    std::array<QString, ReportGrid::Columns> unit;
    for (int k = 1; k <= ReportGrid::Columns; ++k) {
        head[std::size_t(k - 1)] = r.control(headingName(k)).text;
        unit[std::size_t(k - 1)] = r.control(unitName(k)).text;
    }
    // Captions are gathered first and copied afterwards, so a failure while reading leaves
    // GridHead and GridUnit as they were.
    std::copy(head.begin(), head.end(), grid_.GridHead.begin());
    std::copy(unit.begin(), unit.end(), grid_.GridUnit.begin());
}

void ReportModule::layOut(qint16 n)
{
    // The order matters: values are written, then columns are placed and shown, then empty cells
    // are hidden. Swapping the last two would leave shown cells that hold Empty.
    Input_value();
    Input_valueMaxMin();
    FileldSet(n);
    ValueZeroDisVis();
    ErrorScope err(prompts_, QStringLiteral("ValueZeroDisVis"));
    platform::Report* r = report();
    if (r == nullptr) {
        return;
    }
    for (int c = 1; c <= ReportGrid::Columns; ++c) {
        // This check needs fillGrid to have run first; before that, statisticsCount_ holds -1 and
        // hides nothing.
        if (statisticsCount_[std::size_t(c - 1)] != 0) {
            continue;
        }
        for (int rr = ReportGrid::MaxRow; rr <= ReportGrid::AverageRow; ++rr) {
            err.attempt([&] { r->control(cellName(c, rr)).visible = false; });
        }
    }
}

} // namespace strevant::specialreport

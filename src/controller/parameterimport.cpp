/*
 * Copies column B of the workbook's first 99 rows into EEPROM words through the editor's senders,
 * as an export run by the workbook frame. Every row is labelled and converted first, so a cell
 * that is no number throws before anything goes out. Only after that is the port checked and the
 * words sent in row order.
 */
#include "controller/parameterimport.h"

#include "controller/e2romsenders.h"
#include "excel/exportframe.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <array>

namespace strevant::controller {

namespace {

using platform::VbException;
using platform::xlsx::CellType;
using platform::xlsx::CellValue;
namespace vberr = platform::vberr;

[[noreturn]] void typeMismatch(int row)
{
    // Error 13 with the cell named: row 7, for example, gives the standard description followed by
    // " (B7)".
    throw VbException(vberr::TypeMismatch,
                      platform::vbErrorDescription(vberr::TypeMismatch) + QStringLiteral(" (B%1)").arg(row));
}

} // namespace

ParameterImport::ParameterImport(excel::ExportFrame& frame, E2romSenders& senders, std::function<bool()> portOpen)
    : frame_(frame), senders_(senders), portOpen_(std::move(portOpen))
{
}

double ParameterImport::cellNumber(const CellValue& cell, int row)
{
    try {
        return platform::xlsx::numberOf(cell);
    } catch (const VbException&) {
        typeMismatch(row);
    }
}

std::optional<qint32> ParameterImport::wordOf(double value)
{
    // The range test is negated so that NaN, which fails both comparisons, also gives none.
    if (!(value >= 0 && value <= E2romSenders::MaxWord)) {
        return std::nullopt;
    }
    return platform::vb::CLng(value);
}

void ParameterImport::writeHard_file()
{
    excel::Export e;
    e.row = excel::ExportRows::parameterImport();
    e.name = QStringLiteral("writeHard_file");
    e.work = [this](excel::ExportRun& run) {
        platform::xlsx::Worksheet& sheet = run.sheet();
        // Every row is read before the first word goes out.
        std::array<std::optional<qint32>, Rows> words;
        for (int n = 1; n <= Rows; ++n) {
            sheet.setNumber(n, LabelColumn, n + LabelOffset);
            words[std::size_t(n - 1)] = wordOf(cellNumber(sheet.value(n, ValueColumn), n));
        }
        if (!portOpen_()) {
            throw VbException(PortNotOpen);
        }
        for (int n = 1; n <= Rows; ++n) {
            const std::optional<qint32> word = words[std::size_t(n - 1)];
            // A value outside 0..65535 has no word, and its row is skipped without a send. For
            // example, row 3 goes to address 360, and 2.5 there is sent as 2.
            if (word && senders_.Write162E2ROM(addressOfRow(n), *word) == 0) {
                // The port closed on the way: the rows before are stored.
                throw VbException(PortNotOpen);
            }
        }
        return QString();
    };
    frame_.run(e);
}

} // namespace strevant::controller

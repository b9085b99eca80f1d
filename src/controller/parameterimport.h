#pragma once
// The import of controller parameter words from a workbook: column B of rows
// 1 to 99 of "Sheet1" of write.xlsx beside the program, row n into the EEPROM
// word at 350 + 5 × (n − 1), through the editor's senders and the workbook
// frame. The workbook is closed unsaved: the operator's file never changes.

#include "platform/workbook.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace strevant::excel {
class ExportFrame;
}

namespace strevant::controller {

class E2romSenders;

class ParameterImport {
public:
    static constexpr int Rows = 99;
    static constexpr qint32 FirstAddress = 350;
    static constexpr qint32 AddressStep = 5;
    static constexpr int LabelOffset = 39; // column A of row n gets n + 39
    static constexpr int LabelColumn = 1;
    static constexpr int ValueColumn = 2;
    // The serial port control's "port not open".
    static constexpr int PortNotOpen = 8018;

    ParameterImport(excel::ExportFrame& frame, E2romSenders& senders, std::function<bool()> portOpen);

    static qint32 addressOfRow(int row) { return FirstAddress + AddressStep * (row - 1); }

    // A cell of column B as a number: empty 0, a number itself, a text that
    // is a number in the locale's notation that number, false 0, true -1.
    // Any other text or an error value throws 13 naming the cell.
    static double cellNumber(const platform::xlsx::CellValue& cell, int row);
    // The word stored for a value: the nearest integer (halves to even) of a
    // value from 0 to 65535; none outside.
    static std::optional<qint32> wordOf(double value);

    // Reads all 99 cells first: a cell that is no number fails the import
    // with nothing sent. With the port closed nothing is sent and the failure
    // is reported (8018). Refused like every workbook operation while a test
    // runs, the motor moves or a return waits.
    void writeHard_file();

private:
    excel::ExportFrame& frame_;
    E2romSenders& senders_;
    std::function<bool()> portOpen_;
};

} // namespace strevant::controller

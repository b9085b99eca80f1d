#pragma once

// The stored form of a report layout: one record per report, with the
// report's sections and their controls in stored order, the report's
// settings and its window's properties. The three reports of the program are
// stored this way and built from their records.

#include "platform/report.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace strevant::specialreport {

class LayoutRecord {
public:
    // The engine the records name.
    static constexpr const char* ProgId = "DDActiveReports.ActiveReport";
    static constexpr int FrameSize = 133; // before the report's name length is added
    static constexpr int SeparatorSize = 18;

    // The record of a layout. Names and the window caption are written in
    // the machine's code page.
    static QByteArray write(const platform::ReportLayout& layout);

    // The layout of a record; nullopt (with the reason in error) for a
    // record that is cut short, too long, or does not hold what its lengths
    // and marks say.
    static std::optional<platform::ReportLayout> read(QByteArrayView record, QString* error = nullptr);
};

} // namespace strevant::specialreport

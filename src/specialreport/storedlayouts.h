#pragma once

// The stored layout records of the program's reports, compiled in.

#include "platform/report.h"

#include <QByteArrayView>
#include <QStringView>

namespace strevant::specialreport {

// The record of a report by name ("vasko", "repDataL", "repDataLine"); empty
// for another name.
QByteArrayView storedLayoutRecord(QStringView name);

// The layout read from its stored record. A missing or unreadable record
// throws VbException 429: the report object cannot be made.
platform::ReportLayout storedLayout(QStringView name);

} // namespace strevant::specialreport

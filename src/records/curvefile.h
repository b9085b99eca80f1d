#pragma once

// The curve file of a saved test: "<program folder>\Data\<stamp>.DAT", plain
// ASCII with CR LF after every line. Line 1 is the record count (a blank, the
// digits, a blank); then one line per record with Force, Displacement,
// Extension and Time in "#0.0000" ("." whatever the locale), each in a print
// zone of 14 columns (columns 1, 15, 29, 43), Time followed directly by CR LF.

#include "device/devicestate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <span>

namespace strevant::platform {
class ProgramFolder;
}

namespace strevant::records {

// A save stamp: "yyyymmddhhmmss", 14 digits.
inline constexpr int SaveStampLength = 14;

// True when the text is exactly 14 ASCII digits: only such a stamp is ever
// put into a file path.
bool isSaveStamp(QStringView text);

// The folder "Data" beside the program, and the file of a stamp in it
// ("\Data\" & stamp & ".DAT", resolved without regard to case). The stamp is
// used as it is: callers check it with isSaveStamp first.
QString dataFolderPath(const platform::ProgramFolder& folder);
QString curveFilePath(const platform::ProgramFolder& folder, const QString& stamp);

// Width of a print zone in columns.
inline constexpr int CurveZoneWidth = 14;

// The count line: " 1523 " and CR LF (a negative count "-5 ").
QByteArray curveCountLine(qint32 count);
// Appends one value in "#0.0000", exactly as vb::Format writes it. Throws
// VbException 6 for a value that is not finite.
void appendCurveValue(QByteArray& out, double value);
// Appends the line of one record, CR LF included. A value of 14 characters or
// more pushes the next value to a later zone, always after at least one
// blank. Throws VbException 6 for a value that is not finite.
void appendCurveLine(QByteArray& out, const device::SampleRecord& record);
// The whole file for the records (the count is their number).
QByteArray curveFileBytes(std::span<const device::SampleRecord> records);

// Writes the curve file of the records to the path, replacing a file of that
// name. The file appears only once it is complete: a failure leaves no new
// file (and any earlier file of that name as it was) and throws VbException:
// 76 when the folder does not exist, 75 when the file cannot be created, 61
// when the disk is full, 57 for another write failure (a sync that failed
// among them: the data may not be on the disk), 6 for a value that is
// not finite.
void writeCurveFile(const QString& path, std::span<const device::SampleRecord> records);

// ---------------------------------------------------------------------------
// Reading

// Reads the count and then four numbers per record, without regard to lines:
// blanks, tabs, CR and LF before a field are skipped; a field ends at a blank,
// a tab, a comma or a line end (blanks and one comma after it belong to that
// end); "." is the decimal sign. Text after the last needed number is ignored.
//
// The records go into store.Samples from index first on: Samples is resized
// once, to exactly first + count records (records before first are kept),
// and each complete record raises MaxForce, MaxDisplacement, MaxExtension and
// MaxTime where its value is strictly greater. Returns the count, or nullopt
// for a broken file: a count that is not a whole number from 1 on, a count
// larger than the bytes after it could hold (a record takes at least 8 bytes)
// or beyond the 32-bit range of the store, a field that is not a number, or
// an end before the last record is complete. The records read before the
// failure stay in the store and keep what they raised.
std::optional<qint32> readCurveRecords(QByteArrayView bytes, device::SampleStore& store, qint32 first);

// The same for a file. A file that does not exist or cannot be read counts
// as broken.
std::optional<qint32> readCurveFile(const QString& path, device::SampleStore& store, qint32 first);

// One field read as a number by the rule above ("12.5000", "-0.0125", "3",
// ".5", "1E-3"); nullopt for anything else, an empty field included.
std::optional<double> curveNumber(QByteArrayView field);

} // namespace strevant::records

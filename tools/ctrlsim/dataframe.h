#pragma once

// The controller's 23-byte data frame: frame head 15, three 7-character
// number fields (load in kgf, displacement in mm, extensometer reading) and a
// state byte. No checksum, no length field.

#include "device/dataframe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace strevant::ctrlsim {

// The layout and the state values are the host's.
using device::DataFrameSize;
using device::ExtTextPos;
using device::DispTextPos;
using device::FrameHead;
using device::FrameStatePos;
using device::LoadTextPos;
using device::StatusAlarm2;
using device::StatusAlarm3;
using device::StatusData;
using device::StatusNotice;
using device::StatusStop;
inline constexpr int FieldWidth = device::TextFieldLength;

// What one frame reports.
struct Readings {
    double loadKgf = 0;
    double displacementMm = 0;
    double extension = 0;
};

// A number as a 7-character field, right-aligned, with at most maxDecimals
// decimals (fewer when the number would not fit otherwise): 1.5 ->
// "  1.500", -250.1234 -> "-250.12". A value that does not fit even without
// decimals is clamped to "9999999" or "-999999"; a non-finite one is taken
// as 0. A value that rounds to zero carries no minus sign.
QByteArray formatField(double value, int maxDecimals = 3);

// A field from raw text: cut to 7 bytes, padded with blanks in front.
QByteArray rawField(QByteArrayView text);

// A data frame from three ready fields (each made 7 bytes by rawField) and a
// state byte.
QByteArray dataFrameFromFields(QByteArrayView load, QByteArrayView displacement,
                               QByteArrayView extension, quint8 state);

// A data frame of the readings.
QByteArray dataFrame(const Readings& readings, quint8 state = StatusData);

// Bytes as readable text: printable ASCII as is, backslash doubled, CR LF and
// tab as \r \n \t, every other byte as \xNN.
QString escapeBytes(QByteArrayView bytes);

// The reverse of escapeBytes (also \\, \", \0 and \xN with one digit). An
// unknown escape is kept as the character after the backslash.
QByteArray unescapeBytes(QStringView text);

} // namespace strevant::ctrlsim

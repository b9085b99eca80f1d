#pragma once

// The controller's parameter store: one number per word address, the block
// the host reads at link start (addresses 350, 355 .. 1025) and any other word
// the parameter editor reads or writes. How a word travels in a reply depends
// on the block's format marker: in the new format every word of the three
// load-channel blocks (addresses 350 .. 705) goes as four binary bytes
// (32-bit little-endian), every other word as four upper-case hex digits.

#include "device/paramblock.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <map>
#include <optional>

namespace strevant::ctrlsim {

// Word addresses of the parameter block.
namespace param {
inline constexpr int FirstAddress = device::para::FirstAddress;
inline constexpr int LastAddress = 1025; // the host asks for it last, without storing it
inline constexpr int AddressStep = device::para::AddressStep;

// The three load-channel blocks of 24 words each: channel c's block starts
// at 350 + 120 (c - 1); the last word of channel 3 is 705.
inline constexpr int ChannelBlocksFirst = 350;
inline constexpr int ChannelBlocksLast = 705;

// Words of channel 1, 2 or 3.
constexpr int chZero(int channel)
{
    return 350 + 120 * (channel - 1);
}
// Range 1, 2 or 3 of a channel.
constexpr int chRange(int channel, int range)
{
    return chZero(channel) + 5 * range;
}
// Numerator of calibration coefficient 1, 2 or 3 above zero (up) or below it;
// the denominator is the next word (+ 5).
constexpr int chCoefUp(int channel, int k)
{
    return chZero(channel) + 30 + 10 * (k - 1);
}
constexpr int chCoefDown(int channel, int k)
{
    return chZero(channel) + 60 + 10 * (k - 1);
}
constexpr int capacityA(int channel)
{
    return 440 + 120 * (channel - 1);
}
constexpr int capacityB(int channel)
{
    return 445 + 120 * (channel - 1);
}
inline constexpr int CapacityDiv = 450; // channel 1 only

inline constexpr int LvdtZeroValue = 710;
inline constexpr int FullStrokeNumerator = 810;
inline constexpr int FullStrokeDenominator = 815;
inline constexpr int LoadChannel = 910;
inline constexpr int ExtSource = 915; // displacement source + 1
inline constexpr int FormatMarker = 925;
inline constexpr int LoadcellCount = 1015;

// FormatMarker of the old format (load-cell words as hex text).
inline constexpr qint32 OldFormat = device::para::HexTextFormat;
} // namespace param

class ParameterBlock {
public:
    // Every word 0 (so: new format).
    ParameterBlock() = default;

    // The built-in block: one 500 kg load cell on channel 1, new format,
    // encoder as displacement source, 0.001 mm per encoder count; ranges and
    // calibration coefficients on all three channels (channels 2 and 3 have
    // no capacity).
    static ParameterBlock builtIn();

    // Reads the text form: one "address value" pair a line (a "=" may stand
    // between them), decimal or 0x-prefixed hex values, "#" or ";" starts a
    // comment, blank lines allowed, a later line for the same address wins.
    // Addresses 0..65535; hex-text words take 0..65535, binary words any
    // 32-bit value. nullopt with a message naming the line otherwise.
    static std::optional<ParameterBlock> parse(QStringView text, QString* error = nullptr);
    static std::optional<ParameterBlock> load(const QString& path, QString* error = nullptr);

    // The text form, with a heading comment and a name for the known words.
    QString toText() const;

    // A word's value; 0 for a word never set.
    qint32 value(int address) const;
    // Stores a value; a hex-text word keeps its low 16 bits.
    void setValue(int address, qint32 value);

    bool newFormat() const { return value(param::FormatMarker) != param::OldFormat; }
    // True for the words of the three load-channel blocks (350 .. 705 in
    // steps of 5: zero, ranges, coefficients, capacities, CapacityDiv).
    static bool isChannelBlockWord(int address);
    // True when the word goes as four binary bytes.
    bool isBinaryWord(int address) const { return newFormat() && isChannelBlockWord(address); }
    // The four bytes of a reply's data field.
    QByteArray wireWord(int address) const;

    // Capacity of a channel in kg: CapacityA × CapacityB, divided by
    // CapacityDiv for channel 1 (0 when the divisor is 0); 0 for a channel
    // outside 1..3.
    double capacityKg(int channel) const;
    // mm per encoder count (0 when the denominator is 0).
    double fullStrokeCoef() const;

private:
    std::map<int, qint32> words_;
};

} // namespace strevant::ctrlsim

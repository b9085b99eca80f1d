/*
 * Ties each EEPROM word of the parameter editor to its control. It turns the editor's boxes and
 * combos into word values for a write, and shows read words back in the controls. formWord forms
 * one value according to the entry's kind, formAllWords runs it over the write order and stops at
 * the first refusal, and showWords goes the other way over the whole map. The read order is plain
 * word order, while the write order arranges the same 24 words differently.
 */
#include "controller/wordmap.h"

#include "controller/hardwareform.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace strevant::controller {

namespace vb = platform::vb;

namespace {

using K = WordKind;

// Ratios are stored as two words. KVaule1 holds Text1 ÷ Text2, with Text1 itself in
// KVaule1Numerator. MlScale divides the ScrewLen box Text10 by Text7 and is shown as word 56 over
// it. LvdtScale divides the constant 10 by Text8.
constexpr std::array<WordEntry, 24> Map{{
    {0, "MachineType", "ComMachine", K::Combo, "", 0, 0},
    {4, "Maxpower1", "Text1", K::Box, "", 0, 0},
    {8, "KVaule1Numerator", "", K::Numerator, "Text1", 0, 0},
    {12, "KVaule1", "Text2", K::Denominator, "Text1", 8, 0},
    {16, "Maxpower2", "Text3", K::Box, "", 0, 0},
    {20, "KVaule2Numerator", "", K::Numerator, "Text3", 0, 0},
    {24, "KVaule2", "Text4", K::Denominator, "Text3", 20, 0},
    {28, "Maxpower3", "Text5", K::Box, "", 0, 0},
    {32, "KVaule3Numerator", "", K::Numerator, "Text5", 0, 0},
    {36, "KVaule3", "Text6", K::Denominator, "Text5", 32, 0},
    {40, "MlScale", "Text7", K::Denominator, "Text10", 56, 0},
    {44, "LvdtScaleNumerator", "", K::Numerator, "", 0, 0},
    {48, "LvdtScale", "Text8", K::Denominator, "", 44, 0},
    {52, "MaxSpeed", "Text11", K::Box, "", 0, 0},
    {56, "ScrewLen", "Text10", K::Box, "", 0, 0},
    {60, "SpeedRate", "Text12", K::Box, "", 0, 0},
    {64, "ComAd", "ComAd", K::Combo, "", 0, 0},
    {68, "Number", "Text14", K::Box, "", 0, 3},
    {72, "Para72", "Text18", K::Box, "", 0, 1},
    {76, "LoadGain", "LoadGain", K::Combo, "", 0, 0},
    {80, "Comchannel2", "Comchannel2", K::Combo, "", 0, 0},
    {84, "Comchannel3", "Comchannel3", K::Combo, "", 0, 0},
    {296, "AdFilter", "AdFilter", K::Combo, "", 0, 0},
    {304, "Para304", "Text38", K::Box, "", 0, 0},
}};

constexpr std::array<qint32, 24> ReadOrder{0,  4,  8,  12, 16, 20, 24, 28, 32, 36, 40,  44,
                                           48, 52, 56, 60, 64, 68, 72, 76, 80, 84, 296, 304};
// Holds each word of Map exactly once, so the wordEntry lookup in formAllWords always finds an
// entry.
constexpr std::array<qint32, 24> WriteOrder{4,  8,  12, 16, 20, 24, 28, 32, 36, 68, 72,  0,
                                            40, 44, 48, 52, 56, 60, 304, 64, 76, 80, 84, 296};

QString name(const char* control) { return QString::fromLatin1(control); }

// A box read as a number; nothing when it is none.
std::optional<double> boxNumber(const HardwareForm& form, const QString& box)
{
    return vb::TryCDbl(form.text(box));
}

// A value that CLng rejects with VbException becomes none, which formWord reports as a refusal of
// its source control.
std::optional<qint32> rounded(double value)
{
    try {
        return vb::CLng(value);
    } catch (const platform::VbException&) {
        return std::nullopt;
    }
}

} // namespace

std::span<const WordEntry> wordMap() { return Map; }

const WordEntry* wordEntry(qint32 word)
{
    const auto it = std::find_if(Map.begin(), Map.end(), [&](const WordEntry& e) { return e.word == word; });
    return it == Map.end() ? nullptr : &*it;
}

std::span<const qint32> readOrder() { return ReadOrder; }
std::span<const qint32> writeOrder() { return WriteOrder; }

bool raisesAfterRead(qint32 word) { return word != 72 && word != 76 && word != 80 && word != 296 && word != 304; }

bool raisesAfterWrite(qint32 word) { return word != 60 && word != 64 && word != 76 && word != 80 && word != 84; }

std::variant<qint32, Refusal> formWord(const HardwareForm& form, const WordEntry& entry)
{
    const auto refuse = [&](const QString& control) { return Refusal{entry.word, control}; };
    std::optional<qint32> value;
    QString source = name(entry.control);
    switch (entry.kind) {
    case K::Combo:
        value = form.listIndex(source);
        if (*value < 0) {
            return refuse(source);
        }
        break;
    case K::Box: {
        const auto n = boxNumber(form, source);
        if (!n) {
            return refuse(source);
        }
        value = rounded(*n);
        break;
    }
    case K::Numerator:
    case K::Denominator: {
        const QString ref = name(entry.reference);
        // Without a reference box the numerator is the constant 10; this is how the LvdtScale pair
        // is formed.
        std::optional<double> numerator = LvdtReference;
        if (!ref.isEmpty()) {
            numerator = boxNumber(form, ref);
            if (!numerator) {
                return refuse(ref);
            }
            // From here on, a range refusal of a numerator names the reference box.
            source = ref;
        }
        if (entry.kind == K::Numerator) {
            value = rounded(*numerator);
            break;
        }
        // The divisor, and any range refusal of the quotient, is named by the entry's own control.
        // For example, Text1 5000 and Text2 2.5 give KVaule1 2000, while Text2 0 refuses Text2.
        source = name(entry.control);
        const auto divisor = boxNumber(form, source);
        if (!divisor || *divisor == 0) {
            return refuse(source);
        }
        value = rounded(*numerator / *divisor);
        break;
    }
    }
    // This check applies to every kind: a rounding failure, or a value below 0 or above 65535,
    // refuses the control in source. For example, a Box holding −1 or 70000 is refused.
    if (!value || *value < 0 || *value > WordMax) {
        return refuse(source);
    }
    return *value;
}

std::variant<std::vector<std::pair<qint32, qint32>>, Refusal> formAllWords(const HardwareForm& form)
{
    std::vector<std::pair<qint32, qint32>> words;
    for (const qint32 word : WriteOrder) {
        const auto formed = formWord(form, *wordEntry(word));
        if (const auto* refusal = std::get_if<Refusal>(&formed)) {
            return *refusal;
        }
        words.emplace_back(word, std::get<qint32>(formed));
    }
    return words;
}

QString ratioText(double value) { return vb::Format(value, QStringLiteral("#0.00000000")); }

void showWords(HardwareForm& form, const std::map<qint32, quint16>& words)
{
    for (const WordEntry& e : Map) {
        const auto it = words.find(e.word);
        if (it == words.end()) {
            continue;
        }
        const QString control = name(e.control);
        const quint16 value = it->second;
        switch (e.kind) {
        case K::Combo:
            // An index past the combo's items leaves the selection as it was.
            if (value < form.items(control).size()) {
                form.setListIndex(control, value);
            }
            break;
        case K::Box: {
            // A cap clips only what is shown: Number shows at most 3 and Para72 at most 1.
            const qint32 shown = e.cap > 0 ? std::min<qint32>(value, e.cap) : value;
            form.setText(control, QString::number(shown));
            break;
        }
        case K::Numerator:
            break;
        case K::Denominator: {
            const auto numerator = words.find(e.numeratorWord);
            if (numerator == words.end()) {
                break;
            }
            // For example, numerator 5000 and word 2000 show 2.50000000 in the locale's notation,
            // and a word 0 shows the numerator itself.
            const double denominator = value == 0 ? 1.0 : double(value);
            form.setText(control, ratioText(double(numerator->second) / denominator));
            break;
        }
        }
    }
}

} // namespace strevant::controller

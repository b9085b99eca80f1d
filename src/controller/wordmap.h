#pragma once

// The parameter editor's EEPROM word map: which word belongs to which box or
// combo of the editor and how its value travels in each direction, and the
// forming of every word's value from the editor's state.

#include <QString>
#include <QtGlobal>

#include <map>
#include <span>
#include <variant>
#include <vector>

namespace strevant::controller {

class HardwareForm;

// How a word is written and what a read shows of it.
enum class WordKind {
    Combo,       // index of the chosen item; a read selects that item
    Box,         // the box, rounded; a read shows the word (at most `cap`)
    Numerator,   // `reference` rounded (the constant 10 without one); not shown
    Denominator, // `reference` ÷ `control`, rounded; shown as numerator ÷ word
};

struct WordEntry {
    qint32 word;
    const char* name;      // the parameter's name
    const char* control;   // the box or combo ("" for a numerator)
    WordKind kind;
    const char* reference; // Numerator, Denominator: the reference box, "" for 10
    qint32 numeratorWord;  // Denominator: its numerator word
    qint32 cap;            // Box: the largest value a read shows (0: none)
};

// The whole map, in word order.
std::span<const WordEntry> wordMap();
const WordEntry* wordEntry(qint32 word);

// The order of the read and of the write.
std::span<const qint32> readOrder();
std::span<const qint32> writeOrder();
// Whether the bar is raised after a word of the read or of the write.
bool raisesAfterRead(qint32 word);
bool raisesAfterWrite(qint32 word);

// The constant reference of LvdtScale.
inline constexpr double LvdtReference = 10;
inline constexpr qint32 WordMax = 65535;

// A value that cannot be written, and the control it comes from.
struct Refusal {
    qint32 word;
    QString control;
};

// The value of one word from the editor's state: a whole number 0..65535, or
// the control that stops it (a box that is no number, a divisor 0, a value
// outside 0..65535, a combo without a chosen item).
std::variant<qint32, Refusal> formWord(const HardwareForm& form, const WordEntry& entry);

// Every word of the write order; the first refusal in that order otherwise.
std::variant<std::vector<std::pair<qint32, qint32>>, Refusal> formAllWords(const HardwareForm& form);

// Shows the words read in their controls. A word missing from `words` leaves
// its control, and a ratio using it, unchanged; a denominator read as 0 is
// taken as 1; a combo word selects its item when it is a valid index.
void showWords(HardwareForm& form, const std::map<qint32, quint16>& words);

// A ratio as the editor shows it: "#0.00000000" in the locale's notation.
QString ratioText(double value);

} // namespace strevant::controller

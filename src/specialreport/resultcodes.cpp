/*
 * Maps result numbers to the short codes that the report's columns match against. It also splits a
 * caption such as "Force (kN)" into the heading "Force" and the unit "(kN)".
 */
#include "specialreport/resultcodes.h"

#include <array>

namespace strevant::specialreport {

QString TestLable(qint16 index)
{
    static constexpr std::array<const char*, ResultCodeCount> Codes = {
        "L",  "S",  "W",  "H",  "F",  "E",  "B",  "T",  "T1", "T2", "T3", "T4", "T5", "Tb", "Le",
        "Lb", "Y",  "R",  "D",  "Qu", "Qd", "Tw", "Tj", "Ty", "G1", "G2", "G3", "G4", "G5", "G6"};
    // Numbers count from 1, so 1 gives "L" and 30 gives "G6". Zero, negatives and 31 or more give
    // the empty string, which fillGrid treats as a column with no result.
    if (index < 1 || index > ResultCodeCount) {
        return {};
    }
    return QString::fromLatin1(Codes[std::size_t(index - 1)]);
}

} // namespace strevant::specialreport

namespace strevant::specialreport {

namespace {

// Leading and trailing blanks removed (only the space character).
QString trimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Only the space character is stripped; tabs and other whitespace stay.
    while (begin < end && s[begin] == QLatin1Char(' ')) {
        ++begin;
    }
    while (end > begin && s[end - 1] == QLatin1Char(' ')) {
        --end;
    }
    return s.mid(begin, end - begin).toString();
}

} // namespace

QString BL_label_Head(const QString& caption)
{
    const qsizetype p = caption.indexOf(QLatin1Char('('));
    return trimBlanks(p < 0 ? QStringView(caption) : QStringView(caption).left(p));
}

QString BL_label_Unit(const QString& caption)
{
    const qsizetype p = caption.indexOf(QLatin1Char('('));
    const qsizetype q = caption.indexOf(QLatin1Char(')'));
    if (p < 0 || q < 0) {
        return {};
    }
    // The count is the position of ")" counted from 1, not the distance
    // between the brackets.
    return trimBlanks(QStringView(caption).mid(p, q + 1));
}

} // namespace strevant::specialreport

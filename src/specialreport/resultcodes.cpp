#include "specialreport/resultcodes.h"

#include <array>

namespace strevant::specialreport {

QString TestLable(qint16 index)
{
    static constexpr std::array<const char*, ResultCodeCount> Codes = {
        "L",  "S",  "W",  "H",  "F",  "E",  "B",  "T",  "T1", "T2", "T3", "T4", "T5", "Tb", "Le",
        "Lb", "Y",  "R",  "D",  "Qu", "Qd", "Tw", "Tj", "Ty", "G1", "G2", "G3", "G4", "G5", "G6"};
    if (index < 1 || index > ResultCodeCount) {
        return {};
    }
    return QString::fromLatin1(Codes[std::size_t(index - 1)]);
}

} // namespace strevant::specialreport

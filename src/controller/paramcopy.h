#pragma once
// The editor's copy of the controller parameters in ParamInfo.ini beside the
// program, and the load-cell linearisation stored there: both work on the
// editor's box state and never talk to the controller.

#include <QString>
#include <QtGlobal>

namespace strevant::platform {
class ProgramFolder;
class Prompts;
} // namespace strevant::platform

namespace strevant::core {
class ModuleSub;
}

namespace strevant::controller {

class HardwareForm;

class ParamCopy {
public:
    static constexpr int LoadedLength = 14; // a loaded value is cut after this many characters
    static constexpr int SegmentCount = 6;  // linearisation segments per load cell

    ParamCopy(HardwareForm& form, const platform::ProgramFolder& folder, const core::ModuleSub& texts,
              platform::Prompts& prompts);

    // Saves the boxes into ParamInfo.ini key by key, each trimmed and lower
    // case as typed. Every write is checked: the first that fails ends the
    // save with the error report "qovWritePara(75)"; otherwise
    // "Hareware"/"Ctr38" is shown. Always 1.
    qint32 qovWritePara();

    // Loads the boxes from ParamInfo.ini (defaults for missing keys, values
    // cut to 14 characters); ComMachine from MachineType read as a number,
    // rounded: 0 to 2 choose that item, other numbers leave the combo, a text
    // without a number chooses item 0. Always 1; shows nothing.
    qint32 qovReadPara();

    // Turns the six calibration points of the chosen load cell into segment
    // coefficients and spans. Everything is checked before any key is written
    // (a load cell chosen; base, readings and forces numbers; no reading
    // equal to the base; every coefficient and span finite): otherwise
    // "Hareware"/"Ctr81" and nothing written. Then Maxpower, six BVaule, and
    // KVaule and StrVaule per segment; a failing write ends it with the error
    // report "Command6_Click(75)", else "Hareware"/"Ctr38".
    void Command6_Click();

    QString filePath() const;

private:
    void showText(const QString& key) const;

    HardwareForm& form_;
    const platform::ProgramFolder& folder_;
    const core::ModuleSub& texts_;
    platform::Prompts& prompts_;
};

} // namespace strevant::controller

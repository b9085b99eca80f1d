#pragma once

#include "core/appstate.h"
#include "core/mainwindowport.h"

#include <QString>
#include <QtGlobal>

namespace strevant::platform {
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {

class ModuleSub;

// The display units and the number format of the main window's Tools menu.
// Forces are kept in N and lengths in mm; a shown value is the kept one
// divided by ForceUnitFactor or LengthUnitFactor. The choices are stored as
// their menu index under "SysConfig" ("UnitWeight", "UnitLen", "DotNum").
// Each procedure reports a failure under its own name in the usual
// "System Error Info" box and runs on.
class Units {
public:
    Units(UnitState& units, const platform::SettingsStore& settings, const ModuleSub& sub,
          MainWindowPort& mainWindow, platform::Prompts& prompts);

    // Force unit 0..4: Gf, KGf, N, KN, Lbf. Moves the menu check, stores the
    // index, captions the force frame, sets ForceUnitFactor and redraws.
    void menuToolW_Click(qint16 Index);
    // Length unit 0..3: mm, cm, m, inch; as above with the displacement frame
    // and LengthUnitFactor.
    void menuToolL_Click(qint16 Index);
    // Decimal places 0..3: moves the check, stores the index and sets
    // ValueFormat; no caption and no redraw.
    void menuToolNUM_Click(qint16 Index);

    // The unit title of a chart axis: XYSign 1 the Y axis, any other value the
    // X axis of chart view IndexTab (0..4; "" for any other view). Uses the
    // menu captions of the stored unit indices.
    QString ChangeUnit(qint16 IndexTab, quint8 XYSign) const;

    // Unit texts of the current factors ("" when a factor is not one of the
    // menu's): area ("mm2"), length ("mm"), force ("kg") and stress.
    QString QovLenUnit() const;
    QString QovLenUnit01() const;
    QString QovWeightUnit() const;
    QString QovStressUnit() const;

    // The live readouts labData(0..1), labLen(0) and labTime(0..1) show 0 in
    // ValueFormat; labLen(1) keeps its text.
    void ShowDot();

private:
    struct Choice;
    void choose(const Choice& choice, qint16 Index);

    UnitState& units_;
    const platform::SettingsStore& settings_;
    const ModuleSub& sub_;
    MainWindowPort& mainWindow_;
    platform::Prompts& prompts_;
};

} // namespace strevant::core

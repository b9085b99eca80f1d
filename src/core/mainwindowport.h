#pragma once

#include "platform/screenunits.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <map>
#include <utility>

namespace strevant::core {

// What the core services change on the main window. The main window
// implements it; until then, and in tests, MainWindowStandIn keeps the values.
class MainWindowPort {
public:
    enum class Menu { ForceUnit, LengthUnit, DecimalPlaces }; // menuToolW, menuToolL, menuToolNUM
    enum class Frame { Force, Displacement };                 // frmTital1, frmMovLen
    enum class Readout { Data, Len, Time };                   // labData(i), labLen(i), labTime(i)
    enum class RawLabel { Load, Disp, Ext };                  // Label5, Label6, Label8

    virtual ~MainWindowPort() = default;

    virtual void setMaterialCaption(const QString& text) = 0; // labMaterNo
    virtual void setStandardCaption(const QString& text) = 0; // labGB

    virtual void showMainWindow() = 0;
    virtual void hideMainWindow() = 0;

    // Captions and check marks of the unit menus' items. An index without an
    // item throws VbException MenuItemMissing.
    static constexpr int MenuItemMissing = 340; // control array element doesn't exist
    virtual QString menuCaption(Menu menu, int index) const = 0;
    virtual void setMenuChecked(Menu menu, int index, bool checked) = 0;
    virtual void setFrameCaption(Frame frame, const QString& text) = 0;
    virtual QString readout(Readout readout, int index) const = 0;
    virtual void setReadout(Readout readout, int index, const QString& text) = 0;

    // The chart refits and redraws in the current units.
    virtual void ReDraw() = 0;

    // The raw text fields of the latest data frame (Label5, Label6, Label8).
    virtual void setRawLabel(RawLabel label, const QString& text) = 0;
    // The machine status label labstate: its caption and its fore colour.
    virtual void setStateCaption(const QString& text) = 0;
    virtual void setStateColour(platform::OleColor colour) = 0;
};

// Keeps what the core services set, with the built-in menu captions.
class MainWindowStandIn : public MainWindowPort {
public:
    MainWindowStandIn();

    void setMaterialCaption(const QString& text) override { labMaterNo = text; }
    void setStandardCaption(const QString& text) override { labGB = text; }
    void showMainWindow() override { visible = true; }
    void hideMainWindow() override { visible = false; }
    QString menuCaption(Menu menu, int index) const override;
    void setMenuChecked(Menu menu, int index, bool checked) override;
    void setFrameCaption(Frame frame, const QString& text) override { frameCaptions[frame] = text; }
    QString readout(Readout r, int index) const override;
    void setReadout(Readout r, int index, const QString& text) override { readouts[{r, index}] = text; }
    void ReDraw() override { ++redrawCount; }
    void setRawLabel(RawLabel label, const QString& text) override { rawLabels[label] = text; }
    void setStateCaption(const QString& text) override { labstate = text; }
    void setStateColour(platform::OleColor colour) override { labstateColour = colour; }

    bool isChecked(Menu menu, int index) const;

    QString labMaterNo;
    QString labGB;
    bool visible = true;
    int redrawCount = 0;
    std::map<Menu, QStringList> captions;
    std::map<std::pair<Menu, int>, bool> checked;
    std::map<Frame, QString> frameCaptions;
    std::map<std::pair<Readout, int>, QString> readouts;
    std::map<RawLabel, QString> rawLabels;
    QString labstate = QStringLiteral("机台停止！");
    platform::OleColor labstateColour = ButtonTextColour;

    static constexpr platform::OleColor ButtonTextColour = platform::SystemColorFlag | 18;

private:
    void requireItem(Menu menu, int index) const;
};

} // namespace strevant::core

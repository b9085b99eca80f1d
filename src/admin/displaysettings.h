#pragma once

// The display settings: the four chart colours (the main window's variables
// and "ManageColor" in the settings store), the company name, the grid
// switches and division counts. Every change is stored at once.

#include "platform/screenunits.h"

#include <QString>
#include <QtGlobal>

#include <array>

namespace strevant::platform {
class SettingsStore;
}

namespace strevant::admin {

// The main window's chart colours, &HBBGGRR.
struct ChartColours {
    platform::OleColor& ChartBackColor;
    platform::OleColor& ChartTextColor;
    platform::OleColor& CurveColor;
    platform::OleColor& GridLineColor;
};

enum class ChartColour { Back = 0, Text = 1, Curve = 2, Grid = 3 };

class DisplaySettings {
public:
    DisplaySettings(const platform::SettingsStore& store, ChartColours colours)
        : store_(store), colours_(colours)
    {
    }

    // "BakWinColor", "FrontShapColor", "CurOperColor", "GridColor".
    static QString colourKey(ChartColour which);
    static platform::OleColor defaultColour(ChartColour which);

    platform::OleColor colour(ChartColour which) const;
    // Sets the variable and stores the decimal text; false when the store
    // could not be written (the variable is changed all the same).
    bool setColour(ChartColour which, platform::OleColor value);

    // The stored values, with the defaults of absent keys; the company
    // name's default is `defaultCompany`.
    QString companyName(const QString& defaultCompany) const;
    QString showH() const;
    QString showV() const;
    QString gridType() const;
    QString hNum() const;
    QString vNum() const;

    // The company name without surrounding blanks.
    bool storeCompanyName(const QString& text);
    // The leading number of the text ("12ab" is 12, "ab" is 0).
    bool storeHNum(const QString& text);
    bool storeVNum(const QString& text);
    bool storeShowH(int value);
    bool storeShowV(int value);

    // The leading whole number of a text as stored for a division count.
    static QString divisionText(const QString& text);

private:
    platform::OleColor& variable(ChartColour which) const;

    const platform::SettingsStore& store_;
    ChartColours colours_;
};

} // namespace strevant::admin

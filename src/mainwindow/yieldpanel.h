#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace strevant::core {
struct SpecimenState;
struct UnitState;
} // namespace strevant::core

namespace strevant::platform {
class Prompts;
}

namespace strevant::mainwindow {

class ChartHost;
class LiveChart;

// The yield test panel Frame3 on the tool strip: its button "Test" shows the
// yield force of the curve in the display force unit (Label9) and as a
// stress in N/mm2 (Label10), and circles on the chart the first sample that
// reaches it. The main window shows the panel only while Qovdebug is 1.
class YieldPanel : public QFrame {
public:
    YieldPanel(LiveChart& chart, ChartHost& host, const core::UnitState& units,
               const core::SpecimenState& specimen, platform::Prompts& prompts, QWidget* parent = nullptr);

    // Handler of the button "Test".
    void Command1_Click();

    QPushButton* const Command1;
    QLabel* const Label9;
    QLabel* const Label10;

private:
    LiveChart& chart_;
    ChartHost& host_;
    const core::UnitState& units_;
    const core::SpecimenState& specimen_;
    platform::Prompts& prompts_;
};

} // namespace strevant::mainwindow

#pragma once

#include "admin/controloptions.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace strevant::admin {

struct AdminContext;

// The control options: yield-point method, debug frame, question for the
// length after fracture; each with its own set button.
class frmSetting : public QDialog {
public:
    frmSetting(AdminContext& context, ControlOptions& options, QWidget* parent = nullptr);
    ~frmSetting() override;

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void cmdClose_Click();

    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option11 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QPushButton* Command1 = nullptr;
    QRadioButton* Option7 = nullptr;
    QRadioButton* Option8 = nullptr;
    QPushButton* Command2 = nullptr;
    QRadioButton* Option9 = nullptr;
    QRadioButton* Option10 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void buildControls();
    // The error box of a failed write (the variable has changed already).
    void report(const char* handler, ControlOptions::Result result);

    AdminContext& ctx_;
    ControlOptions& options_;
};

} // namespace strevant::admin

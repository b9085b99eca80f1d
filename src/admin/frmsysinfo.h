#pragma once

#include "admin/displaysettings.h"
#include "platform/prompts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace strevant::admin {

struct AdminContext;
class ColourBox;

// The display settings: the chart colours, the company name and the hidden
// grid frame; every change is stored at once, OK only closes.
class frmSysInfo : public QDialog {
public:
    frmSysInfo(AdminContext& context, ChartColours colours, QWidget* parent = nullptr);
    ~frmSysInfo() override;

    void Form_Load();
    void Form_Activate();
    void colourBox_Click(ChartColour which);
    void cmdDefault_Click();
    void cmdOk_Click();

    // The colour a box shows.
    platform::OleColor boxColour(ChartColour which) const;

    QGroupBox* frameCompany = nullptr;
    QLineEdit* txtCoName = nullptr;
    QGroupBox* frameColour = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label8 = nullptr;
    ColourBox* picBakColor = nullptr;
    ColourBox* picFrontColor = nullptr;
    ColourBox* picOpColor = nullptr;
    ColourBox* picGrid = nullptr;
    QGroupBox* frameGrid = nullptr;
    QCheckBox* chkHnum = nullptr;
    QLineEdit* txtHNum = nullptr;
    QCheckBox* chkVNum = nullptr;
    QLineEdit* txtVNum = nullptr;
    QComboBox* cmbLine = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* cmdOk = nullptr;

private:
    void buildControls();
    ColourBox* box(ChartColour which) const;
    static QString handlerName(ChartColour which);

    AdminContext& ctx_;
    DisplaySettings settings_;
    // The colour dialog's record: its last result and its custom colours,
    // kept while the window is open.
    platform::OleColor chosen_ = 0;
    platform::CustomColours custom_{};
};

} // namespace strevant::admin

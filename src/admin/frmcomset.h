#pragma once

#include "admin/serialsettings.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace strevant::admin {

struct AdminContext;

// The serial settings of [CommSet]: port, baud rate, parity, data and stop
// bits, with the list of the system's ports.
class frmComset : public QDialog {
public:
    // ports: the system's ports; empty: systemPorts().
    frmComset(AdminContext& context, PortSource ports = {}, QWidget* parent = nullptr);
    ~frmComset() override;

    void Form_Load();
    void CommandRead232();
    void cmdSave_Click();
    void cmdcancel_Click();

    // What the five lists hold now.
    CommSettings chosen() const;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbcom = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmdFrequ = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cmddata = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cmbadjust = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cmdstop = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* cmdsave = nullptr;
    QPushButton* cmdcancel = nullptr;

private:
    void buildControls();

    AdminContext& ctx_;
    PortSource ports_;
};

} // namespace strevant::admin

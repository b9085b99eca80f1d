#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace strevant::platform {
class ActivationWatcher;
}

namespace strevant::setup {

struct SetupContext;

// The test-standard records (table Stabdard): new standards are added and
// standards deleted by number, never edited. Also carries the automatic-save
// option "Settings"/"AtuoSave" that the end of a run reads.
class frmStabdard : public QDialog {
public:
    explicit frmStabdard(SetupContext& context, QWidget* parent = nullptr);
    ~frmStabdard() override;

    // Events.
    void Form_Activate();
    void ListView_ItemClick(QTreeWidgetItem* item);
    void cmbcontrl_Click();
    void Option1_Click();
    void Option2_Click();
    void cmdAdd_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void chkAtuoSave_Click();

    // True when the boxes describe an acceptable new standard; fills a blank
    // hold time and return speed with 0 and an unchosen direction with the
    // first one. A refusal focuses the control at fault and tells why.
    bool ChkResule();
    // Fills the list from the table in number order.
    void RefishShow();

    bool isAdding() const;

    // Controls, by their names.
    QGroupBox* Frame1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtNum = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtSatand = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmbcontrl = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cmbType = nullptr;
    QCheckBox* chkAtuoSave = nullptr;

    QGroupBox* Frame2 = nullptr;
    QRadioButton* Option1 = nullptr;
    QLineEdit* txtdwy = nullptr;
    QLabel* Label13 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLineEdit* txtdhz = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* txtNullsp = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* txtcssj = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* txtRunsp = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtybzjl = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* txtReturnsp = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* txtylzjl = nullptr;
    QLabel* Label17 = nullptr;
    QCheckBox* chkContinue = nullptr;

    QTreeWidget* ListView = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void buildControls();
    void connectEvents();
    void Form_Load();
    void refuse(QWidget* control, const QString& key);

    SetupContext& ctx_;
    platform::ActivationWatcher* activation_ = nullptr;
};

} // namespace strevant::setup

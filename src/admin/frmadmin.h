/*
 * Declares the user-administration dialog. Its controls are public fields created by
 * buildControls, while the user table, the rules built on it and the add flag stay private.
 * addMode() and rules() expose that state.
 */
#pragma once

#include "admin/usertable.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace strevant::admin {

struct AdminContext;

// User administration: the list of table Admin, the boxes of one user and
// the rights. The rules and statements are UserAdmin's; the window shows
// their answers.
class frmAdmin : public QDialog {
public:
    explicit frmAdmin(AdminContext& context, QWidget* parent = nullptr);
    ~frmAdmin() override;

    void Form_Load();
    void ShowAdmini();
    void lvstAdmini_ItemClick(QTreeWidgetItem* item);
    void cmdAdd_Click();
    void cmdModify_Click();
    void cmddel_Click();
    void chkSave_Click();
    void cmdClose_Click();

    bool addMode() const { return addMode_; }
    UserAdmin& rules() { return rules_; }

    QGroupBox* Frame1 = nullptr;
    QTreeWidget* lvstAdmini = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtuserid = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtusername = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtpwd1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtpwd2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    // Index i matches the digit i in a user's type text.
    QCheckBox* chkManage[3] = {};
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdModify = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdsave = nullptr;
    QLabel* Image2 = nullptr;
    QLineEdit* txtMsg = nullptr;
    QPushButton* cmdClose = nullptr;

    // The row picture "Admini".
    static QImage userImage();

private:
    void buildControls();
    void SetEnable(bool enabled);
    void Cleartxt();
    void show(const UserVerdict& verdict);

    AdminContext& ctx_;
    // Declared before rules_ because rules_ is initialised from it; reordering the two would hand
    // rules_ a table not yet constructed.
    UserTable table_;
    UserAdmin rules_;
    // True from a successful Add click until a row click or a successful save.
    bool addMode_ = false;
};

} // namespace strevant::admin

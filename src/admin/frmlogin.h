#pragma once

#include "core/dbconnection.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QtGlobal>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace strevant::platform {
class ActivationWatcher;
}

namespace strevant::admin {

struct AdminContext;

// The modal log-in between start-up and the main window. It identifies the
// operator against table Admin, sets the current user (UserSession), writes
// the log-in lines of the journal and remembers the name in the settings
// store ("SysLoguser"/"UserName"). Afterwards the caller reads `ok`: true
// after a successful log-in, or when table Admin was read and holds no users
// (anyone enters as super administrator); false after Cancel or the close
// box, and when the user list could not be read (no database, failing query:
// "system"/"DataErr " is shown and the window closes). The third wrong
// password ends the program through AdminContext::quit.
//
// Passwords are compared with their stored salted hash (see passwordhash.h);
// a clear-text password of an older database is accepted and replaced by its
// hash at that log-in.
class frmLogIn : public QDialog {
public:
    explicit frmLogIn(AdminContext& context, QWidget* parent = nullptr);
    ~frmLogIn() override;

    // The result.
    bool ok = false;

    // Events.
    void Form_Activate();
    void cmdInputpsd_Click();
    void cmdExit_Click();
    void txtPwd_GotFocus();
    void txtPwd_KeyPress(qint16 KeyAscii);

    // Wrong passwords typed so far, for any user.
    int wrongPasswords() const { return wrongPasswords_; }

    // Controls, by their names (Label1 is the control array's element 1).
    QGroupBox* Frame1 = nullptr;
    QLabel* Picture1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblVersion = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* labAdmin = nullptr;
    QComboBox* cmbUserName = nullptr;
    QLabel* LabPwd = nullptr;
    QLineEdit* txtPwd = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdInputpsd = nullptr;
    QLabel* Image2 = nullptr;
    QLineEdit* txtMsg = nullptr;

    static QString versionText() { return QStringLiteral("2010.05.29 "); }
    // The 32 x 32 key of Image2 and the window icon.
    static QImage iconImage();
    // The banner behind the system name.
    static QImage bannerImage(int width, int height);

private:
    enum class UserList {
        NotRead,    // before the first activation
        Unreadable, // no open database, or the query failed
        Empty,      // table Admin holds no rows
        Filled,
    };

    void buildControls();
    void Form_Initialize();
    void AddUser();
    void fitSystemName();
    // The "DataErr " box, then the window closes with ok false.
    void refuseUnreadable();
    void hint(const QString& key);

    AdminContext& ctx_;
    platform::ActivationWatcher* activation_ = nullptr;
    core::Recordset rs_;
    UserList userList_ = UserList::NotRead;
    qint16 wrongPasswords_ = 0;
};

// Shows the log-in modally (through AdminContext::showModal when set) and
// returns its `ok`: false means the program ends.
bool runLogIn(AdminContext& context);

} // namespace strevant::admin

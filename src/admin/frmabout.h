#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace strevant::admin {

struct AdminContext;

// The about box: title, version, build label, computer name and two links.
class frmAbout : public QDialog {
public:
    // computerName gives the computer's name, "" when it cannot be read;
    // empty: the host name.
    explicit frmAbout(AdminContext& context, std::function<QString()> computerName = {}, QWidget* parent = nullptr);
    ~frmAbout() override;

    void Form_Load();
    void Label5_Click();
    void labaddress_Click();
    void labemail_Click();
    void labaddress_MouseMove();
    void labemail_MouseMove();
    void Frame1_MouseMove();
    void cmdOk_Click();

    // The built-in texts of the two links.
    static QString addressText() { return QStringLiteral("---------------"); }
    static QString emailText() { return QStringLiteral("service@strevant.invalid"); }
    static QImage iconImage();

    QWidget* picComInfo = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Frame1 = nullptr;
    QLabel* imgico = nullptr;
    QLabel* labsysver = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* labSoftware = nullptr;
    QLabel* labComputer = nullptr;
    QLabel* labaddress = nullptr;
    QLabel* labemail = nullptr;
    QPushButton* cmdOk = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    static void setUnderline(QLabel* label, bool on);

    AdminContext& ctx_;
    std::function<QString()> computerName_;
};

} // namespace strevant::admin

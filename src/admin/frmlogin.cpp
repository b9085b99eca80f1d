#include "admin/frmlogin.h"

#include "admin/admincontext.h"
#include "admin/passwordhash.h"
#include "admin/usertable.h"
#include "core/modudata.h"
#include "platform/activation.h"
#include "platform/controlhost.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/screenunits.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace strevant::admin {

using platform::ErrorScope;
using platform::MsgIcon;
using platform::twipsToPixels;
using platform::twipsPoint;
using platform::twipsRect;
using platform::VbException;
namespace vberr = platform::vberr;
namespace vb = platform::vb;

namespace {

const QString Section = QStringLiteral("Login");
const QString SystemSection = QStringLiteral("system");
const QString RememberSection = QStringLiteral("SysLoguser");
const QString RememberKey = QStringLiteral("UserName");

constexpr int InvalidUseOfNull = 94;
constexpr int MaxWrongPasswords = 3;
constexpr int PasswordMaxLength = 10;
// Where the system name's shadow lies: left of and above the name, in twips.
constexpr int ShadowLeft = 45;
constexpr int ShadowUp = 35;

// A text box that reports getting the focus (after its own handling, which
// may move the selection) and hands each key press with a character to the
// window first; a press the window takes goes no further.
class EventTextBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    std::function<void()> gotFocus;
    std::function<bool(qint16)> keyPress; // true: the key was taken

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        if (gotFocus) {
            gotFocus();
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const qint16 code = enter ? qint16(13) : platform::keyAsciiCode(event->text());
        if (code != 0 && keyPress && keyPress(code)) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

QLabel* addLabel(QWidget* parent, const QString& name, const QPoint& place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->move(place);
    return label;
}

// A caption sized to its text (the classic auto-sized label).
void setAutoSizedCaption(QLabel* label, const QString& caption)
{
    label->setText(caption);
    const QFontMetrics metrics(label->font());
    label->resize(std::max(1, platform::gdiTextWidth(metrics, caption)), platform::gdiTextHeight(metrics));
}

// The same, with the font made smaller as far as needed for the caption to
// end before `right` (a translation longer than the room left of its box).
void setFittedCaption(QLabel* label, const QString& caption, int right)
{
    QFont font = label->parentWidget()->font();
    constexpr double Smallest = 6.0;
    for (double size = font.pointSizeF(); size > Smallest; size -= 0.25) {
        font.setPointSizeF(size);
        if (label->x() + platform::gdiTextWidth(QFontMetrics(font), caption) <= right) {
            break;
        }
    }
    label->setFont(font);
    setAutoSizedCaption(label, caption);
}

void setTextColor(QWidget* widget, platform::OleColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, platform::toQColor(color));
    widget->setPalette(palette);
}

// A whole number of the table as a 16-bit (type) or 32-bit (number)
// integer: 94 for Null, 6 outside the range, 13 for a text that is no number.
void requireValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        throw VbException(InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    }
}

qint16 integerField(const QVariant& value)
{
    requireValue(value);
    if (value.typeId() == QMetaType::QString) {
        return vb::CInt(value.toString());
    }
    return vb::CInt(value.toDouble());
}

qint32 longField(const QVariant& value)
{
    requireValue(value);
    if (value.typeId() == QMetaType::QString) {
        return vb::CLng(value.toString());
    }
    return vb::CLng(value.toDouble());
}

} // namespace

frmLogIn::frmLogIn(AdminContext& context, QWidget* parent)
    : QDialog(parent != nullptr ? parent : context.owner), ctx_(context)
{
    buildControls();
    activation_ = new platform::ActivationWatcher(this, [this] { Form_Activate(); });
    Form_Initialize();
}

frmLogIn::~frmLogIn() = default;

void frmLogIn::buildControls()
{
    setObjectName(QStringLiteral("frmLogIn"));
    // Fixed border, close box only; kept above other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    setFont(platform::ControlFont{}.toQFont());
    setFixedSize(twipsToPixels(3450), twipsToPixels(4485));
    setWindowIcon(QIcon(QPixmap::fromImage(iconImage())));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 105, 3255, 4260));

    Picture1 = new QLabel(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twipsRect(120, 300, 3015, 1000));
    Picture1->setPixmap(QPixmap::fromImage(bannerImage(Picture1->width(), Picture1->height())));

    // The shadow first, so that the name is drawn over it.
    platform::ControlFont nameFont;
    nameFont.name = QStringLiteral("隶书");
    nameFont.size = 15.75;
    nameFont.setBold(true);
    Label2 = addLabel(Picture1, QStringLiteral("Label2"), twipsPoint(165, 165));
    Label2->setFont(nameFont.toQFont());
    setTextColor(Label2, 0xE0E0E0u);
    Label1 = addLabel(Picture1, QStringLiteral("Label1"), twipsPoint(210, 200));
    Label1->setFont(nameFont.toQFont());
    setTextColor(Label1, 0x8080FFu);

    platform::ControlFont versionFont;
    versionFont.name = QStringLiteral("新宋体");
    versionFont.size = 9.75;
    lblVersion = addLabel(Picture1, QStringLiteral("lblVersion"), twipsPoint(1680, 645));
    lblVersion->setFont(versionFont.toQFont());
    setTextColor(lblVersion, 0x40C0u);

    Frame2 = new QGroupBox(Frame1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(105, 1425, 3015, 1515));

    labAdmin = addLabel(Frame2, QStringLiteral("labAdmin"), twipsPoint(100, 450));
    cmbUserName = new QComboBox(Frame2);
    cmbUserName->setObjectName(QStringLiteral("cmbUserName"));
    cmbUserName->setEditable(true);
    cmbUserName->setInsertPolicy(QComboBox::NoInsert);
    cmbUserName->setGeometry(twipsRect(840, 420, 1815, 315));

    LabPwd = addLabel(Frame2, QStringLiteral("LabPwd"), twipsPoint(100, 990));
    auto* password = new EventTextBox(Frame2);
    password->setObjectName(QStringLiteral("txtPwd"));
    password->setGeometry(twipsRect(840, 960, 1785, 315));
    password->setEchoMode(QLineEdit::Password);
    password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    password->setMaxLength(PasswordMaxLength);
    password->gotFocus = [this] { txtPwd_GotFocus(); };
    password->keyPress = [this](qint16 code) {
        if (code != 13) {
            return false;
        }
        txtPwd_KeyPress(code);
        return true;
    };
    txtPwd = password;

    cmdExit = new QPushButton(Frame1);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);
    cmdExit->setGeometry(twipsRect(360, 3120, 1035, 375));
    cmdInputpsd = new QPushButton(Frame1);
    cmdInputpsd->setObjectName(QStringLiteral("cmdInputpsd"));
    cmdInputpsd->setGeometry(twipsRect(1800, 3120, 1035, 375));
    cmdInputpsd->setDefault(true);

    Image2 = new QLabel(Frame1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(twipsRect(120, 3675, 480, 480));
    Image2->setPixmap(QPixmap::fromImage(iconImage()));

    txtMsg = new QLineEdit(Frame1);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setGeometry(twipsRect(720, 3795, 2460, 252));
    txtMsg->setReadOnly(true);
    txtMsg->setFrame(false);
    txtMsg->setFocusPolicy(Qt::NoFocus);
    QPalette msgPalette = txtMsg->palette();
    msgPalette.setColor(QPalette::Base, platform::toQColor(0x8000000Fu));
    msgPalette.setColor(QPalette::Text, platform::toQColor(0x000000u));
    txtMsg->setPalette(msgPalette);

    setTabOrder(cmbUserName, txtPwd);
    setTabOrder(txtPwd, cmdInputpsd);
    setTabOrder(cmdInputpsd, cmdExit);

    connect(cmdInputpsd, &QPushButton::clicked, this, [this] { cmdInputpsd_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

QImage frmLogIn::iconImage()
{
    // A gold key on a transparent ground.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor outline(120, 80, 0);
    const QColor gold(235, 180, 40);
    p.setPen(QPen(outline, 1.5));
    p.setBrush(gold);
    p.drawEllipse(QRectF(3, 3, 13, 13));
    QPainterPath shaft;
    shaft.moveTo(13, 13);
    shaft.lineTo(28, 28);
    shaft.lineTo(25, 31);
    shaft.lineTo(10, 16);
    shaft.closeSubpath();
    p.drawPath(shaft);
    p.drawRect(QRectF(22, 22, 3, 6).translated(-1, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6.5, 6.5, 5, 5));
    return img;
}

QImage frmLogIn::bannerImage(int width, int height)
{
    // A steel-blue ground with a faint load curve rising to its peak and
    // breaking, the machine's everyday picture.
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient ground(0, 0, img.width(), img.height());
    ground.setColorAt(0, QColor(38, 62, 110));
    ground.setColorAt(1, QColor(110, 145, 195));
    p.fillRect(img.rect(), ground);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    for (int x = 0; x < img.width(); x += 12) {
        p.drawLine(x, 0, x, img.height());
    }
    QPainterPath curve;
    const double w = img.width();
    const double h = img.height();
    curve.moveTo(0, h - 4);
    curve.lineTo(w * 0.25, h * 0.45);
    curve.cubicTo(w * 0.45, h * 0.25, w * 0.7, h * 0.2, w * 0.85, h * 0.3);
    curve.lineTo(w * 0.9, h - 4);
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    p.drawPath(curve);
    return img;
}

// Creation: the captions, taken from the language file without looking
// whether it exists, so a missing file or key leaves a caption empty.
void frmLogIn::Form_Initialize()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Initialize"));
    err.attempt([&] {
        setWindowTitle(ctx_.loadStr(Section, QStringLiteral("Ctr1")));
        Frame1->setTitle(ctx_.loadStr(Section, QStringLiteral("Ctr2")));
        Frame2->setTitle(ctx_.loadStr(Section, QStringLiteral("Ctr3")));
        setFittedCaption(labAdmin, ctx_.loadStr(Section, QStringLiteral("Ctr5")), cmbUserName->x() - 2);
        setFittedCaption(LabPwd, ctx_.loadStr(Section, QStringLiteral("Ctr4")), txtPwd->x() - 2);
        txtMsg->setText(ctx_.loadStr(Section, QStringLiteral("Ctr6")));
        cmdInputpsd->setText(ctx_.loadStr(SystemSection, QStringLiteral("BtnOk")));
        cmdExit->setText(ctx_.loadStr(SystemSection, QStringLiteral("BtnCancel")));
        const QString name = ctx_.loadStr(SystemSection, QStringLiteral("SystemName"));
        Label1->setText(name);
        Label2->setText(name);
        fitSystemName();
    });
}

// The name and its shadow use the banner's font, made smaller (and wrapped
// onto a second line when that keeps it larger) as far as needed for the
// whole name to end above the version text. A smaller name gets a shadow
// nearer to it, so that the two still read as one text.
void frmLogIn::fitSystemName()
{
    const int room = Picture1->width() - Label1->x() - 2;
    const int height = lblVersion->y() - Label1->y();
    constexpr double Largest = 15.75;
    constexpr double Smallest = 6.0;
    QFont font = Label1->font();
    for (QLabel* label : {Label2, Label1}) {
        label->setWordWrap(true);
    }
    for (double size = Largest; size >= Smallest; size -= 0.25) {
        font.setPointSizeF(size);
        Label1->setFont(font);
        if (Label1->heightForWidth(room) <= height) {
            break;
        }
    }
    for (QLabel* label : {Label2, Label1}) {
        label->setFont(font);
        label->resize(room, std::min(height, label->heightForWidth(room)));
    }
    const double scale = font.pointSizeF() / Largest;
    Label2->move(Label1->pos() - QPoint(std::max(1, twipsToPixels(ShadowLeft * scale)),
                                        std::max(1, twipsToPixels(ShadowUp * scale))));
}

void frmLogIn::Form_Activate()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Activate"));
    // Topmost: the window carries the stay-on-top hint; bring it up.
    err.attempt([&] { raise(); });
    setAutoSizedCaption(lblVersion, versionText());
    AddUser();
    if (userList_ == UserList::Unreadable) {
        refuseUnreadable();
        return;
    }
    if (!cmbUserName->currentText().isEmpty()) {
        txtPwd->setFocus();
    }
}

// Fills the user list from table Admin and preselects the last name that
// logged in. Notes whether the table could be read at all.
void frmLogIn::AddUser()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("AddUser"));
    userList_ = UserList::Unreadable;
    cmbUserName->clear();
    if (!ctx_.db.isOpen()) {
        return;
    }
    try {
        rs_ = UserTable(ctx_.db).all();
    } catch (const VbException&) {
        return;
    }
    if (rs_.RecordCount() == 0) {
        rs_.Close();
        userList_ = UserList::Empty;
        return;
    }
    userList_ = UserList::Filled;
    err.attempt([&] {
        for (; !rs_.Eof(); rs_.MoveNext()) {
            cmbUserName->addItem(rs_.field(QStringLiteral("UserName")).toString());
        }
        rs_.Close();
        cmbUserName->setEditText(ctx_.settings.read(RememberSection, RememberKey, QString()));
    });
}

void frmLogIn::refuseUnreadable()
{
    ctx_.prompts.message(ctx_.loadStr(SystemSection, QStringLiteral("DataErr ")), MsgIcon::Critical,
                         ctx_.loadStr(SystemSection, QStringLiteral("Errinfo")));
    ok = false;
    done(QDialog::Rejected);
}

void frmLogIn::hint(const QString& key)
{
    ctx_.prompts.message(ctx_.loadStr(Section, key), MsgIcon::Information,
                         ctx_.loadStr(SystemSection, QStringLiteral("Hintinfo")));
}

void frmLogIn::cmdInputpsd_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdInputpsd_Click"));

    if (cmbUserName->count() == 0) {
        // No users: anyone enters as super administrator, but only when the
        // table was read and is empty.
        if (userList_ != UserList::Empty) {
            refuseUnreadable();
            return;
        }
        ctx_.user.CurrentUserType = 0;
        ok = true;
        done(QDialog::Accepted);
        return;
    }

    const QString name = cmbUserName->currentText();
    if (name.isEmpty()) {
        return;
    }

    bool found = false;
    QVariant stored;
    QVariant userNo;
    const bool read = err.attempt([&] {
        rs_ = UserTable(ctx_.db).byName(name);
        if (rs_.Eof()) {
            rs_.Close();
            return;
        }
        found = true;
        // The user tried is the current user from here on, also when the
        // password turns out wrong.
        ctx_.user.CurrentUserType = integerField(rs_.field(QStringLiteral("UserType")));
        ctx_.user.CurrentUserName = rs_.field(QStringLiteral("UserName")).toString();
        userNo = rs_.field(QStringLiteral("UserNo"));
        ctx_.user.CurrentUserNo = longField(userNo);
        stored = rs_.field(QStringLiteral("pwd"));
        rs_.Close();
    });
    if (!read) {
        return;
    }
    if (!found) {
        hint(QStringLiteral("Ctr7"));
        return;
    }

    const QString typed = platform::trimBlanks(txtPwd->text());
    // Null counts as the empty password.
    const QString storedText = stored.isNull() ? QString() : stored.toString();
    const bool hashed = isPasswordHash(storedText);
    const bool right = hashed ? verifyPassword(typed, storedText) : storedText == typed;

    if (!right) {
        txtMsg->setText(ctx_.loadStr(Section, QStringLiteral("Ctr8")));
        txtPwd->selectAll();
        txtPwd->setFocus();
        ++wrongPasswords_;
        if (wrongPasswords_ >= MaxWrongPasswords) {
            ctx_.prompts.message(ctx_.loadStr(Section, QStringLiteral("Ctr9")), MsgIcon::Critical,
                                 ctx_.loadStr(SystemSection, QStringLiteral("Errinfo")));
            ctx_.journal.InOperateRec(QStringLiteral("loginout"), QStringLiteral("Fail login"));
            ctx_.endProgram();
            // Reached only when the quit function returns: the caller ends
            // the program as after Cancel.
            ok = false;
            done(QDialog::Rejected);
        }
        return;
    }

    ctx_.journal.InOperateRec(QStringLiteral("loginout"), QStringLiteral("Sucess login"));
    if (!hashed) {
        // A clear-text password of an older database: stored as its hash
        // from now on.
        err.attempt([&] {
            UserTable(ctx_.db).setPassword(userNo, hashPassword(typed));
        });
    }
    if (!ctx_.settings.write(RememberSection, RememberKey, name)) {
        err.raise(vberr::PathFileAccessError);
    }
    ok = true;
    done(QDialog::Accepted);
}

void frmLogIn::cmdExit_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdExit_Click"));
    done(QDialog::Rejected);
}

void frmLogIn::txtPwd_GotFocus()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("txtPwd_GotFocus"));
    txtPwd->setSelection(0, static_cast<int>(txtPwd->text().size()));
}

void frmLogIn::txtPwd_KeyPress(qint16 KeyAscii)
{
    ErrorScope err(ctx_.prompts, QStringLiteral("txtPwd_KeyPress"));
    if (KeyAscii == 13) {
        cmdInputpsd_Click();
    }
}

bool runLogIn(AdminContext& context)
{
    frmLogIn window(context, context.owner);
    context.runModal(window);
    return window.ok;
}

} // namespace strevant::admin

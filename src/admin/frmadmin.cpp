/*
 * Runs the user-administration dialog. It builds the controls, fills the list from a UserTable and
 * answers each click by asking a UserAdmin for a UserVerdict, which show() turns into a message
 * box or a line in txtMsg. Clicking a list row copies that user into the boxes and ticks the
 * rights. Add and Modify only unlock the boxes and the Save button; Save hands a UserForm to the
 * rules and reloads the list when the verdict is Done. The addMode_ flag set by Add tells the
 * rules whether the save creates or changes a user, and a row click or a successful save clears
 * it.
 */
#include "admin/frmadmin.h"

#include "admin/admincontext.h"
#include "admin/adminwidgets.h"
#include "admin/frmlogin.h"
#include "platform/controlhost.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/screenunits.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

namespace strevant::admin {

using platform::ErrorScope;
using platform::MsgIcon;

namespace {
const QString Section = QStringLiteral("Admin");
const QString SystemSection = QStringLiteral("system");
constexpr int PasswordMaxLength = 10;
} // namespace

// The parent falls back to context.owner when none is given. rules_ is built on table_, so table_
// must be constructed first, which the member order in the class ensures.
frmAdmin::frmAdmin(AdminContext& context, QWidget* parent)
    : QDialog(parent != nullptr ? parent : context.owner), ctx_(context), table_(context.db),
      rules_(table_, context.journal, context.user)
{
    // The controls must exist before Form_Load, which sets their captions and fills the list.
    buildControls();
    Form_Load();
}

frmAdmin::~frmAdmin() = default;

// Draws the 16-by-16 picture used both as the window icon and on every list row.
QImage frmAdmin::userImage()
{
    // A head and shoulders in blue.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(20, 50, 120), 1));
    p.setBrush(QColor(70, 120, 210));
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
    return img;
}

void frmAdmin::buildControls()
{
    // Makes a fixed-size dialog of 6255 by 5850 twips; the title stays empty until Form_Load sets
    // it from the language texts.
    platform::makeFixedDialog(*this, QStringLiteral("frmAdmin"), QString(), 6255, 5850);
    setWindowIcon(QIcon(QPixmap::fromImage(userImage())));

    Frame1 = platform::addFrame(this, QStringLiteral("Frame1"), {}, platform::twipsRect(120, 120, 6015, 4455));
    lvstAdmini = platform::addReportList(Frame1, QStringLiteral("lvstAdmini"), platform::twipsRect(120, 360, 3255, 3975));
    Frame2 = platform::addFrame(Frame1, QStringLiteral("Frame2"), {}, platform::twipsRect(3480, 360, 2415, 2055));
    Label1 = platform::addLabel(Frame2, QStringLiteral("Label1"), {}, platform::twipsRect(120, 330, 705, 285));
    txtuserid = platform::addTextBox(Frame2, QStringLiteral("txtuserid"), platform::twipsRect(840, 240, 1455, 285));
    // User numbers are at most six characters. The box stays locked except while adding, so an
    // existing user's number is never edited here.
    txtuserid->setMaxLength(6);
    txtuserid->setEnabled(false);
    Label2 = platform::addLabel(Frame2, QStringLiteral("Label2"), {}, platform::twipsRect(120, 705, 705, 285));
    txtusername = platform::addTextBox(Frame2, QStringLiteral("txtusername"), platform::twipsRect(840, 630, 1455, 285));
    txtusername->setMaxLength(12);
    Label3 = platform::addLabel(Frame2, QStringLiteral("Label3"), {}, platform::twipsRect(120, 1230, 705, 285));
    txtpwd1 = platform::addTextBox(Frame2, QStringLiteral("txtpwd1"), platform::twipsRect(840, 1200, 1335, 285));
    Label4 = platform::addLabel(Frame2, QStringLiteral("Label4"), {}, platform::twipsRect(120, 1590, 705, 285));
    txtpwd2 = platform::addTextBox(Frame2, QStringLiteral("txtpwd2"), platform::twipsRect(840, 1560, 1335, 285));
    // Both password boxes get the same mask and the same limit of PasswordMaxLength characters.
    for (QLineEdit* box : {txtpwd1, txtpwd2}) {
        makePasswordBox(box, PasswordMaxLength);
    }
    // The name and both passwords drop apostrophes as they are typed; the number box needs no such
    // filter since it takes digits only.
    for (QLineEdit* box : {txtusername, txtpwd1, txtpwd2}) {
        dropApostrophes(box);
    }
    Frame3 = platform::addFrame(Frame1, QStringLiteral("Frame3"), {}, platform::twipsRect(3480, 2520, 2415, 1815));
    const int checkTops[3] = {360, 840, 1320};
    const int checkWidths[3] = {1935, 1935, 2055};
    // The three rights boxes are indexed like the digits in a user's type text. Each width is
    // capped at 2100 twips, so with a left edge of 240 a box ends by 2340, inside Frame3's 2415.
    for (int i = 0; i < 3; ++i) {
        chkManage[i] = platform::addCheckBox(Frame3, QStringLiteral("chkManage(%1)").arg(i), {},
                                        platform::twipsRect(240, checkTops[i], std::min(checkWidths[i], 2100), 255));
    }

    cmdAdd = platform::addButton(this, QStringLiteral("cmdAdd"), {}, platform::twipsRect(720, 4680, 1095, 375));
    cmdModify = platform::addButton(this, QStringLiteral("cmdModify"), {}, platform::twipsRect(2040, 4680, 1095, 375));
    cmdDel = platform::addButton(this, QStringLiteral("cmdDel"), {}, platform::twipsRect(3360, 4680, 1095, 375));
    cmdsave = platform::addButton(this, QStringLiteral("cmdsave"), {}, platform::twipsRect(4680, 4680, 1095, 375));

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(platform::twipsRect(120, 5145, 6000, 30));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(platform::twipsRect(120, 5280, 480, 480));
    Image2->setPixmap(QPixmap::fromImage(frmLogIn::iconImage()));
    txtMsg = platform::addTextBox(this, QStringLiteral("txtMsg"), platform::twipsRect(720, 5400, 3735, 285));
    txtMsg->setReadOnly(true);
    txtMsg->setFrame(false);
    txtMsg->setFocusPolicy(Qt::NoFocus);
    platform::ControlFont msgFont;
    msgFont.name = QStringLiteral("MS Sans Serif");
    msgFont.size = 9.75;
    txtMsg->setFont(msgFont.toQFont());
    // txtMsg is a borderless, read-only status line drawn in red on the given background.
    QPalette palette = txtMsg->palette();
    palette.setColor(QPalette::Base, platform::toQColor(0x8000000Fu));
    palette.setColor(QPalette::Text, platform::toQColor(0xFF0000u));
    txtMsg->setPalette(palette);
    cmdClose = platform::addButton(this, QStringLiteral("cmdClose"), {}, platform::twipsRect(4800, 5280, 1095, 375));

    // Any non-digit empties the whole box, not just the bad character: typing "12a" leaves it
    // blank. The clear fires textChanged again with empty text, which passes the loop.
    connect(txtuserid, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Anything but the digits 0 to 9 empties the box.
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                txtuserid->clear();
                return;
            }
        }
    });
    connect(lvstAdmini, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lvstAdmini_ItemClick(item); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdModify, &QPushButton::clicked, this, [this] { cmdModify_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmddel_Click(); });
    connect(cmdsave, &QPushButton::clicked, this, [this] { chkSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

void frmAdmin::Form_Load()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Load"));
    // Every caption is looked up by key in the Admin section of the language texts.
    const auto text = [this](const char* key) { return ctx_.loadStr(Section, QString::fromLatin1(key)); };
    setWindowTitle(text("Ctr1"));
    Frame1->setTitle(text("Ctr2"));
    Frame2->setTitle(text("Ctr3"));
    setFittedCaption(Label1, text("Ctr4"));
    setFittedCaption(Label2, text("Ctr5"));
    setFittedCaption(Label3, text("Ctr6"));
    setFittedCaption(Label4, text("Ctr7"));
    Frame3->setTitle(text("Ctr8"));
    setFittedCaption(chkManage[0], text("Ctr9"));
    setFittedCaption(chkManage[1], text("Ctr11"));
    setFittedCaption(chkManage[2], text("Ctr12"));
    cmdAdd->setText(text("Ctr16"));
    cmdModify->setText(text("Ctr17"));
    cmdDel->setText(text("Ctr18"));
    cmdsave->setText(text("Ctr14"));
    cmdClose->setText(text("Ctr19"));
    txtMsg->setText(text("Ctr15"));
    // The column headings reuse the Label1 and Label2 captions for number and name; the widths
    // follow in the second list.
    platform::setColumns(lvstAdmini, {text("Ctr4"), text("Ctr5"), text("Ctr13")}, {840, 1200, 800});
    ShowAdmini();
    // Selecting and clicking the first row fills the boxes with the first user; with an empty list
    // the boxes stay as built.
    if (lvstAdmini->topLevelItemCount() > 0) {
        lvstAdmini->setCurrentItem(lvstAdmini->topLevelItem(0));
        lvstAdmini_ItemClick(lvstAdmini->topLevelItem(0));
    }
}

void frmAdmin::ShowAdmini()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("ShowAdmini"));
    // The list is cleared before reading, so a failed read leaves it empty and only shows the
    // error box.
    lvstAdmini->clear();
    std::vector<UserRow> rows;
    try {
        rows = table_.list();
    } catch (const platform::VbException&) {
        ctx_.prompts.message(ctx_.loadStr(SystemSection, QStringLiteral("DataErr ")), MsgIcon::Critical,
                             ctx_.loadStr(SystemSection, QStringLiteral("Errinfo")));
        return;
    }
    const QIcon icon(QPixmap::fromImage(userImage()));
    for (const UserRow& row : rows) {
        // Each row holds the number, the name and the type text; the type's rights digits are read
        // back by lvstAdmini_ItemClick.
        auto* item = new QTreeWidgetItem(lvstAdmini, {QString::number(row.UserNo), row.UserName, row.UserType});
        item->setIcon(0, icon);
    }
}

void frmAdmin::lvstAdmini_ItemClick(QTreeWidgetItem* item)
{
    ErrorScope err(ctx_.prompts, QStringLiteral("lvstAdmini_ItemClick"));
    if (item == nullptr) {
        return;
    }
    txtuserid->setText(item->text(0));
    txtusername->setText(item->text(1));
    // All rights are cleared first, then each digit 0 to 2 in the type text ticks its box. Other
    // characters are ignored, so "02" ticks boxes 0 and 2.
    for (QCheckBox* box : chkManage) {
        box->setChecked(false);
    }
    for (const QChar c : item->text(2)) {
        const int index = c.digitValue();
        if (index >= 0 && index < 3) {
            chkManage[index]->setChecked(true);
        }
    }
    // A row click ends any add or modify in progress: Save and the number box are locked and
    // addMode_ is off.
    cmdsave->setEnabled(false);
    SetEnable(true);
    txtuserid->setEnabled(false);
    addMode_ = false;
}

void frmAdmin::SetEnable(bool enabled)
{
    for (QCheckBox* box : chkManage) {
        box->setEnabled(enabled);
    }
}

void frmAdmin::Cleartxt()
{
    for (QLineEdit* box : {txtuserid, txtusername, txtpwd1, txtpwd2}) {
        box->clear();
    }
    chkManage[0]->setChecked(true);
}

void frmAdmin::show(const UserVerdict& verdict)
{
    // The verdict's key is looked up in the Admin section. Only the three status kinds append
    // verdict.detail, and Nothing shows nothing.
    const QString text = ctx_.loadStr(Section, verdict.key);
    switch (verdict.kind) {
    case UserVerdict::Hint:
        ctx_.prompts.message(text, MsgIcon::Information, ctx_.loadStr(SystemSection, QStringLiteral("Hintinfo")));
        break;
    case UserVerdict::Refusal:
        ctx_.prompts.message(text, MsgIcon::Critical, ctx_.loadStr(SystemSection, QStringLiteral("Errinfo")));
        break;
    case UserVerdict::MessageLine:
    case UserVerdict::Failed:
    case UserVerdict::Done:
        txtMsg->setText(text + verdict.detail);
        break;
    case UserVerdict::Nothing:
        break;
    }
}

void frmAdmin::cmdAdd_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdAdd_Click"));
    // Adding starts only on a Done verdict; any other verdict is shown and the boxes keep the
    // selected user.
    const UserVerdict verdict = rules_.mayAdd();
    if (verdict.kind != UserVerdict::Done) {
        show(verdict);
        return;
    }
    // Cleartxt empties the boxes and ticks the first rights box as the starting right of a new
    // user.
    Cleartxt();
    addMode_ = true;
    txtuserid->setEnabled(true);
    cmdsave->setEnabled(true);
    txtMsg->setText(QStringLiteral("系统信息!"));
    txtuserid->setFocus();
}

void frmAdmin::cmdModify_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdModify_Click"));
    // The rules judge the number and name now in the boxes.
    const UserVerdict verdict = rules_.mayModify(txtuserid->text(), txtusername->text());
    if (verdict.kind != UserVerdict::Done) {
        show(verdict);
        return;
    }
    txtMsg->setText(QStringLiteral("系统信息!"));
    cmdsave->setEnabled(true);
    // The rights boxes stay editable only for a super administrator; others can change name and
    // password here but not rights.
    SetEnable(rules_.isSuperAdministrator());
}

void frmAdmin::cmddel_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmddel_Click"));
    UserRow row;
    // On Done, mayDelete fills row with the user to remove, whose name goes into the question.
    const UserVerdict verdict = rules_.mayDelete(txtuserid->text(), &row);
    if (verdict.kind != UserVerdict::Done) {
        show(verdict);
        return;
    }
    const auto answer = ctx_.prompts.message(
        ctx_.loadStr(Section, QStringLiteral("Ctr22")) + QLatin1Char('\'') + row.UserName + QStringLiteral("'?"),
        MsgIcon::Exclamation, ctx_.loadStr(Section, QStringLiteral("Ctr10")), platform::MsgButtons::YesNo, 1);
    // Any answer but Yes leaves the user in place.
    if (answer != platform::MsgAnswer::Yes) {
        return;
    }
    err.attempt([&] { rules_.remove(row); });
    // The list is reloaded after the removal attempt.
    ShowAdmini();
}

void frmAdmin::chkSave_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("chkSave_Click"));
    // The form carries the boxes as typed, the three rights and addMode_, so the rules know
    // whether to insert or update.
    UserForm form;
    form.number = txtuserid->text();
    form.name = txtusername->text();
    form.password = txtpwd1->text();
    form.confirmation = txtpwd2->text();
    form.superAdministrator = chkManage[0]->isChecked();
    form.operation = chkManage[1]->isChecked();
    form.calibration = chkManage[2]->isChecked();
    form.addMode = addMode_;
    const UserVerdict verdict = rules_.save(form);
    // The verdict is shown in every case. Focus then goes to the box named by its focus field, and
    // "name" also selects the name text for retyping.
    show(verdict);
    if (verdict.focus == QLatin1String("number")) {
        txtuserid->setFocus();
    } else if (verdict.focus == QLatin1String("name")) {
        txtusername->selectAll();
        txtusername->setFocus();
    } else if (verdict.focus == QLatin1String("password")) {
        txtpwd1->setFocus();
    }
    // Only a saved user ends the edit: the boxes lock, the rights stay enabled and the list is
    // reloaded to show the change.
    if (verdict.kind != UserVerdict::Done) {
        return;
    }
    addMode_ = false;
    txtuserid->setEnabled(false);
    cmdsave->setEnabled(false);
    SetEnable(true);
    ShowAdmini();
}

void frmAdmin::cmdClose_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdClose_Click"));
    close();
}

} // namespace strevant::admin

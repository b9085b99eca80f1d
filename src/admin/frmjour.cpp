/*
 * Shows the journal lines for a date range, a user and one of four kinds, and deletes the lines on
 * display. The three steps on the left (dates, user, kind) feed currentFilter. cmdRefresh_Click
 * reads the matching lines through a JournalBook and stores the filter it used in shownFilter_,
 * and DelAll later removes by that stored filter. kindText_ keeps the caption of the last chosen
 * kind for the journal entry DelAll writes. Form_Activate decides whether the user list may be
 * changed.
 */
#include "admin/frmjour.h"

#include "admin/admincontext.h"
#include "admin/adminwidgets.h"
#include "core/appstate.h"
#include "core/modudata.h"
#include "panels/csspanel.h"
#include "platform/activation.h"
#include "platform/controlhost.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>

namespace strevant::admin {

using platform::ErrorScope;
using platform::MsgIcon;

namespace {
const QString Section = QStringLiteral("Jour");
const QString SystemSection = QStringLiteral("system");
const QString AllUsers = QStringLiteral("All User");

// Builds one CSSPanel in the given font. A heading panel gets grey with white text and a raised
// bevel, a body panel only its back colour, and both start with no caption.
kivaro::CSSPanel* addPanel(QWidget* parent, const QString& name, const QRect& place, bool heading)
{
    auto* panel = new kivaro::CSSPanel(parent);
    panel->setObjectName(name);
    panel->setGeometry(place);
    platform::ControlFont font;
    font.name = QStringLiteral("宋体");
    font.size = 9;
    panel->putFont(font);
    if (heading) {
        panel->putBackColor(0x808080u);
        panel->putForeColor(0xFFFFFFu);
        panel->putBevelOuter(2);
    } else {
        panel->putBackColor(0x8000000Au);
    }
    panel->putCaption(QString());
    return panel;
}

// Draws a 16-by-16 toolbar icon: shape 0 is a cross, 1 a printer and anything else a door, each
// outlined in a darker shade of the colour.
QIcon toolIcon(QColor colour, int shape)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour.darker(150), 2));
    switch (shape) {
    case 0: // a cross: delete
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
        break;
    case 1: // a printer
        p.setBrush(colour);
        p.drawRect(2, 6, 12, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 8, 4);
        break;
    default: // a door
        p.setBrush(colour);
        p.drawRect(4, 2, 8, 12);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 8), 1, 1);
        break;
    }
    return QIcon(QPixmap::fromImage(img));
}
} // namespace

frmJour::frmJour(AdminContext& context, QWidget* parent)
    : QDialog(parent != nullptr ? parent : context.owner), ctx_(context), book_(context.db)
{
    buildControls();
    // The watcher is created with the dialog and calls back Form_Activate, which locks or unlocks
    // the user list.
    new platform::ActivationWatcher(this, [this] { Form_Activate(); });
    // Form_Load comes after the controls and the watcher exist, since it fills those controls and
    // runs the first query.
    Form_Load();
}

frmJour::~frmJour() = default;

QImage frmJour::lineImage()
{
    // A page with lines.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(255, 255, 230));
    p.drawRect(2, 1, 11, 14);
    p.setPen(QColor(60, 100, 170));
    for (int y = 4; y <= 12; y += 3) {
        p.drawLine(4, y, 11, y);
    }
    return img;
}

void frmJour::buildControls()
{
    platform::makeFixedDialog(*this, QStringLiteral("frmJour"), QString(), 10290, 6390);
    setWindowIcon(QIcon(QPixmap::fromImage(lineImage())));
    QPalette back = palette();
    back.setColor(QPalette::Window, platform::toQColor(0x8000000Au));
    setPalette(back);

    tlbOpen = new QToolBar(this);
    tlbOpen->setObjectName(QStringLiteral("tlbOpen"));
    tlbOpen->setGeometry(platform::twipsRect(165, 45, 3500, 330));
    tlbOpen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tlbOpen->setIconSize(QSize(16, 16));
    // Each action passes its object name to tlbOpen_ButtonClick, which branches on that key.
    btnDel = tlbOpen->addAction(toolIcon(QColor(200, 40, 40), 0), QString());
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnPrint = tlbOpen->addAction(toolIcon(QColor(120, 120, 120), 1), QString());
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnExit = tlbOpen->addAction(toolIcon(QColor(160, 110, 40), 2), QString());
    btnExit->setObjectName(QStringLiteral("btnExit"));
    connect(btnDel, &QAction::triggered, this, [this] { tlbOpen_ButtonClick(QStringLiteral("btnDel")); });
    connect(btnPrint, &QAction::triggered, this, [this] { tlbOpen_ButtonClick(QStringLiteral("btnPrint")); });
    connect(btnExit, &QAction::triggered, this, [this] { tlbOpen_ButtonClick(QStringLiteral("btnExit")); });
    // Placed to the right of the toolbar: the toolbar spans 165 to 3665 twips and the count panel
    // starts at 3885.
    panCount = addPanel(this, QStringLiteral("panCount"), platform::twipsRect(165 + 3720, 60, 6255, 300), false);
    panCount->putAlignment(2);

    panRec = addPanel(this, QStringLiteral("panRec"), platform::twipsRect(50, 480, 2005, 375), true);
    panRec->putCaption(QStringLiteral("第一步：选定时段"));
    CSSPanel2 = addPanel(this, QStringLiteral("CSSPanel2"), platform::twipsRect(60, 840, 1995, 975), false);
    Label1 = platform::addLabel(CSSPanel2, QStringLiteral("Label1"), {}, platform::twipsRect(120, 180, 360, 315));
    dtpSDate = new QDateEdit(CSSPanel2);
    dtpSDate->setObjectName(QStringLiteral("dtpSDate"));
    dtpSDate->setGeometry(platform::twipsRect(480, 120, 1335, 315));
    dtpSDate->setCalendarPopup(true);
    Label2 = platform::addLabel(CSSPanel2, QStringLiteral("Label2"), {}, platform::twipsRect(120, 600, 360, 315));
    dtpEDate = new QDateEdit(CSSPanel2);
    dtpEDate->setObjectName(QStringLiteral("dtpEDate"));
    dtpEDate->setGeometry(platform::twipsRect(480, 540, 1335, 315));
    dtpEDate->setCalendarPopup(true);
    for (QDateEdit* date : {dtpSDate, dtpEDate}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }

    CSSPanel3 = addPanel(this, QStringLiteral("CSSPanel3"), platform::twipsRect(50, 1800, 2005, 375), true);
    CSSPanel1 = addPanel(this, QStringLiteral("CSSPanel1"), platform::twipsRect(60, 2160, 1995, 960), false);
    Label3 = platform::addLabel(CSSPanel1, QStringLiteral("Label3"), {}, platform::twipsRect(240, 120, 1600, 315));
    cmbUser = platform::addDropDownList(CSSPanel1, QStringLiteral("cmbUser"), platform::twipsRect(480, 480, 1335, 315));

    panUser = addPanel(this, QStringLiteral("panUser"), platform::twipsRect(50, 3120, 2005, 375), true);
    panSpace = addPanel(this, QStringLiteral("panSpace"), platform::twipsRect(60, 3480, 1995, 2775), false);
    const int tops[4] = {240, 690, 1140, 1590};
    for (int i = 0; i < 4; ++i) {
        optSpace[i] = platform::addOption(panSpace, QStringLiteral("optSpace(%1)").arg(i), {},
                                     platform::twipsRect(180, tops[i], 1755, 315));
        connect(optSpace[i], &QRadioButton::clicked, this, [this, i] { optSpace_Click(i); });
    }
    // The second kind is the default choice before the first query.
    optSpace[1]->setChecked(true);
    cmdRefresh = platform::addButton(panSpace, QStringLiteral("cmdRefresh"), {}, platform::twipsRect(240, 2160, 1575, 375));
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });

    lsvJourRec = platform::addReportList(this, QStringLiteral("lsvJourRec"), platform::twipsRect(2160, 480, 7995, 5775));
    platform::ControlFont listFont;
    listFont.name = QStringLiteral("宋体");
    listFont.size = 9;
    lsvJourRec->setFont(listFont.toQFont());
    QPalette listPalette = lsvJourRec->palette();
    listPalette.setColor(QPalette::Base, platform::toQColor(0x80000018u));
    listPalette.setColor(QPalette::Text, Qt::black);
    lsvJourRec->setPalette(listPalette);
    // Clicking a heading sorts by that column through lsvJourRec_ColumnClick.
    lsvJourRec->header()->setSectionsClickable(true);
    connect(lsvJourRec->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { lsvJourRec_ColumnClick(column); });
}

void frmJour::Form_Load()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Load"));
    const QDate today = QDate::currentDate();
    // The default range runs from ten days before today through today.
    dtpSDate->setDate(today.addDays(-10));
    dtpEDate->setDate(today);
    const auto text = [this](const char* key) { return ctx_.loadStr(Section, QString::fromLatin1(key)); };
    setWindowTitle(text("Ctr1"));
    setFittedCaption(Label2, text("Ctr2"));
    setFittedCaption(Label1, text("Ctr3"));
    btnDel->setText(text("Ctr5"));
    btnPrint->setText(text("Ctr6"));
    btnExit->setText(text("Ctr7"));
    // The count shows zero until the first refresh replaces it.
    panCount->putCaption(text("Ctr8") + QStringLiteral("0"));
    platform::setColumns(lsvJourRec, {text("Ctr9"), text("Ctr10"), text("Ctr11"), text("Ctr12"), text("Ctr14"), text("Ctr13")},
                    {900, 1080, 1080, 1080, 1890, 1565});
    panUser->putCaption(text("Ctr15"));
    cmdRefresh->setText(text("Ctr16"));
    optSpace[3]->setText(text("Ctr17"));
    optSpace[2]->setText(text("Ctr18"));
    optSpace[1]->setText(text("Ctr19"));
    optSpace[0]->setText(text("Ctr20"));
    CSSPanel3->putCaption(text("Ctr21"));
    Label3->setText(text("Ctr22"));

    cmbUser->clear();
    // "All User" stays at index 0, which currentFilter treats as no user filter.
    cmbUser->addItem(AllUsers);
    err.attempt([&] { cmbUser->addItems(book_.userNames()); });
    // Selects the signed-in user by exact, case-sensitive name. No match leaves index -1, which
    // currentFilter turns into an empty user name.
    cmbUser->setCurrentIndex(cmbUser->findText(ctx_.user.CurrentUserName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    cmdRefresh_Click();
    // Set after the first refresh, so it names the kind in the delete journal entry until an
    // option is clicked.
    kindText_ = QStringLiteral("loginout");
}

void frmJour::Form_Activate()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Activate"));
    // Only user type 0 may pick another user; others keep the selection made in Form_Load.
    cmbUser->setEnabled(ctx_.user.CurrentUserType == 0);
}

int frmJour::kindIndex() const
{
    // The first checked option wins; with none checked the kind is 0.
    for (int i = 0; i < 4; ++i) {
        if (optSpace[i]->isChecked()) {
            return i;
        }
    }
    return 0;
}

JournalFilter frmJour::currentFilter() const
{
    JournalFilter filter;
    filter.start = dtpSDate->date();
    filter.end = dtpEDate->date();
    // Index 0 means all users and leaves filter.user unset.
    if (cmbUser->currentIndex() != 0) {
        filter.user = cmbUser->currentIndex() < 0 ? QString() : cmbUser->currentText();
    }
    // The option index is cast to JournalKind, so option i stands for enum value i.
    filter.kind = static_cast<JournalKind>(kindIndex());
    // The filter is passed through JournalBook::forUser with the current user before it is used.
    return JournalBook::forUser(filter, ctx_.user);
}

void frmJour::cmdRefresh_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdRefresh_Click"));
    const JournalFilter filter = currentFilter();
    std::vector<JournalLine> lines;
    // On a read failure the method returns before shownFilter_ or the list change, so the lines on
    // display and shownFilter_ still agree.
    try {
        lines = book_.lines(filter);
    } catch (const platform::VbException&) {
        ctx_.prompts.message(ctx_.loadStr(SystemSection, QStringLiteral("DataErr ")), MsgIcon::Critical,
                             ctx_.loadStr(SystemSection, QStringLiteral("Errinfo")));
        return;
    }
    // Recorded only after a successful read, so DelAll removes exactly what this query showed.
    shownFilter_ = filter;
    lsvJourRec->clear();
    const QIcon icon(QPixmap::fromImage(lineImage()));
    for (const JournalLine& line : lines) {
        auto* item = new QTreeWidgetItem(lsvJourRec, line);
        item->setIcon(0, icon);
    }
    // The count caption is the Ctr8 text followed by the number of lines: 12 lines give that text
    // plus "12".
    panCount->putCaption(ctx_.loadStr(Section, QStringLiteral("Ctr8")) + QString::number(lines.size()));
}

void frmJour::optSpace_Click(int index)
{
    ErrorScope err(ctx_.prompts, QStringLiteral("optSpace_Click"));
    // The refresh comes first; then kindText_ takes the clicked option's caption for DelAll's
    // journal entry.
    cmdRefresh_Click();
    kindText_ = optSpace[index]->text();
}

void frmJour::lsvJourRec_ColumnClick(int column)
{
    ErrorScope err(ctx_.prompts, QStringLiteral("lsvJourRec_ColumnClick"));
    // The direction flips on every heading click, whichever column is clicked, so two clicks on
    // one column reverse its order.
    sortAscending_ = !sortAscending_;
    lsvJourRec->sortItems(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void frmJour::tlbOpen_ButtonClick(const QString& key)
{
    ErrorScope err(ctx_.prompts, QStringLiteral("tlbOpen_ButtonClick"));
    // The key is the action's object name set in buildControls.
    if (key == QLatin1String("btnExit")) {
        close();
    } else if (key == QLatin1String("btnDel")) {
        DelAll();
    }
}

void frmJour::DelAll()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("DelAll"));
    // Deleting is for user type 0 only; any other user gets a hint and nothing is removed.
    if (ctx_.user.CurrentUserType != 0) {
        ctx_.prompts.message(ctx_.loadStr(Section, QStringLiteral("Ctr23")), MsgIcon::Information,
                             ctx_.loadStr(SystemSection, QStringLiteral("Hintinfo")));
        return;
    }
    // An empty list means there is nothing to delete, and no question is asked.
    if (lsvJourRec->topLevelItemCount() == 0) {
        return;
    }
    const QString title = ctx_.loadStr(Section, QStringLiteral("Ctr25"));
    if (ctx_.prompts.message(ctx_.loadStr(Section, QStringLiteral("Ctr24")), MsgIcon::Question, title,
                             platform::MsgButtons::YesNo, 1) != platform::MsgAnswer::Yes) {
        return;
    }
    try {
        // The lines on display, whatever the boxes say now.
        book_.remove(shownFilter_);
    } catch (const platform::VbException& e) {
        // The failure message puts the error number and description after the Ctr26 text, and the
        // list is left as it was.
        ctx_.prompts.message(ctx_.loadStr(Section, QStringLiteral("Ctr26")) + QString::number(e.error().number) +
                                 QLatin1Char(' ') + e.error().description,
                             MsgIcon::Critical, title);
        return;
    }
    // After removal the list is cleared and the deletion is written to the operation journal with
    // the kind caption.
    lsvJourRec->clear();
    ctx_.journal.InOperateRecAlways(QStringLiteral("Operate"), QStringLiteral("Delete All record:") + kindText_);
}

} // namespace strevant::admin

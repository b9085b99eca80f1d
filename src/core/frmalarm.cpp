/*
 * Builds the alarm centre's tool window and serves as the view that AlarmCentre drives. The list,
 * the panel with its two switches and two buttons, and the alarm button are all made in the
 * constructor, and every click is passed on to the centre. The window registers itself as the
 * centre's view at the end of construction and unregisters only if it is still that view when
 * destroyed. Sort state persists across added rows until resetList clears it. Closing the window
 * reports to the centre only while the window is loaded.
 */
#include "core/frmalarm.h"

#include "core/clslvsb.h"
#include "panels/csspanel.h"
#include "platform/controlhost.h"
#include "platform/controls.h"
#include "platform/screenunits.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace strevant::core {

using platform::twipsToPixels;
using platform::twipsRect;

namespace {

// Used as the list's Base palette colour, converted by platform::toQColor in the constructor.
constexpr platform::OleColor ListBackColor = 0x80000005u; // window background

// Rows sort as texts, without regard to case: row "10" comes before row "9".
class AlarmItem : public QTreeWidgetItem {
public:
    AlarmItem() = default;

    // QTreeWidget::sortItems calls this. It compares the texts of the tree's current sort column
    // case-insensitively, so "abc" sorts before "ABD". An item not in any tree compares by column
    // 0.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        return QString::compare(text(column), other.text(column), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

// Paints a 16x16 icon on a transparent pixmap. Only indices 1, 2 and 3 have their own drawing;
// every other value, 4 and 0 included, gives the notice icon.
QIcon frmAlarm::alarmIcon(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen white(Qt::white, 2, Qt::SolidLine, Qt::RoundCap);
    switch (index) {
    case 1: { // system: a red disc with a cross
        p.setPen(QColor(0x90, 0x10, 0x10));
        p.setBrush(QColor(0xE0, 0x20, 0x20));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(white);
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    }
    case 2: { // test run: an orange warning triangle
        QPainterPath triangle;
        triangle.moveTo(8, 0.5);
        triangle.lineTo(15.5, 15);
        triangle.lineTo(0.5, 15);
        triangle.closeSubpath();
        p.setPen(QColor(0x90, 0x50, 0x00));
        p.setBrush(QColor(0xF5, 0x9A, 0x10));
        p.drawPath(triangle);
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
        p.drawPoint(QPointF(8, 12.5));
        break;
    }
    case 3: { // data: a violet sheet with lines
        p.setPen(QColor(0x40, 0x20, 0x70));
        p.setBrush(QColor(0x80, 0x50, 0xC0));
        p.drawRoundedRect(QRectF(1.5, 0.5, 13, 15), 2, 2);
        p.setPen(QPen(Qt::white, 1.5));
        for (const qreal y : {4.5, 8.0, 11.5}) {
            p.drawLine(QPointF(4, y), QPointF(12, y));
        }
        break;
    }
    default: { // notice: a blue disc with an "i"
        p.setPen(QColor(0x10, 0x30, 0x90));
        p.setBrush(QColor(0x20, 0x60, 0xD0));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(white);
        p.drawPoint(QPointF(8, 4.5));
        p.drawLine(QPointF(8, 7.5), QPointF(8, 12));
        break;
    }
    }
    // The painter is ended before the pixmap is turned into the icon, so no painter is still
    // active on it.
    p.end();
    return QIcon(pixmap);
}

// The two check boxes and the two list buttons are children of CSSPanel1, so their twip rectangles
// are relative to the panel; lvAlarm and cmdAlarm are placed on the window itself.
frmAlarm::frmAlarm(AlarmCentre& centre, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lvAlarm(new QTreeWidget(this)),
      CSSPanel1(new kivaro::CSSPanel(this)),
      chkSave(new QCheckBox(CSSPanel1)),
      chkAutoShow(new QCheckBox(CSSPanel1)),
      cmdDelSel(new QPushButton(CSSPanel1)),
      cmdClear(new QPushButton(CSSPanel1)),
      cmdAlarm(new QPushButton(this)),
      centre_(centre)
{
    const platform::ControlFont ambient;
    setObjectName(QStringLiteral("frmAlarm"));
    setFont(ambient.toQFont());
    resize(twipsToPixels(9015), twipsToPixels(5025));

    lvAlarm->setObjectName(QStringLiteral("lvAlarm"));
    lvAlarm->setGeometry(twipsRect(135, 120, 7020, 4140));
    lvAlarm->setColumnCount(3);
    lvAlarm->setRootIsDecorated(false);
    lvAlarm->setItemsExpandable(false);
    lvAlarm->setUniformRowHeights(true);
    lvAlarm->setIconSize(QSize(16, 16));
    lvAlarm->header()->setSectionsClickable(true);
    lvAlarm->header()->setStretchLastSection(true);
    lvAlarm->setColumnWidth(0, twipsToPixels(1000));
    lvAlarm->setColumnWidth(1, twipsToPixels(1400));
    QPalette listPalette = lvAlarm->palette();
    listPalette.setColor(QPalette::Base, platform::toQColor(ListBackColor));
    lvAlarm->setPalette(listPalette);
    // Needs the clickable sections set above; each heading click goes to lvAlarm_ColumnClick with
    // the section index.
    connect(lvAlarm->header(), &QHeaderView::sectionClicked, this, [this](int column) { lvAlarm_ColumnClick(column); });

    CSSPanel1->setObjectName(QStringLiteral("CSSPanel1"));
    CSSPanel1->initProperties(ambient);
    CSSPanel1->putCaption(QString());
    CSSPanel1->setGeometry(twipsRect(7320, 120, 1455, 4095));

    chkSave->setObjectName(QStringLiteral("chkSave"));
    chkSave->setGeometry(twipsRect(120, 480, 1275, 240));
    chkAutoShow->setObjectName(QStringLiteral("chkAutoShow"));
    chkAutoShow->setGeometry(twipsRect(120, 1080, 1200, 255));
    cmdDelSel->setObjectName(QStringLiteral("cmdDelSel"));
    cmdDelSel->setGeometry(twipsRect(120, 2520, 1215, 375));
    // Hidden from the start, but its click is still connected below.
    cmdDelSel->setVisible(false);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdClear->setGeometry(twipsRect(120, 3240, 1215, 375));
    cmdAlarm->setObjectName(QStringLiteral("cmdAlarm"));
    cmdAlarm->setGeometry(twipsRect(3600, 4395, 1620, 450));

    // The switches use clicked rather than toggled, so setSwitches changing them through
    // setChecked does not report back to the centre.
    connect(chkSave, &QCheckBox::clicked, this, [this](bool on) { centre_.chkSave_Click(on); });
    connect(chkAutoShow, &QCheckBox::clicked, this, [this](bool on) { centre_.chkAutoShow_Click(on); });
    connect(cmdDelSel, &QPushButton::clicked, this, [this] { centre_.cmdDelSel_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { centre_.cmdClear_Click(); });
    connect(cmdAlarm, &QPushButton::clicked, this, [this] { centre_.cmdAlarm_Click(); });

    // icons_[0..3] hold icons 1..4; addRow indexes this array with icon - 1.
    for (int i = 0; i < 4; ++i) {
        icons_[i] = alarmIcon(i + 1);
    }
    // Registration comes last so that the centre's first calls find every control already built.
    centre_.setView(this);
}

frmAlarm::~frmAlarm()
{
    // Another view may have been set since; that one is left in place.
    if (centre_.view() == this) {
        centre_.setView(nullptr);
    }
}

// Besides emptying the list, forgets the sort and hands Cls_LvSB::setPicture an empty pixmap for
// the list. Because the order resets to ascending and a click flips it, the first heading click
// afterwards sorts descending.
void frmAlarm::resetList()
{
    lvAlarm->clear();
    sorted_ = false;
    sortKey_ = 0;
    sortOrder_ = Qt::AscendingOrder;
    Cls_LvSB::setPicture(lvAlarm, QPixmap());
}

void frmAlarm::load()
{
    resetList();
    loaded_ = true;
}

void frmAlarm::applyCaptions(const AlarmCentreCaptions& captions)
{
    setWindowTitle(captions.window);
    chkSave->setText(captions.chkSave);
    chkAutoShow->setText(captions.chkAutoShow);
    cmdDelSel->setText(captions.cmdDelSel);
    cmdClear->setText(captions.cmdClear);
    cmdAlarm->setText(captions.cmdAlarm);
    lvAlarm->setHeaderLabels(captions.columns);
}

void frmAlarm::setSwitches(bool save, bool autoShow)
{
    chkSave->setChecked(save);
    chkAutoShow->setChecked(autoShow);
}

void frmAlarm::addRow(const AlarmRow& row)
{
    auto* item = new AlarmItem;
    item->setText(0, row.number);
    // An icon outside 1..4 falls back to 4: icon 0 takes icons_[3], and icon 2 takes icons_[1].
    item->setIcon(0, icons_[(row.icon >= 1 && row.icon <= 4 ? row.icon : 4) - 1]);
    item->setText(1, row.kind);
    item->setText(2, row.message);
    lvAlarm->addTopLevelItem(item);
    // Once a heading has been clicked, every new row re-sorts the list so it stays ordered;
    // otherwise rows keep the order they were added in.
    if (sorted_) {
        lvAlarm->sortItems(sortKey_, sortOrder_);
    }
}

// Unlike resetList, keeps the sort state, so rows added later are still sorted.
void frmAlarm::clearRows()
{
    lvAlarm->clear();
}

void frmAlarm::stripeRows()
{
    // The fields must be set before start(); the helper lives only for this call.
    Cls_LvSB stripes(centre_.prompts());
    stripes.FrmName = this;
    stripes.LsvName = lvAlarm;
    stripes.start();
}

void frmAlarm::showWindow()
{
    // A shown window is only brought forward; in either case it then takes activation.
    if (isVisible()) {
        raise();
    } else {
        show();
    }
    activateWindow();
}

// The window is hidden, not destroyed. Clearing loaded_ stops a later close event from calling
// Form_Unload again.
void frmAlarm::unload()
{
    hide();
    resetList();
    loaded_ = false;
}

void frmAlarm::lvAlarm_ColumnClick(int column)
{
    sortKey_ = column;
    // The order flips on every click, whatever the column: clicking column 0 and then column 1
    // gives descending, then ascending.
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sorted_ = true;
    lvAlarm->sortItems(sortKey_, sortOrder_);
}

void frmAlarm::closeEvent(QCloseEvent* event)
{
    // The centre hears of the close only while loaded; the close itself is always accepted.
    if (loaded_) {
        centre_.Form_Unload();
    }
    event->accept();
}

} // namespace strevant::core

/*
 * Builds the about dialog in code and places everything in twips: a coloured banner with a
 * shadowed title; a frame with an icon, version, software and computer lines and two link labels;
 * and an OK button. Form_Load then fills in the computer name and, when a language file exists,
 * the translated captions. Clicks on the title and the links, and hovers over the links and the
 * frame, reach their handlers through the dialog's event filter, and each handler runs inside its
 * own ErrorScope. The computer name comes from the source given to the constructor, or from
 * computerName when none is given.
 */
#include "admin/frmabout.h"

#include "admin/aboutinfo.h"
#include "admin/admincontext.h"
#include "platform/controlhost.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "platform/screenunits.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace strevant::admin {

using platform::ErrorScope;

namespace {
const QString Section = QStringLiteral("About");

QLabel* titleLabel(QWidget* parent, const QString& name, const QRect& place, platform::OleColor colour)
{
    // The caption starts as the program name; Form_Load replaces it when a language file exists.
    auto* label = platform::addLabel(parent, name, platform::ProgramName, place);
    platform::ControlFont font;
    font.name = QStringLiteral("Arial");
    font.size = 15;
    label->setFont(font.toQFont());
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, platform::toQColor(colour));
    label->setPalette(palette);
    return label;
}

void etchedLine(QWidget* parent, int y)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // y is relative to the frame, so callers pass the form position minus the frame's top: 1320 -
    // 1080 = 240.
    line->setGeometry(platform::twipsRect(360, y, 2760, 30));
}

QLabel* linkLabel(QWidget* parent, const QString& name, const QString& text, int top)
{
    auto* label = platform::addLabel(parent, name, text, platform::twipsRect(360, top, 2880, 255));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, platform::toQColor(0xFF0000u));
    label->setPalette(palette);
    // Mouse tracking lets MouseMove reach the event filter while no button is pressed, which the
    // hover underline needs.
    label->setCursor(Qt::PointingHandCursor);
    label->setMouseTracking(true);
    return label;
}
} // namespace

// The dialog's parent falls back to the context's owner, and the name source falls back to
// computerName when the given one is empty.
frmAbout::frmAbout(AdminContext& context, std::function<QString()> computerNameSource, QWidget* parent)
    : QDialog(parent != nullptr ? parent : context.owner), ctx_(context),
      computerName_(computerNameSource ? std::move(computerNameSource) : std::function<QString()>(computerName))
{
    // The controls must exist before Form_Load, which sets their texts.
    buildControls();
    Form_Load();
}

frmAbout::~frmAbout() = default;

QImage frmAbout::iconImage()
{
    // A test specimen between two grips.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill is needed because a new QImage's pixels are uninitialized; the same
    // image serves as the window icon and as the picture in the frame.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient steel(0, 0, 32, 0);
    steel.setColorAt(0, QColor(90, 100, 120));
    steel.setColorAt(1, QColor(170, 180, 200));
    p.setPen(QPen(QColor(40, 40, 60), 1));
    p.setBrush(steel);
    p.drawRect(6, 2, 20, 7);
    p.drawRect(6, 23, 20, 7);
    p.setBrush(QColor(230, 160, 40));
    QPolygonF specimen;
    specimen << QPointF(11, 9) << QPointF(21, 9) << QPointF(18, 16) << QPointF(21, 23) << QPointF(11, 23)
             << QPointF(14, 16);
    p.drawPolygon(specimen);
    return img;
}

void frmAbout::buildControls()
{
    platform::makeFixedDialog(*this, QStringLiteral("frmAbout"), QStringLiteral("关于系统"), 3630, 4665);
    setWindowIcon(QIcon(QPixmap::fromImage(iconImage())));

    picComInfo = new QWidget(this);
    picComInfo->setObjectName(QStringLiteral("picComInfo"));
    picComInfo->setGeometry(platform::twipsRect(0, 0, 3630, 1080));
    picComInfo->setAutoFillBackground(true);
    QPalette banner = picComInfo->palette();
    banner.setColor(QPalette::Window, platform::toQColor(0xCAA68Au));
    picComInfo->setPalette(banner);
    // The shadow first, so that the title lies over it.
    Label1 = titleLabel(picComInfo, QStringLiteral("Label1"), platform::twipsRect(120 + 60, 300 + 30, 3390, 480), 0x808080u);
    // The title sits 60 twips left of and 30 twips above the shadow: 120, 300 against 180, 330.
    Label5 = titleLabel(picComInfo, QStringLiteral("Label5"), platform::twipsRect(120, 300, 3390, 480), 0xFF0000u);
    Label5->setCursor(Qt::PointingHandCursor);
    // The filter turns a button release on the title into Label5_Click.
    Label5->installEventFilter(this);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(platform::twipsRect(0, 1080, 3630, 2880));
    Frame1->setMouseTracking(true);
    // Frame1 is watched for MouseMove, which clears both underlines once the pointer is over the
    // frame rather than a link.
    Frame1->installEventFilter(this);
    imgico = new QLabel(Frame1);
    imgico->setObjectName(QStringLiteral("imgico"));
    imgico->setGeometry(platform::twipsRect(360, 120 + 240 - 120, 480, 480));
    imgico->setPixmap(QPixmap::fromImage(iconImage()));
    labsysver = platform::addLabel(Frame1, QStringLiteral("labsysver"), QStringLiteral("系统版本号"),
                              platform::twipsRect(960, 360, 2520, 255));
    Label2 = platform::addLabel(Frame1, QStringLiteral("Label2"), QStringLiteral("SN:2014.10.19V"),
                           platform::twipsRect(960, 660, 2520, 255));
    etchedLine(Frame1, 1320 - 1080);
    labSoftware = platform::addLabel(Frame1, QStringLiteral("Label3"), QStringLiteral("软件："),
                                platform::twipsRect(360, 1080, 2880, 255));
    labComputer = platform::addLabel(Frame1, QStringLiteral("Label4"), QStringLiteral("计算机名称"),
                                platform::twipsRect(360, 1380, 2880, 255));
    etchedLine(Frame1, 2760 - 1080);
    labaddress = linkLabel(Frame1, QStringLiteral("labaddress"), addressText(), 1920);
    labemail = linkLabel(Frame1, QStringLiteral("labemail"), emailText(), 2280);
    labaddress->installEventFilter(this);
    labemail->installEventFilter(this);

    cmdOk = platform::addButton(this, QStringLiteral("cmdOk"), QStringLiteral("确定"), platform::twipsRect(2280, 4140, 1095, 375));
    // As the default button, cmdOk is pressed by Enter.
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // A release on a watched label counts as its click; Enter underlines a link as MouseMove does,
    // so the underline appears as soon as the pointer arrives.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label5) {
            Label5_Click();
        } else if (watched == labaddress) {
            labaddress_Click();
        } else if (watched == labemail) {
            labemail_Click();
        }
    } else if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == labaddress) {
            labaddress_MouseMove();
        } else if (watched == labemail) {
            labemail_MouseMove();
        } else if (watched == Frame1 && event->type() == QEvent::MouseMove) {
            Frame1_MouseMove();
        }
    }
    // Events are never consumed here; each one goes on to QDialog's filter, so the labels still
    // receive it.
    return QDialog::eventFilter(watched, event);
}

void frmAbout::Form_Load()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Load"));
    const QString name = computerName_();
    // An empty name keeps the label's built-in caption.
    if (!name.isEmpty()) {
        labComputer->setText(name);
    }
    // Without a language file the built-in captions stay, and only the computer name may have
    // changed.
    if (!ctx_.hasLanguageFile()) {
        return;
    }
    setWindowTitle(ctx_.loadStr(Section, QStringLiteral("Ctr1")));
    const QString title = ctx_.loadStr(Section, QStringLiteral("Ctr2"));
    // The title and its shadow get the same text, so the shadow keeps lining up.
    Label1->setText(title);
    Label5->setText(title);
    // The suffix follows the translated caption, for example the caption followed by " V3.0.771".
    labsysver->setText(ctx_.loadStr(Section, QStringLiteral("Ctr3")) + versionSuffix());
    labSoftware->setText(ctx_.loadStr(Section, QStringLiteral("Ctr6")));
    cmdOk->setText(ctx_.loadStr(QStringLiteral("system"), QStringLiteral("BtnOk")));
}

void frmAbout::Label5_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Label5_Click"));
    const QString application = ctx_.loadStr(QStringLiteral("system"), QStringLiteral("CoName"));
    const QString other = ctx_.loadStr(Section, QStringLiteral("Ctr2")) + ctx_.loadStr(Section, QStringLiteral("Ctr9"));
    // The message box's title is the CoName text of the system section; its body is Ctr2 and Ctr9
    // joined, a line break, then the operating system description.
    ctx_.prompts.message(other + QLatin1Char('\n') + systemDescription(), platform::MsgIcon::Information, application);
}

void frmAbout::labaddress_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("labaddress_Click"));
    // The result is not looked at: a text that names nothing opens nothing.
    ctx_.prompts.openUrl(labaddress->text());
}

void frmAbout::labemail_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("labemail_Click"));
}

void frmAbout::setUnderline(QLabel* label, bool on)
{
    // QWidget::font returns a copy, so the copy is changed and then set back.
    QFont font = label->font();
    font.setUnderline(on);
    label->setFont(font);
}

void frmAbout::labaddress_MouseMove()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("labaddress_MouseMove"));
    setUnderline(labaddress, true);
}

void frmAbout::labemail_MouseMove()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("labemail_MouseMove"));
    setUnderline(labemail, true);
}

void frmAbout::Frame1_MouseMove()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Frame1_MouseMove"));
    setUnderline(labaddress, false);
    setUnderline(labemail, false);
}

void frmAbout::cmdOk_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdOk_Click"));
    // Closing also ends a modal run of the dialog.
    close();
}

} // namespace strevant::admin

/*
 * Shows and edits the display settings that a DisplaySettings object keeps in the context's
 * settings store: four chart colours, the company name and the grid values of a hidden frame. Each
 * control writes its value as soon as it changes. A failed write becomes a path/file access error
 * box labelled with the handler's name, and OK only closes. The constructor builds the controls,
 * attaches an ActivationWatcher whose callback is Form_Activate, and then runs Form_Load to
 * translate the captions. Form_Activate blocks the controls' signals while it fills them, so
 * reloading the stored values writes nothing back.
 */
#include "admin/frmsysinfo.h"

#include "admin/admincontext.h"
#include "platform/activation.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"
#include "platform/screenunits.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

#include <functional>

namespace strevant::admin {

using platform::ErrorScope;

// A picture box filled with one colour; a click opens the colour dialog.
class ColourBox : public QLabel {
public:
    using QLabel::QLabel;

    // The action of a click; when it is empty, a click does nothing.
    std::function<void()> clicked;

    // Keeps the value that colour() returns and repaints the box through its style sheet, so the
    // shown colour and the stored value always change together.
    void setColour(platform::OleColor colour)
    {
        colour_ = colour;
        setStyleSheet(QStringLiteral("QLabel { background-color: %1; border: 2px inset gray; }")
                          .arg(platform::toQColor(colour).name()));
    }
    platform::OleColor colour() const { return colour_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Fires only when the left button is released inside the box, so a press that is dragged
        // off the box and released outside opens no dialog.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) {
            clicked();
        }
    }

private:
    platform::OleColor colour_ = 0;
};

namespace {
const QString Section = QStringLiteral("SysInfo");
}

frmSysInfo::frmSysInfo(AdminContext& context, ChartColours colours, QWidget* parent)
    : QDialog(parent != nullptr ? parent : context.owner), ctx_(context), settings_(context.settings, colours)
{
    buildControls();
    // The watcher is attached before Form_Load, so Form_Activate is already hooked up when the
    // dialog is first shown.
    new platform::ActivationWatcher(this, [this] { Form_Activate(); });
    Form_Load();
}

frmSysInfo::~frmSysInfo() = default;

void frmSysInfo::buildControls()
{
    platform::makeFixedDialog(*this, QStringLiteral("frmSysInfo"), QStringLiteral("系统设置"), 3870, 4485);

    frameCompany = platform::addFrame(this, QStringLiteral("Frame1"), QStringLiteral("公司名称"),
                                 platform::twipsRect(120, 60, 3630, 735));
    txtCoName = platform::addTextBox(frameCompany, QStringLiteral("txtCoName"), platform::twipsRect(180, 300, 3270, 300));

    frameColour = platform::addFrame(this, QStringLiteral("Frame2"), QStringLiteral("系统颜色设置"),
                                platform::twipsRect(120, 900, 3630, 2775));
    const char* labels[4] = {"背景颜色", "文字颜色", "曲线颜色", "网格颜色"};
    const char* labelNames[4] = {"Label1", "Label2", "Label3", "Label8"};
    const char* boxNames[4] = {"picBakColor", "picFrontColor", "picOpColor", "picGrid"};
    QLabel** labelSlots[4] = {&Label1, &Label2, &Label3, &Label8};
    ColourBox** boxSlots[4] = {&picBakColor, &picFrontColor, &picOpColor, &picGrid};
    // Row i starts at top = 360 + i * 585, so the fourth row (i = 3) starts at 2115, and its label
    // sits 60 lower to line up with the box. The index also serves as the ChartColour value, so
    // these arrays must follow the same Back, Text, Curve, Grid order that box() uses.
    for (int i = 0; i < 4; ++i) {
        const int top = 360 + i * 585;
        *labelSlots[i] = platform::addLabel(frameColour, QString::fromLatin1(labelNames[i]), QString::fromUtf8(labels[i]),
                                       platform::twipsRect(240, top + 60, 1560, 300));
        auto* colourBox = new ColourBox(frameColour);
        colourBox->setObjectName(QString::fromLatin1(boxNames[i]));
        colourBox->setGeometry(platform::twipsRect(1860, top, 1455, 420));
        colourBox->setCursor(Qt::PointingHandCursor);
        const auto which = static_cast<ChartColour>(i);
        // The default colour shows until Form_Activate loads the stored one.
        colourBox->setColour(DisplaySettings::defaultColour(which));
        // which is captured by value, so each box reports its own colour.
        colourBox->clicked = [this, which] { colourBox_Click(which); };
        *boxSlots[i] = colourBox;
    }

    // The grid frame stays hidden; its boxes are loaded and stored all the same.
    frameGrid = platform::addFrame(this, QStringLiteral("Frame3"), QStringLiteral("网格设置"),
                              platform::twipsRect(120, 900, 3630, 2775));
    frameGrid->hide();
    chkHnum = platform::addCheckBox(frameGrid, QStringLiteral("chkHnum"), QStringLiteral("纵向网格(条)"),
                               platform::twipsRect(240, 360, 1800, 300));
    // The checked boxes and the counts of 10 show until Form_Activate loads the stored values.
    chkHnum->setChecked(true);
    txtHNum = platform::addTextBox(frameGrid, QStringLiteral("txtHNum"), platform::twipsRect(2160, 360, 1000, 300));
    txtHNum->setText(QStringLiteral("10"));
    chkVNum = platform::addCheckBox(frameGrid, QStringLiteral("chkVNum"), QStringLiteral("横向网格(条)"),
                               platform::twipsRect(240, 840, 1800, 300));
    chkVNum->setChecked(true);
    txtVNum = platform::addTextBox(frameGrid, QStringLiteral("txtVNum"), platform::twipsRect(2160, 840, 1000, 300));
    txtVNum->setText(QStringLiteral("10"));
    cmbLine = platform::addDropDownList(frameGrid, QStringLiteral("cmbLine"), platform::twipsRect(240, 1320, 2900, 300));
    cmbLine->addItems({QStringLiteral("实线"), QStringLiteral("虚线"), QStringLiteral("点线"), QStringLiteral("线点线"),
                       QStringLiteral("线点点线"), QStringLiteral("透明线")});

    cmdDefault = platform::addButton(this, QStringLiteral("cmdDefault"), QStringLiteral("默认"),
                                platform::twipsRect(600, 3900, 1215, 405));
    cmdOk = platform::addButton(this, QStringLiteral("cmdOk"), QStringLiteral("确定"), platform::twipsRect(2160, 3900, 1215, 405));
    cmdOk->setDefault(true);

    // Raises the error only when the write failed; the given name labels the error box.
    const auto stored = [this](const char* name, bool written) {
        if (!written) {
            ErrorScope err(ctx_.prompts, QString::fromLatin1(name));
            err.raise(platform::vberr::PathFileAccessError);
        }
    };
    // textChanged fires on every edit, and also on the setText calls of cmdDefault_Click, so each
    // change is stored at once.
    connect(txtCoName, &QLineEdit::textChanged, this,
            [this, stored](const QString& text) { stored("txtCoName_Change", settings_.storeCompanyName(text)); });
    connect(txtHNum, &QLineEdit::textChanged, this,
            [this, stored](const QString& text) { stored("txtHNum_Change", settings_.storeHNum(text)); });
    connect(txtVNum, &QLineEdit::textChanged, this,
            [this, stored](const QString& text) { stored("txtVNum_Change", settings_.storeVNum(text)); });
    // clicked comes from the user's click and not from setChecked, so only a real toggle stores 1
    // or 0.
    connect(chkHnum, &QCheckBox::clicked, this,
            [this, stored] { stored("chkHnum_Click", settings_.storeShowH(chkHnum->isChecked() ? 1 : 0)); });
    connect(chkVNum, &QCheckBox::clicked, this,
            [this, stored] { stored("chkVNum_Click", settings_.storeShowV(chkVNum->isChecked() ? 1 : 0)); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
}

void frmSysInfo::Form_Load()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Load(frmsysinfo)"));
    // The colour dialog's record starts empty each time the dialog loads.
    chosen_ = 0;
    custom_.fill(0);
    // Without a language file, the built-in captions stay.
    if (!ctx_.hasLanguageFile()) {
        return;
    }
    const auto text = [this](const char* key) { return ctx_.loadStr(Section, QString::fromLatin1(key)); };
    setWindowTitle(text("Ctr1"));
    frameCompany->setTitle(text("Ctr5"));
    frameColour->setTitle(text("Ctr6"));
    frameGrid->setTitle(text("Ctr2"));
    Label1->setText(text("Ctr7"));
    Label2->setText(text("Ctr8"));
    Label3->setText(text("Ctr9"));
    Label8->setText(text("Ctr10"));
    chkHnum->setText(text("Ctr3"));
    chkVNum->setText(text("Ctr4"));
    cmdDefault->setText(text("Ctr11"));
    // The OK caption comes from the shared system section instead of this window's section.
    cmdOk->setText(ctx_.loadStr(QStringLiteral("system"), QStringLiteral("BtnOk")));
}

// Loading the stored values changes no setting: the boxes take them without
// their change handling.
void frmSysInfo::Form_Activate()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Activate(frmsysinfo)"));
    for (int i = 0; i < 4; ++i) {
        const auto which = static_cast<ChartColour>(i);
        box(which)->setColour(settings_.colour(which));
    }
    // The blockers last until the end of the method. While they hold, setText and setCurrentIndex
    // trigger none of the handlers that would store these values again.
    const QSignalBlocker blockH(chkHnum);
    const QSignalBlocker blockV(chkVNum);
    const QSignalBlocker blockName(txtCoName);
    const QSignalBlocker blockLine(cmbLine);
    const QSignalBlocker blockHNum(txtHNum);
    const QSignalBlocker blockVNum(txtVNum);
    // Each conversion runs in its own attempt on the error scope.
    err.attempt([&] { chkHnum->setChecked(platform::vb::CInt(settings_.showH()) != 0); });
    err.attempt([&] { chkVNum->setChecked(platform::vb::CInt(settings_.showV()) != 0); });
    txtCoName->setText(settings_.companyName(ctx_.loadStr(QStringLiteral("system"), QStringLiteral("CoName"))));
    err.attempt([&] {
        // With the six line styles, only indexes 0 to 5 are valid; a stored 6 or -1 throws
        // InvalidPropertyValue inside the attempt, and the current selection stays as it is.
        const qint16 index = platform::vb::CInt(settings_.gridType());
        if (index < 0 || index >= cmbLine->count()) {
            throw platform::VbException(platform::vberr::InvalidPropertyValue);
        }
        cmbLine->setCurrentIndex(index);
    });
    txtHNum->setText(settings_.hNum());
    txtVNum->setText(settings_.vNum());
}

ColourBox* frmSysInfo::box(ChartColour which) const
{
    // Grid, and any value outside the first three cases, falls through to picGrid.
    switch (which) {
    case ChartColour::Back:
        return picBakColor;
    case ChartColour::Text:
        return picFrontColor;
    case ChartColour::Curve:
        return picOpColor;
    case ChartColour::Grid:
        break;
    }
    return picGrid;
}

platform::OleColor frmSysInfo::boxColour(ChartColour which) const
{
    return box(which)->colour();
}

QString frmSysInfo::handlerName(ChartColour which)
{
    // Indexed by the enum value, so it depends on the same 0 to 3 order as buildControls.
    static const char* names[4] = {"picBakColor_Click", "picFrontColor_Click", "picOpColor_Click", "picGrid_Click"};
    return QString::fromLatin1(names[int(which)]);
}

void frmSysInfo::colourBox_Click(ChartColour which)
{
    ErrorScope err(ctx_.prompts, handlerName(which));
    // The dialog opens on the last chosen colour with the kept custom colours. chosen_ changes
    // only when a colour is returned.
    if (const auto colour = ctx_.prompts.chooseColor(chosen_, custom_)) {
        chosen_ = *colour;
        box(which)->setColour(*colour);
    }
    // A cancelled dialog stores the unchanged colour again.
    if (!settings_.setColour(which, box(which)->colour())) {
        err.raise(platform::vberr::PathFileAccessError);
    }
}

void frmSysInfo::cmdDefault_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdDefault_Click"));
    // These calls are not blocked, so the textChanged handlers store 10 for both grid counts. The
    // check boxes and the line style keep their values.
    txtHNum->setText(QStringLiteral("10"));
    txtVNum->setText(QStringLiteral("10"));
    // Each default colour is shown and then stored, the grid colour included although its frame is
    // hidden.
    for (const ChartColour which : {ChartColour::Back, ChartColour::Curve, ChartColour::Text, ChartColour::Grid}) {
        const platform::OleColor colour = DisplaySettings::defaultColour(which);
        box(which)->setColour(colour);
        if (!settings_.setColour(which, colour)) {
            err.raise(platform::vberr::PathFileAccessError);
        }
    }
}

void frmSysInfo::cmdOk_Click()
{
    // The values are stored already, so OK only closes.
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdOk_Click"));
    close();
}

} // namespace strevant::admin

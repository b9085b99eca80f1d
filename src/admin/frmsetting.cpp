/*
 * Lets the operator view and change three control options held by a ControlOptions object: the
 * yield-point method, the debug switch and whether the length after fracture is asked. The
 * constructor builds the controls with their default choices, and Form_Load then checks the
 * buttons that match the stored settings. Each frame's set button writes only its own option
 * through ControlOptions. report turns a failed write into a path/file access error box labelled
 * with the handler's name.
 */
#include "admin/frmsetting.h"

#include "admin/admincontext.h"
#include "device/devicestate.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace strevant::admin {

using platform::ErrorScope;

// The parent falls back to the context's owner when none is given; the controls must exist before
// Form_Load checks them.
frmSetting::frmSetting(AdminContext& context, ControlOptions& options, QWidget* parent)
    : QDialog(parent != nullptr ? parent : context.owner), ctx_(context), options_(options)
{
    buildControls();
    Form_Load();
}

frmSetting::~frmSetting() = default;

void frmSetting::buildControls()
{
    platform::makeFixedDialog(*this, QStringLiteral("frmSetting"), QStringLiteral("控制参数设定"), 12015, 6120);
    // Each option gets a 1800 x 330 rectangle; the caption-less ones are then narrowed to 300 and
    // carry a separate label beside them.
    const auto option = [](QWidget* parent, const char* name, const QString& caption, int left, int top) {
        return platform::addOption(parent, QString::fromLatin1(name), caption, platform::twipsRect(left, top, 1800, 330));
    };

    auto* yield = platform::addFrame(this, QStringLiteral("Frame1"), QStringLiteral("屈服点判定："),
                                platform::twipsRect(240, 240, 5520, 5040));
    auto* noExt = platform::addFrame(yield, QStringLiteral("Frame4"), QStringLiteral("不带引伸计"),
                                platform::twipsRect(240, 360, 2400, 2640));
    Option1 = option(noExt, "Option1", QStringLiteral("光伏专用"), 240, 420);
    Option2 = option(noExt, "Option2", QStringLiteral("明显拐点"), 240, 960);
    Option3 = option(noExt, "Option3", QStringLiteral("曲线斜率"), 240, 1500);
    Option11 = option(noExt, "Option11", QString(), 240, 2040);
    Option11->resize(platform::twipsRect(0, 0, 300, 330).size());
    platform::addLabel(noExt, QStringLiteral("Label1"), QStringLiteral("拟合"), platform::twipsRect(600, 2080, 1200, 330));
    // Option1 stays checked when the stored YieldMethod lies outside 1 to 4.
    Option1->setChecked(true);
    auto* ext = platform::addFrame(yield, QStringLiteral("Frame5"), QStringLiteral("引伸计类型"),
                              platform::twipsRect(2880, 360, 2400, 2640));
    Option4 = option(ext, "Option4", QStringLiteral("A型"), 240, 420);
    Option5 = option(ext, "Option5", QStringLiteral("B型"), 240, 960);
    Option6 = option(ext, "Option6", QStringLiteral("进口"), 240, 1500);
    Option4->setChecked(true);
    Command1 = platform::addButton(yield, QStringLiteral("Command1"), QStringLiteral("设定"),
                              platform::twipsRect(3960, 4320, 1215, 435));

    auto* debug = platform::addFrame(this, QStringLiteral("Frame2"), QStringLiteral("调试使能"),
                                platform::twipsRect(6000, 240, 5775, 2400));
    Option7 = option(debug, "Option7", QStringLiteral("打开"), 480, 600);
    Option8 = option(debug, "Option8", QStringLiteral("关闭"), 480, 1200);
    Option7->setChecked(true);
    Command2 = platform::addButton(debug, QStringLiteral("Command2"), QStringLiteral("设定"),
                              platform::twipsRect(4200, 1680, 1215, 435));

    auto* length = platform::addFrame(this, QStringLiteral("Frame3"), QStringLiteral("手动输入断后长度"),
                                 platform::twipsRect(6000, 2880, 5775, 2400));
    Option9 = option(length, "Option9", QString(), 480, 600);
    Option9->resize(platform::twipsRect(0, 0, 300, 330).size());
    platform::addLabel(length, QStringLiteral("Label2"), QStringLiteral("打开"), platform::twipsRect(840, 640, 1200, 330));
    Option10 = option(length, "Option10", QString(), 480, 1200);
    Option10->resize(platform::twipsRect(0, 0, 300, 330).size());
    platform::addLabel(length, QStringLiteral("Label3"), QStringLiteral("关闭"), platform::twipsRect(840, 1240, 1200, 330));
    Option10->setChecked(true);
    Command3 = platform::addButton(length, QStringLiteral("Command3"), QStringLiteral("设定"),
                              platform::twipsRect(4200, 1680, 1215, 435));

    cmdClose = platform::addButton(this, QStringLiteral("cmdClose"), QStringLiteral("关闭"),
                              platform::twipsRect(10560, 5460, 1215, 435));

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

void frmSetting::Form_Load()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Load"));
    const device::DeviceSettings& s = options_.settings();
    // The array position maps YieldMethod 1 to 4 onto Option1, Option2, Option3 and Option11, so a
    // stored 3 checks Option3 and a stored 4 checks the fitting button Option11.
    QRadioButton* yield[] = {Option1, Option2, Option3, Option11};
    if (s.YieldMethod >= 1 && s.YieldMethod <= 4) {
        yield[s.YieldMethod - 1]->setChecked(true);
    }
    (s.Qovdebug == 1 ? Option7 : Option8)->setChecked(true);
    (s.AskBreakLength == 1 ? Option9 : Option10)->setChecked(true);
}

void frmSetting::report(const char* handler, ControlOptions::Result result)
{
    // The scope is named after the handler, so the error box of a failed write tells which set
    // button caused it; any other result shows nothing.
    ErrorScope err(ctx_.prompts, QString::fromLatin1(handler));
    if (result == ControlOptions::Result::WriteFailed) {
        err.raise(platform::vberr::PathFileAccessError);
    }
}

void frmSetting::Command1_Click()
{
    // Writes the 1-based position of the first checked button: Option11 checked gives
    // setYieldMethod(4). When no button is checked, nothing is written.
    QRadioButton* yield[] = {Option1, Option2, Option3, Option11};
    for (int i = 0; i < 4; ++i) {
        if (yield[i]->isChecked()) {
            report("Command1_Click", options_.setYieldMethod(static_cast<qint16>(i + 1)));
            return;
        }
    }
}

void frmSetting::Command2_Click()
{
    // The write happens only when one button of the pair is checked; Option7 checked means the
    // debug switch is on, Option8 checked means off.
    if (Option7->isChecked() || Option8->isChecked()) {
        report("Command2_Click", options_.setDebug(Option7->isChecked()));
    }
}

void frmSetting::Command3_Click()
{
    // Option9 checked asks for the length after fracture; Option10 checked turns the question off.
    if (Option9->isChecked() || Option10->isChecked()) {
        report("Command3_Click", options_.setAskBreakLength(Option9->isChecked()));
    }
}

void frmSetting::cmdClose_Click()
{
    // The scope only wraps the close, with this handler's name.
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdClose_Click"));
    close();
}

} // namespace strevant::admin

/*
 * Edits the serial-port settings. The five drop-down lists are filled with fixed choices and the
 * stored settings are chosen in them. When a language file is present, the port list is then
 * replaced by the ports the PortSource reports. Save writes what the lists hold through
 * ctx_.folder and closes with accept; Cancel closes with reject.
 */
#include "admin/frmcomset.h"

#include "admin/admincontext.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace strevant::admin {

using platform::ErrorScope;

namespace {
const QString Section = QStringLiteral("Comset");

// The entry of the text, or nothing chosen when the list has none.
void chooseStored(QComboBox* list, const QString& text)
{
    if (!platform::chooseItem(list, text)) {
        list->setCurrentIndex(-1);
    }
}
} // namespace

// An empty PortSource falls back to systemPorts, so ports_ can always be called.
frmComset::frmComset(AdminContext& context, PortSource ports, QWidget* parent)
    : QDialog(parent != nullptr ? parent : context.owner), ctx_(context),
      ports_(ports ? std::move(ports) : PortSource(systemPorts))
{
    buildControls();
    Form_Load();
}

frmComset::~frmComset() = default;

void frmComset::buildControls()
{
    platform::makeFixedDialog(*this, QStringLiteral("frmComset"), QStringLiteral("串口设置"), 6210, 4230);
    Frame1 = platform::addFrame(this, QStringLiteral("Frame1"), QStringLiteral("串口设置"), platform::twipsRect(120, 120, 3135, 3375));
    // Each row puts its label 40 twips below its list's top so the texts line up, and starts with
    // no entry chosen.
    const auto row = [this](QLabel*& label, QComboBox*& list, const char* labelName, const char* listName,
                            const QString& caption, int top, const QStringList& entries) {
        label = platform::addLabel(Frame1, QString::fromLatin1(labelName), caption, platform::twipsRect(240, top + 40, 1200, 300));
        list = platform::addDropDownList(Frame1, QString::fromLatin1(listName), platform::twipsRect(1440, top, 1455, 315));
        list->addItems(entries);
        list->setCurrentIndex(-1);
    };
    QStringList com;
    // Fixed names COM1 to COM16, until CommandRead232 swaps in the ports the source reports.
    for (int n = 1; n <= 16; ++n) {
        com << QStringLiteral("COM%1").arg(n);
    }
    row(Label1, cmbcom, "Label1", "cmbcom", QStringLiteral("串口号："), 360, com);
    row(Label2, cmdFrequ, "Label2", "cmdFrequ", QStringLiteral("波特率："), 960,
        {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
         QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")});
    row(Label5, cmddata, "Label5", "cmddata", QStringLiteral("数据位："), 1560,
        {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    row(Label3, cmbadjust, "Label3", "cmbadjust", QStringLiteral("奇偶校验："), 2160,
        {QStringLiteral("Even"), QStringLiteral("Mark"), QStringLiteral("None"), QStringLiteral("Odd"),
         QStringLiteral("Space")});
    row(Label4, cmdstop, "Label4", "cmdstop", QStringLiteral("停止位："), 2760,
        {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(platform::twipsRect(3375, 240, 2715, 3255));

    cmdsave = platform::addButton(this, QStringLiteral("cmdsave"), QStringLiteral("确定"), platform::twipsRect(1800, 3660, 1215, 405));
    cmdsave->setDefault(true);
    cmdcancel = platform::addButton(this, QStringLiteral("cmdcancel"), QStringLiteral("取消"),
                               platform::twipsRect(3360, 3660, 1215, 405));
    connect(cmdsave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });
}

void frmComset::Form_Load()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Load"));
    // A stored value that is not among the fixed choices leaves its list with nothing chosen.
    const CommSettings stored = readCommSettings(ctx_.sub);
    chooseStored(cmbcom, stored.COM);
    chooseStored(cmdFrequ, stored.Frequency);
    chooseStored(cmbadjust, stored.Check);
    chooseStored(cmdstop, stored.StopBit);
    chooseStored(cmddata, stored.DataBit);
    // Without a language file the built-in captions stay, and the port list keeps COM1 to COM16
    // with the stored choice.
    if (!ctx_.hasLanguageFile()) {
        return;
    }
    const QString title = ctx_.loadStr(Section, QStringLiteral("Ctr1"));
    setWindowTitle(title);
    Frame1->setTitle(title);
    Label1->setText(ctx_.loadStr(Section, QStringLiteral("Ctr6")));
    Label2->setText(ctx_.loadStr(Section, QStringLiteral("Ctr5")));
    Label5->setText(ctx_.loadStr(Section, QStringLiteral("Ctr2")));
    Label3->setText(ctx_.loadStr(Section, QStringLiteral("Ctr4")));
    cmdsave->setText(ctx_.loadStr(QStringLiteral("system"), QStringLiteral("BtnOk")));
    cmdcancel->setText(ctx_.loadStr(QStringLiteral("system"), QStringLiteral("BtnCancel")));
    // This runs after the stored port was chosen and rebuilds the list, so the first reported port
    // is selected in place of the stored one.
    CommandRead232();
}

void frmComset::CommandRead232()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("CommandRead232"));
    const std::optional<QStringList> ports = ports_();
    // When the ports cannot be read, a message appears and both lists keep their contents.
    if (!ports) {
        ctx_.prompts.message(QStringLiteral("Cannot open key"), platform::MsgIcon::None,
                             platform::ProgramName);
        return;
    }
    cmbcom->clear();
    List1->clear();
    for (int i = 0; i < ports->size(); ++i) {
        // List1 numbers the ports from 1: with ports "COM3" and "COM5" it shows "1: COM3" and "2:
        // COM5".
        List1->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(ports->at(i)));
        cmbcom->addItem(ports->at(i));
    }
    cmbcom->setCurrentIndex(ports->isEmpty() ? -1 : 0);
}

CommSettings frmComset::chosen() const
{
    // A list with nothing chosen gives an empty string, not its current text.
    const auto text = [](const QComboBox* list) { return list->currentIndex() < 0 ? QString() : list->currentText(); };
    return CommSettings{text(cmbcom), text(cmdFrequ), text(cmbadjust), text(cmdstop), text(cmddata)};
}

void frmComset::cmdSave_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdSave_Click"));
    // A missing folder is treated like a failed write; both raise PathFileAccessError.
    if (ctx_.folder == nullptr || !writeCommSettings(*ctx_.folder, chosen())) {
        // Not stored: the window stays open.
        err.raise(platform::vberr::PathFileAccessError);
        return;
    }
    accept();
}

void frmComset::cmdcancel_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdcancel_Click"));
    reject();
}

} // namespace strevant::admin

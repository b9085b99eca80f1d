/*
 * Edits the test standards through StandardTable. The list shows every standard, and a click
 * copies one into the controls. cmdAdd_Click clears the controls and starts an adding state that
 * lasts until Save. That state is not a field but the disabled Add button, which isAdding reads;
 * cmdSave_Click inserts only in that state and only after ChkResule accepts the controls. The
 * control-mode list decides which of the displacement and load options and boxes can be used, and
 * the auto-save box is kept in the settings store, read on each activation and written on each
 * click.
 */
#include "setup/frmstabdard.h"

#include "core/dbconnection.h"
#include "platform/activation.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "platform/controls.h"
#include "setup/setupcontext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace strevant::setup {

namespace vb = platform::vb;
using platform::ErrorScope;
using platform::addButton;
using platform::addCheckBox;
using platform::addDropDownList;
using platform::addFrame;
using platform::addLabel;
using platform::addOption;
using platform::addReportList;
using platform::addTextBox;
using platform::chooseItem;
using platform::showStoredItem;
using platform::makeFixedDialog;
using platform::setColumns;
using platform::twipsRect;
using platform::MsgIcon;
using platform::VbException;

namespace {

// Section of the language file for this window's own texts.
const QString Section = QStringLiteral("Stabdard");

// Setting a drop-down list to a text it does not hold.
// List columns after the number, as (field, header key, width in twips).
struct ListColumn {
    const char* field;
    const char* key;
    int width;
};
// Thirteen list columns with the number first. RefishShow reads each field by name into the column
// at its index, and ListView_ItemClick reads the columns back by the same indices.
constexpr ListColumn Columns[] = {
    {"stNum", "Ctr17", 600},       {"stName", "Ctr4", 1200},     {"stcontrl", "Ctr5", 1000},
    {"stType", "Ctr6", 1000},      {"stNullsp", "Ctr18", 1000},  {"stRunsp", "Ctr13", 1000},
    {"stReturnsp", "Ctr14", 1000}, {"stTimlen", "Ctr16", 1000},  {"stdwy", "Ctr10", 1000},
    {"stdhz", "Ctr9", 1000},       {"stybzjl", "Ctr15", 1440},   {"stylzjl", "Ctr12", 1440},
    {"stMulTest", "Ctr8", 1000},
};

// The number a list row shows, kept with the row for the collision check.
constexpr int NumberRole = Qt::UserRole;

QString trimmed(const QLineEdit* box)
{
    return box->text().trimmed();
}

} // namespace

frmStabdard::frmStabdard(SetupContext& context, QWidget* parent) : QDialog(parent), ctx_(context)
{
    buildControls();
    connectEvents();
    // The watcher is handed Form_Activate to call, and it is set up before Form_Load fills the
    // controls.
    activation_ = new platform::ActivationWatcher(this, [this] { Form_Activate(); });
    Form_Load();
}

frmStabdard::~frmStabdard() = default;

void frmStabdard::buildControls()
{
    makeFixedDialog(*this, QStringLiteral("frmStabdard"), QStringLiteral("系统测试标准"), 9870, 6390);

    Frame1 = addFrame(this, QStringLiteral("Frame1"), QStringLiteral("基本资料"), twipsRect(120, 120, 3735, 3135));
    Label4 = addLabel(Frame1, QStringLiteral("Label4"), QStringLiteral("测试编号"), twipsRect(240, 420, 1095, 255));
    txtNum = addTextBox(Frame1, QStringLiteral("txtNum"), twipsRect(1380, 360, 2175, 315));
    Label1 = addLabel(Frame1, QStringLiteral("Label1"), QStringLiteral("标准名称"), twipsRect(240, 900, 1095, 255));
    txtSatand = addTextBox(Frame1, QStringLiteral("txtSatand"), twipsRect(1380, 840, 2175, 315));
    Label2 = addLabel(Frame1, QStringLiteral("Label2"), QStringLiteral("控制模式"), twipsRect(240, 1380, 1095, 255));
    cmbcontrl = addDropDownList(Frame1, QStringLiteral("cmbcontrl"), twipsRect(1380, 1320, 2175, 315));
    Label3 = addLabel(Frame1, QStringLiteral("Label3"), QStringLiteral("负载种类"), twipsRect(240, 1860, 1095, 255));
    cmbType = addDropDownList(Frame1, QStringLiteral("cmbType"), twipsRect(1380, 1800, 2175, 315));
    chkAtuoSave = addCheckBox(Frame1, QStringLiteral("chkAtuoSave"), QStringLiteral("自动保存数据"),
                              twipsRect(240, 2520, 3315, 315));

    Frame2 = addFrame(this, QStringLiteral("Frame2"), QStringLiteral("控制参数"), twipsRect(3975, 120, 5775, 3135));
    // Left column: label or option 240, box 1500, unit 2460; right column 3000, 4200, 5100.
    Option1 = addOption(Frame2, QStringLiteral("Option1"), QStringLiteral("定位移"), twipsRect(240, 375, 1215, 285));
    txtdwy = addTextBox(Frame2, QStringLiteral("txtdwy"), twipsRect(1500, 360, 900, 315));
    Label13 = addLabel(Frame2, QStringLiteral("Label13"), QStringLiteral("mm"), twipsRect(2460, 420, 495, 255));
    Option2 = addOption(Frame2, QStringLiteral("Option2"), QStringLiteral("定荷重"), twipsRect(3000, 375, 1155, 285));
    txtdhz = addTextBox(Frame2, QStringLiteral("txtdhz"), twipsRect(4200, 360, 855, 315));
    Label9 = addLabel(Frame2, QStringLiteral("Label9"), QStringLiteral("Kg"), twipsRect(5100, 420, 555, 255));

    Label16 = addLabel(Frame2, QStringLiteral("Label16"), QStringLiteral("空载速度"), twipsRect(240, 900, 1215, 255));
    txtNullsp = addTextBox(Frame2, QStringLiteral("txtNullsp"), twipsRect(1500, 840, 900, 315));
    Label15 = addLabel(Frame2, QStringLiteral("Label15"), QStringLiteral("kg"), twipsRect(2460, 900, 495, 255));
    Label10 = addLabel(Frame2, QStringLiteral("Label10"), QStringLiteral("持续时间"), twipsRect(3000, 900, 1155, 255));
    txtcssj = addTextBox(Frame2, QStringLiteral("txtcssj"), twipsRect(4200, 840, 855, 315));
    Label12 = addLabel(Frame2, QStringLiteral("Label12"), QStringLiteral("Sec"), twipsRect(5100, 900, 555, 255));

    Label7 = addLabel(Frame2, QStringLiteral("Label7"), QStringLiteral("运行速度"), twipsRect(240, 1380, 1215, 255));
    txtRunsp = addTextBox(Frame2, QStringLiteral("txtRunsp"), twipsRect(1500, 1320, 900, 315));
    Label11 = addLabel(Frame2, QStringLiteral("Label11"), QStringLiteral("mm/min"), twipsRect(2460, 1380, 540, 255));
    Label5 = addLabel(Frame2, QStringLiteral("Label5"), QStringLiteral("应变速率"), twipsRect(3000, 1380, 1155, 255));
    txtybzjl = addTextBox(Frame2, QStringLiteral("txtybzjl"), twipsRect(4200, 1320, 1455, 315));

    Label8 = addLabel(Frame2, QStringLiteral("Label8"), QStringLiteral("回归速度"), twipsRect(240, 1860, 1215, 255));
    txtReturnsp = addTextBox(Frame2, QStringLiteral("txtReturnsp"), twipsRect(1500, 1800, 900, 315));
    Label14 = addLabel(Frame2, QStringLiteral("Label14"), QStringLiteral("mm/min"), twipsRect(2460, 1860, 540, 255));
    Label6 = addLabel(Frame2, QStringLiteral("Label6"), QStringLiteral("应力速率"), twipsRect(3000, 1860, 1155, 255));
    txtylzjl = addTextBox(Frame2, QStringLiteral("txtylzjl"), twipsRect(4200, 1800, 1455, 315));

    Label17 = addLabel(Frame2, QStringLiteral("Label17"), QStringLiteral("注：如果回归速度为0则需要手动回归"),
                       twipsRect(240, 2400, 3495, 615));
    chkContinue = addCheckBox(Frame2, QStringLiteral("chkContinue"), QStringLiteral("连续测试"),
                              twipsRect(3960, 2520, 1695, 315));

    // The strain and stress rates cannot be typed into.
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(txtybzjl), static_cast<QWidget*>(Label6),
                       static_cast<QWidget*>(txtylzjl)}) {
        // These four stay disabled in every mode; cmbcontrl_Click disables them again each time it
        // runs.
        w->setEnabled(false);
    }
    // Displacement is the starting choice, so the load box starts disabled.
    Option1->setChecked(true);
    txtdhz->setEnabled(false);

    ListView = addReportList(this, QStringLiteral("ListView"), twipsRect(120, 3360, 9630, 2400));
    // There are no columns until Form_Load sets them from the language file; without one the list
    // has no columns and is never filled.
    ListView->setColumnCount(0);

    cmdAdd = addButton(this, QStringLiteral("cmdAdd"), QStringLiteral("新增"), twipsRect(4440, 5880, 1215, 375));
    cmdDelete = addButton(this, QStringLiteral("cmdDelete"), QStringLiteral("删除"), twipsRect(5760, 5880, 1215, 375));
    cmdSave = addButton(this, QStringLiteral("cmdSave"), QStringLiteral("保存"), twipsRect(7080, 5880, 1215, 375));
    cmdSave->setEnabled(false); // until 新增
    cmdClose = addButton(this, QStringLiteral("cmdClose"), QStringLiteral("关闭"), twipsRect(8400, 5880, 1215, 375));
}

void frmStabdard::connectEvents()
{
    connect(ListView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ListView_ItemClick(item); });
    // currentIndexChanged fires on any index change, by the user or by code, so code that must not
    // rearrange the layout sets the index under a QSignalBlocker.
    connect(cmbcontrl, &QComboBox::currentIndexChanged, this, [this] { cmbcontrl_Click(); });
    connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // clicked fires only on user clicks, not on the setChecked in Form_Activate, so activation
    // never writes the setting.
    connect(chkAtuoSave, &QCheckBox::clicked, this, [this] { chkAtuoSave_Click(); });
}

void frmStabdard::Form_Load()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Load(frmStabdard)"));
    // Without a language file nothing below runs: the built-in texts stay, the list gets no
    // columns and is not filled, and both drop-down lists stay empty.
    if (!ctx_.languageFileExists()) {
        return;
    }
    err.attempt([&] {
        const auto text = [&](const char* key) { return ctx_.loadStr(Section, QString::fromLatin1(key)); };
        const auto shared = [&](const char* key) {
            return ctx_.loadStr(QStringLiteral("system"), QString::fromLatin1(key));
        };
        setWindowTitle(text("Ctr1"));
        Frame1->setTitle(text("Ctr2"));
        Label4->setText(text("Ctr3"));
        Label1->setText(text("Ctr4"));
        Label2->setText(text("Ctr5"));
        Label3->setText(text("Ctr6"));
        chkAtuoSave->setText(text("Ctr29"));
        Frame2->setTitle(text("Ctr7"));
        Option1->setText(text("Ctr10"));
        Option2->setText(text("Ctr9"));
        Label16->setText(text("Ctr18"));
        Label10->setText(text("Ctr16"));
        Label7->setText(text("Ctr13"));
        Label5->setText(text("Ctr15"));
        Label8->setText(text("Ctr14"));
        Label6->setText(text("Ctr12"));
        Label17->setText(text("Ctr11"));
        chkContinue->setText(text("Ctr8"));
        cmdAdd->setText(shared("BtnAdd"));
        cmdDelete->setText(shared("BtnDel"));
        cmdSave->setText(shared("Save"));
        cmdClose->setText(shared("BtnClose"));

        QStringList headers;
        QList<int> widths;
        for (const ListColumn& c : Columns) {
            headers << text(c.key);
            widths << c.width;
        }
        ListView->clear();
        setColumns(ListView, headers, widths);
    });

    // Runs even when loading the texts failed.
    RefishShow();

    err.attempt([&] {
        // Blocked so that filling the mode list and clearing its choice do not run
        // cmbcontrl_Click.
        const QSignalBlocker blockMode(cmbcontrl);
        const QSignalBlocker blockType(cmbType);
        // The mode entries use keys Ctr9 and Ctr10, the same keys as Option2 and Option1, so
        // cmbcontrl_Click can compare the chosen text with Option1's caption.
        cmbcontrl->addItem(ctx_.loadStr(Section, QStringLiteral("Ctr9")));
        cmbcontrl->addItem(ctx_.loadStr(Section, QStringLiteral("Ctr10")));
        cmbType->addItem(ctx_.loadStr(Section, QStringLiteral("Ctr27")));
        cmbType->addItem(ctx_.loadStr(Section, QStringLiteral("Ctr28")));
        cmbcontrl->setCurrentIndex(-1);
        cmbType->setCurrentIndex(-1);
    });
}

void frmStabdard::Form_Activate()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Activate"));
    err.attempt([&] {
        // A missing value reads as 0. Only a value whose Val is 1 checks the box, so 1.0 does and
        // yes does not.
        const QString stored = ctx_.settings.read(QStringLiteral("Settings"), QStringLiteral("AtuoSave"),
                                                  QStringLiteral("0"));
        chkAtuoSave->setChecked(vb::Val(stored) == 1);
    });
    // Each activation shows the first standard again, replacing whatever the controls held.
    if (ListView->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = ListView->topLevelItem(0);
        ListView->setCurrentItem(first);
        ListView_ItemClick(first);
    }
}

void frmStabdard::ListView_ItemClick(QTreeWidgetItem* item)
{
    ErrorScope err(ctx_.prompts, QStringLiteral("ListView_ItemClick"));
    if (item == nullptr) {
        return;
    }
    txtNum->setText(item->text(0));
    txtSatand->setText(item->text(1));
    // chooseItem changes the index with signals on, so a listed mode runs cmbcontrl_Click, which
    // clears one of the two value boxes; that is why both boxes are filled only after this line.
    if (!chooseItem(cmbcontrl, item->text(2))) {
        // A mode this language does not list: none shown, the layout kept.
        const QSignalBlocker blockMode(cmbcontrl);
        cmbcontrl->setCurrentIndex(-1);
    }
    showStoredItem(cmbType, item->text(3));
    txtNullsp->setText(item->text(4));
    txtRunsp->setText(item->text(5));
    txtReturnsp->setText(item->text(6));
    txtcssj->setText(item->text(7));
    txtdwy->setText(item->text(8));
    txtdhz->setText(item->text(9));
    txtybzjl->setText(item->text(10));
    txtylzjl->setText(item->text(11));
    // Only YES checks the box, matching the YES or NO that cmdSave_Click writes.
    chkContinue->setChecked(item->text(12) == QLatin1String("YES"));
}

void frmStabdard::cmbcontrl_Click()
{
    for (QWidget* w : {static_cast<QWidget*>(txtybzjl), static_cast<QWidget*>(txtylzjl),
                       static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label6)}) {
        w->setEnabled(false);
    }
    // Choosing the Ctr10 entry matches Option1, whose caption has the same key, and selects
    // displacement; any other text, an empty one included, selects load.
    if (cmbcontrl->currentText() == Option1->text()) {
        txtdwy->setEnabled(true);
        Option1->setEnabled(true);
        Option1->setChecked(true);
        txtdhz->setEnabled(false);
        Option2->setEnabled(false);
        // Option1_Click clears the load box here, and Option2_Click in the other branch clears the
        // displacement box.
        Option1_Click();
    } else {
        txtdwy->setEnabled(false);
        Option1->setEnabled(false);
        txtdhz->setEnabled(true);
        Option2->setEnabled(true);
        Option2->setChecked(true);
        Option2_Click();
    }
}

void frmStabdard::Option1_Click()
{
    txtdhz->setEnabled(false);
    // Clearing the unused box means cmdSave_Click stores an empty text for the value that does not
    // apply.
    txtdhz->clear();
    txtdwy->setEnabled(true);
}

void frmStabdard::Option2_Click()
{
    txtdhz->setEnabled(true);
    txtdwy->setEnabled(false);
    txtdwy->clear();
}

void frmStabdard::cmdAdd_Click()
{
    // Clears ten boxes and the continue box; the auto-save box and the option layout stay as
    // shown.
    for (QLineEdit* box : {txtNum, txtSatand, txtdhz, txtdwy, txtNullsp, txtcssj, txtRunsp, txtReturnsp, txtybzjl,
                           txtylzjl}) {
        box->clear();
    }
    chkContinue->setChecked(false);
    {
        // The layout stays as it is until a mode is chosen.
        const QSignalBlocker blockMode(cmbcontrl);
        cmbcontrl->setCurrentIndex(-1);
    }
    cmbType->setCurrentIndex(-1);
    // A disabled Add button is the adding state that isAdding and cmdSave_Click test;
    // cmdSave_Click enables it again.
    cmdAdd->setEnabled(false);
    cmdSave->setEnabled(true);
}

bool frmStabdard::isAdding() const
{
    return !cmdAdd->isEnabled();
}

void frmStabdard::refuse(QWidget* control, const QString& key)
{
    // The focus moves before the message box, so the refused control has it when the box closes.
    control->setFocus();
    ctx_.prompts.message(ctx_.loadStr(Section, key), MsgIcon::Critical,
                         ctx_.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")));
}

bool frmStabdard::ChkResule()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("ChkResule"));
    bool accepted = false;
    err.attempt([&] {
        // Val reads the leading number, so an empty or non-numeric text gives 0 and is refused
        // with Ctr20, the same message as a taken number.
        const double number = vb::Val(txtNum->text());
        if (number == 0) {
            refuse(txtNum, QStringLiteral("Ctr20"));
            return;
        }
        // A number or name that a listed standard has (the same value; names
        // without regard to case, as the table compares them).
        const QString name = trimmed(txtSatand);
        bool numberTaken = false;
        bool nameTaken = false;
        // One pass sets both flags over every listed row. The checks below then refuse in a fixed
        // order: number, empty name, taken name, mode, the chosen option's box, run speed.
        for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = ListView->topLevelItem(i);
            const QVariant listed = row->data(0, NumberRole);
            // The number stored by RefishShow is compared when present, otherwise the Val of the
            // shown text; for example typing 5 is refused when a listed row holds 5.
            const double rowNumber = listed.isValid() ? listed.toDouble() : vb::Val(row->text(0));
            numberTaken = numberTaken || rowNumber == number;
            nameTaken = nameTaken || QString::compare(row->text(1), name, Qt::CaseInsensitive) == 0;
        }
        if (numberTaken) {
            refuse(txtNum, QStringLiteral("Ctr20"));
            return;
        }
        if (name.isEmpty()) {
            refuse(txtSatand, QStringLiteral("Ctr21"));
            return;
        }
        if (nameTaken) {
            refuse(txtSatand, QStringLiteral("Ctr22"));
            return;
        }
        if (cmbcontrl->currentText().trimmed().isEmpty()) {
            refuse(cmbcontrl, QStringLiteral("Ctr23"));
            return;
        }
        // A missing type is filled with the first entry instead of being refused.
        if (cmbType->currentIndex() < 0 && cmbType->count() > 0) {
            cmbType->setCurrentIndex(0);
        }
        if (Option2->isChecked() && trimmed(txtdhz).isEmpty()) {
            refuse(txtdhz, QStringLiteral("Ctr24"));
            return;
        }
        if (Option1->isChecked() && trimmed(txtdwy).isEmpty()) {
            refuse(txtdwy, QStringLiteral("Ctr25"));
            return;
        }
        // An empty duration or return speed defaults to 0 instead of being refused, and the 0 is
        // written into the box so the insert reads it.
        if (trimmed(txtcssj).isEmpty()) {
            txtcssj->setText(QStringLiteral("0"));
        }
        if (trimmed(txtRunsp).isEmpty()) {
            refuse(txtRunsp, QStringLiteral("Ctr26"));
            return;
        }
        if (trimmed(txtReturnsp).isEmpty()) {
            txtReturnsp->setText(QStringLiteral("0"));
        }
        accepted = true;
    });
    return accepted;
}

void frmStabdard::cmdSave_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdSave_Click"));
    // Save does nothing outside the adding state.
    if (!isAdding()) {
        return;
    }
    if (!ChkResule()) {
        return;
    }
    try {
        // The values go in the order insert takes them, which differs from the list's column
        // order; the number is the Val of the box that ChkResule accepted.
        StandardTable(ctx_.db).insert({numberParam(vb::Val(txtNum->text())), trimmed(txtSatand),
                                       cmbcontrl->currentText().trimmed(), cmbType->currentText().trimmed(),
                                       trimmed(txtdhz), trimmed(txtdwy), trimmed(txtNullsp), trimmed(txtRunsp),
                                       trimmed(txtReturnsp), trimmed(txtcssj), trimmed(txtybzjl), trimmed(txtylzjl),
                                       chkContinue->isChecked() ? QStringLiteral("YES") : QStringLiteral("NO")});
    } catch (const VbException& e) {
        // A failed insert shows the error's description, and the lines below still end the adding
        // state and reload the list, as after a successful insert.
        ctx_.prompts.message(ctx_.loadStr(Section, QStringLiteral("Ctr19")) + QStringLiteral("\r\nError Info：") +
                                 e.error().description,
                             MsgIcon::Critical, QStringLiteral("错误信息"));
    }
    cmdAdd->setEnabled(true);
    cmdSave->setEnabled(false);
    RefishShow();
}

void frmStabdard::cmdDelete_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdDelete_Click"));
    // Only an empty number is refused, and with no message.
    if (trimmed(txtNum).isEmpty()) {
        txtNum->setFocus();
        return;
    }
    const bool deleted = err.attempt([&] {
        // The number is the Val of the box, as in ChkResule, so 7abc removes standard 7.
        StandardTable(ctx_.db).remove(numberParam(vb::Val(txtNum->text())));
    });
    if (deleted) {
        // The list shows the table: every row of the number is gone.
        RefishShow();
    }
}

void frmStabdard::cmdClose_Click()
{
    // Closes without writing anything; only cmdSave_Click and cmdDelete_Click change the table.
    done(QDialog::Rejected);
}

void frmStabdard::chkAtuoSave_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("chkAtuoSave_Click"));
    // Written on every user click, so the stored setting follows the box at once.
    const QString value = chkAtuoSave->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (!ctx_.settings.write(QStringLiteral("Settings"), QStringLiteral("AtuoSave"), value)) {
        // A failed write is raised as a path or file access error through this procedure's scope.
        err.raise(platform::vberr::PathFileAccessError);
    }
}

void frmStabdard::RefishShow()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("RefishShow"));
    core::Recordset rs;
    // A failed query shows the system DataErr message and returns before the clear, so the list
    // keeps its old rows.
    try {
        rs = StandardTable(ctx_.db).all();
    } catch (const VbException&) {
        ctx_.prompts.message(ctx_.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")), MsgIcon::Critical,
                             ctx_.loadStr(QStringLiteral("system"), QStringLiteral("Errinfo")));
        return;
    }
    ListView->clear();
    err.attempt([&] {
        for (int row = 0; row < rs.RecordCount(); ++row) {
            auto* item = new QTreeWidgetItem;
            int column = 0;
            // Fields are read by name, so the table's own field order does not matter here.
            for (const ListColumn& c : Columns) {
                item->setText(column++, fieldText(rs.value(row, QString::fromLatin1(c.field))));
            }
            // Field 0 is kept as a number only when it arrives as an integer or a double; for any
            // other type ChkResule falls back to the shown text.
            const QVariant number = rs.value(row, 0);
            if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Double) {
                item->setData(0, NumberRole, number.toDouble());
            }
            ListView->addTopLevelItem(item);
        }
    });
    rs.Close();
}

} // namespace strevant::setup

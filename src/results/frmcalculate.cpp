/*
 * A dialog for viewing and editing the formula catalogue of the current language. Construction
 * builds the widgets at twip positions, wires the signals and runs Form_Load, which fills the
 * lvstgs table and the lstFum list from FormulaCatalogue and applies the language captions.
 * Clicking a row copies it into the edit boxes and sets whether txtNo is enabled. That enabled
 * state then serves as the permission for typing in the formula box, the digit keys, the formula
 * list and deletion. cmdAdd sets adding_ so that cmdSave inserts instead of updating, and ticking
 * a row writes its check state at once.
 */
#include "results/frmcalculate.h"

#include "core/clslvsb.h"
#include "core/language.h"
#include "core/modulesub.h"
#include "platform/controlhost.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"
#include "platform/screenunits.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "results/catalogue.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace strevant::results {

namespace vb = platform::vb;
using platform::ErrorScope;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::VbException;

using platform::addButton;
using platform::twipsRect;

namespace {

// These are the section names passed to loadStr: Calculate holds this dialog's texts, and system
// holds the shared titles and button captions.
const QString Section = QStringLiteral("Calculate");
const QString SystemSection = QStringLiteral("system");

// The check state a list item had when the program last set or saw it.
constexpr int CheckedRole = Qt::UserRole + 1;

// Captions of keypad keys 10 to 15, which are appended to the formula as written.
const char* const ControlCaptions[] = {".", "00", "+", "-", "*", "/"};

// List columns: built-in header, key, width in twips.
struct Column {
    const char* caption;
    const char* key;
    int width;
};
// Built-in header captions, which applyCaptions replaces with the language file entries under the
// listed keys. The widths go through twipsToPixels.
const Column Columns[] = {{"编号", "Ctr2", 600},
                          {"代号", "Ctr3", 561},
                          {"公式内容", "Ctr4", 1900},
                          {"名称描述", "Ctr5", 1800},
                          {"备注信息", "Ctr6", 3200}};

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

template <class W>
W* place(W* widget, const char* name, const QRect& rect)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(rect);
    return widget;
}

QLabel* addLabel(QWidget* parent, const char* name, const char* caption, const QRect& rect)
{
    auto* label = place(new QLabel(utf8(caption), parent), name, rect);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* addTextBox(QWidget* parent, const char* name, const QRect& rect)
{
    return place(new QLineEdit(parent), name, rect);
}

QString trimmed(const QLineEdit* box)
{
    return box->text().trimmed();
}

void appendTo(QLineEdit* box, const QString& text)
{
    box->setText(box->text() + text);
}

} // namespace

frmCalculate::frmCalculate(const ResultContext& context, QWidget* parent) : QDialog(parent), ctx_(context)
{
    buildControls();
    connectEvents();
    Form_Load();
}

frmCalculate::~frmCalculate() = default;

QString frmCalculate::loadStr(const QString& section, const QString& key) const
{
    return ctx_.sub.loadStr(section, key);
}

void frmCalculate::buildControls()
{
    setObjectName(QStringLiteral("frmCalculate"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(platform::ControlFont{}.toQFont());
    setWindowTitle(utf8("公式编辑器"));
    setFixedSize(platform::twipsToPixels(9870), platform::twipsToPixels(6615));

    lvstgs = place(new QTreeWidget(this), "lvstgs", twipsRect(120, 120, 9630, 3000));
    lvstgs->setRootIsDecorated(false);
    lvstgs->setItemsExpandable(false);
    lvstgs->setUniformRowHeights(true);
    lvstgs->setSelectionMode(QAbstractItemView::SingleSelection);
    lvstgs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvstgs->setAllColumnsShowFocus(true);
    lvstgs->setSortingEnabled(false);
    lvstgs->header()->setStretchLastSection(false);
    lvstgs->setColumnCount(int(std::size(Columns)));
    QStringList headers;
    for (const Column& c : Columns) {
        headers << utf8(c.caption);
    }
    lvstgs->setHeaderLabels(headers);
    for (int i = 0; i < int(std::size(Columns)); ++i) {
        lvstgs->setColumnWidth(i, platform::twipsToPixels(Columns[i].width));
    }

    Label1 = addLabel(this, "Label1", "编号", twipsRect(120, 3300, 900, 255));
    txtNo = addTextBox(this, "txtNo", twipsRect(1080, 3240, 735, 315));
    // txtNo starts disabled. Its enabled state is the edit permission checked by the key filter,
    // the digit keys, the formula list and delete.
    txtNo->setMaxLength(2);
    txtNo->setEnabled(false);
    Label2 = addLabel(this, "Label2", "代号", twipsRect(2040, 3300, 735, 255));
    txtEnName = addTextBox(this, "txtEnName", twipsRect(2820, 3240, 735, 315));
    txtEnName->setMaxLength(2);
    Label3 = addLabel(this, "Label3", "公式内容", twipsRect(120, 3750, 900, 255));
    txtResult = addTextBox(this, "txtResult", twipsRect(1080, 3690, 4560, 315));
    Label4 = addLabel(this, "Label4", "名称描述", twipsRect(120, 4200, 900, 255));
    txtChName = addTextBox(this, "txtChName", twipsRect(1080, 4140, 4560, 315));
    Label5 = addLabel(this, "Label5", "注释", twipsRect(120, 4650, 900, 255));
    txtNote = addTextBox(this, "txtNote", twipsRect(1080, 4590, 4560, 315));

    // Keypad: two rows of eight keys under the edit boxes.
    for (int i = 0; i < 16; ++i) {
        // i % 8 picks the column and i / 8 the row, so key 9 sits in column 1 of the second row.
        // Keys 0 to 9 are digits, and keys 10 to 15 take ControlCaptions.
        const QRect rect = twipsRect(1080 + (i % 8) * 570, 5070 + (i / 8) * 450, 540, 375);
        if (i < 10) {
            cmdnum[std::size_t(i)] =
                addButton(this, QStringLiteral("cmdnum(%1)").arg(i), QString::number(i), rect);
        } else {
            cmdContrl[std::size_t(i - 10)] = addButton(this, QStringLiteral("cmdContrl(%1)").arg(i - 10),
                                                       QString::fromLatin1(ControlCaptions[i - 10]), rect);
        }
    }

    Label6 = addLabel(this, "Label6", "公式名称及代号列表", twipsRect(5880, 3300, 3870, 255));
    lstFum = place(new QListWidget(this), "lstFum", twipsRect(5880, 3600, 3870, 2340));
    // Three columns: entries run down a column, then on to the next.
    lstFum->setFlow(QListView::TopToBottom);
    lstFum->setWrapping(true);
    lstFum->setResizeMode(QListView::Adjust);
    lstFum->setUniformItemSizes(true);
    // Each grid cell is one third of the list width less 4 pixels, and one text line plus 2 pixels
    // high.
    lstFum->setGridSize(QSize((lstFum->width() - 4) / 3, lstFum->fontMetrics().height() + 2));

    const int buttonTop = 6120;
    cmdAverage = addButton(this, QStringLiteral("cmdAverage"), utf8("校验"), twipsRect(3540, buttonTop, 1155, 375));
    cmdAdd = addButton(this, QStringLiteral("cmdAdd"), utf8("新增"), twipsRect(4800, buttonTop, 1155, 375));
    cmddel = addButton(this, QStringLiteral("cmddel"), utf8("删除"), twipsRect(6060, buttonTop, 1155, 375));
    cmdSave = addButton(this, QStringLiteral("cmdSave"), utf8("保存"), twipsRect(7320, buttonTop, 1155, 375));
    cmdok = addButton(this, QStringLiteral("cmdok"), utf8("关闭"), twipsRect(8580, buttonTop, 1155, 375));

    txtResult->installEventFilter(this);
}

void frmCalculate::connectEvents()
{
    connect(lvstgs, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lvstgs_ItemClick(item); });
    // itemChanged also fires for text edits and for items being built. filling_ skips rows that
    // addListRow is adding, and the CheckedRole comparison passes on only real toggles. The new
    // state is stored first, so a repeated signal does nothing.
    connect(lvstgs, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (filling_ || column != 0) {
            return;
        }
        const bool checked = item->checkState(0) == Qt::Checked;
        if (item->data(0, CheckedRole).toBool() != checked) {
            item->setData(0, CheckedRole, checked);
            lvstgs_ItemCheck(item);
        }
    });
    for (int i = 0; i < int(cmdnum.size()); ++i) {
        connect(cmdnum[std::size_t(i)], &QPushButton::clicked, this, [this, i] { cmdnum_Click(i); });
    }
    for (int i = 0; i < int(cmdContrl.size()); ++i) {
        connect(cmdContrl[std::size_t(i)], &QPushButton::clicked, this, [this, i] { cmdContrl_Click(i); });
    }
    connect(lstFum, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { lstFum_Click(item); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmddel, &QPushButton::clicked, this, [this] { cmddel_Click(); });
    connect(cmdok, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    connect(cmdAverage, &QPushButton::clicked, this, [this] { cmdAverage_Click(); });
}

bool frmCalculate::eventFilter(QObject* watched, QEvent* event)
{
    // Typing into the formula box needs the edit permission; every key that
    // would change its text is discarded without it.
    if (watched == txtResult && event->type() == QEvent::KeyPress && !txtNo->isEnabled()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Keys without text, such as the arrows and Home, still pass, so the text can still be
        // read and selected.
        if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
            key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut)) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QVariant frmCalculate::formulaNoOf(const QTreeWidgetItem* item)
{
    return item->data(0, FormulaNoRole);
}

QTreeWidgetItem* frmCalculate::addListRow(const QString& text, const QVariant& formulaNo, const QStringList& subItems,
                                          bool checked)
{
    // filling_ is saved and restored rather than cleared, so a call made while already filling
    // leaves it set.
    const bool wasFilling = filling_;
    filling_ = true;
    auto* item = new QTreeWidgetItem(QStringList{text} + subItems);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(0, FormulaNoRole, formulaNo);
    // CheckedRole is set before the check state, so the itemChanged that setCheckState may raise
    // finds nothing changed.
    item->setData(0, CheckedRole, checked);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    lvstgs->addTopLevelItem(item);
    filling_ = wasFilling;
    return item;
}

QTreeWidgetItem* frmCalculate::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = lvstgs->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void frmCalculate::clickFirstRow()
{
    // An empty list leaves the edit boxes as they are.
    if (QTreeWidgetItem* first = lvstgs->topLevelItem(0)) {
        lvstgs->setCurrentItem(first);
        lvstgs_ItemClick(first);
    }
}

void frmCalculate::hint(const char* key, MsgIcon icon)
{
    ctx_.prompts.message(loadStr(Section, QString::fromLatin1(key)), icon,
                         loadStr(SystemSection, QStringLiteral("Hintinfo")));
}

void frmCalculate::Form_Load()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Load(frmCalulate)"));
    std::vector<CatalogueRow> rows;
    bool read = false;
    try {
        rows = FormulaCatalogue(ctx_.db, ctx_.language.LangIndex).rows();
        read = true;
    } catch (const VbException&) {
        ctx_.prompts.message(loadStr(SystemSection, QStringLiteral("DataErr ")), MsgIcon::Critical,
                             loadStr(SystemSection, QStringLiteral("Errinfo")));
    }
    if (read && !rows.empty()) {
        lvstgs->clear();
        for (const CatalogueRow& row : rows) {
            // Each row is added in its own attempt, so a failing row is reported and the others
            // still load. The lstFum entry is the code, a dash and formStr, which lstFum_Click
            // splits again.
            err.attempt([&] {
                lstFum->addItem(row.formulaName + QLatin1Char('-') + row.formStr);
                addListRow(row.listedNumber(), row.formulaNo,
                           {row.formulaName, row.formula, row.formStr, row.formNote}, row.check);
            });
        }
    }
    err.attempt([&] { clickFirstRow(); });
    err.attempt([&] {
        core::Cls_LvSB stripes(ctx_.prompts);
        stripes.FrmName = this;
        stripes.LsvName = lvstgs;
        stripes.start();
    });
    err.attempt([&] {
        const QString& path = ctx_.language.LangFilePath;
        // Captions from the language file replace the built-in ones only when its path names an
        // existing file.
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            applyCaptions();
        }
    });
}

void frmCalculate::applyCaptions()
{
    const auto text = [&](const char* key) { return loadStr(Section, QString::fromLatin1(key)); };
    const auto system = [&](const char* key) { return loadStr(SystemSection, QString::fromLatin1(key)); };
    setWindowTitle(text("Ctr1"));
    for (int i = 0; i < int(std::size(Columns)); ++i) {
        lvstgs->headerItem()->setText(i, text(Columns[i].key));
    }
    Label1->setText(text("Ctr2"));
    Label2->setText(text("Ctr3"));
    Label3->setText(text("Ctr4"));
    Label4->setText(text("Ctr5"));
    Label5->setText(text("Ctr9"));
    Label6->setText(text("Ctr10"));
    cmdAdd->setText(system("BtnAdd"));
    cmddel->setText(system("BtnDel"));
    cmdSave->setText(system("Save"));
    cmdok->setText(system("BtnClose"));
    cmdAverage->setText(text("Ctr7"));
}

void frmCalculate::lvstgs_ItemClick(QTreeWidgetItem* item)
{
    if (item == nullptr) {
        return;
    }
    // Rows numbered 100 or more may be changed and deleted; their number is
    // taken from the row, not from the two characters listed.
    bool ok = false;
    // For example, a stored 123 is listed as "23" and enables editing, while 5 is listed as "05"
    // and does not. A number that does not convert leaves editing off.
    const double number = formulaNoOf(item).toDouble(&ok);
    txtNo->setEnabled(ok && number >= 100);
    txtNo->setText(item->text(0));
    txtEnName->setText(item->text(1));
    txtResult->setText(item->text(2));
    txtChName->setText(item->text(3));
    txtNote->setText(item->text(4));
}

void frmCalculate::lvstgs_ItemCheck(QTreeWidgetItem* item)
{
    ErrorScope err(ctx_.prompts, QStringLiteral("lvstgs_ItemCheck"));
    // A failed write is reported, but the check box keeps its new state and CheckedRole already
    // holds it.
    err.attempt([&] {
        FormulaCatalogue(ctx_.db, ctx_.language.LangIndex)
            .setChecked(formulaNoOf(item), item->checkState(0) == Qt::Checked);
    });
}

void frmCalculate::cmdAdd_Click()
{
    // adding_ makes the next save insert rather than update, and enabling txtNo permits editing of
    // the new entry.
    adding_ = true;
    txtNo->setEnabled(true);
    for (QLineEdit* box : {txtNo, txtEnName, txtResult, txtChName, txtNote}) {
        box->clear();
    }
}

void frmCalculate::cmdSave_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdSave_Click"));
    const QString number = trimmed(txtNo);
    const QString code = trimmed(txtEnName);
    const QString formula = trimmed(txtResult);
    const QString name = trimmed(txtChName);
    const QString note = trimmed(txtNote);

    // The checks run in this order: number, formula, code. The formula and code checks share the
    // message Ctr15. An early return keeps adding_ set, so the entry can be corrected and saved
    // again.
    if (number.isEmpty()) {
        hint("Ctr14", MsgIcon::Information);
        txtNo->setFocus();
        return;
    }
    if (formula.isEmpty()) {
        hint("Ctr15", MsgIcon::Information);
        txtResult->setFocus();
        return;
    }
    if (code.isEmpty()) {
        hint("Ctr15", MsgIcon::Information);
        txtEnName->setFocus();
        return;
    }

    FormulaCatalogue catalogue(ctx_.db, ctx_.language.LangIndex);
    if (adding_) {
        for (int i = 0; i < lvstgs->topLevelItemCount(); ++i) {
            // The duplicate test is a case-insensitive prefix match on the listed number, so
            // typing "2" is refused when "23" is listed.
            if (lvstgs->topLevelItem(i)->text(0).startsWith(number, Qt::CaseInsensitive)) {
                txtNo->setFocus();
                hint("Ctr16", MsgIcon::Critical);
                return;
            }
        }
        double value = 0;
        try {
            // Val converts the typed number. An insert failure shows Ctr17 with the error
            // description and returns with adding_ still set.
            value = vb::Val(number);
            catalogue.insert(value, code, formula, name, note);
        } catch (const VbException& e) {
            ctx_.prompts.message(loadStr(Section, QStringLiteral("Ctr17")) + QStringLiteral("\rError Info:") +
                                     e.error().description,
                                 MsgIcon::Critical, loadStr(SystemSection, QStringLiteral("Hintinfo")));
            return;
        }
        err.attempt([&] {
            // The row stores numberParam(value), the same form that insert bound, so later updates
            // and deletes address the row by that value. Its number column shows the typed text,
            // for example "5" rather than "05".
            addListRow(number, numberParam(value), {code, formula, name, note}, true);
            txtNo->setEnabled(false);
        });
    } else {
        QTreeWidgetItem* row = selectedRow();
        err.attempt([&] {
            // With no selection the typed number addresses the row. The update count is not
            // checked, so a number that matches nothing changes no row and shows no message.
            const QVariant formulaNo = row != nullptr ? formulaNoOf(row) : numberParam(vb::Val(number));
            catalogue.update(formulaNo, code, formula, name, note);
        });
        err.attempt([&] {
            // With no selected row there is nothing to refresh, and the scope reports the thrown
            // error.
            if (row == nullptr) {
                throw VbException(platform::vberr::ObjectVariableNotSet);
            }
            // Blocking signals keeps these text changes away from the itemChanged handler; the
            // number column stays as it was.
            const QSignalBlocker quiet(lvstgs);
            row->setText(1, code);
            row->setText(2, formula);
            row->setText(3, name);
            row->setText(4, note);
        });
    }
    // Every save that passed validation and the insert ends add mode, including saves on the
    // update path.
    adding_ = false;
}

void frmCalculate::cmddel_Click()
{
    QTreeWidgetItem* row = selectedRow();
    if (row == nullptr) {
        return;
    }
    // Deletion needs txtNo enabled, the same permission that editing uses.
    if (!txtNo->isEnabled()) {
        hint("Ctr12", MsgIcon::Information);
        return;
    }
    const MsgAnswer answer =
        ctx_.prompts.message(loadStr(Section, QStringLiteral("Ctr13")), MsgIcon::Question,
                             loadStr(SystemSection, QStringLiteral("Qinfo ")), MsgButtons::YesNo, 1);
    if (answer != MsgAnswer::Yes) {
        return;
    }
    // A failed delete returns silently and keeps the row in the list.
    try {
        FormulaCatalogue(ctx_.db, ctx_.language.LangIndex).remove(formulaNoOf(row));
    } catch (const VbException&) {
        return;
    }
    // Deleting the item removes it from the tree. The first row is then clicked, so the edit boxes
    // show a row that still exists.
    delete row;
    clickFirstRow();
}

void frmCalculate::cmdnum_Click(int Index)
{
    if (!txtNo->isEnabled()) {
        return;
    }
    appendTo(txtResult, cmdnum[std::size_t(Index)]->text());
    txtResult->setFocus();
    // end(false) moves the cursor to the end without selecting, so typing continues after the
    // appended digit.
    txtResult->end(false);
}

void frmCalculate::cmdContrl_Click(int Index)
{
    appendTo(txtResult, cmdContrl[std::size_t(Index)]->text());
}

void frmCalculate::lstFum_Click(QListWidgetItem* item)
{
    if (item == nullptr || !txtNo->isEnabled()) {
        return;
    }
    const QString entry = item->text();
    // Entries are the code, a dash and formStr, and the dash tells one-character codes from
    // two-character ones. For example, "A-x" appends "A" and "AB-x" appends "AB".
    appendTo(txtResult, entry.mid(1, 1) == QStringLiteral("-") ? entry.left(1) : entry.left(2));
}

void frmCalculate::cmdok_Click()
{
    close();
}

void frmCalculate::cmdAverage_Click() {}

void showCalculate(const ResultContext& context, const ModalShow& showModal, QWidget* owner)
{
    // The dialog lives on this stack frame, so showModal has to be finished with it before it
    // returns.
    frmCalculate window(context, owner);
    if (showModal) {
        showModal(window);
    } else {
        window.exec();
    }
}

ResultCommands::ResultCommands(const ResultContext& context, ResultList& list, ModalShow showModal, QWidget* owner)
    : ctx_(context), list_(list), showModal_(std::move(showModal)), owner_(owner)
{
}

void ResultCommands::showEditor()
{
    showCalculate(ctx_, showModal_, owner_);
}

void ResultCommands::AddResuletStr()
{
    list_.AddResuletStr();
}

void ResultCommands::menuToolFrum_Click()
{
    // The list step runs after the editor returns, by which time every catalogue change made in
    // the editor has been written.
    showEditor();
    AddResuletStr();
}

} // namespace strevant::results

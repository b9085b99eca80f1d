/*
 * Runs a two-page setup wizard dialog. Page 1 lists specimens; page 2 either continues an existing
 * batch or starts a new one from a number, a name and a serial. The constructor builds the
 * controls with built-in captions, wires the events, and watches activation so that Form_Activate
 * refills both lists from the database. Form_Load then swaps in texts from the language file. The
 * page buttons switch which top frame is shown. Finish validates the chosen page and writes the
 * specimen and batch into the shared SetupContext, inserting a batch row first for a new batch.
 * Cancel and Modify close the dialog rejected and leave a flag in ctx_.batch for the caller.
 */
#include "setup/frmguide.h"

#include "core/dbconnection.h"
#include "platform/activation.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/vb.h"
#include "platform/controls.h"
#include "setup/setupcontext.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <vector>

namespace strevant::setup {

namespace vb = platform::vb;
using platform::ErrorScope;
using platform::addButton;
using platform::addDropDownList;
using platform::addFrame;
using platform::addLabel;
using platform::addOption;
using platform::addReportList;
using platform::addTextBox;
using platform::makeFixedDialog;
using platform::setColumns;
using platform::twipsRect;
using platform::MsgIcon;
using platform::VbException;

namespace {

const QString Section = QStringLiteral("Guide");

// A list column: section and key find its localized header, builtIn is the header shown until
// Form_Load replaces it, and width is handed to setColumns.
struct Header {
    const char* section;
    const char* key;
    const char16_t* builtIn;
    int width;
};

// The order matters elsewhere: column 0 is the batch number and column 2 the test name in
// CmdFinish_Click, and combNAme's entries follow the same order for cmdFind_Click.
constexpr Header BatchColumns[] = {
    {"Guide", "Ctr13", u"试验编号", 1500},
    {"Guide", "Ctr14", u"试品编号", 900},
    {"Guide", "Ctr15", u"试验名称", 1100},
    {"Guide", "Ctr16", u"试验日期", 1100},
};

// Most entries come from the Guide section, some from Material; the Material entries after the
// test-standard column have no built-in header, so they stay blank until the language file
// supplies one.
constexpr Header SpecimenColumns[] = {
    {"Guide", "Ctr14", u"试品编号", 900},     {"Guide", "Ctr20", u"试品名称", 1200},
    {"Guide", "Ctr21", u"传感器容量", 1000},  {"Guide", "Ctr22", u"停机容量", 1000},
    {"Guide", "Ctr23", u"试品形状", 1000},    {"Guide", "Ctr24", u"内径", 800},
    {"Guide", "Ctr25", u"外径", 800},         {"Guide", "Ctr26", u"宽度", 800},
    {"Guide", "Ctr27", u"厚度", 800},         {"Guide", "Ctr28", u"面积", 800},
    {"Material", "Ctr27", u"自动归零", 1000}, {"Guide", "Ctr29", u"测试标准", 1200},
    {"Material", "Ctr29", u"", 1000},         {"Material", "Ctr30", u"", 1000},
    {"Material", "Ctr31", u"", 1000},         {"Material", "Ctr32", u"", 1000},
    {"Material", "Ctr33", u"", 1000},         {"Material", "Ctr34", u"", 1000},
};

// Taking the array by reference lets the template deduce N, so each column table is passed with
// its own size.
template <std::size_t N>
void builtInColumns(QTreeWidget* list, const Header (&columns)[N])
{
    QStringList headers;
    QList<int> widths;
    for (const Header& h : columns) {
        headers << QString::fromUtf16(h.builtIn);
        widths << h.width;
    }
    setColumns(list, headers, widths);
}

QComboBox* addComboTextBox(QWidget* parent, const QString& name, const QRect& place)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // With NoInsert, typed text stays only in the edit field and is never added to the drop-down
    // items.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(place);
    return box;
}

} // namespace

QString frmGuide::builtInInfo()
{
    return QStringLiteral(
        "           若希望接续旧有批号作测试,可先选择接续测试再选择所希望接续的批号，按下<完成>键便结束所有的设定。"
        "而若是一新批号测试，程序会自动编辑一编号及测试日期，使用者只要输入其它项目资料便可，输入完毕后按下<完成>"
        "便完成所有设定。");
}

QString frmGuide::builtInNote()
{
    return QStringLiteral("       您可利用鼠标选择此次测试所选用的试品,选择完毕后按下[下一步]作测试资料的设定,"
                          "或按下修改试品资料准按键进行测试标准的修改。");
}

frmGuide::frmGuide(SetupContext& context, QWidget* parent) : QDialog(parent), ctx_(context)
{
    buildControls();
    connectEvents();
    // The watcher calls Form_Activate on each activation, so the lists are refilled every time the
    // dialog comes to the front, not only once.
    activation_ = new platform::ActivationWatcher(this, [this] { Form_Activate(); });
    Form_Load();
}

frmGuide::~frmGuide() = default;

void frmGuide::keyPressEvent(QKeyEvent* event)
{
    // Routing the cancel key through the button's click runs CmdCancel_Click, so the key also sets
    // QovguideExit instead of taking QDialog's default reject.
    if (event->matches(QKeySequence::Cancel)) {
        CmdCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmGuide::buildControls()
{
    makeFixedDialog(*this, QStringLiteral("frmGuide"), QStringLiteral("试品测试向导"), 8445, 5085);

    CmdPrevious = addButton(this, QStringLiteral("CmdPrevious"), QStringLiteral("上一步"), twipsRect(2760, 4560, 1215, 375));
    CmdNext = addButton(this, QStringLiteral("CmdNext"), QStringLiteral("下一步"), twipsRect(4080, 4560, 1215, 375));
    CmdFinish = addButton(this, QStringLiteral("CmdFinish"), QStringLiteral("完成"), twipsRect(5400, 4560, 1215, 375));
    CmdCancel = addButton(this, QStringLiteral("CmdCancel"), QStringLiteral("取消"), twipsRect(6720, 4560, 1215, 375));
    // The dialog opens on page 1, where going back or finishing has no meaning yet.
    CmdPrevious->setEnabled(false);
    CmdFinish->setEnabled(false);

    // Page 1: the specimen.
    frmSourceData = addFrame(this, QStringLiteral("frmSourceData"), QStringLiteral("试品资料"),
                             twipsRect(240, 120, 8055, 4275));
    lsvSpSZ = addReportList(frmSourceData, QStringLiteral("lsvSpSZ"), twipsRect(120, 360, 7695, 2535));
    builtInColumns(lsvSpSZ, SpecimenColumns);
    Label1 = addLabel(frmSourceData, QStringLiteral("Label1"), QStringLiteral("说明："), twipsRect(360, 3000, 1215, 255));
    labNote = addLabel(frmSourceData, QStringLiteral("labNote"), builtInNote(), twipsRect(600, 3240, 5535, 975));
    cmdModify = addButton(frmSourceData, QStringLiteral("cmdModify"), QStringLiteral("修改资料"),
                          twipsRect(6360, 3360, 1215, 375));

    // Page 2: the batch.
    frmHead = addFrame(this, QStringLiteral("frmHead"), QStringLiteral("测试表头资料"), twipsRect(240, 120, 8055, 4335));
    // Both page frames share nearly the same place; page() and the page buttons rely on frmHead
    // being hidden while page 1 shows.
    frmHead->hide();

    Frame1 = addFrame(frmHead, QStringLiteral("Frame1"), QStringLiteral("新批号资料"), twipsRect(120, 360, 4455, 2775));
    Label3 = addLabel(Frame1, QStringLiteral("Label3"), QStringLiteral("测试编号"), twipsRect(360, 780, 915, 255));
    TestNumCom = addComboTextBox(Frame1, QStringLiteral("TestNumCom"), twipsRect(1320, 720, 2055, 315));
    Label4 = addLabel(Frame1, QStringLiteral("Label4"), QStringLiteral("测试名称"), twipsRect(360, 1500, 915, 255));
    TestNameCom = addComboTextBox(Frame1, QStringLiteral("TestNameCom"), twipsRect(1320, 1440, 2055, 315));
    LebelSerial = addLabel(Frame1, QStringLiteral("LebelSerial"), QStringLiteral("Serial"), twipsRect(360, 2220, 915, 255));
    Serial = addComboTextBox(Frame1, QStringLiteral("Serial"), twipsRect(1320, 2160, 2055, 315));

    // Frame1 and Frame2 occupy the same rectangle, and Option1 and Option2 choose which one is
    // visible.
    Frame2 = addFrame(frmHead, QStringLiteral("Frame2"), QStringLiteral("接续测试"), twipsRect(120, 360, 4455, 2775));
    Frame2->hide();
    combNAme = addDropDownList(Frame2, QStringLiteral("combNAme"), twipsRect(120, 360, 1215, 315));
    txtFindStr = addTextBox(Frame2, QStringLiteral("txtFindStr"), twipsRect(1440, 360, 1575, 315));
    cmdFind = addButton(Frame2, QStringLiteral("cmdFind"), QStringLiteral("查询"), twipsRect(3120, 330, 1215, 375));
    // The find button stays disabled until txtFindStr_Change sees some text.
    cmdFind->setEnabled(false);
    lsvSpbt = addReportList(Frame2, QStringLiteral("lsvSpbt"), twipsRect(120, 840, 4215, 1815));
    builtInColumns(lsvSpbt, BatchColumns);
    // Clicking a header sorts the batch list through lsvSpbt_ColumnClick.
    lsvSpbt->header()->setSectionsClickable(true);

    Frame3 = addFrame(frmHead, QStringLiteral("Frame3"), QString(), twipsRect(4800, 360, 3135, 735));
    Option1 = addOption(Frame3, QStringLiteral("Option1"), QStringLiteral("接续测试"), twipsRect(120, 300, 1455, 315));
    Option2 = addOption(Frame3, QStringLiteral("Option2"), QStringLiteral("新批号资料"), twipsRect(1620, 300, 1455, 315));
    // Option2 starts checked to match Frame1 being the visible frame.
    Option2->setChecked(true);
    Label2 = addLabel(frmHead, QStringLiteral("Label2"), QStringLiteral("说明："), twipsRect(4800, 1200, 1215, 255));
    labinfo = addLabel(frmHead, QStringLiteral("labinfo"), builtInInfo(), twipsRect(4920, 1560, 2895, 2535));
}

void frmGuide::connectEvents()
{
    connect(CmdNext, &QPushButton::clicked, this, [this] { CmdNext_Click(); });
    connect(CmdPrevious, &QPushButton::clicked, this, [this] { CmdPrevious_Click(); });
    connect(CmdFinish, &QPushButton::clicked, this, [this] { CmdFinish_Click(); });
    connect(CmdCancel, &QPushButton::clicked, this, [this] { CmdCancel_Click(); });
    connect(cmdModify, &QPushButton::clicked, this, [this] { cmdModify_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
    connect(TestNumCom, &QComboBox::editTextChanged, this, [this] { TestNumCom_Change(); });
    connect(txtFindStr, &QLineEdit::textChanged, this, [this] { txtFindStr_Change(); });
    connect(lsvSpbt->header(), &QHeaderView::sectionClicked, this, [this](int column) { lsvSpbt_ColumnClick(column); });
}

void frmGuide::hint(const QString& section, const QString& key)
{
    ctx_.prompts.message(ctx_.loadStr(section, key), MsgIcon::Information,
                         ctx_.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")));
}

int frmGuide::page() const
{
    return frmHead->isHidden() ? 1 : 2;
}

void frmGuide::Form_Load()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Load"));
    // The exit flag is reset on every construction, so only a cancel during this run leaves
    // GuideCancelled behind.
    ctx_.batch.QovguideExit = 0;
    // Without a language file, the built-in captions and headers from buildControls stay in place.
    if (!ctx_.languageFileExists()) {
        return;
    }
    err.attempt([&] {
        const auto text = [&](const char* key) { return ctx_.loadStr(Section, QString::fromLatin1(key)); };
        setWindowTitle(text("Ctr1"));
        CmdPrevious->setText(text("Ctr2"));
        CmdNext->setText(text("Ctr3"));
        CmdFinish->setText(text("Ctr4"));
        CmdCancel->setText(ctx_.loadStr(QStringLiteral("system"), QStringLiteral("BtnCancel")));
        frmHead->setTitle(text("Ctr5"));
        Option1->setText(text("Ctr9"));
        // The same key, Ctr9, serves as the continue option and as the title of its frame; Ctr10
        // does the same for the new-batch pair.
        Frame2->setTitle(text("Ctr9"));
        Option2->setText(text("Ctr10"));
        Frame1->setTitle(text("Ctr10"));
        Label4->setText(text("Ctr11"));
        Label3->setText(text("Ctr12"));
        cmdFind->setText(text("Ctr17"));
        frmSourceData->setTitle(text("Ctr18"));
        cmdModify->setText(text("Ctr19"));
        Label1->setText(text("Ctr34"));
        Label2->setText(text("Ctr34"));
        labinfo->setText(text("Ctr35"));
        labNote->setText(text("Ctr36"));
        LebelSerial->setText(text("Ctr37"));
        frmSourceData->setGeometry(twipsRect(240, 120, 8055, 4335));

        const auto headersOf = [&](const auto& columns) {
            QStringList headers;
            for (const Header& h : columns) {
                headers << ctx_.loadStr(QString::fromLatin1(h.section), QString::fromLatin1(h.key));
            }
            return headers;
        };
        lsvSpbt->setHeaderLabels(headersOf(BatchColumns));
        combNAme->clear();
        // The entries follow BatchColumns, so index 0 means the batch number column.
        for (const char* key : {"Ctr13", "Ctr14", "Ctr15", "Ctr16"}) {
            combNAme->addItem(text(key));
        }
        // With no entry selected, cmdFind_Click does not search by number; it searches the name,
        // specimen and date columns.
        combNAme->setCurrentIndex(-1);
        lsvSpSZ->setHeaderLabels(headersOf(SpecimenColumns));
    });
}

void frmGuide::Form_Activate()
{
    // A failed query or an empty table leaves its list as it is, without a
    // message; a list whose query runs while an earlier one has failed is not
    // filled, and "DataErr " says so.
    bool failed = false;
    const auto fill = [&](QTreeWidget* list, const auto& read) {
        core::Recordset rs;
        try {
            rs = read();
        } catch (const VbException&) {
            failed = true;
            return;
        }
        if (rs.RecordCount() == 0) {
            return;
        }
        if (failed) {
            ctx_.prompts.message(ctx_.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")),
                                 MsgIcon::Critical, ctx_.loadStr(QStringLiteral("system"), QStringLiteral("Errinfo")));
            return;
        }
        // A list is cleared only once a non-empty result is in hand, and then the first row is
        // selected.
        list->clear();
        for (int row = 0; row < rs.RecordCount(); ++row) {
            auto* item = new QTreeWidgetItem;
            for (int column = 0; column < rs.fieldCount(); ++column) {
                item->setText(column, fieldText(rs.value(row, column)));
            }
            list->addTopLevelItem(item);
        }
        list->setCurrentItem(list->topLevelItem(0));
        rs.Close();
    };
    // The specimen list is filled first, so a failure in its query affects how the batch list is
    // treated.
    fill(lsvSpSZ, [&] { return SpecimenTable(ctx_.db).all(); });
    fill(lsvSpbt, [&] { return BatchTable(ctx_.db).all(); });
    lsvSpSZ->setFocus();
}

void frmGuide::CmdNext_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("CmdNext_Click"));
    // With no specimens, the wizard stays on page 1 and shows the Ctr33 hint.
    if (lsvSpSZ->topLevelItemCount() == 0) {
        hint(Section, QStringLiteral("Ctr33"));
        return;
    }
    CmdNext->setEnabled(false);
    CmdPrevious->setEnabled(true);
    CmdFinish->setEnabled(true);
    CmdFinish->setFocus();
    frmHead->show();
    frmSourceData->hide();
    err.attempt([&] {
        // One reading of the clock: date and time belong together.
        TestNumCom->setEditText(vb::Format(ctx_.now(), QStringLiteral("yyyymmddhhmmss")));
    });
    // A name already entered is kept when the user returns to page 2.
    if (TestNameCom->currentText().trimmed().isEmpty()) {
        TestNameCom->setEditText(QStringLiteral("New Test Data"));
    }
    // The serial is reset to the same fixed text on every visit.
    Serial->setEditText(QStringLiteral("000123"));
    if (!Frame2->isHidden()) {
        lsvSpbt->setFocus();
    }
}

// Restores the opening state of page 1; the batch fields keep their text until the next
// CmdNext_Click.
void frmGuide::CmdPrevious_Click()
{
    CmdPrevious->setEnabled(false);
    CmdNext->setEnabled(true);
    CmdNext->setFocus();
    frmSourceData->show();
    frmHead->hide();
    CmdFinish->setEnabled(false);
    lsvSpSZ->setFocus();
}

void frmGuide::Option1_Click()
{
    // Frame1 and Frame2 sit in the same place, so one is hidden whenever the other is shown.
    Frame2->show();
    Frame1->hide();
    lsvSpbt->setFocus();
}

void frmGuide::Option2_Click()
{
    Frame2->hide();
    Frame1->show();
}

void frmGuide::TestNumCom_Change()
{
    const QString text = TestNumCom->currentText();
    // Non-numeric text is wiped. Clearing emits editTextChanged again with empty text, and the
    // isEmpty check ends that second call.
    if (!text.isEmpty() && !vb::IsNumeric(text)) {
        TestNumCom->setEditText(QString());
    }
}

void frmGuide::txtFindStr_Change()
{
    // Only emptiness is checked here; text made of spaces enables the button, and cmdFind_Click
    // then trims it and shows the History hint.
    cmdFind->setEnabled(!txtFindStr->text().isEmpty());
}

void frmGuide::cmdFind_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdFind_Click"));
    const QString find = txtFindStr->text().trimmed();
    if (find.isEmpty()) {
        hint(QStringLiteral("History"), QStringLiteral("Ctr13"));
        return;
    }
    // Only the first entry searches the number column; any other choice, or none, searches columns
    // 1 to 3.
    const bool byNumber = combNAme->currentIndex() == 0;
    for (int i = 0; i < lsvSpbt->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lsvSpbt->topLevelItem(i);
        bool match = false;
        for (int column = byNumber ? 0 : 1; column <= (byNumber ? 0 : 3) && !match; ++column) {
            // A row matches when a cell begins with the search text, with case ignored; for
            // example, "ab" matches "AB12". The first matching row in the current order is
            // selected.
            match = row->text(column).startsWith(find, Qt::CaseInsensitive);
        }
        if (match) {
            lsvSpbt->setFocus();
            lsvSpbt->setCurrentItem(row);
            lsvSpbt->scrollToItem(row);
            return;
        }
    }
    hint(QStringLiteral("system"), QStringLiteral("FindResult"));
}

void frmGuide::lsvSpbt_ColumnClick(int column)
{
    sortColumn_ = column;
    // The order flips on every click, including a click on a different column than the last one.
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    QTreeWidgetItem* chosen = lsvSpbt->currentItem();
    std::vector<QTreeWidgetItem*> rows;
    // The rows are taken out and put back rather than sorted in place, so the list's own sorting
    // is not used.
    while (lsvSpbt->topLevelItemCount() > 0) {
        rows.push_back(lsvSpbt->takeTopLevelItem(0));
    }
    // The stable sort keeps rows with equal keys in their previous order; QString::compare is
    // case-sensitive and orders by code unit.
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const int order = QString::compare(a->text(column), b->text(column));
        return sortOrder_ == Qt::AscendingOrder ? order < 0 : order > 0;
    });
    for (QTreeWidgetItem* row : rows) {
        lsvSpbt->addTopLevelItem(row);
    }
    // The same item object is reselected after the reorder, so the user's choice survives sorting.
    if (chosen != nullptr) {
        lsvSpbt->setCurrentItem(chosen);
    }
}

void frmGuide::CmdFinish_Click()
{
    const bool continueBatch = Option1->isChecked();
    QTreeWidgetItem* batchRow = lsvSpbt->currentItem();
    if (continueBatch) {
        // Continuing a batch needs at least one listed batch (hint Ctr30) and a current row that
        // has a batch number (hint Ctr31).
        if (lsvSpbt->topLevelItemCount() == 0) {
            hint(Section, QStringLiteral("Ctr30"));
            return;
        }
        if (batchRow == nullptr || batchRow->text(0).isEmpty()) {
            hint(Section, QStringLiteral("Ctr31"));
            return;
        }
    } else {
        const QString number = TestNumCom->currentText();
        // A new batch needs a non-blank numeric number; otherwise hint Ctr32 is shown and focus
        // returns to the field.
        if (number.trimmed().isEmpty() || !vb::IsNumeric(number)) {
            hint(Section, QStringLiteral("Ctr32"));
            TestNumCom->setFocus();
            return;
        }
    }

    const QTreeWidgetItem* specimenRow = lsvSpSZ->currentItem();
    // With no current specimen row, the text is empty and the CLng conversions below decide what
    // happens.
    const QString specimenText = specimenRow != nullptr ? specimenRow->text(0) : QString();

    if (continueBatch) {
        try {
            ctx_.specimen.CurrentStuffId = vb::CLng(specimenText);
        } catch (const VbException&) {
            // The specimen stays as it was; nothing is reported here.
        }
        // Column 0 holds the batch number and column 2 the test name, in the order of
        // BatchColumns.
        ctx_.batch.CurrentBatchNo = batchRow->text(0);
        ctx_.batch.CurrentTestName = batchRow->text(2);
        done(QDialog::Accepted);
        return;
    }

    // A new batch: the row is stored first; the current specimen, batch, test
    // name, serial and counter change only once it is.
    const QString batchNo = TestNumCom->currentText();
    const QString testName = TestNameCom->currentText();
    try {
        // The specimen text is converted before the insert, so a non-numeric specimen throws
        // before any row is written.
        const qint32 stuffId = vb::CLng(specimenText);
        // The stored date uses a separate reading of the clock from the one that formed the batch
        // number on page 2.
        BatchTable(ctx_.db).insert(batchNo, specimenText, testName, vb::Format(ctx_.now(), QStringLiteral("yyyy-mm-dd")));
        ctx_.specimen.CurrentStuffId = stuffId;
        ctx_.batch.CurrentBatchNo = batchNo;
        ctx_.batch.CurrentTestName = testName;
        // A new batch restarts the counter at 0, and the main window caption is updated to show
        // it.
        ctx_.batch.qovform1counter = 0;
        ctx_.mainWindow.setCounterCaption(QString::number(ctx_.batch.qovform1counter));
        ctx_.batch.SpecimenSerial = Serial->currentText();
    } catch (const VbException& e) {
        ctx_.prompts.message(QStringLiteral("存储数据错误！\rError Info:") + e.error().description, MsgIcon::Critical,
                             ctx_.loadStr(QStringLiteral("system"), QStringLiteral("Errinfo")));
        // After a failed save the dialog stays open and no context field has changed.
        return;
    }
    done(QDialog::Accepted);
}

void frmGuide::CmdCancel_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdcancel_Click"));
    done(QDialog::Rejected);
    // The caller reads GuideCancelled from QovguideExit, which Form_Load reset to 0.
    ctx_.batch.QovguideExit = GuideCancelled;
}

void frmGuide::cmdModify_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdModify_Click"));
    done(QDialog::Rejected);
    // The dialog closes rejected with qovguide set to 1, and showMaterial then runs with the same
    // context.
    ctx_.batch.qovguide = 1;
    showMaterial(ctx_);
}

} // namespace strevant::setup

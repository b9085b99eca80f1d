/*
 * Builds and runs the modal history window: a batch list (lsvSpbt) above the test list of the
 * current batch (listvRecord), with search, sorting, selection of tests and the three deletions
 * handed to StoredTestDeletion. Loading fills the batch list from the batch query and lists the
 * first batch's tests; moving to another batch reads its tests from the database again. The quiet_
 * flag is raised by a QScopedValueRollback around every change the code makes to the lists itself,
 * so the change handlers react only to the user. HeaderCheckIndex_ holds the 1-based position of
 * the one ticked batch, 0 for none, and is kept in step through sorting and deletion.
 */
#include "records/frmhistory.h"

#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/frmoutinfo.h"
#include "core/language.h"
#include "core/lookups.h"
#include "core/modulesub.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/screenunits.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "records/deletion.h"
#include "records/historyqueries.h"
#include "platform/controls.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <vector>

namespace strevant::records {

namespace vb = platform::vb;
namespace vberr = platform::vberr;
using platform::ErrorScope;
using platform::MsgIcon;
using platform::twipsRect;

namespace {

// The system colour of an inactive window border (cmdClose's back colour).
constexpr platform::OleColor InactiveBorderColor = 0x8000000Bu;

// Keys of the batch headers in "History". combData is filled from the same keys in the same order,
// so its index 0 means the first batch column.
constexpr const char* BatchHeaderKeys[] = {"Ctr14", "Ctr15", "Ctr16", "Ctr17"};
// Column widths, one per header key, passed to setColumns as they stand.
constexpr int BatchWidths[] = {1800, 1300, 2800, 1800};

constexpr const char* TestHeaderKeys[] = {"Ctr18", "Ctr19", "Ctr20", "Ctr21", "Ctr22", "Ctr23",
                                          "Ctr24", "Ctr25", "Ctr26", "Ctr27", "Ctr28"};
// Eleven widths for the eleven keys; the two headers that buildColumns appends after them have no
// entry here.
constexpr int TestWidths[] = {900, 1500, 1300, 950, 950, 950, 950, 950, 950, 950, 2000};

// Test list columns.
constexpr int StandardColumn = 2;
// The savepath column: cmdSelect_Click collects it and cmdDelHead_Click deletes by it.
constexpr int SavepathColumn = 10;
// Columns 11 and 12 lie past the copied fields; they are filled from the standard's lookup, not
// from the recordset.
constexpr int SpeedColumn = 11;
constexpr int DirectionColumn = 12;
// Positions of the standard's columns in Stabdard.
constexpr qint16 StandardSpeed = 7;
constexpr qint16 StandardDirection = 3;

// Every row gets an unticked check box in column 0, the only column the itemChanged handlers react
// to.
QTreeWidgetItem* checkableRow()
{
    auto* row = new QTreeWidgetItem;
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked);
    return row;
}

bool ticked(const QTreeWidgetItem* row)
{
    return row->checkState(0) == Qt::Checked;
}

} // namespace

// The information window of the purge, loaded from the program's holder.
class frmHistory::PurgeInfo : public PurgeProgress {
public:
    explicit PurgeInfo(frmHistory& window) : window_(window) {}

    void showRunning(const QString& text) override
    {
        core::frmOutInfo& info = load();
        info.labinfo().setText(text);
        info.show();
    }
    void setDone(const QString& text) override { load().labinfo().setText(text); }

private:
    core::frmOutInfo& load()
    {
        // Marking the window as used lets afterClose unload it only when a purge actually loaded
        // it.
        window_.outInfoUsed_ = true;
        return window_.b_.outInfo.get();
    }

    frmHistory& window_;
};

frmHistory::frmHistory(HistoryBindings bindings) : QDialog(bindings.owner), b_(std::move(bindings))
{
    buildControls();
    connectEvents();
}

frmHistory::~frmHistory() = default;

void frmHistory::buildControls()
{
    platform::makeFixedDialog(*this, QStringLiteral("frmHistory"), QStringLiteral("打开历史文档"), 9330, 6000);
    setModal(true);

    framData = platform::addFrame(this, QStringLiteral("framData"), QStringLiteral("测试资料库"),
                               twipsRect(120, 120, 9015, 5295));
    Label2 = platform::addLabel(framData, QStringLiteral("Label2"), QStringLiteral("试品表头资料"),
                             twipsRect(360, 360, 1700, 255));
    Label2->setWordWrap(false);
    Label2->adjustSize();
    combData = platform::addDropDownList(framData, QStringLiteral("combData"), twipsRect(2160, 360, 1455, 315));
    txtFindStr = platform::addTextBox(framData, QStringLiteral("txtFindStr"), twipsRect(3720, 360, 2415, 315));
    cmdFind = platform::addButton(framData, QStringLiteral("cmdFind"), QStringLiteral("查询"),
                               twipsRect(6360, 360, 1215, 375));
    lsvSpbt = platform::addReportList(framData, QStringLiteral("lsvSpbt"), twipsRect(360, 840, 8415, 1695));
    // Only the batch list sorts on header clicks; the test list's headers ignore clicks.
    lsvSpbt->header()->setSectionsClickable(true);
    Command1 = platform::addButton(framData, QStringLiteral("Command1"), QStringLiteral("Del"),
                                twipsRect(1680, 2640, 1695, 375));
    Label1 = platform::addLabel(framData, QStringLiteral("Label1"), QStringLiteral("试品测试资料"),
                             twipsRect(360, 2760, 1300, 255));
    Label1->setWordWrap(false);
    Label1->adjustSize();
    cmdDelHead = platform::addButton(framData, QStringLiteral("cmdDelHead"), QStringLiteral("删除表头资料▲"),
                                  twipsRect(3960, 2640, 1815, 375));
    cmdData = platform::addButton(framData, QStringLiteral("cmdData"), QStringLiteral("删除测试资料▼"),
                               twipsRect(6360, 2640, 1935, 375));
    listvRecord = platform::addReportList(framData, QStringLiteral("listvRecord"), twipsRect(360, 3120, 8415, 2055));
    listvRecord->header()->setSectionsClickable(false);

    cmdSelect = platform::addButton(this, QStringLiteral("cmdSelect"), QStringLiteral("确定"),
                                 twipsRect(5520, 5520, 1215, 375));
    cmdClose = platform::addButton(this, QStringLiteral("cmdClose"), QStringLiteral("取消"),
                                twipsRect(6960, 5520, 1215, 375));
    // The Cancel button alone takes the inactive-border system colour as its button colour.
    QPalette closePalette = cmdClose->palette();
    closePalette.setColor(QPalette::Button, platform::toQColor(InactiveBorderColor));
    cmdClose->setPalette(closePalette);
}

void frmHistory::connectEvents()
{
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdDelHead, &QPushButton::clicked, this, [this] { cmdDelHead_Click(); });
    connect(cmdData, &QPushButton::clicked, this, [this] { cmdData_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Qt numbers sections from 0, while the handler takes 1-based header numbers; it subtracts 1
    // again.
    connect(lsvSpbt->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { lsvSpbt_ColumnClick(section + 1); });
    // A click on another batch, by mouse or keys, lists its tests; a click on
    // a check box then ticks them.
    connect(lsvSpbt, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // A null current item comes from a cleared list and lists nothing.
        if (!quiet_ && current != nullptr) {
            lsvSpbt_ItemClick();
        }
    });
    connect(lsvSpbt, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        // Only column 0 holds the check box, so changes to text columns are ignored.
        if (!quiet_ && column == 0) {
            lsvSpbt_ItemCheck();
        }
    });
    connect(listvRecord, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        if (!quiet_ && column == 0) {
            listvRecord_ItemCheck();
        }
    });
}

QString frmHistory::text(const char* section, const char* key) const
{
    return b_.sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
}

void frmHistory::hint(const char* section, const char* key) const
{
    b_.prompts.message(text(section, key), MsgIcon::Information, text("system", "Hintinfo"));
}

void frmHistory::showDataError() const
{
    b_.prompts.message(text("system", "DataErr "), MsgIcon::Critical, text("system", "Errinfo"));
}

bool frmHistory::languageFileExists() const
{
    // An empty path counts as missing, and so does a path that names a folder.
    return !b_.language.LangFilePath.isEmpty() && QFileInfo(b_.language.LangFilePath).isFile();
}

void frmHistory::clearLists()
{
    // Clearing the lists moves the current item; quiet_ stops that from listing tests.
    QScopedValueRollback guard(quiet_, true);
    lsvSpbt->clear();
    listvRecord->clear();
}

// ---------------------------------------------------------------------------
// Showing

void frmHistory::showModal()
{
    // Form_Load runs before every showing. b_.showModal, when set, replaces exec().
    Form_Load();
    if (b_.showModal) {
        b_.showModal(*this);
    } else {
        exec();
    }
    // Runs however the window was closed, accepted or cancelled.
    afterClose();
}

void frmHistory::afterClose()
{
    // The rows go with the window; the purge's information window too.
    clearLists();
    HeaderCheckIndex_ = 0;
    if (outInfoUsed_) {
        outInfoUsed_ = false;
        // Unloaded only once per use, and the flag is reset so the next closing does not unload it
        // again.
        b_.outInfo.unload();
    }
}

void frmHistory::reject()
{
    // Every cancel path goes through reject, Esc and the close box included, so the cancel code is
    // always set.
    QovListViewEnable_ = CancelCode;
    QDialog::reject();
}

void frmHistory::buildColumns()
{
    QStringList headers;
    for (const char* key : BatchHeaderKeys) {
        headers << text("History", key);
    }
    platform::setColumns(lsvSpbt, headers, QList<int>(std::begin(BatchWidths), std::end(BatchWidths)));

    headers.clear();
    for (const char* key : TestHeaderKeys) {
        headers << text("History", key);
    }
    // The two added headers are fixed text, not read from the language file.
    headers << QStringLiteral("测试速度") << QStringLiteral("运行方向");
    platform::setColumns(listvRecord, headers, QList<int>(std::begin(TestWidths), std::end(TestWidths)));
}

void frmHistory::Form_Load()
{
    ErrorScope err(b_.prompts, QStringLiteral("Form_Load"));
    HeaderCheckIndex_ = 0;
    clearLists();
    // Columns are built even without a language file. Without one, the window returns here with
    // empty lists and its built-in captions.
    err.attempt([&] { buildColumns(); });
    if (!languageFileExists()) {
        return;
    }
    err.attempt([&] {
        setWindowTitle(text("History", "Ctr1"));
        framData->setTitle(text("History", "Ctr2"));
        cmdDelHead->setText(text("History", "Ctr3"));
        cmdData->setText(text("History", "Ctr4"));
        cmdFind->setText(text("History", "Ctr5"));
        Label2->setText(text("History", "Ctr6"));
        Label2->adjustSize();
        Label1->setText(text("History", "Ctr7"));
        Label1->adjustSize();
        Command1->setText(text("History", "Ctr29"));
        cmdSelect->setText(text("system", "BtnOk"));
        cmdClose->setText(text("system", "BtnCancel"));
        combData->clear();
        for (const char* key : BatchHeaderKeys) {
            combData->addItem(text("History", key));
        }
        // No selection: index -1 searches columns 1 to 3 in cmdFind_Click, since only index 0
        // means the number.
        combData->setCurrentIndex(-1);
    });
    QovListViewEnable_ = 0;
    ShowData();
    // ShowData sets the current row quietly, so the first batch's tests are listed here.
    if (lsvSpbt->topLevelItemCount() > 0) {
        lsvSpbt_ItemClick();
    }
}

// ---------------------------------------------------------------------------
// The lists

void frmHistory::ShowData()
{
    ErrorScope err(b_.prompts, QStringLiteral("ShowData"));
    core::Recordset rs;
    // A failed query leaves both lists as they were.
    if (!err.attempt([&] { rs = HistoryQueries(b_.db).batches(); })) {
        // The lists stay as they are.
        showDataError();
        return;
    }
    QScopedValueRollback guard(quiet_, true);
    // An empty history clears the test list too, so no tests of a vanished batch stay on screen.
    if (rs.RecordCount() == 0) {
        lsvSpbt->clear();
        listvRecord->clear();
        return;
    }
    lsvSpbt->clear();
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QTreeWidgetItem* row = checkableRow();
        err.attempt([&] {
            // After the loop, QovAccessData01 holds the last batch's number.
            const QString number = setup::fieldText(rs.value(r, 0));
            QovAccessData01 = number;
            row->setText(0, number);
            for (int column = 1; column < rs.fieldCount(); ++column) {
                row->setText(column, setup::fieldText(rs.value(r, column)));
            }
        });
        lsvSpbt->addTopLevelItem(row);
    }
    // Selecting the first row happens under quiet_, so it does not list tests by itself; callers
    // do that.
    lsvSpbt->setCurrentItem(lsvSpbt->topLevelItem(0));
}

void frmHistory::lsvSpbt_ItemClick()
{
    const QTreeWidgetItem* batchRow = lsvSpbt->currentItem();
    if (batchRow == nullptr) {
        return;
    }
    // Column 2 of the batch row, read before the query so it is set even when the query fails.
    QovAccessData03 = batchRow->text(2);

    ErrorScope err(b_.prompts, QStringLiteral("lsvSpbt_ItemClick"));
    QScopedValueRollback guard(quiet_, true);
    // Cleared first, so a failed query leaves an empty test list.
    listvRecord->clear();
    core::Recordset rs;
    if (!err.attempt([&] { rs = HistoryQueries(b_.db).batchTests(batchRow->text(0)); })) {
        showDataError();
        return;
    }
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QTreeWidgetItem* row = checkableRow();
        err.attempt([&] {
            row->setText(0, setup::fieldText(rs.value(r, 0)));
            // Only fields 1 to 10 are copied, and never past the recordset's last field.
            for (int column = 1; column <= SavepathColumn && column < rs.fieldCount(); ++column) {
                row->setText(column, setup::fieldText(rs.value(r, column)));
                if (column == StandardColumn) {
                    const QString standard = row->text(StandardColumn);
                    // Speed and direction come from the lookup of the standard just written into
                    // column 2.
                    row->setText(SpeedColumn, setup::fieldText(b_.lookups.AddData(standard, StandardSpeed)));
                    row->setText(DirectionColumn,
                                 setup::fieldText(b_.lookups.AddData(standard, StandardDirection)));
                    QovAccessData05 = standard;
                }
            }
        });
        listvRecord->addTopLevelItem(row);
    }
    rs.Close();
}

void frmHistory::tickAllTests()
{
    QScopedValueRollback guard(quiet_, true);
    for (int i = 0; i < listvRecord->topLevelItemCount(); ++i) {
        // Only the first MaxTickedTests rows are ticked and the rest unticked; with a limit of 3
        // and 5 rows, rows 0 to 2 are ticked.
        listvRecord->topLevelItem(i)->setCheckState(0, i < MaxTickedTests ? Qt::Checked : Qt::Unchecked);
    }
}

void frmHistory::lsvSpbt_ItemCheck()
{
    ErrorScope err(b_.prompts, QStringLiteral("lsvSpbt_ItemCheck"));
    QScopedValueRollback guard(quiet_, true);
    // One batch at a time: the earlier ticked row is unticked first, so the first ticked row found
    // below is the new one.
    if (HeaderCheckIndex_ != 0) {
        if (QTreeWidgetItem* before = lsvSpbt->topLevelItem(HeaderCheckIndex_ - 1)) {
            before->setCheckState(0, Qt::Unchecked);
        }
        HeaderCheckIndex_ = 0;
    }
    for (int i = 0; i < lsvSpbt->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lsvSpbt->topLevelItem(i);
        if (ticked(row)) {
            HeaderCheckIndex_ = qint16(i + 1);
            lsvSpbt->setCurrentItem(row);
            break;
        }
    }
    // Only a tick lists the batch's tests and ticks them; unticking the ticked batch leaves
    // HeaderCheckIndex_ at 0.
    if (HeaderCheckIndex_ != 0 && ticked(lsvSpbt->topLevelItem(HeaderCheckIndex_ - 1))) {
        lsvSpbt_ItemClick();
        tickAllTests();
    }
}

void frmHistory::listvRecord_ItemCheck()
{
    ErrorScope err(b_.prompts, QStringLiteral("listvRecord_ItemCheck"));
    QScopedValueRollback guard(quiet_, true);
    int count = 0;
    for (int i = 0; i < listvRecord->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = listvRecord->topLevelItem(i);
        // The first MaxTickedTests ticks in list order stay. With a limit of 3 and rows 1 to 3
        // ticked, ticking row 0 unticks row 3.
        if (ticked(row) && ++count > MaxTickedTests) {
            row->setCheckState(0, Qt::Unchecked);
        }
    }
}

void frmHistory::lsvSpbt_ColumnClick(int header)
{
    ErrorScope err(b_.prompts, QStringLiteral("lsvSpbt_ColumnClick"));
    const int column = header - 1;
    // Each click reverses the order, whichever column was clicked before.
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;

    QScopedValueRollback guard(quiet_, true);
    QTreeWidgetItem* current = lsvSpbt->currentItem();
    QTreeWidgetItem* checkedRow =
        HeaderCheckIndex_ != 0 ? lsvSpbt->topLevelItem(HeaderCheckIndex_ - 1) : nullptr;
    std::vector<QTreeWidgetItem*> rows;
    // All rows are taken out, sorted and put back. The stable sort keeps rows with equal text in
    // their earlier order.
    while (lsvSpbt->topLevelItemCount() > 0) {
        rows.push_back(lsvSpbt->takeTopLevelItem(0));
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        // Text is compared without regard to case, so numbers sort as text: "10" comes before "9".
        const int order = QString::compare(a->text(column), b->text(column), Qt::CaseInsensitive);
        return sortOrder_ == Qt::AscendingOrder ? order < 0 : order > 0;
    });
    for (QTreeWidgetItem* row : rows) {
        lsvSpbt->addTopLevelItem(row);
    }
    if (current != nullptr) {
        lsvSpbt->setCurrentItem(current);
    }
    // The ticked batch keeps its tick where it went.
    if (checkedRow != nullptr) {
        // The ticked row keeps its tick, but its position changes, so the index follows the row.
        HeaderCheckIndex_ = qint16(lsvSpbt->indexOfTopLevelItem(checkedRow) + 1);
    }
}

void frmHistory::cmdFind_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("cmdFind_Click"));
    {
        QScopedValueRollback guard(quiet_, true);
        // Every batch tick is cleared quietly before the search, even when it then finds nothing.
        for (int i = 0; i < lsvSpbt->topLevelItemCount(); ++i) {
            lsvSpbt->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        }
    }
    const QString find = txtFindStr->text().trimmed();
    // An empty or blank search text gives Ctr13 and searches nothing.
    if (find.isEmpty()) {
        hint("History", "Ctr13");
        return;
    }
    // Index 0 searches the first column; any other index, -1 included, searches columns 1 to 3.
    const bool byNumber = combData->currentIndex() == 0;
    for (int i = 0; i < lsvSpbt->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lsvSpbt->topLevelItem(i);
        bool match = false;
        for (int column = byNumber ? 0 : 1; column <= (byNumber ? 0 : 3) && !match; ++column) {
            // A case-insensitive prefix match, and the first matching row in list order wins.
            match = row->text(column).startsWith(find, Qt::CaseInsensitive);
        }
        if (!match) {
            continue;
        }
        {
            QScopedValueRollback guard(quiet_, true);
            lsvSpbt->setFocus();
            lsvSpbt->setCurrentItem(row);
            row->setCheckState(0, Qt::Checked);
            lsvSpbt->scrollToItem(row);
            // The found batch is the ticked one: ticking another unticks it.
            HeaderCheckIndex_ = qint16(i + 1);
        }
        // Runs outside quiet_ so the found batch's tests are read, then all of them are ticked up
        // to the limit.
        lsvSpbt_ItemClick();
        tickAllTests();
        return;
    }
    hint("system", "FindResult");
}

void frmHistory::cmdSelect_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("cmdSelect_Click"));
    // Cleared first, so a refused selection leaves the list empty.
    b_.files.SaveStampList.clear();
    QString list;
    for (int i = 0; i < listvRecord->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = listvRecord->topLevelItem(i);
        if (ticked(row)) {
            // Each ticked savepath is followed by a comma: two ticked tests A and B give "A,B,".
            list += row->text(SavepathColumn) + u',';
        }
    }
    if (list.isEmpty()) {
        hint("History", "Ctr12");
        return;
    }
    const QTreeWidgetItem* batchRow = lsvSpbt->currentItem();
    if (batchRow == nullptr) {
        err.raise(vberr::ObjectVariableNotSet);
        return;
    }
    // A batch number column that CLng rejects shows its box, but the rest of the selection still
    // goes ahead.
    err.attempt([&] { b_.specimen.CurrentStuffId = vb::CLng(batchRow->text(1)); });
    b_.batch.CurrentTestName = batchRow->text(2);
    b_.files.SaveStampList = list;
    err.attempt([&] { b_.mainWindow.setTestNameCaption(batchRow->text(2)); });
    b_.files.CurrentTestDate = batchRow->text(3);
    // Accepting only after every value is stored lets the caller read them once the window closes.
    done(QDialog::Accepted);
}

void frmHistory::cmdClose_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("cmdClose_Click"));
    reject();
}

// ---------------------------------------------------------------------------
// Deleting

void frmHistory::cmdDelHead_Click()
{
    QTreeWidgetItem* row = listvRecord->currentItem();
    // A row without a savepath column is passed over.
    if (row == nullptr || row->columnCount() <= SavepathColumn) {
        return;
    }
    if (b_.deletion.cmdDelHead_Click(row->text(SavepathColumn))) {
        QScopedValueRollback guard(quiet_, true);
        // Deleting the item takes it out of the list; quiet_ keeps that change from reaching the
        // handlers.
        delete row;
    }
}

void frmHistory::cmdData_Click()
{
    QTreeWidgetItem* row = lsvSpbt->currentItem();
    std::optional<QString> batchNo;
    if (row != nullptr) {
        batchNo = row->text(0);
    }
    if (!b_.deletion.cmdData_Click(batchNo, listvRecord->topLevelItemCount())) {
        return;
    }
    // Positions are 1-based. With the ticked batch at 5, deleting the row at 3 moves the index to
    // 4; deleting the ticked row itself sets it to 0.
    const int position = lsvSpbt->indexOfTopLevelItem(row) + 1;
    if (HeaderCheckIndex_ == position) {
        HeaderCheckIndex_ = 0;
    } else if (HeaderCheckIndex_ > position) {
        --HeaderCheckIndex_;
    }
    QScopedValueRollback guard(quiet_, true);
    delete row;
}

void frmHistory::Command1_Click()
{
    PurgeInfo info(*this);
    // started is true once the code matched, even if some batches were kept. The lists are then
    // emptied, not reloaded.
    if (b_.deletion.Command1_Click(info).started) {
        clearLists();
        HeaderCheckIndex_ = 0;
    }
}

} // namespace strevant::records

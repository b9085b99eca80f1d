#pragma once

// The history window: the stored batches (TestParm) and the tests of one
// batch (TestData), ticked for reopening, with the find, the sort of the
// batch list and the three deleting buttons.

#include "records/recordsport.h"
#include "setup/setupcontext.h"

#include <QDialog>
#include <QString>
#include <QtGlobal>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace strevant::platform {
class Prompts;
}

namespace strevant::core {
class DbConnection;
class Lookups;
class ModuleSub;
class OutInfoHolder;
struct BatchState;
struct LanguageState;
struct SpecimenState;
} // namespace strevant::core

namespace strevant::records {

class StoredTestDeletion;

// What the window works with; everything lives longer than it.
struct HistoryBindings {
    core::DbConnection& db;
    const core::ModuleSub& sub;
    const core::LanguageState& language; // LangFilePath
    platform::Prompts& prompts;
    core::Lookups& lookups;              // AddData: the standard's speed and direction
    TestFileState& files;                // SaveStampList, CurrentTestDate
    core::SpecimenState& specimen;       // CurrentStuffId
    core::BatchState& batch;             // CurrentTestName
    setup::SetupWindowPort& mainWindow;  // labinfo
    StoredTestDeletion& deletion;        // the three deleting buttons
    core::OutInfoHolder& outInfo;        // the purge's information window
    setup::ModalShow showModal;          // empty: QDialog::exec
    QWidget* owner = nullptr;            // centred on it
};

// One window object for the whole run: each showing loads the window afresh
// (columns, captions, lists), and its public members outlive the openings.
class frmHistory : public QDialog, public HistoryWindow {
public:
    // Tests ticked at most; the window's own ticking of a whole batch keeps
    // to it as well.
    static constexpr int MaxTickedTests = 100;

    explicit frmHistory(HistoryBindings bindings);
    ~frmHistory() override;

    // HistoryWindow: Form_Load, the modal showing, then the window's rows
    // are dropped and the purge's information window is closed with it.
    void showModal() override;
    qint16 QovListViewEnable() const override { return QovListViewEnable_; }
    void setQovListViewEnable(qint16 value) override { QovListViewEnable_ = value; }

    // The close box and Escape count as Cancel.
    void reject() override;

    // Public members.
    QString QovAccessData01; // batch number of the batch row added last
    QString QovAccessData02;
    QString QovAccessData03; // test name of the batch whose tests were listed last
    QString QovAccessData04;
    QString QovAccessData05; // standard of the test row added last

    // Events and procedures.
    void Form_Load();
    void ShowData();
    void lsvSpbt_ItemClick();
    void lsvSpbt_ItemCheck();
    void listvRecord_ItemCheck();
    // header: the clicked column's 1-based index.
    void lsvSpbt_ColumnClick(int header);
    void cmdFind_Click();
    void cmdSelect_Click();
    void cmdClose_Click();
    void cmdDelHead_Click();
    void cmdData_Click();
    void Command1_Click();

    // 1-based position of the ticked batch row; 0 when none.
    qint16 HeaderCheckIndex() const { return HeaderCheckIndex_; }
    // The direction of the last sort (before the first: descending, so that
    // the first click sorts ascending).
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // Controls, by their names.
    QGroupBox* framData = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* combData = nullptr;
    QLineEdit* txtFindStr = nullptr;
    QPushButton* cmdFind = nullptr;
    QTreeWidget* lsvSpbt = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdDelHead = nullptr;
    QPushButton* cmdData = nullptr;
    QTreeWidget* listvRecord = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    class PurgeInfo;

    void buildControls();
    void connectEvents();
    void buildColumns();
    bool languageFileExists() const;
    QString text(const char* section, const char* key) const;
    void hint(const char* section, const char* key) const;
    void showDataError() const;
    // Ticks the test rows in list order, up to the limit.
    void tickAllTests();
    void clearLists();
    void afterClose();

    HistoryBindings b_;
    qint16 QovListViewEnable_ = 0;
    qint16 HeaderCheckIndex_ = 0;
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
    // Set while the window changes its own rows and ticks: the operator's
    // events do not run for them.
    bool quiet_ = false;
    bool outInfoUsed_ = false;
};

} // namespace strevant::records

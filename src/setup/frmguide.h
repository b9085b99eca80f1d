#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace strevant::platform {
class ActivationWatcher;
}

namespace strevant::setup {

struct SetupContext;

// The test wizard: page 1 chooses the specimen, page 2 continues a batch
// (table TestParm) or creates a new one. Finish sets the current specimen,
// batch, test name and, for a new batch, the serial and the test counter;
// Cancel, and Escape with it, sets BatchState::QovguideExit to 55. The title
// bar's close box sets nothing.
class frmGuide : public QDialog {
public:
    explicit frmGuide(SetupContext& context, QWidget* parent = nullptr);
    ~frmGuide() override;

    // Events.
    void Form_Activate();
    void CmdNext_Click();
    void CmdPrevious_Click();
    void Option1_Click();
    void Option2_Click();
    void TestNumCom_Change();
    void txtFindStr_Change();
    void cmdFind_Click();
    void lsvSpbt_ColumnClick(int column);
    void CmdFinish_Click();
    void CmdCancel_Click();
    void cmdModify_Click();

    // 1 while the specimen page shows, 2 on the batch page.
    int page() const;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // Controls, by their names.
    QPushButton* CmdPrevious = nullptr;
    QPushButton* CmdNext = nullptr;
    QPushButton* CmdFinish = nullptr;
    QPushButton* CmdCancel = nullptr;

    QGroupBox* frmSourceData = nullptr;
    QTreeWidget* lsvSpSZ = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* labNote = nullptr;
    QPushButton* cmdModify = nullptr;

    QGroupBox* frmHead = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* TestNumCom = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* TestNameCom = nullptr;
    QLabel* LebelSerial = nullptr;
    QComboBox* Serial = nullptr;
    QGroupBox* Frame2 = nullptr;
    QComboBox* combNAme = nullptr;
    QLineEdit* txtFindStr = nullptr;
    QPushButton* cmdFind = nullptr;
    QTreeWidget* lsvSpbt = nullptr;
    QGroupBox* Frame3 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* labinfo = nullptr;

    static QString builtInInfo();
    static QString builtInNote();

protected:
    // Escape presses the Cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void connectEvents();
    void Form_Load();
    void hint(const QString& section, const QString& key);

    SetupContext& ctx_;
    platform::ActivationWatcher* activation_ = nullptr;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace strevant::setup

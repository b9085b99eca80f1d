#pragma once

#include "platform/prompts.h"
#include "results/resultlist.h"

#include <QDialog>
#include <QVariant>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace strevant::results {

// Shows a window modally and returns once it has closed. The program runs
// the dialog's own event loop; tests drive the window instead.
using ModalShow = std::function<void(QDialog&)>;

// The result catalogue editor: lists every row of the current language's
// catalogue with its check box, and adds, changes, ticks and deletes rows.
// Every change is written to the table at once. A row is addressed by the
// formulaNo it was read with (kept with its list item), whatever its two
// listed characters show.
class frmCalculate : public QDialog {
public:
    // The formulaNo a list item stands for.
    static constexpr int FormulaNoRole = Qt::UserRole;

    explicit frmCalculate(const ResultContext& context, QWidget* parent = nullptr);
    ~frmCalculate() override;

    // Events.
    void lvstgs_ItemClick(QTreeWidgetItem* item);
    void lvstgs_ItemCheck(QTreeWidgetItem* item);
    void cmdAdd_Click();
    void cmdSave_Click();
    void cmddel_Click();
    void cmdnum_Click(int Index);
    void cmdContrl_Click(int Index);
    void lstFum_Click(QListWidgetItem* item);
    void cmdok_Click();
    void cmdAverage_Click();

    bool isAdding() const { return adding_; }
    static QVariant formulaNoOf(const QTreeWidgetItem* item);

    // Controls, by their names.
    QTreeWidget* lvstgs = nullptr;
    QListWidget* lstFum = nullptr;
    QLabel* Label1 = nullptr; // number
    QLabel* Label2 = nullptr; // code
    QLabel* Label3 = nullptr; // formula
    QLabel* Label4 = nullptr; // display name
    QLabel* Label5 = nullptr; // note
    QLabel* Label6 = nullptr; // above the code list
    QLineEdit* txtNo = nullptr;
    QLineEdit* txtEnName = nullptr;
    QLineEdit* txtResult = nullptr;
    QLineEdit* txtChName = nullptr;
    QLineEdit* txtNote = nullptr;
    std::array<QPushButton*, 10> cmdnum{};
    std::array<QPushButton*, 6> cmdContrl{};
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmddel = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdok = nullptr;
    QPushButton* cmdAverage = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectEvents();
    void Form_Load();
    void applyCaptions();
    QTreeWidgetItem* addListRow(const QString& text, const QVariant& formulaNo, const QStringList& subItems,
                                bool checked);
    QTreeWidgetItem* selectedRow() const;
    void clickFirstRow();
    // A message of section "Calculate" with the title "system"/"Hintinfo".
    void hint(const char* key, platform::MsgIcon icon);
    QString loadStr(const QString& section, const QString& key) const;

    ResultContext ctx_;
    bool adding_ = false;
    bool filling_ = false; // the list is changed by the program, not the operator
};

// Builds the editor, shows it modally and destroys it.
void showCalculate(const ResultContext& context, const ModalShow& showModal = {}, QWidget* owner = nullptr);

// The main window's formula editor command and the result list it rebuilds.
class ResultCommands {
public:
    ResultCommands(const ResultContext& context, ResultList& list, ModalShow showModal = {}, QWidget* owner = nullptr);

    // The editor, modally.
    void showEditor();
    // The result list rebuilt from the catalogue.
    void AddResuletStr();
    // The editor, then the result list rebuilt once it has closed.
    void menuToolFrum_Click();

private:
    ResultContext ctx_;
    ResultList& list_;
    ModalShow showModal_;
    QWidget* owner_;
};

} // namespace strevant::results

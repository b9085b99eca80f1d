#pragma once

#include "admin/journalbook.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolBar;
class QAction;
class QTreeWidget;

namespace kivaro {
class CSSPanel;
}

namespace strevant::admin {

struct AdminContext;

// The operation-journal viewer: a date range, a user and a kind select the
// lines, newest first; a super administrator deletes the lines on display.
class frmJour : public QDialog {
public:
    explicit frmJour(AdminContext& context, QWidget* parent = nullptr);
    ~frmJour() override;

    void Form_Load();
    void Form_Activate();
    void cmdRefresh_Click();
    void optSpace_Click(int index);
    void lsvJourRec_ColumnClick(int column);
    void tlbOpen_ButtonClick(const QString& key);
    void DelAll();

    // The filter the boxes describe now, and the one of the lines on display.
    JournalFilter currentFilter() const;
    const JournalFilter& shownFilter() const { return shownFilter_; }
    const QString& kindText() const { return kindText_; }

    QToolBar* tlbOpen = nullptr;
    QAction* btnDel = nullptr;
    QAction* btnPrint = nullptr;
    QAction* btnExit = nullptr;
    kivaro::CSSPanel* panCount = nullptr;
    kivaro::CSSPanel* panRec = nullptr;
    kivaro::CSSPanel* CSSPanel2 = nullptr;
    QLabel* Label1 = nullptr;
    QDateEdit* dtpSDate = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* dtpEDate = nullptr;
    kivaro::CSSPanel* CSSPanel3 = nullptr;
    kivaro::CSSPanel* CSSPanel1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cmbUser = nullptr;
    kivaro::CSSPanel* panUser = nullptr;
    kivaro::CSSPanel* panSpace = nullptr;
    QRadioButton* optSpace[4] = {};
    QPushButton* cmdRefresh = nullptr;
    QTreeWidget* lsvJourRec = nullptr;

    // The row picture "OperRec" and the toolbar pictures.
    static QImage lineImage();

private:
    void buildControls();
    int kindIndex() const;

    AdminContext& ctx_;
    JournalBook book_;
    JournalFilter shownFilter_;
    QString kindText_;
    bool sortAscending_ = false;
};

} // namespace strevant::admin

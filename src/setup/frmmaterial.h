#pragma once

#include "platform/prompts.h"
#include "platform/vberrors.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace strevant::platform {
class ActivationWatcher;
}

namespace strevant::setup {

struct SetupContext;

// The cross-section calculator: the area of a solid circular bar (shape 1,
// outer diameter), a tube (shape 2, outer and inner diameter) or a flat
// specimen (shape 3, width and thickness), from the boxes' texts.
struct CrossSection {
    enum class Box { None, OutDia, InDia, Width, Thick };

    // What the calculator does: focus a box, write an area text, or nothing.
    struct Outcome {
        Box focus = Box::None;
        std::optional<QString> area; // the text for txtArea
        platform::VbError error;     // a box that is not blank but no number (read as 0), an overflow
    };

    // shape is the 1-based entry of the shape list (0 or 4: no formula).
    static Outcome calculate(int shape, const QString& outDia, const QString& inDia, const QString& width,
                             const QString& thick);

    static constexpr double Pi = 3.1415926;
};

// The specimen records (table StuffData) with the cross-section calculator.
class frmMaterial : public QDialog {
public:
    explicit frmMaterial(SetupContext& context, QWidget* parent = nullptr);
    ~frmMaterial() override;

    // Events.
    void Form_Activate();
    void lsvSpSZ_ItemClick(QTreeWidgetItem* item);
    void CmdInsert_Click();
    void cmdModify_Click();
    void cmdOk_Click();
    void cmdDel_Click();
    void CmdCalculate_Click();
    // Closes the window; when it was opened from the wizard, shows a fresh
    // wizard and then clears qovguide. The title bar's close box does the same.
    void cmdClose_Click();

    void UnLockORdata(bool locked);
    void AddStandTest();
    void RefishShow();

    bool InsertMode() const { return InsertMode_; }
    // A control that shows its value but takes no typing or choice.
    static bool isLocked(const QWidget* control);

    // Controls, by their names.
    QGroupBox* JbZl = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtMaterialNo = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtMaterialName = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtStufflen = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtEndCap = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboSpXz = nullptr;

    QGroupBox* XzCs = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* txtInDia = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* txtOutDia = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* txtThick = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* txtArea = nullptr;
    QLabel* Label16 = nullptr;
    QCheckBox* chkSysZero = nullptr;
    QPushButton* CmdCalculate = nullptr;
    QLabel* Label11 = nullptr;
    QComboBox* ComboCsBz = nullptr;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label19 = nullptr;
    QLineEdit* txtx = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* txty = nullptr;
    QLabel* Label21 = nullptr;
    QLineEdit* txtz = nullptr;
    QLabel* Label22 = nullptr;
    QLineEdit* txtAxx = nullptr;
    QLabel* Label23 = nullptr;
    QLineEdit* txtAyy = nullptr;
    QLabel* Label24 = nullptr;
    QLineEdit* txtAzz = nullptr;

    QTreeWidget* lsvSpSZ = nullptr;
    QPushButton* CmdInsert = nullptr;
    QPushButton* cmdModify = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdClose = nullptr;

    // The title bar's close box and Escape run cmdClose_Click.
    void reject() override;

private:
    void buildControls();
    void connectEvents();
    void Form_Load();
    void saveRow(qint32 number, bool insert);
    void message(const QString& key, platform::MsgIcon icon, const QString& titleKey);

    SetupContext& ctx_;
    platform::ActivationWatcher* activation_ = nullptr;
    bool InsertMode_ = false;
    QString storedShape_; // the shape text of the row shown last
    bool closing_ = false;
};

} // namespace strevant::setup

#pragma once

// The print selection window: shows the loaded SelPrint and forwards the
// operator's changes to it.

#include "reports/selprint.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace strevant::reports {

class FrmSelPrint : public QDialog {
    Q_OBJECT
public:
    explicit FrmSelPrint(SelPrint& selection, QWidget* parent = nullptr);
    ~FrmSelPrint() override;

    // Copies the selection's state into the controls.
    void refresh();

    QListWidget* listItem() const { return listItem_; }
    QPushButton* cmdClose() const { return cmdClose_; }
    QCheckBox* Check1(int index) const { return check_[std::size_t(index)]; }
    QComboBox* Combo1(int index) const { return combo_[std::size_t(index)]; }
    QRadioButton* Option1(int index) const { return option_[std::size_t(index)]; }

private:
    void build();

    SelPrint& s_;
    bool refreshing_ = false;
    std::map<QString, QWidget*> captioned_;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtaddress_ = nullptr;
    QLineEdit* txtfax_ = nullptr;
    QLineEdit* TelText_ = nullptr;
    std::array<QLineEdit*, 8> txtInfo_{};
    QPlainTextEdit* txtInfo8_ = nullptr;
    std::array<QLineEdit*, SelPrint::SpecialTexts> text_{};
    QListWidget* listItem_ = nullptr;
    QCheckBox* chkShow_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    std::array<QCheckBox*, SelPrint::Columns> check_{};
    std::array<QComboBox*, SelPrint::Columns> combo_{};
    std::array<QRadioButton*, 4> option_{};
};

// The program's window for the selection: FrmSelPrint shown modally, or
// handed to a runner (tests, screenshots).
class SelPrintDialog : public SelPrintWindow {
public:
    using Runner = std::function<void(FrmSelPrint&)>;
    explicit SelPrintDialog(Runner runner = {}) : runner_(std::move(runner)) {}
    void showModal(SelPrint& selection) override;

private:
    Runner runner_;
};

} // namespace strevant::reports

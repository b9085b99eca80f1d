#pragma once

// The controller parameter editor window: shows a HardwareForm and forwards
// its events to the HardwareEditor. Nothing in the program opens it.

#include "controller/hardwareeditor.h"
#include "controller/hardwareform.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace strevant::controller {

class Hardware : public QWidget {
public:
    // Builds the window and runs its load (captions, then the editor's
    // load). Show it with showMaximized().
    explicit Hardware(HardwareServices services, QWidget* parent = nullptr);
    ~Hardware() override;

    HardwareForm& form() { return form_; }
    HardwareEditor& editor() { return editor_; }

    // The window's controls by name ("Text1", "ComMachine", "Label25",
    // "Frame2", "Command4", "qovHard" ...); nullptr for an unknown name.
    QWidget* control(const QString& name) const { return controls_.value(name); }

    // The restored size, in twips.
    static constexpr int RestoredWidth = 13785;
    static constexpr int RestoredHeight = 10440;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setCaptions();
    void bind();
    void showControl(const QString& control);

    HardwareServices services_;
    HardwareForm form_;
    HardwareEditor editor_;
    QHash<QString, QWidget*> controls_;
    bool syncing_ = false;
};

} // namespace strevant::controller

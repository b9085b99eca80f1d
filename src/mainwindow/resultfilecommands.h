#pragma once

// The main window's commands of the result evaluation and of the test files,
// routed to the parts that do them: the result list and its catalogue editor,
// the save of a test, the reopening of stored tests and the yield force of
// the curve.

#include "mainwindow/maincommands.h"
#include "records/recordsport.h"

#include <QtGlobal>

namespace strevant::results {
class CurveResults;
class ResultCommands;
class ResultStorage;
} // namespace strevant::results

namespace strevant::records {
class Reopening;
class SaveTest;
} // namespace strevant::records

namespace strevant::mainwindow {

class AdminCommands;

// The save's result storage: SaveTextinfo of the result evaluation.
class ResultStorageLink : public records::TestResultStorage {
public:
    explicit ResultStorageLink(results::ResultStorage& storage) : storage_(storage) {}

    void SaveTextinfo(float averpr, float breakpr) override;

private:
    results::ResultStorage& storage_;
};

// The history window the reopening shows: the window put into the slot. With
// none in it, a showing counts as Cancel, so that a reopening never replaces
// the samples with an empty choice.
class HistorySlot : public records::HistoryWindow {
public:
    void use(records::HistoryWindow* window) { window_ = window; }
    records::HistoryWindow* current() const { return window_; }

    void showModal() override;
    qint16 QovListViewEnable() const override;
    void setQovListViewEnable(qint16 value) override;

private:
    records::HistoryWindow* window_ = nullptr;
    qint16 code_ = 0; // QovListViewEnable while the slot is empty
};

// The slots of LaterCommands that the result evaluation, the test files and
// the user and settings windows fill; the other slots keep doing nothing.
class ResultFileCommands : public LaterCommands {
public:
    struct Parts {
        results::ResultCommands& results;
        records::SaveTest& save;
        records::Reopening& reopening;
        const results::CurveResults& curve;
        AdminCommands* admin = nullptr;
    };

    explicit ResultFileCommands(const Parts& parts) : p_(parts) {}

    void menuFileNew_Click() override;
    void menuFileOpen_Click() override;
    void menuFileSave_Click() override;
    // The catalogue editor alone: the menu command rebuilds the result list
    // once it has closed (AddResuletStr).
    void menuToolFrum_Click() override;
    void AddResuletStr() override;
    float QovYieldValue() override;
    void menuSysUser_Click() override;
    void menuSysUserLog_Click() override;
    void menuToolCom_Click() override;
    void menuToolOPt_Click() override;
    void menuHelpAbout_Click() override;

private:
    Parts p_;
};

} // namespace strevant::mainwindow

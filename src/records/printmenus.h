#pragma once

// The print and export entries of the main window's File menu: the group that
// reopened tests show and a run start hides, and the print items for one or
// for several loaded tests.

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <map>

class QAction;

namespace strevant::platform {
class Prompts;
}

namespace strevant::records {

// The File menu's entries as the two procedures set them.
class PrintMenuPort {
public:
    virtual ~PrintMenuPort() = default;
    // Visible of an entry by its name ("menuFilePrint", "menuFileOut", ...).
    virtual void setMenuVisible(const QString& name, bool visible) = 0;
    // Enabled of menuFilePrintSel(index).
    virtual void setPrintSelEnabled(qint16 index, bool enabled) = 0;
};

// Over the menu's actions, found by name ("menuFilePrintSel(1)" for an
// array entry); an entry without an action throws VbException 340.
class ActionPrintMenus : public PrintMenuPort {
public:
    using Lookup = std::function<QAction*(const QString& name)>;

    explicit ActionPrintMenus(Lookup entry) : entry_(std::move(entry)) {}
    void setMenuVisible(const QString& name, bool visible) override;
    void setPrintSelEnabled(qint16 index, bool enabled) override;

private:
    QAction& action(const QString& name) const;

    Lookup entry_;
};

// Keeps the states; entries never set are absent.
class PrintMenuStandIn : public PrintMenuPort {
public:
    void setMenuVisible(const QString& name, bool visible) override { Visible[name] = visible; }
    void setPrintSelEnabled(qint16 index, bool enabled) override { PrintSelEnabled[index] = enabled; }

    std::map<QString, bool> Visible;
    std::map<qint16, bool> PrintSelEnabled;
};

class PrintMenus {
public:
    // The group PrinterEnable shows and hides, in the order it sets them.
    static constexpr std::array<const char*, 4> Group = {"menuFilePrint", "menuFileOut", "menuFileOutMax",
                                                         "menuFileOutCustom"};

    PrintMenus(PrintMenuPort& menus, platform::Prompts& prompts) : menus_(menus), prompts_(prompts) {}

    // Shows (True) or hides (False) the Print submenu, with all it holds,
    // and the three export entries. Each entry is set even when an earlier
    // one failed; a failure ends in the box "PrinterEnable".
    void PrinterEnable(bool ShowMenus);

    // menuFilePrintSel(0) enabled for one test, (1) and (2) for several:
    // OneTest True enables 0 and disables 1 and 2, False the other way
    // round. A failure ends in the box "EnPrintf".
    void EnPrintf(bool OneTest);

private:
    PrintMenuPort& menus_;
    platform::Prompts& prompts_;
};

} // namespace strevant::records

#pragma once

// The print selection frmSelPrint without its window: the state of its
// controls while it is loaded, its loading and closing with what they read
// and store, and the handlers its controls run. One object lives for the
// whole run; showing it or reading one of its controls loads it, closing
// stores and unloads it. Its window (FrmSelPrint) shows this state and
// forwards the operator's changes here.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace strevant::platform {
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {
class DbConnection;
class ModuleSub;
struct LanguageState;
struct SpecimenState;
} // namespace strevant::core

namespace strevant::results {
class ResultListView;
}

namespace strevant::records {
struct TestFileState;
}

namespace strevant::reports {

class SelPrint;

// Shows the loaded selection modally and returns when the window has closed
// (the window calls SelPrint::cmdClose_Click and closeWindow()).
class SelPrintWindow {
public:
    virtual ~SelPrintWindow() = default;
    virtual void showModal(SelPrint& selection) = 0;
};

// Plays the operator in tests: onShow runs while the window is "open"; the
// window closes by its close box afterwards unless onShow closed it.
class SelPrintWindowStandIn : public SelPrintWindow {
public:
    void showModal(SelPrint& selection) override;
    int shown = 0;
    std::function<void(SelPrint&)> onShow;
};

struct SelPrintBindings {
    const core::ModuleSub& sub;
    const platform::SettingsStore& settings;
    platform::Prompts& prompts;
    const core::LanguageState& language; // LangFilePath, LangIndex
    const core::SpecimenState& specimen; // CurrentStuffId
    const records::TestFileState& files; // CurrentTestDate
    core::DbConnection& db;
    // The main window's specimen label labMaterNo.
    std::function<QString()> specimenLabel;
    // Today; empty: the local date.
    std::function<QDate()> today;
};

class SelPrint {
public:
    static constexpr int Columns = 8;
    static constexpr int HeaderPairs = 9;
    static constexpr int SpecialTexts = 9; // Text60 to Text68
    static constexpr int MaxItems = 6;

    explicit SelPrint(const SelPrintBindings& bindings);

    void setWindow(SelPrintWindow* window) { window_ = window; }

    // lstViewInput: set without loading the window; nothing clears it.
    void setLstViewInput(results::ResultListView* list) { lstViewInput_ = list; }
    results::ResultListView* lstViewInput() const { return lstViewInput_; }

    bool isLoaded() const { return loaded_; }
    bool isShown() const { return shown_; }

    // Shows the window modally (loading it first); returns once it closed.
    void showModal();
    // Form_Unload: stores what closing stores, then unloads. Nothing when not
    // loaded.
    void closeWindow();

    // --- Controls, read as readers do (a read loads the window hidden) ------
    QString caption(const QString& control);
    QString txtName();
    QString txtaddress();
    QString txtfax();
    QString TelText();
    QString txtInfo(int k);
    QString labinfo(int k);
    // Text60 to Text68 by their number.
    QString Text(int number);
    int listItemCount();
    QString listItem(int row);
    bool listItemChecked(int row);
    int chkShow();
    int Check1(int index);
    QStringList Combo1List(int index);
    int Combo1Index(int index); // -1: none selected
    QString Combo1Text(int index);
    int kind(); // 1 to 4 after the kind button that is on, 0 if none

    // --- Changes, as the operator or code makes them (each loads) -----------
    void setTxtName(const QString& text);
    void setTxtaddress(const QString& text);
    void setTxtfax(const QString& text);
    void setTelText(const QString& text);
    void setTxtInfo(int k, const QString& text);
    void setText(int number, const QString& text);
    void setListItemChecked(int row, bool checked);
    // Value 0, 1 or 2; another value raises 380. A change runs the handler.
    void setChkShow(int value);
    void setCheck1(int index, int value);
    // Selects entry index (-1 none); beyond the list raises 380.
    void setCombo1Index(int index, int entry);
    // A typed text selects no entry.
    void setCombo1Text(int index, const QString& text);
    // Switches kind button index (0 to 3) on; the others go off.
    void setOption1(int index);

    // --- Buttons ------------------------------------------------------------
    void Command2_Click(); // "默认值"
    void Command3_Click(); // "设定"
    // OK: true when the selection was stored and the window closes.
    bool cmdClose_Click();

    // Writes one field (by position in formulaNo, formulaName, formula,
    // check, formStr, formNote) of the first row of the current language's
    // result catalogue whose formulaName is the given name.
    void QovFormulainWrite(const QString& formulaName, qint16 fieldIndex, const QString& value);

    // Called after every change of the state (the window refreshes).
    void setOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    struct State {
        std::map<QString, QString> captions;
        QString txtName, txtaddress, txtfax, TelText;
        std::array<QString, HeaderPairs> txtInfo{};
        std::array<QString, SpecialTexts> text{};
        QStringList listItem;
        std::vector<bool> checked;
        int chkShow = 0;
        std::array<int, Columns> check{};
        std::array<QStringList, Columns> combo{};
        std::array<int, Columns> comboIndex{};
        std::array<QString, Columns> comboText{};
        std::array<bool, 4> option{};
    };

    void ensureLoaded();
    void Form_Load();
    void LoadSpecialSlots();
    void Check1_Click(int index);
    void Option1_Click();
    int kindOf() const;
    void chkShow_Click();
    void putCheck1(int index, int value);
    void putCombo(int index, int entry);
    void notify();
    QDate today() const;
    QString loadStr(const char* section, const QString& key) const;
    qint16 numberOf(const QString& text) const;

    SelPrintBindings b_;
    SelPrintWindow* window_ = nullptr;
    results::ResultListView* lstViewInput_ = nullptr;
    State s_;
    bool loaded_ = false;
    bool loadedFully_ = false; // false when the loading stopped at step 1
    bool shown_ = false;
    std::function<void()> changed_;
};

} // namespace strevant::reports

#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace strevant::core {
class AlarmCentre;
class DbConnection;
class ModuleSub;
class Units;
struct LanguageState;
} // namespace strevant::core

namespace strevant::platform {
class Prompts;
}

namespace strevant::results {

struct CatalogueRow;

// What the result list, the evaluation and the catalogue editor work with.
struct ResultContext {
    core::DbConnection& db;
    const core::ModuleSub& sub;
    platform::Prompts& prompts;
    const core::LanguageState& language; // LangIndex picks the catalogue
    core::AlarmCentre& alarms;
};

// One row of the result list, in column order. Reports, the print selection
// and the exports read the list by column index.
struct ResultRow {
    QString number;  // column 0: the listed number ("05")
    QString item;    // 1: display name with its unit
    QString code;    // 2: formulaName
    QString value;   // 3: "---" until the test is saved
    QString formula; // 4
    QString note;    // 5

    friend bool operator==(const ResultRow&, const ResultRow&) = default;
};

// The value a freshly built row shows.
inline const QString NoValue = QStringLiteral("---");

// The six columns of the list: caption key (section "Main") and width in
// twips.
struct ResultColumn {
    const char* key;
    int width;
};
inline constexpr ResultColumn ResultColumns[] = {{"Ctr22", 950}, {"Ctr23", 2100}, {"Ctr24", 800},
                                                 {"Ctr25", 1000}, {"Ctr26", 1640}, {"Ctr27", 5200}};

// The main window's result list listvResult. Rows are numbered from 0.
class ResultListView {
public:
    // Writing a row the list does not have: the list control's "Index out of
    // bounds".
    static constexpr int IndexOutOfBounds = 35600;

    virtual ~ResultListView() = default;

    // Suspends and releases the redrawing around a rebuild.
    virtual void beginRebuild() = 0;
    virtual void endRebuild() = 0;

    virtual void clearRows() = 0;
    virtual void addRow(const ResultRow& row) = 0;
    virtual int rowCount() const = 0;
    // Throws VbException IndexOutOfBounds for a row the list does not have.
    virtual ResultRow rowAt(int row) const = 0;
    // The value column; throws as rowAt.
    virtual void setValue(int row, const QString& text) = 0;
    // The item column (name with unit); throws as rowAt.
    virtual void setItem(int row, const QString& text) = 0;
    // Paints the row stripes behind the rows present now.
    virtual void stripeRows() = 0;
};

// Keeps the rows; for tests and for callers without a window.
class ResultListStandIn : public ResultListView {
public:
    void beginRebuild() override;
    void endRebuild() override;
    void clearRows() override { rows.clear(); }
    void addRow(const ResultRow& row) override { rows.push_back(row); }
    int rowCount() const override { return int(rows.size()); }
    ResultRow rowAt(int row) const override;
    void setValue(int row, const QString& text) override;
    void setItem(int row, const QString& text) override;
    void stripeRows() override { ++stripeCount; }

    std::vector<ResultRow> rows;
    bool locked = false;
    int rebuildCount = 0; // completed rebuilds
    int stripeCount = 0;
};

// The item caption of a catalogue row: formStr with the unit of its value as
// the list shows it ("(KN)" for 5 and 7, "(KN/mm2)" for 8 to 14, "%" for 15
// and 16, nothing otherwise).
QString itemCaption(qint32 resultNumber, const QString& formStr, const QString& forceUnit);
// True for the results shown in the display force unit (5 and 7 to 14).
bool inForceUnit(qint32 resultNumber);

// The result list of the main window (AddResuletStr).
class ResultList {
public:
    // Receives the list after a rebuild that left it with rows: the print
    // selection's lstViewInput.
    using HandOver = std::function<void(ResultListView&)>;

    ResultList(const ResultContext& context, const core::Units& units, ResultListView& view);

    ResultListView& view() const { return view_; }
    void setPrintSelection(HandOver handOver) { handOver_ = std::move(handOver); }

    // Rebuilds the list from the checked rows of the current language's
    // catalogue in insertion order, every value "---". A failed catalogue
    // query raises the alarm "system"/"DataErr " of kind 1 and leaves the list
    // empty. Failures of the locking and clearing reach the caller; any other
    // ends in the "AddResuletStr" box after the list is complete.
    void AddResuletStr();

private:
    ResultRow rowOf(const CatalogueRow& row) const;

    ResultContext context_;
    const core::Units& units_;
    ResultListView& view_;
    HandOver handOver_;
};

} // namespace strevant::results

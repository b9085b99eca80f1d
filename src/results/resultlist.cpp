#include "results/resultlist.h"

#include "core/alarm.h"
#include "core/language.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "platform/deferrederror.h"
#include "platform/vberrors.h"
#include "results/catalogue.h"

namespace strevant::results {

using platform::ErrorScope;
using platform::VbException;

namespace {

[[noreturn]] void throwIndexOutOfBounds()
{
    throw VbException(ResultListView::IndexOutOfBounds, QStringLiteral("Index out of bounds"));
}

} // namespace

void ResultListStandIn::beginRebuild()
{
    locked = true;
}

// rebuildCount counts only rebuilds that reached endRebuild.
void ResultListStandIn::endRebuild()
{
    locked = false;
    ++rebuildCount;
}

ResultRow ResultListStandIn::rowAt(int row) const
{
    if (row < 0 || row >= rowCount()) {
        throwIndexOutOfBounds();
    }
    return rows[std::size_t(row)];
}

void ResultListStandIn::setValue(int row, const QString& text)
{
    if (row < 0 || row >= rowCount()) {
        throwIndexOutOfBounds();
    }
    rows[std::size_t(row)].value = text;
}

void ResultListStandIn::setItem(int row, const QString& text)
{
    if (row < 0 || row >= rowCount()) {
        throwIndexOutOfBounds();
    }
    rows[std::size_t(row)].item = text;
}

// Result 6 is not among these, so its caption gets no unit.
bool inForceUnit(qint32 resultNumber)
{
    return resultNumber == 5 || (resultNumber >= 7 && resultNumber <= 14);
}

// For 8 with formStr "Rm" and unit "KN" the caption is "Rm(KN/mm2)"; 15 and 16 append "%" without
// brackets.
QString itemCaption(qint32 resultNumber, const QString& formStr, const QString& forceUnit)
{
    if (resultNumber == 5 || resultNumber == 7) {
        return formStr + QLatin1Char('(') + forceUnit + QLatin1Char(')');
    }
    if (resultNumber >= 8 && resultNumber <= 14) {
        return formStr + QLatin1Char('(') + forceUnit + QStringLiteral("/mm2)");
    }
    if (resultNumber == 15 || resultNumber == 16) {
        return formStr + QLatin1Char('%');
    }
    return formStr;
}

ResultList::ResultList(const ResultContext& context, const core::Units& units, ResultListView& view)
    : context_(context), units_(units), view_(view)
{
}

ResultRow ResultList::rowOf(const CatalogueRow& row) const
{
    const qint32 n = row.resultNumber();
    const bool withForceUnit = inForceUnit(n);
    // Only force results ask Units for the display unit; the other captions ignore the empty unit.
    const QString unit = withForceUnit ? units_.ChangeUnit(0, 1) : QString();
    return {row.listedNumber(), itemCaption(n, row.formStr, unit), row.formulaName, NoValue, row.formula,
            row.formNote};
}

void ResultList::AddResuletStr()
{
    // Locking and clearing run outside the error scope, so their failures reach the caller.
    view_.beginRebuild();
    view_.clearRows();

    ErrorScope err(context_.prompts, QStringLiteral("AddResuletStr"));
    std::vector<CatalogueRow> rows;
    try {
        rows = FormulaCatalogue(context_.db, context_.language.LangIndex).checkedRows();
    } catch (const VbException&) {
        err.attempt([&] {
            context_.alarms.raiseAlarm(context_.sub.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")), 1);
        });
        // After a failed query the list stays empty but is still striped and released.
        rows.clear();
    }
    for (const CatalogueRow& row : rows) {
        // Each row is attempted on its own, so one failing row does not stop the rest.
        err.attempt([&] { view_.addRow(rowOf(row)); });
    }

    // The print selection receives the list only when the rebuild left at least one row.
    if (handOver_) {
        err.attempt([&] {
            if (view_.rowCount() >= 1) {
                handOver_(view_);
            }
        });
    }
    err.attempt([&] { view_.stripeRows(); });
    // endRebuild is attempted separately so that redrawing is released even when striping fails.
    err.attempt([&] { view_.endRebuild(); });
}

} // namespace strevant::results

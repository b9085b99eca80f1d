#include "results/resultstorage.h"

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/devicestate.h"
#include "platform/deferrederror.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "results/catalogue.h"
#include "results/curveresults.h"
#include "results/resulttext.h"

#include <QVariant>
#include <QVariantList>

#include <cmath>
#include <limits>
#include <optional>

namespace strevant::results {

namespace vb = platform::vb;
using platform::ErrorScope;
using platform::VbException;

namespace {

// A single-precision value as stored: the double of its shortest text, so
// 12.3f is kept as 12.3.
QVariant singleParam(float value)
{
    return QVariant(vb::CStr(value, vb::DecimalSign::Point).toDouble());
}

// A typed number assigned to a single-precision variable.
float toSingle(double value)
{
    if (std::fabs(value) > double(std::numeric_limits<float>::max())) {
        throw VbException(platform::vberr::Overflow);
    }
    return vb::f32(value);
}

// Runs a statement of the test's rows. A failure clears what the scope holds
// pending (the rows it was about are rolled back) and goes on to the caller.
template <class F>
void storeOrAbandon(ErrorScope& err, F&& statement)
{
    try {
        statement();
    } catch (...) {
        err.clear();
        throw;
    }
}

} // namespace

ResultStorage::ResultStorage(const ResultContext& context, const ResultSources& sources, ResultWindowPort& window,
                             ResultListView& list)
    : context_(context), sources_(sources), window_(window), list_(list)
{
}

void ResultStorage::SaveTextinfo(float averpr, float breakpr)
{
    // The rows of the test are stored whole or not at all: the first
    // statement that fails rolls every row of this save back and goes to the
    // caller; what else was pending then is dropped with the rows.
    std::optional<core::DbTransaction> rows;
    {
        ErrorScope err(context_.prompts, QStringLiteral("SaveTextinfo"));
        const device::SampleStore& store = sources_.store;
        const core::SpecimenState& specimen = sources_.specimen;

        // A field that cannot be set stays Null; the row is written anyway.
        QVariant TestNo, TestGB, Name, area, length, exlength, maxPr, averPr, breakPr, savepath;
        err.attempt([&] { TestNo = sources_.batch.CurrentBatchNo; });
        err.attempt([&] { TestGB = window_.standardCaption(); });
        err.attempt([&] { Name = window_.testNameCaption(); });

        // Asked before the transaction begins: no write lock waits on the
        // operator.
        if (sources_.settings.AskBreakLength == 1) {
            const auto ask = [&] {
                err.attempt([&] {
                    const QString answer = context_.prompts.input(LengthPrompt, LengthTitle, QStringLiteral("1"));
                    sources_.specimen.BreakTotalLength = toSingle(vb::Val(answer));
                });
            };
            ask();
            if (double(specimen.BreakTotalLength) < double(specimen.GaugeLength)) {
                context_.prompts.message(LengthAgain, platform::MsgIcon::None, platform::ProgramName);
                ask();
            }
        }

        err.attempt([&] { area = singleParam(specimen.SectionArea); });
        err.attempt([&] { length = qlonglong(specimen.GaugeLength); });
        err.attempt([&] { exlength = store.at(store.SampleCount - 1).Displacement; });
        err.attempt([&] { maxPr = store.MaxForce; });
        err.attempt([&] { averPr = singleParam(averpr); });
        err.attempt([&] { breakPr = singleParam(breakpr); });
        err.attempt([&] { savepath = sources_.SaveStampList; });
        storeOrAbandon(err, [&] {
            rows.emplace(context_.db);
            context_.db.execute(QStringLiteral("insert into TestData (TestNo, TestGB, Name, area, length, exlength, "
                                               "maxPr, averPr, breakpr, savepath) values (?,?,?,?,?,?,?,?,?,?)"),
                                {TestNo, TestGB, Name, area, length, exlength, maxPr, averPr, breakPr, savepath});
        });
        // The box comes now: the evaluation's own error handling would
        // otherwise clear what failed here before it is shown.
        err.finish();
    }
    SaveFormualResule();
    rows->commit();
}

void ResultStorage::SaveFormualResule()
{
    ErrorScope err(context_.prompts, QStringLiteral("SaveFormualResule"));
    std::vector<CatalogueRow> rows;
    try {
        rows = FormulaCatalogue(context_.db, context_.language.LangIndex).checkedRows();
    } catch (const VbException&) {
        err.attempt([&] {
            context_.alarms.raiseAlarm(context_.sub.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")), 3);
        });
        // Without the catalogue the test would be stored without its results.
        err.clear();
        throw;
    }

    const CurveResults curve(sources_.store, sources_.specimen, sources_.settings, context_.prompts);
    const QString testNo = sources_.SaveStampList.left(14);
    const float forceUnitFactor = sources_.units.ForceUnitFactor;
    // The values in the force unit of the moment get its caption with them:
    // the unit may have changed since the list was built.
    std::optional<QString> forceUnit;
    if (sources_.unitTexts) {
        err.attempt([&] { forceUnit = sources_.unitTexts->ChangeUnit(0, 1); });
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CatalogueRow& row = rows[i];
        const ResultText result =
            evaluateResult(row.resultNumber(), curve, forceUnitFactor, sources_.batch.SpecimenSerial, err);
        storeOrAbandon(err, [&] {
            context_.db.execute(QStringLiteral("insert into ReportTable "
                                               "([titalName],[prjName],[resultv],[formula],[note],[TestNo]) "
                                               "values (?,?,?,?,?,?)"),
                                {row.formulaName, row.formStr, result.value, row.formula, row.formNote, testNo});
        });
        if (result.list) {
            err.attempt([&] { list_.setValue(int(i), *result.list); });
            if (forceUnit && inForceUnit(row.resultNumber())) {
                err.attempt([&] { list_.setItem(int(i), itemCaption(row.resultNumber(), row.formStr, *forceUnit)); });
            }
        }
    }
}

} // namespace strevant::results

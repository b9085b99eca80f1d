/*
 * Reopens stored tests chosen in the history window. menuFileOpen_Click refuses while a run is
 * going and asks before dropping an unsaved run of more than three samples. It then shows the
 * history modally and, unless that was cancelled, loads the chosen tests. ReadData rebuilds the
 * sample store from the curve files named in the comma-ended stamp list and records in
 * TestSampleEnd where each test's samples end. listStoredResults walks the same list to fill the
 * result list from ReportTable, one heading row per test followed by its stored results. Each
 * result's code picks a Rule that gives its unit and scales its value into the current units.
 */
#include "records/readdata.h"

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/lookups.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/devicestate.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "records/curvefile.h"

#include <QFileInfo>
#include <QVariant>

#include <limits>
#include <new>

namespace strevant::records {

namespace vb = platform::vb;
namespace vberr = platform::vberr;
using platform::ErrorScope;
using platform::VbException;

namespace {

// The alarm kind passed with both data alarms raised here: a missing curve file and a failed
// report query.
constexpr qint16 DataAlarmKind = 3;
// Thrown by textOf and listRows when a needed field is null, so that attempt fails and its target
// stays unset.
constexpr int InvalidUseOfNull = 94;
// Three decimals with at least one integer digit, as in 0.125 or 24.700.
const QString ValuePattern = QStringLiteral("#0.000");
// More samples than this make a run worth a question before it is dropped.
constexpr qint32 UnsavedRunSamples = 3;
// The parameter is a test's save stamp; IndexNo gives the order of the rows under that test's
// heading.
const QString ReportQuery = QStringLiteral("select * from ReportTable where TestNo=? order by IndexNo");

// The display rules of the stored result codes (compared case included).
enum class Rule { Length, Force, Stress, Percent, Plain, MPa, Joule, Bare, None };

// A linear search of the table. A code not in it, including a different case such as "l", gives
// Rule::None, and the row then shows neither a unit nor a value.
Rule ruleOf(const QString& code)
{
    static const struct {
        const char16_t* code;
        Rule rule;
    } table[] = {
        {u"L", Rule::Length},  {u"W", Rule::Length},  {u"H", Rule::Length},  {u"E", Rule::Length},
        {u"R", Rule::Length},  {u"F", Rule::Force},   {u"B", Rule::Force},   {u"G2", Rule::Force},
        {u"G3", Rule::Force},  {u"G4", Rule::Force},  {u"T", Rule::Stress},  {u"T1", Rule::Stress},
        {u"T2", Rule::Stress}, {u"T3", Rule::Stress}, {u"T4", Rule::Stress}, {u"T5", Rule::Stress},
        {u"Tb", Rule::Stress}, {u"Qu", Rule::Stress}, {u"Tj", Rule::Stress}, {u"Le", Rule::Percent},
        {u"Lb", Rule::Percent}, {u"Y", Rule::Plain},  {u"D", Rule::MPa},     {u"Tw", Rule::Bare},
        {u"Ty", Rule::MPa},    {u"Qd", Rule::Joule},  {u"S", Rule::Bare},    {u"G1", Rule::Bare},
        {u"G5", Rule::Bare},   {u"G6", Rule::Bare},
    };
    for (const auto& entry : table) {
        if (code == QStringView(entry.code)) {
            return entry.rule;
        }
    }
    return Rule::None;
}

double divided(double value, float factor)
{
    return vb::Divide(value, double(factor));
}

// Stored values are written with "." whatever the locale.
double storedNumber(QStringView text)
{
    return vb::CDbl(text, vb::DecimalSign::Point);
}

// A null field throws rather than becoming an empty string, so the caller's attempt leaves its
// target as it was.
QString textOf(const QVariant& value)
{
    if (value.isNull()) {
        throw VbException(InvalidUseOfNull);
    }
    return value.toString();
}

} // namespace

Reopening::Reopening(ReopenBindings bindings) : b_(std::move(bindings)) {}

void Reopening::menuFileNew_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("menuFileNew_Click"));
    b_.stored.ShowingStoredTests = false;
}

void Reopening::menuFileOpen_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("menuFileOpen_Click"));
    // During a run the history is not opened at all: the operator gets an information box and the
    // handler returns.
    if (b_.run.TestRunning) {
        b_.prompts.message(b_.sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr93")),
                           platform::MsgIcon::Information,
                           b_.sub.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")));
        return;
    }
    // Reopening replaces the sample store: a run not saved yet is dropped only
    // when the operator agrees, as at a start or at the exit.
    if (!b_.DataSaved && b_.store.SampleCount > UnsavedRunSamples) {
        // Cancel is the starting value, so a prompt that fails counts as a refusal and the unsaved
        // run is kept.
        platform::MsgAnswer answer = platform::MsgAnswer::Cancel;
        err.attempt([&] {
            answer = b_.prompts.message(b_.sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr138")),
                                        platform::MsgIcon::Question,
                                        b_.sub.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")),
                                        platform::MsgButtons::OkCancel, 1);
        });
        if (answer != platform::MsgAnswer::Ok) {
            return;
        }
    }
    err.attempt([&] { b_.history.showModal(); });
    // The cancel code is reset to 0 before returning, so it does not linger for the next opening's
    // check.
    if (b_.history.QovListViewEnable() == HistoryWindow::CancelCode) {
        b_.history.setQovListViewEnable(0);
        return;
    }
    loadChosenTests(err);
}

void Reopening::loadChosenTests(ErrorScope& err)
{
    b_.lookups.ReadStuffInfo(b_.specimen.CurrentStuffId);
    // Before the curves are loaded, so that their drawing already colours
    // each test.
    b_.stored.ShowingStoredTests = true;
    // TestSampleEnd starts as the single 0 that ReadData builds on.
    b_.stored.TestSampleEnd.assign(1, 0);
    err.attempt([&] { ReadData(b_.files.SaveStampList); });
    // The readouts start over from 0, as after a zero.
    b_.run.CurrentTime = 0;
    err.attempt([&] { b_.units.ShowDot(); });
    err.attempt([&] { b_.window.ShowAverage(false); });

    // Updates are off across the clear, the refill and the striping. Each step is its own attempt,
    // so updates come back on even when an earlier step fails.
    err.attempt([&] { b_.window.setResultListUpdates(false); });
    err.attempt([&] { b_.window.clearResultList(); });
    listStoredResults(err);
    err.attempt([&] { b_.window.stripeResultList(); });
    err.attempt([&] { b_.window.setResultListUpdates(true); });

    // The reopened data counts as saved, so a later reopening does not ask about dropping it.
    b_.DataSaved = true;
    // Printing is offered only when at least one test was listed and more than 10 samples were
    // loaded. For example, 2 tests with 500 samples qualify. Otherwise the print menus keep their
    // state.
    if (b_.QovFileNumer != 0 && b_.store.SampleCount > 10) {
        err.attempt([&] { b_.window.PrinterEnable(true); });
    }
}

void Reopening::listStoredResults(ErrorScope& err)
{
    QString rest = b_.files.SaveStampList;
    QString lastStamp;
    int k = 0;
    // An item ends at its ","; an empty item, or a last one without ",",
    // ends the walk.
    while (rest.indexOf(u',') >= 1) {
        err.clear();
        ++k;
        // The stamp is taken as the first SaveStampLength characters of the item, not up to the
        // comma. For example, "S1,S2," lists both, "S1,S2" lists only S1, and ",S1," lists none.
        lastStamp = rest.left(SaveStampLength);

        ResultListRow heading;
        heading.Text = QStringLiteral("No.:") + QString::number(k);
        heading.image = QStringLiteral("Split");
        heading.SubItems[1] = lastStamp;
        err.attempt([&] { b_.window.addResultRow(heading); });
        // The counter restarts at 1 with each heading and goes up once for each result row below
        // it.
        b_.QovListViewCounter = 1;

        core::Recordset rs;
        if (!err.attempt([&] { rs = b_.db.execute(ReportQuery, {lastStamp}); })) {
            // The query itself failed: its rows are unknown.
            b_.alarms.raiseAlarm(b_.sub.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")),
                                 DataAlarmKind);
        } else {
            listRows(rs, err);
        }
        rest = rest.mid(rest.indexOf(u',') + 1);
    }

    // The special report's fields, for the last test of the list.
    const QString standard = b_.lookups.Qovstardand(lastStamp);
    err.attempt([&] { b_.vasko.setField276(b_.lookups.AddData(standard, 7).toString()); });
    err.attempt([&] { b_.vasko.setField279(standard); });

    // A count beyond qint16's range raises Overflow and is clamped to 32767.
    if (k > std::numeric_limits<qint16>::max()) {
        err.raise(vberr::Overflow);
        k = std::numeric_limits<qint16>::max();
    }
    b_.QovFileNumer = qint16(k);
}

void Reopening::listRows(core::Recordset& rs, ErrorScope& err)
{
    // One row for each ReportTable record, in IndexNo order.
    for (; !rs.Eof(); rs.MoveNext()) {
        ResultListRow row;
        row.image = QStringLiteral("result");
        // A null IndexNo leaves the row's text empty; otherwise CLng turns it into a whole number,
        // so 3.0 shows as "3".
        err.attempt([&] {
            const QVariant index = rs.field(QStringLiteral("IndexNo"));
            if (index.isNull()) {
                throw VbException(InvalidUseOfNull);
            }
            row.Text = QString::number(vb::CLng(index.toDouble()));
        });
        QString code;
        // A null titalName leaves code empty. That matches no rule, so the row gets neither a unit
        // nor a value.
        err.attempt([&] { code = textOf(rs.field(QStringLiteral("titalName"))); });
        ++b_.QovListViewCounter;

        QString name;
        err.attempt([&] { row.SubItems[1] = name = textOf(rs.field(QStringLiteral("prjName"))); });
        row.SubItems[2] = code;
        err.attempt([&] { row.SubItems[4] = textOf(rs.field(QStringLiteral("formula"))); });
        err.attempt([&] { row.SubItems[5] = textOf(rs.field(QStringLiteral("note"))); });

        const DisplayUnits units = displayUnits(err);
        const QString unit = unitText(code, units);
        // The name gains its unit, as in "name(MPa)". Bare and unknown codes keep the plain name.
        if (!unit.isEmpty()) {
            row.SubItems[1] = name + QStringLiteral("(") + unit + QStringLiteral(")");
        }
        QVariant resultv;
        err.attempt([&] { resultv = rs.field(QStringLiteral("resultv")); });
        // Column 3 stays empty for unknown codes and when the stored value is null.
        if (ruleOf(code) != Rule::None) {
            err.attempt([&] {
                if (const std::optional<QString> value = valueText(code, textOf(resultv), units)) {
                    row.SubItems[3] = *value;
                }
            });
        }
        // The stored gauge length and area become the specimen's values.
        if (code == u"L") {
            err.attempt([&] {
                // The value is formatted to three decimals and then made whole, so 80.25 gives
                // "80.250" and then 80.
                const QString text = vb::Format(storedNumber(textOf(resultv)), ValuePattern);
                b_.specimen.GaugeLength = vb::CLng(text);
            });
        } else if (code == u"S") {
            err.attempt([&] {
                const QString text = vb::Format(storedNumber(textOf(resultv)), ValuePattern);
                // The area keeps its three decimals as a float, so 78.5398 gives 78.540.
                b_.specimen.SectionArea = vb::f32(vb::CDbl(text));
            });
        }
        err.attempt([&] { b_.window.addResultRow(row); });
    }
}

DisplayUnits Reopening::displayUnits(ErrorScope& err) const
{
    DisplayUnits units;
    err.attempt([&] { units.force = b_.units.ChangeUnit(0, 1); });
    err.attempt([&] { units.area = b_.units.QovLenUnit(); });
    err.attempt([&] { units.length = b_.units.QovLenUnit01(); });
    units.ForceUnitFactor = b_.unitState.ForceUnitFactor;
    units.LengthUnitFactor = b_.unitState.LengthUnitFactor;
    return units;
}

QString Reopening::unitText(const QString& code, const DisplayUnits& units)
{
    switch (ruleOf(code)) {
    case Rule::Length:
        return units.length;
    case Rule::Force:
        return units.force;
    case Rule::Stress:
        // N with mm2 is shown as MPa; any other pair is shown as force/area, as in "kN/mm2".
        if (units.force == u"N" && units.area == u"mm2") {
            return QStringLiteral("MPa");
        }
        return units.force + QStringLiteral("/") + units.area;
    case Rule::Percent:
        return QStringLiteral("%");
    case Rule::Plain:
    case Rule::MPa:
        return QStringLiteral("MPa");
    case Rule::Joule:
        return QStringLiteral("J");
    case Rule::Bare:
    case Rule::None:
        break;
    }
    return {};
}

std::optional<QString> Reopening::valueText(const QString& code, const QString& resultv, const DisplayUnits& units)
{
    switch (ruleOf(code)) {
    case Rule::Length:
        // The stored value is divided by the unit factor, so 1000 with a factor of 1000 shows
        // "1.000".
        return vb::Format(divided(storedNumber(resultv), units.LengthUnitFactor), ValuePattern);
    case Rule::Force:
        return vb::Format(divided(storedNumber(resultv), units.ForceUnitFactor), ValuePattern);
    case Rule::Stress: {
        // The stress is the value divided by the force factor, times the length factor squared.
        // For example, 400 with a force factor of 1000 and a length factor of 10 gives 0.4 × 100,
        // shown as "40.000".
        const double perForce = divided(storedNumber(resultv), units.ForceUnitFactor);
        return vb::Format(perForce * double(units.LengthUnitFactor) * double(units.LengthUnitFactor), ValuePattern);
    }
    case Rule::Percent:
        // The evaluation stores a percentage ("24.7%"): shown as stored. A
        // plain fraction is shown in percent.
        if (resultv.trimmed().endsWith(u'%')) {
            return resultv;
        }
        // A fraction is rounded to three decimals before being multiplied by 100, so 0.2468
        // becomes 0.247 and then 24.7.
        return vb::CStr(vb::CDbl(vb::Format(storedNumber(resultv), ValuePattern)) * 100);
    case Rule::Plain:
        return vb::Format(storedNumber(resultv), ValuePattern);
    case Rule::MPa:
    case Rule::Joule:
    case Rule::Bare:
        // Shown as stored; only unitText decides these codes' units.
        return resultv;
    case Rule::None:
        break;
    }
    return std::nullopt;
}

void Reopening::ReadData(const QString& list)
{
    device::SampleStore& store = b_.store;
    std::vector<qint32>& ends = b_.stored.TestSampleEnd;
    // The store is emptied before the first file: one blank record at index 0, a count of 0, a
    // force maximum of 0 and the other maxima at 0.1.
    ends.assign(1, 0);
    store.MaxForce = 0;
    store.MaxDisplacement = 0.1;
    store.MaxExtension = 0.1;
    store.MaxTime = 0.1;
    store.Samples.assign(1, device::SampleRecord{});
    store.SampleCount = 0;

    std::size_t k = 1;
    QString rest = list;
    // Unlike listStoredResults, each stamp here runs up to its comma; the walk ends on the same
    // conditions.
    for (qsizetype comma = rest.indexOf(u','); comma >= 1; comma = rest.indexOf(u',')) {
        const QString stamp = rest.left(comma);
        rest = rest.mid(comma + 1);

        // Only a stamp of 14 digits is put into a path; anything else is a
        // test without its file.
        const QString path = isSaveStamp(stamp) ? curveFilePath(b_.folder, stamp) : QString();
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            b_.alarms.raiseAlarm(b_.sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr86")), DataAlarmKind);
            continue;
        }
        // Each file is appended after the previous test's last sample; first is 0 for the first
        // loaded test.
        const qint32 first = ends[k - 1];
        std::optional<qint32> count;
        try {
            count = readCurveFile(path, store, first);
        } catch (const std::bad_alloc&) {
            count.reset();
        }
        if (!count) {
            // Broken: skipped quietly; the next file takes its slot.
            continue;
        }
        ends.resize(k + 1);
        // For example, files of 300 and 200 samples give ends {0, 300, 500}.
        ends[k] = first + *count;
        ++k;
        // k is 2 only right after the first loaded test. The menus are set for one test then, and
        // for several from the second test on.
        b_.window.EnPrintf(k == 2);
    }
    // One entry per loaded test after entry 0, the last equal to SampleCount.
    ends.resize(k);
    // With no file loaded, ends is {0} and SampleCount is 0.
    store.SampleCount = ends[k - 1];
    // The displacement of the peak's sample, for the peak readouts.
    store.PeakDisplacement = 0;
    for (qint32 i = 0; i < store.SampleCount && std::size_t(i) < store.Samples.size(); ++i) {
        // The first sample whose force exactly equals MaxForce gives the peak displacement; if
        // none matches, it stays 0.
        if (store.Samples[std::size_t(i)].Force == store.MaxForce) {
            store.PeakDisplacement = store.Samples[std::size_t(i)].Displacement;
            break;
        }
    }

    // The curves are drawn again on the current tab, starting from index 0.
    const qint16 tab = b_.window.stbPicshowTab();
    b_.window.ChkCYValue(tab, true);
    b_.window.setLastDrawnIndex(0);
    b_.window.DrawLineGrid(tab);
}

} // namespace strevant::records

/*
 * Reads specimen and test-standard rows through the shared DbConnection and turns their stored
 * values into the numeric and text forms that SpecimenState and the main window captions take. The
 * helpers follow Variant rules: Null raises 94, text that is no number raises a type mismatch, and
 * a value too large for a single raises an overflow. Each lookup opens an ErrorScope named after
 * itself and runs most steps through its attempt, so one failing step is recorded without stopping
 * the rest.
 */
#include "core/lookups.h"

#include "core/dbconnection.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QCoreApplication>

#include <cfloat>
#include <cmath>

namespace strevant::core {

using platform::ErrorScope;
using platform::VbException;
namespace vb = platform::vb;
namespace vberr = platform::vberr;

namespace {

constexpr int InvalidUseOfNull = 94;

bool isNull(const QVariant& value)
{
    // An invalid QVariant (no value at all) and a database NULL both count as Null.
    return !value.isValid() || value.isNull();
}

bool isText(const QVariant& value)
{
    // Only a real string type counts, so a number stored as text goes through CDbl rather than
    // through QVariant's own conversion.
    return value.typeId() == QMetaType::QString;
}

// A stored value as a number: Null is 94, a text that is no number 13.
double toNumber(const QVariant& value)
{
    if (isNull(value)) {
        throw VbException(InvalidUseOfNull);
    }
    if (isText(value)) {
        return vb::CDbl(value.toString());
    }
    // Binary columns raise a type mismatch instead of reaching QVariant's conversion.
    if (value.typeId() == QMetaType::QByteArray) {
        throw VbException(vberr::TypeMismatch);
    }
    return value.toDouble();
}

float toSingle(const QVariant& value)
{
    const double number = toNumber(value);
    // The check runs on the double before narrowing: 1e39 exceeds FLT_MAX (about 3.4e38) and
    // raises Overflow, and so do NaN and the infinities.
    if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) {
        throw VbException(vberr::Overflow);
    }
    return vb::f32(number);
}

// To the nearest integer, halves to the even neighbour.
qint32 toLong(const QVariant& value)
{
    // Text goes to CLng directly, so its own parsing and rounding apply without a detour through a
    // double.
    if (isText(value)) {
        return vb::CLng(value.toString());
    }
    return vb::CLng(toNumber(value));
}

// A stored value as text; Null only where it may stand for "".
QString toText(const QVariant& value, bool nullIsEmpty)
{
    if (isNull(value)) {
        if (nullIsEmpty) {
            return {};
        }
        throw VbException(InvalidUseOfNull);
    }
    // Doubles go through CStr, so they print in the program's number format rather than in
    // QVariant's default formatting.
    if (value.typeId() == QMetaType::Double) {
        return vb::CStr(value.toDouble());
    }
    return value.toString();
}

} // namespace

Lookups::Lookups(DbConnection& connection, const ModuleSub& sub, platform::Prompts& prompts,
                 SpecimenState& specimen, MainWindowPort& mainWindow)
    : db_(connection), sub_(sub), prompts_(prompts), specimen_(specimen), mainWindow_(mainWindow)
{
}

void Lookups::ReadStuffInfo(qint32 stuffId)
{
    ErrorScope err(prompts_, QStringLiteral("ReadStuffInfo"));
    const QString number = QString::number(stuffId);
    // The bare number is shown first, so the caption is set even when the query fails or finds no
    // row.
    mainWindow_.setMaterialCaption(number);

    Recordset rs;
    // A failed query ends the lookup with its error kept by the scope, and SpecimenState is left
    // untouched.
    if (!err.attempt([&] { rs = db_.execute(QStringLiteral("select * from StuffData where StuffId=?"), {stuffId}); })) {
        return;
    }
    if (rs.RecordCount() == 0) {
        return;
    }

    // One statement per column: a column that fails leaves its value.
    err.attempt([&] { specimen_.BreakDropPercent = toSingle(rs.field(QStringLiteral("EndCap"))); });
    err.attempt([&] {
        const QVariant autoZero = rs.field(QStringLiteral("AutoZero"));
        // Any value other than the exact text YES, including Null or a lower-case yes, gives 0.
        specimen_.AutoZeroFlag = isText(autoZero) && autoZero.toString() == QLatin1String("YES") ? 1 : 0;
    });
    err.attempt([&] { specimen_.SectionArea = toSingle(rs.field(QStringLiteral("Area"))); });
    err.attempt([&] { specimen_.SpecimenWidth = toSingle(rs.field(QStringLiteral("Width"))); });
    err.attempt([&] { specimen_.SpecimenThick = toSingle(rs.field(QStringLiteral("Thick"))); });
    // toLong rounds halves to even, so a stored 50.5 gives 50 and 51.5 gives 52.
    err.attempt([&] { specimen_.GaugeLength = toLong(rs.field(QStringLiteral("StuffLen"))); });
    err.attempt([&] { specimen_.ForceDecayPercent = rs.field(QStringLiteral("zz")); });

    // TestGB may not be Null: a Null raises 94 and the standard caption keeps its previous text.
    err.attempt([&] { mainWindow_.setStandardCaption(toText(rs.field(QStringLiteral("TestGB")), false)); });
    err.attempt([&] {
        // StuffName may be Null, which gives a caption such as 12－ with nothing after the
        // full-width dash.
        mainWindow_.setMaterialCaption(number + QStringLiteral(u"－") +
                                       toText(rs.field(QStringLiteral("StuffName")), true));
    });
}

void Lookups::showDataError() const
{
    // Both the message and its title come from the language file's system section, so both are
    // empty while no language file is set.
    prompts_.message(sub_.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")), platform::MsgIcon::Critical,
                     sub_.loadStr(QStringLiteral("system"), QStringLiteral("Errinfo")));
}

QString Lookups::Qovstardand(const QString& saveStamp)
{
    ErrorScope err(prompts_, QStringLiteral("Qovstardand"));
    Recordset rs;
    try {
        // The query runs outside the scope's attempt, so its failure is shown here together with
        // its error number instead of being reported by the scope.
        rs = db_.execute(QStringLiteral("SELECT * FROM TestData where savepath=?"), {saveStamp});
    } catch (const VbException& e) {
        const int failure = e.error().number;
        showDataError();
        prompts_.message(QString::number(failure), platform::MsgIcon::None, QCoreApplication::applicationName());
        return {};
    }
    if (rs.RecordCount() == 0) {
        return {};
    }
    QString standard;
    // Column 2 is read by position, not by name; a Null there gives an empty text.
    err.attempt([&] { standard = toText(rs.field(2), true); });
    return standard;
}

QVariant Lookups::AddData(const QString& standardName, qint16 position)
{
    ErrorScope err(prompts_, QStringLiteral("AddData"));
    Recordset rs;
    try {
        rs = db_.execute(QStringLiteral("SELECT * FROM Stabdard where stName=?"), {standardName});
    } catch (const VbException&) {
        showDataError();
        return {};
    }
    if (rs.RecordCount() == 0) {
        return {};
    }
    QVariant value;
    // When reading that position fails, value stays a null QVariant and the failure is kept by the
    // scope.
    err.attempt([&] { value = rs.field(position); });
    return value;
}

} // namespace strevant::core

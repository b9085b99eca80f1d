/*
 * Reads and writes the per-language formula catalogue tables and turns their stored numbers into
 * text. FormulaCatalogue builds each statement on the table that tableName picks from its language
 * index and runs it through the shared DbConnection. select turns every record into a CatalogueRow
 * through text, while insert, update, setChecked and remove bind their values as parameters.
 * numberText, listedNumber and numberParam keep a number's shown text and its bound form
 * consistent, so a whole number is bound and shown as an integer.
 */
#include "results/catalogue.h"

#include "core/dbconnection.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QMetaType>

#include <cmath>
#include <limits>

namespace strevant::results {

namespace vb = platform::vb;
using platform::VbException;

namespace {

// Null gives an empty string and a double goes through numberText, so a stored 7.0 reads as "7".
QString text(const QVariant& value)
{
    if (value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::Double) {
        return numberText(value);
    }
    return value.toString();
}

bool isWhole(double v)
{
    return std::isfinite(v) && std::trunc(v) == v;
}

} // namespace

QString numberText(const QVariant& formulaNo)
{
    if (formulaNo.isNull()) {
        return {};
    }
    switch (formulaNo.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(formulaNo.toLongLong());
    case QMetaType::Double: {
        const double v = formulaNo.toDouble();
        // Whole doubles below 1e15 in magnitude print without a fraction, so 42.0 gives "42".
        // Larger or fractional values go to CStr with a point as decimal sign, and infinity or NaN
        // give "".
        if (isWhole(v) && std::fabs(v) < 1e15) {
            return QString::number(qint64(v));
        }
        return std::isfinite(v) ? vb::CStr(v, vb::DecimalSign::Point) : QString();
    }
    default:
        return formulaNo.toString();
    }
}

QString listedNumber(const QVariant& formulaNo)
{
    // The leading "0" pads single characters. For example, 5 gives "05", 123 gives "023" and so
    // "23", and Null gives just "0".
    const QString text = QStringLiteral("0") + numberText(formulaNo);
    return text.right(2);
}

QVariant numberParam(double value)
{
    // The 9.0e18 bound stays inside the qint64 range, so the cast cannot overflow. For example,
    // 3.0 is bound as the integer 3, while 2.5 stays a double.
    if (isWhole(value) && std::fabs(value) < 9.0e18) {
        return QVariant(qlonglong(value));
    }
    return QVariant(value);
}

qint32 CatalogueRow::resultNumber() const
{
    if (formulaNo.isNull()) {
        return 0;
    }
    bool ok = false;
    const double v = formulaNo.toDouble(&ok);
    if (!ok || !isWhole(v) || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) {
        return 0;
    }
    return qint32(v);
}

QString CatalogueRow::listedNumber() const
{
    return results::listedNumber(formulaNo);
}

FormulaCatalogue::FormulaCatalogue(core::DbConnection& db, qint16 langIndex) : db_(db), langIndex_(langIndex) {}

QString FormulaCatalogue::tableName(qint16 langIndex)
{
    if (langIndex < 0 || langIndex > 2) {
        throw VbException(platform::vberr::DatabaseError,
                          QStringLiteral("no such table: FormulaInfo%1").arg(langIndex));
    }
    return QStringLiteral("FormulaInfo%1").arg(langIndex);
}

std::vector<CatalogueRow> FormulaCatalogue::rows() const
{
    return select(false);
}

std::vector<CatalogueRow> FormulaCatalogue::checkedRows() const
{
    return select(true);
}

std::vector<CatalogueRow> FormulaCatalogue::select(bool checkedOnly) const
{
    // The column order here fixes the indices 0 to 5 that the loop reads. The filter compares with
    // 1, the value that insert and setChecked write for a ticked row.
    const QString sql = QStringLiteral("select formulaNo, formulaName, formula, [check], formStr, formNote from ") +
                        table() + (checkedOnly ? QStringLiteral(" where [check] = 1") : QString()) +
                        QStringLiteral(" order by rowid");
    const core::Recordset rs = db_.execute(sql);
    std::vector<CatalogueRow> rows;
    rows.reserve(std::size_t(rs.RecordCount()));
    for (int r = 0; r < rs.RecordCount(); ++r) {
        CatalogueRow row;
        row.formulaNo = rs.value(r, 0);
        row.formulaName = text(rs.value(r, 1));
        row.formula = text(rs.value(r, 2));
        // Any nonzero stored check counts as ticked; a Null check converts to 0 and so reads as
        // unticked.
        row.check = rs.value(r, 3).toLongLong() != 0;
        row.formStr = text(rs.value(r, 4));
        row.formNote = text(rs.value(r, 5));
        rows.push_back(std::move(row));
    }
    return rows;
}

void FormulaCatalogue::insert(double formulaNo, const QString& formulaName, const QString& formula,
                              const QString& formStr, const QString& formNote)
{
    // The check column is fixed at 1, so a new row is always ticked.
    db_.execute(QStringLiteral("insert into ") + table() +
                    QStringLiteral(" ([formulaNo],[formulaName],[formula],[check],[formStr],[formNote]) "
                                   "values (?,?,?,1,?,?)"),
                {numberParam(formulaNo), formulaName, formula, formStr, formNote});
}

qint64 FormulaCatalogue::update(const QVariant& formulaNo, const QString& formulaName, const QString& formula,
                                const QString& formStr, const QString& formNote)
{
    // Using "is" rather than "=" lets a Null formulaNo match rows whose number is Null. The
    // affected count is 0 when no row matched.
    return db_
        .execute(QStringLiteral("update ") + table() +
                     QStringLiteral(" set [formulaName]=?,[formula]=?,[formStr]=?,[formNote]=? where [formulaNo] is ?"),
                 {formulaName, formula, formStr, formNote, formulaNo})
        .RecordsAffected();
}

qint64 FormulaCatalogue::setChecked(const QVariant& formulaNo, bool check)
{
    return db_
        .execute(QStringLiteral("update ") + table() + QStringLiteral(" set [check]=? where [formulaNo] is ?"),
                 {check ? 1 : 0, formulaNo})
        .RecordsAffected();
}

qint64 FormulaCatalogue::remove(const QVariant& formulaNo)
{
    return db_
        .execute(QStringLiteral("delete from ") + table() + QStringLiteral(" where [formulaNo] is ?"), {formulaNo})
        .RecordsAffected();
}

} // namespace strevant::results

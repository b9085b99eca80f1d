/*
 * Wraps the Stabdard, StuffData and TestParm tables in parameterised SQL run through
 * DbConnection::execute, plus two value helpers. fieldText turns a field into display text, and
 * numberParam passes whole numbers as integers and the rest as doubles. Standards are listed in
 * stNum order, fetched by exact name, and inserted and deleted by number, while specimens can also
 * be updated by id. Insert and update share specimenValues, so the column order in both SQL texts
 * must match that list.
 */
#include "setup/setuptables.h"

#include "platform/vb.h"

#include <cmath>

namespace strevant::setup {

QString fieldText(const QVariant& value)
{
    // Null or invalid fields read as empty text instead of raising an error.
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        // NaN or an infinity gives empty text; every other double goes through CStr.
        return std::isfinite(number) ? platform::vb::CStr(number) : QString();
    }
    return value.toString();
}

QVariant numberParam(double value)
{
    // Example: 5.0 is whole and under 9e18, so it is passed as the integer 5. Both 5.5 and 1e19,
    // which would not fit a qlonglong, stay doubles. NaN fails the first test because NaN never
    // equals itself.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e18) {
        return QVariant(static_cast<qlonglong>(value));
    }
    return QVariant(value);
}

core::Recordset StandardTable::all() const
{
    return db_.execute(QStringLiteral("SELECT * FROM Stabdard order by stNum"));
}

core::Recordset StandardTable::names() const
{
    return db_.execute(QStringLiteral("SELECT stNum,stName FROM Stabdard order by stNum"));
}

core::Recordset StandardTable::byName(const QString& stName) const
{
    // Any number of rows may match, since nothing here keeps names unique.
    return db_.execute(QStringLiteral("select * from Stabdard where stName=?"), {stName});
}

void StandardTable::insert(const StandardRow& row) const
{
    db_.execute(QStringLiteral("insert into Stabdard ([stNum],[stName],[stcontrl],[stType],[stdhz],[stdwy],"
                               "[stNullsp],[stRunsp],[stReturnsp],[stTimlen],[stybzjl],[stylzjl],"
                               "[stMulTest]) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {row.stNum, row.stName, row.stcontrl, row.stType, row.stdhz, row.stdwy, row.stNullsp, row.stRunsp,
                 row.stReturnsp, row.stTimlen, row.stybzjl, row.stylzjl, row.stMulTest});
}

void StandardTable::remove(const QVariant& stNum) const
{
    db_.execute(QStringLiteral("DELETE FROM Stabdard where [stNum]=?"), {stNum});
}

namespace {

QVariantList specimenValues(const SpecimenRow& row)
{
    return {row.StuffName, row.Stufflen, row.EndCap, row.Shape, row.InDia, row.OutDia,   row.Width,    row.Thick,
            row.xx,        row.yy,       row.zz,     row.Axx,   row.Ayy,   row.Azz,      row.Area,     row.AutoZero,
            row.TestGB};
}

} // namespace

core::Recordset SpecimenTable::all() const
{
    return db_.execute(QStringLiteral("Select * from StuffData"));
}

core::Recordset SpecimenTable::byId(const QVariant& stuffId) const
{
    return db_.execute(QStringLiteral("SELECT * FROM StuffData where StuffID=?"), {stuffId});
}

void SpecimenTable::insert(const QVariant& stuffId, const SpecimenRow& row) const
{
    // StuffID goes first to fill the first placeholder, the StuffID column of the insert.
    QVariantList params{stuffId};
    params += specimenValues(row);
    db_.execute(QStringLiteral("insert into StuffData (StuffID, StuffName, Stufflen, EndCap, Shape, InDia, "
                               "OutDia, Width, Thick, xx, yy, zz, Axx, Ayy, Azz, Area, AutoZero, TestGB) "
                               "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                params);
}

void SpecimenTable::update(const QVariant& stuffId, const SpecimenRow& row) const
{
    QVariantList params = specimenValues(row);
    // StuffID is appended last so it fills the where clause's placeholder after the 17 set values.
    params << stuffId;
    db_.execute(QStringLiteral("update StuffData set StuffName=?, Stufflen=?, EndCap=?, Shape=?, InDia=?, "
                               "OutDia=?, Width=?, Thick=?, xx=?, yy=?, zz=?, Axx=?, Ayy=?, Azz=?, Area=?, "
                               "AutoZero=?, TestGB=? where StuffID=?"),
                params);
}

void SpecimenTable::remove(const QVariant& stuffId) const
{
    db_.execute(QStringLiteral("delete from StuffData where [StuffID]=?"), {stuffId});
}

core::Recordset BatchTable::all() const
{
    return db_.execute(QStringLiteral("select * from TestParm"));
}

void BatchTable::insert(const QString& examinNo, const QString& stuffNum, const QString& testName,
                        const QString& testDate) const
{
    // The test date is passed as the caller's text, not as a date value.
    db_.execute(QStringLiteral("insert into TestParm([ExaminNo],[StuffNum],[TestName],[TestDate]) values (?,?,?,?)"),
                {examinNo, stuffNum, testName, testDate});
}

} // namespace strevant::setup

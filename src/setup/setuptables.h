#pragma once

// The set-up tables as the set-up windows read and write them: the test
// standards (Stabdard), the specimens (StuffData) and the test batches
// (TestParm). Every statement binds its values; a failure throws VbException.

#include "core/dbconnection.h"

#include <QString>
#include <QVariant>

namespace strevant::setup {

// The text of a stored value as the lists show it: "" for Null, numbers in
// the machine locale's notation.
QString fieldText(const QVariant& value);

// A number as a statement parameter: whole numbers as integers.
QVariant numberParam(double value);

// A new row of table Stabdard, as typed (texts trimmed by the caller).
struct StandardRow {
    QVariant stNum;
    QString stName;
    QString stcontrl;
    QString stType;
    QString stdhz;
    QString stdwy;
    QString stNullsp;
    QString stRunsp;
    QString stReturnsp;
    QString stTimlen;
    QString stybzjl;
    QString stylzjl;
    QString stMulTest; // "YES" or "NO"
};

class StandardTable {
public:
    explicit StandardTable(core::DbConnection& db) : db_(db) {}

    // Every column of every standard, by stNum.
    core::Recordset all() const;
    // stNum and stName of every standard, by stNum.
    core::Recordset names() const;
    // Every column of the standards of the name.
    core::Recordset byName(const QString& stName) const;
    void insert(const StandardRow& row) const;
    // Deletes every row of the number.
    void remove(const QVariant& stNum) const;

private:
    core::DbConnection& db_;
};

// The values of a row of table StuffData besides its StuffID.
struct SpecimenRow {
    QString StuffName;
    double Stufflen = 0;
    double EndCap = 0;
    QString Shape;
    double InDia = 0;
    double OutDia = 0;
    double Width = 0;
    double Thick = 0;
    double xx = 0;
    double yy = 0;
    double zz = 0;
    double Axx = 0;
    double Ayy = 0;
    double Azz = 0;
    double Area = 0;
    QString AutoZero; // "YES" or "NO"
    QString TestGB;
};

class SpecimenTable {
public:
    explicit SpecimenTable(core::DbConnection& db) : db_(db) {}

    // Every column of every specimen, in stored order.
    core::Recordset all() const;
    core::Recordset byId(const QVariant& stuffId) const;
    void insert(const QVariant& stuffId, const SpecimenRow& row) const;
    void update(const QVariant& stuffId, const SpecimenRow& row) const;
    void remove(const QVariant& stuffId) const;

private:
    core::DbConnection& db_;
};

class BatchTable {
public:
    explicit BatchTable(core::DbConnection& db) : db_(db) {}

    // Every column of every batch, in stored order.
    core::Recordset all() const;
    // A new batch: its number, specimen, test name and date ("yyyy-mm-dd").
    void insert(const QString& examinNo, const QString& stuffNum, const QString& testName,
                const QString& testDate) const;

private:
    core::DbConnection& db_;
};

} // namespace strevant::setup

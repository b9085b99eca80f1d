#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <vector>

namespace strevant::core {
class DbConnection;
}

namespace strevant::results {

// One row of a result catalogue table FormulaInfo0..2. Null texts read as "".
struct CatalogueRow {
    QVariant formulaNo; // as stored: a whole number, a real number or Null
    QString formulaName;
    QString formula;
    bool check = false;
    QString formStr;
    QString formNote;

    // The result number that selects a computation: formulaNo when it is a
    // whole number in the 32-bit range, else 0 (which selects none).
    qint32 resultNumber() const;
    // The number as the lists show it: the last two characters of "0"
    // followed by formulaNo ("05", "30", "00" for 100, "23" for 123).
    QString listedNumber() const;
};

// formulaNo as text: decimal for whole numbers, "" for Null.
QString numberText(const QVariant& formulaNo);

// The last two characters of "0" followed by the number text.
QString listedNumber(const QVariant& formulaNo);

// A number as a statement parameter: whole numbers as integers.
QVariant numberParam(double value);

// The result catalogue of one language. Rows come in insertion order (the
// table's rowid), so every reader of the checked rows sees them in the same
// order. A row is addressed by its formulaNo as stored. All values are bound
// parameters. Failures throw platform::VbException (a language index without
// a table as a database error).
class FormulaCatalogue {
public:
    FormulaCatalogue(core::DbConnection& db, qint16 langIndex);

    // "FormulaInfo0".."FormulaInfo2"; throws for any other index.
    static QString tableName(qint16 langIndex);

    std::vector<CatalogueRow> rows() const;        // all rows
    std::vector<CatalogueRow> checkedRows() const; // rows whose check is true

    // Adds a ticked row.
    void insert(double formulaNo, const QString& formulaName, const QString& formula, const QString& formStr,
                const QString& formNote);
    // Rows changed.
    qint64 update(const QVariant& formulaNo, const QString& formulaName, const QString& formula,
                  const QString& formStr, const QString& formNote);
    qint64 setChecked(const QVariant& formulaNo, bool check);
    qint64 remove(const QVariant& formulaNo);

private:
    std::vector<CatalogueRow> select(bool checkedOnly) const;
    QString table() const { return tableName(langIndex_); }

    core::DbConnection& db_;
    qint16 langIndex_;
};

} // namespace strevant::results

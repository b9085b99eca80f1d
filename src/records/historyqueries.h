#pragma once

#include "core/dbconnection.h"

#include <QString>

namespace strevant::records {

// The stored batches and their tests as the history lists them. A failure
// throws VbException.
class HistoryQueries {
public:
    explicit HistoryQueries(core::DbConnection& db) : db_(db) {}

    // All batches by TestDate: ExaminNo, StuffNum, TestName, TestDate.
    core::Recordset batches() const;
    // The tests of one batch, newest first. Columns: TestID, TestNo, TestGB,
    // Name, area, length, exlength, maxPr, averPr, breakpr, savepath.
    core::Recordset batchTests(const QString& batchNo) const;

private:
    core::DbConnection& db_;
};

} // namespace strevant::records

/*
 * Runs the two fixed history queries on the bound connection: every TestParm batch by TestDate,
 * and one batch's TestData rows by savepath descending, with the batch number as the query's
 * parameter.
 */
#include "records/historyqueries.h"

namespace strevant::records {

core::Recordset HistoryQueries::batches() const
{
    return db_.execute(QStringLiteral("select * from TestParm order by TestDate"));
}

core::Recordset HistoryQueries::batchTests(const QString& batchNo) const
{
    return db_.execute(QStringLiteral("select [TestID],[TestNo],[TestGB],[Name],[area],[length],[exlength],[maxPr],"
                                      "[averPr],[breakpr],[savepath] from [TestData] where [TestNo]=? order by "
                                      "savepath DESC"),
                       {batchNo});
}

} // namespace strevant::records

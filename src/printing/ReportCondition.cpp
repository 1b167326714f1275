#include "printing/ReportCondition.h"

#include "store/Database.h"
#include "store/Dialect.h"

namespace qm {

QString ReportCondition::sql(const Dialect& dialect, QVariantList* params) const
{
    // Whole days: a note dated late on the last day still belongs to the range.
    QString text = QStringLiteral(" AND a.orderdate >= ? AND a.orderdate < ?");
    *params << dialect.toDb(from.startOfDay()) << dialect.toDb(to.addDays(1).startOfDay());
    if (!ownNotesOf.isEmpty()) {
        text += QStringLiteral(" AND a.username = ?");
        *params << ownNotesOf;
    }
    switch (status) {
    case ReportStatus::Printed:
        text += QStringLiteral(" AND a.dy = -1");
        break;
    case ReportStatus::Signed:
        text += QStringLiteral(" AND a.sh = -1");
        break;
    case ReportStatus::Paid:
        text += QStringLiteral(" AND a.sk = -1");
        break;
    case ReportStatus::Any:
        text += QStringLiteral(" AND a.zf = 0");
        break;
    }
    return text;
}

StatementQuery StatementLinesQuery(const Dialect& dialect, const ReportCondition& condition,
                                   const QStringList& customerCodes)
{
    StatementQuery query;
    query.sql = QStringLiteral("SELECT a.*, b.* FROM xsfh a INNER JOIN xsfh_content b ON a.code = b.mainform"
                               " WHERE a.code IS NOT NULL") +
                condition.sql(dialect, &query.params);
    if (!customerCodes.isEmpty()) {
        query.sql += QStringLiteral(" AND a.clientcode IN (%1)").arg(Placeholders(int(customerCodes.size())));
        for (const QString& code : customerCodes)
            query.params << code;
    }
    // The statement templates group by customer: one customer's lines must
    // come together however the customers' notes interleave in time.
    query.sql += QStringLiteral(" ORDER BY a.clientcode, a.orderdate, b.sid");
    return query;
}

} // namespace qm

#pragma once

#include "report/ReportDataset.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace qm::report {

// The field names of a query's result, in column order.
inline QStringList QueryFieldNames(const QSqlQuery& query)
{
    QStringList fields;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        fields.append(record.fieldName(i));
    return fields;
}

// The rows a query has still to give, each with `fieldCount` values.
inline QList<QVariantList> ReadRemainingRows(QSqlQuery& query, int fieldCount)
{
    QList<QVariantList> rows;
    if (!query.isActive() || !query.isSelect())
        return rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

// A query's whole result copied into a dataset that owns it, for jobs that
// outlive the query.
inline std::unique_ptr<MemoryDataset> ReadQueryIntoMemory(const QString& name, QSqlQuery& query)
{
    const QStringList fields = QueryFieldNames(query);
    return std::make_unique<MemoryDataset>(name, fields, ReadRemainingRows(query, int(fields.size())));
}

// The result of an executed query. Fill goes back over rows (copies, the
// page-count pass), so a forward-only query (the store's queries are) is read
// into memory once, here; any other query is read in place, and the caller
// keeps it alive and unchanged while a job runs. Columns that two
// joined tables share come from the driver as they are named in the select
// list ("A.bz", "B.bz"); a template asking for "B.Bz" also finds a plain "bz".
//
// Kept in this header alone so the engine itself does not depend on Qt SQL:
// the code that runs the queries (and links Qt SQL) includes it.
class SqlQueryDataset : public ReportDataset {
public:
    SqlQueryDataset(const QString& name, QSqlQuery& query)
        : ReportDataset(name), m_query(query), m_fields(QueryFieldNames(query))
    {
        if (query.isForwardOnly()) {
            m_cached = ReadRemainingRows(query, int(m_fields.size()));
            m_rows = int(m_cached.size());
            m_inMemory = true;
        }
    }

    QStringList fieldNames() const override { return m_fields; }

    int rowCount() const override
    {
        if (m_rows < 0) {
            if (!m_query.isActive() || !m_query.isSelect())
                m_rows = 0;
            else if (m_query.size() >= 0)
                m_rows = m_query.size();
            else // SQLite does not report the size: walk to the last row once.
                m_rows = m_query.last() ? m_query.at() + 1 : 0;
        }
        return m_rows;
    }

protected:
    QVariant valueAt(int row, int fieldIndex) const override
    {
        if (m_inMemory)
            return fieldIndex < m_cached[row].size() ? m_cached[row][fieldIndex] : QVariant();
        if (m_query.at() != row && !m_query.seek(row))
            return {};
        return m_query.value(fieldIndex);
    }

private:
    QSqlQuery& m_query;
    QStringList m_fields;
    mutable int m_rows = -1;
    bool m_inMemory = false;
    QList<QVariantList> m_cached;
};

} // namespace qm::report

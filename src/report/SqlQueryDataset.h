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
        : ReportDataset(name), query_(query), fields_(QueryFieldNames(query))
    {
        if (query.isForwardOnly()) {
            cached_ = ReadRemainingRows(query, int(fields_.size()));
            rows_ = int(cached_.size());
            inMemory_ = true;
        }
    }

    QStringList fieldNames() const override { return fields_; }

    int rowCount() const override
    {
        if (rows_ < 0) {
            if (!query_.isActive() || !query_.isSelect())
                rows_ = 0;
            else if (query_.size() >= 0)
                rows_ = query_.size();
            else // SQLite does not report the size: walk to the last row once.
                rows_ = query_.last() ? query_.at() + 1 : 0;
        }
        return rows_;
    }

protected:
    QVariant valueAt(int row, int fieldIndex) const override
    {
        if (inMemory_)
            return fieldIndex < cached_[row].size() ? cached_[row][fieldIndex] : QVariant();
        if (query_.at() != row && !query_.seek(row))
            return {};
        return query_.value(fieldIndex);
    }

private:
    QSqlQuery& query_;
    QStringList fields_;
    mutable int rows_ = -1;
    bool inMemory_ = false;
    QList<QVariantList> cached_;
};

} // namespace qm::report

#pragma once

#include "store/Database.h"
#include "store/DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qm {

// Multi-row inserts: one statement text per batch size, prepared once and
// executed again with new values, so many rows cost few statements and round
// trips. Call flush() after the last row.
class BatchInsert {
public:
    BatchInsert(Database& db, const QString& table, const QStringList& columns, int rowsPerStatement)
        : m_db(db), m_table(table), m_columns(columns), m_rowsPerStatement(rowsPerStatement)
    {
        m_pending.reserve(size_t(rowsPerStatement) * size_t(columns.size()));
    }

    int columnCount() const { return int(m_columns.size()); }

    // Values of one row, in column order; a full batch is written at once.
    void add(std::initializer_list<QVariant> row) { addRow(row); }
    void add(const QVariantList& row) { addRow(row); }

    // The most rows one statement of `columns` values may hold: the oldest
    // SQLite builds take at most 999 values per statement.
    static int rowsPerStatementFor(int columns) { return std::max(1, 999 / std::max(1, columns)); }

    void flush()
    {
        const int rows = rowsPending();
        if (rows == 0)
            return;
        QSqlQuery& q = preparedFor(rows);
        for (size_t i = 0; i < m_pending.size(); ++i)
            q.bindValue(int(i), m_pending[i]);
        if (!q.exec())
            throw errorOf(q);
        m_pending.clear();
    }

private:
    template <typename Row>
    void addRow(const Row& row)
    {
        Q_ASSERT(int(row.size()) == columnCount());
        for (const QVariant& v : row)
            m_pending.push_back(m_db.dialect().toDb(v));
        if (rowsPending() == m_rowsPerStatement)
            flush();
    }

    int rowsPending() const { return int(m_pending.size()) / columnCount(); }

    // Full batches reuse one statement; the short last batch gets its own.
    QSqlQuery& preparedFor(int rows)
    {
        std::unique_ptr<QSqlQuery>& q = rows == m_rowsPerStatement ? m_full : m_partial;
        if (q && (rows == m_rowsPerStatement || m_partialRows == rows))
            return *q;
        q = std::make_unique<QSqlQuery>(m_db.handle());
        if (!q->prepare(statement(rows)))
            throw errorOf(*q);
        if (rows != m_rowsPerStatement)
            m_partialRows = rows;
        return *q;
    }

    QString statement(int rows) const
    {
        const QString one = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')');
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(QLatin1Char(',')));
        sql.reserve(sql.size() + rows * (one.size() + 1));
        for (int r = 0; r < rows; ++r) {
            if (r > 0)
                sql += QLatin1Char(',');
            sql += one;
        }
        return sql;
    }

    DbError errorOf(const QSqlQuery& q) const
    {
        const QSqlError e = q.lastError();
        QString text = e.databaseText();
        if (text.isEmpty())
            text = e.text();
        return DbError::fromEngine(text, e.nativeErrorCode(), m_db.location());
    }

    Database& m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    std::vector<QVariant> m_pending;
    std::unique_ptr<QSqlQuery> m_full;
    std::unique_ptr<QSqlQuery> m_partial;
    int m_partialRows = 0;
};

} // namespace qm

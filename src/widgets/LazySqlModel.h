#pragma once

#include "grid/GridFilter.h"
#include "widgets/GridTableModel.h"

#include <QSqlRecord>
#include <QVariantList>
#include <QVector>

namespace qm {

class Database;

// The rows of one SELECT, read in chunks as the view scrolls, so a list of a
// million rows opens at once. Each chunk is its own bounded query (no cursor
// is held open between chunks), which works the same on both engines and
// leaves the connection free for other statements. The statement must give
// its rows a total order (ORDER BY a unique column) for chunks to join up.
class LazySqlModel : public GridTableModel {
    Q_OBJECT
public:
    explicit LazySqlModel(Database& db, QObject* parent = nullptr);

    // Runs the statement ('?' placeholders, values bound) and reads the first
    // chunk. `orderBy` (output column names) orders the rows outside the
    // statement; leave it empty when the statement orders its own rows.
    // Clears the filters. Throws DbError and keeps the old rows on failure.
    void setQuery(const QString& select, const QVariantList& params = {}, const QString& orderBy = {});
    // Runs the same statement and filters again.
    void requery();
    // No statement, no rows.
    void clear();
    bool hasQuery() const { return !m_select.isEmpty(); }
    QString statement() const { return m_select; }
    QVariantList parameters() const { return m_params; }
    // Every row of the list as it stands (statement, filters and order), not
    // only those read so far, for reading once from the start (export).
    QString allRowsStatement(QVariantList* params) const;
    Database& database() const { return m_db; }

    // Conditions added to the statement (all must hold) and requeried.
    // False, with `error` set, when a value does not fit its column; the
    // rows then stay as they were. Throws DbError.
    bool canFilter() const override { return true; }
    bool setFilters(const QList<GridFilter>& filters, QString* error = nullptr) override;
    QList<GridFilter> filters() const override { return m_filters; }

    // Rows read by the first query and by each fetchMore (at least).
    void setChunkSize(int rows);
    int chunkSize() const { return m_chunkSize; }

    // The result's field names and types (values of no row).
    QSqlRecord fields() const { return m_fields; }
    // The first loaded row whose field equals value, reading further chunks
    // while fewer than `readUpTo` rows are loaded; -1 when not found.
    int findRow(const QString& field, const QVariant& value, int readUpTo = 0);
    // The text of the last failure of a background fetch; empty when none.
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant rawValue(int row, int column) const override;
    QSqlRecord record(int row) const override;
    QVariant rowValue(int row, const QString& field) const override;

protected:
    void columnsSet() override;

Q_SIGNALS:
    // A chunk read while scrolling failed; no more rows are read.
    void fetchFailed(const QString& message);

private:
    struct Chunk {
        QSqlRecord fields;
        QVector<QVector<QVariant>> rows;
        bool complete = false;
    };
    struct Conditions {
        QString where;
        QVariantList params;
    };

    QString statementWith(const Conditions& conditions, QVariantList* params) const;
    Chunk readChunk(const Conditions& conditions, int offset, int limit) const;
    // Replaces every row with the first chunk of the current statement.
    void reload(const Conditions& conditions);
    std::optional<Conditions> conditionsFor(const QList<GridFilter>& filters, QString* error) const;
    void mapColumns();
    int nextChunkSize() const;

    Database& m_db;
    QString m_select;
    QVariantList m_params;
    QString m_orderBy;
    QList<GridFilter> m_filters;
    Conditions m_conditions;
    int m_chunkSize = 256;

    QSqlRecord m_fields;
    QVector<QVector<QVariant>> m_rows;
    QVector<int> m_fieldOfColumn; // result field index of each column, -1 when absent
    bool m_atEnd = true;
    bool m_autoColumns = false;
    QString m_lastError;
};

} // namespace qm

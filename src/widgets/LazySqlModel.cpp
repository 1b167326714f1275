/*
 * Model that reads a SELECT in chunks using LIMIT and OFFSET. The caller's statement is wrapped as
 * the subquery qm_rows, filters become a WHERE over it, and the ORDER BY is appended. reload reads
 * the first chunk before resetting the model, and fetchMore appends growing chunks until a short
 * chunk shows the end. Rows are kept as value vectors indexed by result field, and m_fieldOfColumn
 * maps each shown column to its field. Columns come from the design or, when there is none, from
 * every field of the result.
 */
#include "widgets/LazySqlModel.h"

#include "store/Database.h"
#include "store/DbError.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>

namespace qm {

namespace {

// Chunks grow with the rows already read, so reaching row n of a long list
// costs a few dozen queries rather than n / chunk.
constexpr int kLargestChunk = 20000;

// The statement is placed inside parentheses, so trailing semicolons must go. For example, "select
// 1 ;;" becomes "select 1".
QString trimmedStatement(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    return sql;
}

// Null equals only null. Values of different types compare by their string form, so the int 5
// matches "5".
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a == b)
        return true;
    return a.toString() == b.toString();
}

} // namespace

LazySqlModel::LazySqlModel(Database& db, QObject* parent) : GridTableModel(parent), m_db(db) {}

void LazySqlModel::setQuery(const QString& select, const QVariantList& params, const QString& orderBy)
{
    const QString oldSelect = m_select;
    const QVariantList oldParams = m_params;
    const QString oldOrder = m_orderBy;
    m_select = trimmedStatement(select);
    m_params = params;
    m_orderBy = orderBy.trimmed();
    // reload throws before it resets the model, so on failure the old statement is put back and
    // the old rows are still shown. Filters are cleared only after success.
    try {
        reload({});
    } catch (...) {
        m_select = oldSelect;
        m_params = oldParams;
        m_orderBy = oldOrder;
        throw;
    }
    m_filters.clear();
    m_conditions = {};
}

void LazySqlModel::requery()
{
    // Rereads with the current filters kept.
    if (hasQuery())
        reload(m_conditions);
}

void LazySqlModel::clear()
{
    beginResetModel();
    m_select.clear();
    m_params.clear();
    m_orderBy.clear();
    m_filters.clear();
    m_conditions = {};
    m_rows.clear();
    m_atEnd = true;
    m_lastError.clear();
    forgetRowColors();
    endResetModel();
}

bool LazySqlModel::setFilters(const QList<GridFilter>& filters, QString* error)
{
    // Conditions are built first, so a bad filter leaves rows and filters as they were. If reload
    // throws, the stored filters are also unchanged.
    const auto conditions = conditionsFor(filters, error);
    if (!conditions)
        return false;
    if (hasQuery())
        reload(*conditions);
    m_filters = filters;
    m_conditions = *conditions;
    return true;
}

void LazySqlModel::setChunkSize(int rows)
{
    // A size of 0 or a negative size becomes 1.
    m_chunkSize = qMax(1, rows);
}

std::optional<LazySqlModel::Conditions> LazySqlModel::conditionsFor(const QList<GridFilter>& filters,
                                                                   QString* error) const
{
    Conditions result;
    QStringList parts;
    for (const GridFilter& f : filters) {
        // The name as the engine spells it in the result (PostgreSQL folds
        // unquoted names to lower case), so the quoted name matches.
        const int fieldIndex = m_fields.indexOf(f.field);
        // A filter on a field the result lacks keeps its own spelling.
        const QString name = fieldIndex >= 0 ? m_fields.fieldName(fieldIndex) : f.field;
        const int c = columnOf(f.field);
        // The column's resolved kind is used first, then the declared type of the result field.
        ColumnKind kind = c >= 0 ? kindOf(c) : ColumnKind::Auto;
        if (kind == ColumnKind::Auto && fieldIndex >= 0)
            kind = KindOfType(m_fields.field(fieldIndex).metaType());
        const auto condition =
            BuildFilterCondition(f, kind, m_db.engine(), QStringLiteral("qm_rows.") + QuoteIdentifier(name), error);
        if (!condition)
            return std::nullopt;
        // Each condition is wrapped in parentheses, so an OR inside one does not bind with the AND
        // that joins them.
        parts << QLatin1Char('(') + condition->sql + QLatin1Char(')');
        result.params << condition->params;
    }
    if (!parts.isEmpty())
        result.where = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return result;
}

QString LazySqlModel::statementWith(const Conditions& conditions, QVariantList* params) const
{
    // For example, "SELECT a FROM t" with one filter and orderBy "a" becomes "SELECT * FROM
    // (SELECT a FROM t) AS qm_rows WHERE (…) ORDER BY a".
    QString sql = QStringLiteral("SELECT * FROM (%1) AS qm_rows%2").arg(m_select, conditions.where);
    if (!m_orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_orderBy;
    *params = m_params;
    *params << conditions.params;
    return sql;
}

QString LazySqlModel::allRowsStatement(QVariantList* params) const
{
    return statementWith(m_conditions, params);
}

LazySqlModel::Chunk LazySqlModel::readChunk(const Conditions& conditions, int offset, int limit) const
{
    QVariantList params;
    // The LIMIT and OFFSET placeholders come last, so their values are appended last.
    const QString sql = statementWith(conditions, &params) + QStringLiteral(" LIMIT ? OFFSET ?");
    params << limit << offset;

    QSqlQuery q = m_db.query(sql, params);
    Chunk chunk;
    chunk.fields = q.record();
    const int n = chunk.fields.count();
    chunk.rows.reserve(limit);
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        chunk.rows.append(std::move(row));
    }
    // The read is complete only when it returns fewer rows than asked. A result of exactly limit
    // rows takes one more, empty, read to find the end.
    chunk.complete = chunk.rows.size() < limit;
    return chunk;
}

void LazySqlModel::reload(const Conditions& conditions)
{
    // The query runs before beginResetModel, so an exception leaves the model untouched.
    Chunk first = readChunk(conditions, 0, m_chunkSize);
    beginResetModel();
    m_fields = first.fields;
    m_rows = std::move(first.rows);
    m_atEnd = first.complete;
    m_lastError.clear();
    forgetRowColors();
    mapColumns();
    endResetModel();
}

void LazySqlModel::mapColumns()
{
    // m_autoColumns keeps auto mode after replaceColumns has filled columns(), so each new result
    // rebuilds its columns.
    if (columns().isEmpty() || m_autoColumns) {
        // No designed columns: show every field of the result.
        QList<GridColumn> all;
        for (int i = 0; i < m_fields.count(); ++i)
            all.append(GridColumn{m_fields.fieldName(i)});
        replaceColumns(all);
        m_autoColumns = true;
    }
    m_fieldOfColumn.clear();
    QList<ColumnKind> kinds;
    for (const GridColumn& column : columns()) {
        // A designed field missing from the result maps to -1, and rawValue then gives null.
        const int i = m_fields.indexOf(column.field);
        m_fieldOfColumn.append(i);
        ColumnKind kind = ColumnKind::Auto;
        if (i >= 0) {
            kind = KindOfType(m_fields.field(i).metaType());
            // Typeless expressions (SQLite): go by the first value there is.
            for (int r = 0; kind == ColumnKind::Auto && r < m_rows.size(); ++r)
                if (!m_rows.at(r).at(i).isNull())
                    kind = KindOfType(m_rows.at(r).at(i).metaType());
        }
        // A kind still unresolved, for example when the whole column is null, is shown as Text.
        kinds.append(kind == ColumnKind::Auto ? ColumnKind::Text : kind);
    }
    setResolvedKinds(kinds);
}

void LazySqlModel::columnsSet()
{
    // A design set by the caller ends auto mode.
    m_autoColumns = false;
    mapColumns();
}

int LazySqlModel::nextChunkSize() const
{
    // Each chunk is about half the rows loaded, bounded below by the chunk size and above by
    // 20000. With a size of 200: 200 rows give 200, 10000 give 5000, and 100000 give 20000.
    return qMax(m_chunkSize, qMin(int(m_rows.size()) / 2, kLargestChunk));
}

int LazySqlModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool LazySqlModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && hasQuery() && !m_atEnd;
}

void LazySqlModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    Chunk more;
    try {
        // The offset is the count of rows already loaded.
        more = readChunk(m_conditions, int(m_rows.size()), nextChunkSize());
    } catch (const DbError& e) {
        // Called from the view while it scrolls: nobody up the stack can
        // catch, so stop reading and let the window say why.
        m_atEnd = true;
        m_lastError = e.message();
        Q_EMIT fetchFailed(m_lastError);
        return;
    }
    m_atEnd = more.complete;
    // An empty last chunk only marks the end. No rows are inserted.
    if (more.rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(more.rows.size()) - 1);
    m_rows.append(std::move(more.rows));
    endInsertRows();
}

QVariant LazySqlModel::rawValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fieldOfColumn.size())
        return {};
    const int field = m_fieldOfColumn.at(column);
    return field < 0 ? QVariant() : m_rows.at(row).at(field);
}

QSqlRecord LazySqlModel::record(int row) const
{
    // The record is copied from the result's field list, so it has every field, not only the shown
    // ones.
    QSqlRecord result = m_fields;
    if (row < 0 || row >= m_rows.size())
        return result;
    const QVector<QVariant>& values = m_rows.at(row);
    for (int i = 0; i < values.size(); ++i)
        result.setValue(i, values.at(i));
    return result;
}

QVariant LazySqlModel::rowValue(int row, const QString& field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // Looked up among the result fields, whether the field is shown or not.
    const int i = m_fields.indexOf(field);
    return i < 0 ? QVariant() : m_rows.at(row).at(i);
}

int LazySqlModel::findRow(const QString& field, const QVariant& value, int readUpTo)
{
    const int i = m_fields.indexOf(field);
    if (i < 0)
        return -1;
    int row = 0;
    for (;;) {
        for (; row < m_rows.size(); ++row)
            if (sameValue(m_rows.at(row).at(i), value))
                return row;
        // Loaded rows are always scanned in full, and readUpTo only stops further fetching. With
        // readUpTo 1000 and 800 rows loaded, one more chunk is read and scanned.
        if (row >= readUpTo || !canFetchMore({}))
            return -1;
        fetchMore({});
    }
}

} // namespace qm

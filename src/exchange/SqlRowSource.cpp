#include "exchange/SqlRowSource.h"

#include "store/Database.h"

#include <QSqlRecord>

namespace qm {

SqlRowSource::SqlRowSource(Database& db, QString select, QVariantList params, QStringList fields)
    : m_db(db), m_select(std::move(select)), m_params(std::move(params)), m_fields(std::move(fields))
{
}

int SqlRowSource::rowCount()
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) AS qm_counted").arg(m_select), m_params).toInt();
}

bool SqlRowSource::next(QVariantList& values)
{
    if (!m_query) {
        m_query = m_db.query(m_select, m_params);
        const QSqlRecord record = m_query->record();
        for (const QString& field : std::as_const(m_fields))
            m_columns << record.indexOf(field); // names compare without case
    }
    if (!m_query->next())
        return false;
    values.resize(m_columns.size());
    for (int j = 0; j < m_columns.size(); ++j)
        values[j] = m_columns.at(j) < 0 ? QVariant() : m_query->value(m_columns.at(j));
    return true;
}

} // namespace qm

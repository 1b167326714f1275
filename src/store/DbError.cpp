#include "store/DbError.h"

namespace qm {

DbError::DbError(const QString& message, const QString& nativeCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode)
{
}

bool DbError::isUniqueViolation() const
{
    // PostgreSQL reports SQLSTATE 23505; SQLite reports SQLITE_CONSTRAINT (19)
    // or its extended form SQLITE_CONSTRAINT_UNIQUE (2067) with this text.
    return m_nativeCode == QLatin1String("23505") || m_nativeCode == QLatin1String("2067")
        || m_message.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
        || m_message.contains(QLatin1String("duplicate key value"), Qt::CaseInsensitive);
}

ConversionError::ConversionError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

} // namespace qm

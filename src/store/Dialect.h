#pragma once

#include "store/ConnectionSettings.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qm {

// The few places where SQLite and PostgreSQL spell a statement differently.
// Statements are written once with these pieces; values are always bound.
class Dialect {
public:
    explicit Dialect(Engine engine) : m_engine(engine) {}

    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }

    // Right(expr, n) and Mid(expr, start, length) of the classic dialect.
    QString right(const QString& expr, int n) const;
    QString mid(const QString& expr, int start, int length) const;
    // DatePart('yyyy' | 'm' | 'd', expr) as an integer.
    QString year(const QString& expr) const;
    QString month(const QString& expr) const;
    QString day(const QString& expr) const;
    // True when expr is one or more decimal digits and nothing else.
    QString isDigits(const QString& expr) const;
    // Character length of a text.
    QString length(const QString& expr) const;

    // The value as it is bound: dates become "yyyy-MM-dd HH:mm:ss" text (the
    // stored form on SQLite, read as timestamp by PostgreSQL without any time
    // zone shift); booleans become -1 and 0.
    QVariant toDb(const QVariant& value) const;

    // Reads a date/time column on either engine.
    static QDateTime toDateTime(const QVariant& value);
    static QString dateTimeText(const QDateTime& value);

private:
    Engine m_engine;
};

} // namespace qm

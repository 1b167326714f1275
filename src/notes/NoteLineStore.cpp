#include "notes/NoteLineStore.h"

#include "store/BatchInsert.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

namespace qm {

namespace {

// Every column but the counter, which the database assigns.
QStringList WrittenColumns()
{
    QStringList columns = NoteLine::columnNames();
    columns.removeAll(QStringLiteral("sid"));
    return columns;
}

QVariantList Values(const NoteLine& line, const QStringList& columns)
{
    QVariantList values;
    values.reserve(columns.size());
    for (const QString& column : columns) {
        const QVariant v = line.value(column);
        // A typed null, so a server that prepares statements knows the column's kind.
        if (v.isNull())
            values << (line.isNumeric(column) ? QVariant(QMetaType::fromType<double>())
                                              : QVariant(QMetaType::fromType<QString>()));
        else
            values << v;
    }
    return values;
}

} // namespace

std::vector<NoteLine> NoteLineStore::read(const QString& code)
{
    std::vector<NoteLine> lines;
    QSqlQuery q = m_db.query(NoteDraft::kLinesStatement, {code});
    const QSqlRecord record = q.record();
    QStringList names; // once, not for every field of every line
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    while (q.next()) {
        NoteLine line;
        for (int i = 0; i < names.size(); ++i)
            line.setRaw(names.at(i), q.value(i));
        lines.push_back(std::move(line));
    }
    return lines;
}

void NoteLineStore::write(const LineChanges& changes)
{
    const QStringList columns = WrittenColumns();
    Transaction transaction(m_db);
    for (qint64 sid : changes.deletedSids)
        m_db.exec(QStringLiteral("DELETE FROM Xsfh_Content WHERE sid = ?"), {sid});

    QStringList assignments;
    for (const QString& column : columns)
        assignments << column + QStringLiteral(" = ?");
    const QString update =
        QStringLiteral("UPDATE Xsfh_Content SET %1 WHERE sid = ?").arg(assignments.join(QStringLiteral(", ")));
    for (const NoteLine& line : changes.updated) {
        QVariantList values = Values(line, columns);
        values << line.sid();
        m_db.exec(update, values);
    }

    // New lines go in by one statement prepared once. On a server, many rows
    // to a statement, so a long note costs a few round trips instead of one
    // per line (rows of one statement get their sids in the order given, so
    // the lines keep their order); SQLite has no round trip, and parsing a
    // statement of a thousand values costs more than stepping a short one
    // again for each line.
    const int rowsPerStatement =
        m_db.dialect().isPostgres() ? BatchInsert::rowsPerStatementFor(int(columns.size())) : 1;
    BatchInsert insert(m_db, QStringLiteral("Xsfh_Content"), columns, rowsPerStatement);
    for (const NoteLine& line : changes.inserted)
        insert.add(Values(line, columns));
    insert.flush();
    transaction.commit();
}

} // namespace qm

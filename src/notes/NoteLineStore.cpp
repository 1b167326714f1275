#include "notes/NoteLineStore.h"

#include "store/BatchInsert.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <memory>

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

QList<qint64> NoteLineStore::sids(const QString& code)
{
    QList<qint64> result;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT sid FROM Xsfh_Content WHERE mainform = ? ORDER BY sid"), {code});
    while (q.next())
        result << q.value(0).toLongLong();
    return result;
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
    //
    // A line names only the columns it fills (no column of the lines has a
    // default, so the others are empty all the same): most lines leave most
    // columns empty, and every bound value costs. Lines filling the same
    // columns share a statement; a line filling others ends the batch first,
    // so the lines still go in in their order.
    std::map<QStringList, std::unique_ptr<BatchInsert>> statements;
    BatchInsert* pending = nullptr;
    for (const NoteLine& line : changes.inserted) {
        QStringList filled;
        QVariantList values;
        for (const QString& column : columns) {
            const QVariant v = line.value(column);
            // The note's number always, so even a line with nothing in it
            // has a column to name.
            if (!v.isNull() || column == QLatin1String("mainform")) {
                filled << column;
                values << (v.isNull() ? QVariant(QMetaType::fromType<QString>()) : v);
            }
        }
        std::unique_ptr<BatchInsert>& insert = statements[filled];
        if (!insert) {
            const int rowsPerStatement =
                m_db.dialect().isPostgres() ? BatchInsert::rowsPerStatementFor(int(filled.size())) : 1;
            insert = std::make_unique<BatchInsert>(m_db, QStringLiteral("Xsfh_Content"), filled, rowsPerStatement);
        }
        if (pending && pending != insert.get())
            pending->flush();
        pending = insert.get();
        pending->add(values);
    }
    if (pending)
        pending->flush();
    transaction.commit();
}

} // namespace qm

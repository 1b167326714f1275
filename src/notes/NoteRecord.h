#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace qm {

// The fields of one row of a note being edited, by column name. Names compare
// without case, as the database compares them, so "Total" and "total" are the
// same field. An empty field is a null value; an empty numeric field reads as 0.
class NoteRecord {
public:
    const QStringList& columns() const { return *m_columns; }
    bool hasColumn(const QString& column) const { return indexOf(column) >= 0; }
    bool isNumeric(const QString& column) const;
    // The column's name as the table spells it; "" when there is no such column.
    QString columnName(const QString& column) const;

    QVariant value(const QString& column) const;
    double number(const QString& column) const;
    QString text(const QString& column) const;
    // Null, or an empty text.
    bool isEmpty(const QString& column) const;

    // Stores a value as it stands, without any field-change rule: for reading
    // a stored row and for the rules themselves. A numeric column takes an
    // empty text as null and refuses a text that is not a number (false,
    // nothing stored). An unknown column is refused too.
    bool setRaw(const QString& column, const QVariant& value);

protected:
    NoteRecord(const QStringList* columns, const QStringList* numericColumns);
    int indexOf(const QString& column) const;

private:
    const QStringList* m_columns;
    const QStringList* m_numeric;
    QVector<QVariant> m_values;
};

// One row of Xsfh.
class NoteHeader : public NoteRecord {
public:
    NoteHeader();
    static const QStringList& columnNames();
    static const QStringList& numericColumnNames();
};

// One row of Xsfh_Content.
class NoteLine : public NoteRecord {
public:
    NoteLine();
    static const QStringList& columnNames();
    static const QStringList& numericColumnNames();

    // The counter of a stored line; 0 for a line not yet written.
    qint64 sid() const { return value(QStringLiteral("sid")).toLongLong(); }
};

// The line grid's columns in their order: the order in which typed or given
// fields of a line are stored.
const QStringList& LineGridColumns();

} // namespace qm

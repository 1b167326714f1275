#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

namespace qm {

// The rows a LookupCombo chooses from: a few fields per row (code, name,
// mnemonic code…), titled for the pop-up.
class LookupModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LookupModel(QObject* parent = nullptr);

    void setRows(const QStringList& fields, const QList<QVariantList>& rows);
    void setTitles(const QStringList& titles); // one per field; empty ones show the field name
    QStringList fields() const { return m_fields; }
    int fieldIndex(const QString& field) const; // without case; -1 when missing
    QSqlRecord record(int row) const;
    QVariant value(int row, int field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    QStringList m_titles;
    QList<QVariantList> m_rows;
};

// The rows whose match fields contain the typed text, without case; rows
// where a field starts with the text come first, each group in list order.
class LookupFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit LookupFilter(QObject* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // Source columns that are searched; all columns when empty.
    void setMatchColumns(const QList<int>& columns);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // 0: a field starts with the text, 1: a field contains it, 2: no match.
    int rank(int sourceRow) const;

    QString m_text;
    QList<int> m_matchColumns;
};

} // namespace qm

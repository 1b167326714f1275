#pragma once

#include "widgets/GridTableModel.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QVariantMap>

namespace qm {

// The rows of one summary, read whole by a worker and held here: summaries
// are short (one row per customer, product, day …), so find, filter and the
// footers work on the rows in memory without asking the database again.
class StatRowsModel : public GridTableModel {
    Q_OBJECT
public:
    using GridTableModel::GridTableModel;

    void setRows(QList<QVariantMap> rows);
    // Every row read, whatever the filter keeps.
    const QList<QVariantMap>& allRows() const { return m_all; }
    // The rows the filter keeps, in order.
    QList<QVariantMap> shownRows() const;
    const QVariantMap& row(int row) const { return m_all.at(m_shown.at(row)); }

    // Cells of these fields are drawn blue when not zero and red when zero.
    void setSignedColourFields(const QStringList& fields);
    static QColor nonZeroColour() { return QColor(0, 0, 255); }
    static QColor zeroColour() { return QColor(255, 0, 0); }

    // Sum of a column over the rows shown.
    double sum(const QString& field) const;

    bool canFilter() const override { return true; }
    bool setFilters(const QList<GridFilter>& filters, QString* error = nullptr) override;
    QList<GridFilter> filters() const override { return m_filters; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant rawValue(int row, int column) const override;
    QSqlRecord record(int row) const override;
    QVariant rowValue(int row, const QString& field) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    bool keeps(const QVariantMap& row, const QList<GridFilter>& filters, QString* error) const;
    void select();

    QList<QVariantMap> m_all;
    QList<int> m_shown;
    QList<GridFilter> m_filters;
    QSet<QString> m_signedFields; // lower case
};

// Whether one value meets one condition of the filter dialog. Text matches
// without case; numbers and dates compare as such. False with `error` set
// when the typed value does not fit the column's kind.
bool MatchesFilter(const QVariant& value, ColumnKind kind, const GridFilter& filter, QString* error = nullptr);

} // namespace qm

#pragma once

#include "widgets/GridTableModel.h"

#include <QList>

namespace qm {

// A grid's rows held in memory (a short list: templates, choices); each
// model says how a row gives the value of a field.
template <typename Row>
class RowListModel : public GridTableModel {
public:
    using GridTableModel::GridTableModel;

    void setRows(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const QList<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant rawValue(int row, int column) const override
    {
        if (row < 0 || row >= rowCount())
            return {};
        return value(m_rows.at(row), this->column(column).field);
    }

protected:
    virtual QVariant value(const Row& row, const QString& field) const = 0;

private:
    QList<Row> m_rows;
};

} // namespace qm

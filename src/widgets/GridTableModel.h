#pragma once

#include "grid/GridColumn.h"
#include "grid/GridFilter.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSqlRecord>
#include <functional>
#include <optional>

namespace qm {

// Colours of one whole row; an invalid colour keeps the grid's own.
struct RowColors {
    QColor background;
    QColor text;
};
using RowColorizer = std::function<std::optional<RowColors>(const QSqlRecord& row)>;

// Roles a grid model answers besides the usual ones.
namespace GridRole {
enum : int {
    RawValue = Qt::UserRole + 1, // the stored value, unformatted
    Field,                       // header: the column's field name
    Kind,                        // header: the resolved ColumnKind as int
};
}

// The column set, formatting and row colours that every grid model shares.
// Subclasses hold the rows and answer rawValue()/record().
class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridTableModel(QObject* parent = nullptr);

    // The columns shown, in their designed order. Without any, a model shows
    // every field its rows have.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    const GridColumn& column(int column) const { return m_columns.at(column); }
    // -1 when no column shows the field (names compare without case).
    int columnOf(const QString& field) const;

    void setColumnTitle(const QString& field, const QString& title);
    void setDisplayMask(const QString& field, const QString& mask);
    void setFooterMask(const QString& field, const QString& mask);
    void setColumnKind(const QString& field, ColumnKind kind);
    // The kind after Auto has been resolved from the data.
    ColumnKind kindOf(int column) const;

    void setRowColorizer(RowColorizer colorizer);

    virtual QVariant rawValue(int row, int column) const = 0;
    // The whole row, every field of it (not only the shown columns). By
    // default the columns' fields, for models that hold nothing more.
    virtual QSqlRecord record(int row) const;
    // A field of a row, shown or not; null when the row or field is missing.
    virtual QVariant rowValue(int row, const QString& field) const;
    // Loads every row still to come (export, select all).
    virtual void fetchAll();

    // The filter dialog's conditions, for models that can filter their rows
    // (all must hold). False, with `error` set, when a value does not fit
    // its column or the model cannot filter; the rows then stay as they were.
    virtual bool canFilter() const { return false; }
    virtual bool setFilters(const QList<GridFilter>& filters, QString* error = nullptr);
    virtual QList<GridFilter> filters() const { return {}; }

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // setColumns() put in a new column design (titles, widths, visibility).
    void columnsDesigned();

protected:
    // Subclasses call these when their rows or fields change.
    void setResolvedKinds(const QList<ColumnKind>& kinds);
    void forgetRowColors();
    // Replaces the columns without resetting (inside a reset of the subclass).
    void replaceColumns(const QList<GridColumn>& columns);
    // Called inside the reset of setColumns, after the new columns are in.
    virtual void columnsSet() {}

private:
    void columnChanged(int column);
    std::optional<RowColors> colorsOf(int row) const;

    QList<GridColumn> m_columns;
    QList<ColumnKind> m_resolvedKinds;
    RowColorizer m_colorizer;
    mutable QHash<int, std::optional<RowColors>> m_colorCache;
};

} // namespace qm

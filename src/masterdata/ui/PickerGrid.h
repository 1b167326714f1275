#pragma once

#include "masterdata/PickerQueries.h"
#include "widgets/LazySqlModel.h"

#include <QObject>
#include <functional>

class QLineEdit;

namespace qm {

class DataGrid;

// A picker's list: the rows of its statement with the tick column shown as
// a check box over PickerTicks. A click on a box only reports it
// (tickClicked); the window decides what ticking means.
class PickerListModel : public LazySqlModel {
    Q_OBJECT
public:
    PickerListModel(Database& db, const QString& tickField, QObject* parent = nullptr);

    PickerTicks& ticks() { return m_ticks; }
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    // Every row, all of them read first.
    void tickAll();
    // The rows ticked now, in list order (all rows read first).
    QList<QSqlRecord> tickedRecords();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void tickClicked(int row);

private:
    bool isTickColumn(int column) const;

    QString m_tickField;
    PickerTicks m_ticks;
};

// The keyboard and wheel of a pick window: Up/Down (and PageUp/PageDown) in
// the search box move the list's current row, Enter or space there choose
// it (a space is never typed), space in the grid chooses too, and with
// `wheelMovesRow` the mouse wheel anywhere on the window moves the row.
class PickerKeys : public QObject {
    Q_OBJECT
public:
    PickerKeys(QWidget* window, QLineEdit* box, DataGrid* grid, std::function<void()> choose, bool wheelMovesRow);
    // Enter and space in another control choose as well (the category list).
    void alsoChooseFrom(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveRow(int delta);
    void watchWheel(QWidget* widget);

    QLineEdit* m_box;
    DataGrid* m_grid;
    std::function<void()> m_choose;
    QList<QObject*> m_chooseFrom;
};

} // namespace qm

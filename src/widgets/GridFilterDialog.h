#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qm {

class DataGrid;

// "过滤": one condition (field, operator, value) that the grid adds to its
// statement, alone or together with the conditions already in force.
class GridFilterDialog : public QDialog {
    Q_OBJECT
public:
    // `fields` limits the field list (all columns when empty).
    GridFilterDialog(DataGrid* grid, const QStringList& fields = {});

    QComboBox* fieldBox() const { return m_field; }
    QComboBox* operatorBox() const { return m_op; }
    QLineEdit* valueEdit() const { return m_value; }
    QCheckBox* keepBox() const { return m_keep; }
    QString errorText() const;

    // "确定": applies and closes; false (dialog stays) when refused.
    bool apply();
    // "取消过滤": removes every condition and closes.
    void clearAll();

private:
    void fillOperators();
    void showCurrent();

    DataGrid* m_grid;
    QComboBox* m_field;
    QComboBox* m_op;
    QLineEdit* m_value;
    QCheckBox* m_keep;
    QLabel* m_current;
    QLabel* m_error;
};

} // namespace qm

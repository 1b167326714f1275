#pragma once

#include "masterdata/ui/PickerWindow.h"

#include <QSqlRecord>

class QLineEdit;

namespace qm {

// "客户资料检索": ticks any number of enabled customers (only the operator's
// own when he may see no others). The search runs on Enter in the box. A
// tick box, space, Enter or a double click on a row turns its tick over;
// "全选(&A)" ticks every row. OK closes with Accepted and chosenCustomers()
// holds the ticked rows of the list, top to bottom; the caller adds their
// numbers, quotation rows or codes.
class TFrmCustomerSelect : public PickerWindow {
    Q_OBJECT
public:
    explicit TFrmCustomerSelect(Services& services, QWidget* parent = nullptr);

    void search();
    void clearSearch();
    void tickAll();
    void toggle(int row);
    void confirm();
    QList<QSqlRecord> chosenCustomers() const { return m_chosen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_search;
    QList<QSqlRecord> m_chosen;
};

} // namespace qm

#pragma once

#include "masterdata/ui/PickerWindow.h"

#include <QSqlRecord>

class QComboBox;
class QLineEdit;

namespace qm {

// "客户检索": finds an enabled customer (only the operator's own when he may
// see no others) for the note header. OK, a double click, Enter or space
// chooses the current row and closes with Accepted; chosenCustomer() is then
// the whole Client row, for the note's customer fill.
class TFrmSelectClient : public PickerWindow {
    Q_OBJECT
public:
    explicit TFrmSelectClient(Services& services, QWidget* parent = nullptr);

    void search();
    void choose();
    void clearSearch();
    QSqlRecord chosenCustomer() const { return m_chosen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_search;
    QComboBox* m_zone;
    QComboBox* m_type;
    QSqlRecord m_chosen;
};

} // namespace qm

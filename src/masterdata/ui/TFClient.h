#pragma once

#include "masterdata/ui/MasterRecordWindow.h"

namespace qm {

// "客户资料管理": the customers, their contact and other data, and the
// prices quoted to each.
class TFClient : public MasterRecordWindow {
    Q_OBJECT
public:
    explicit TFClient(Services& services, QWidget* parent = nullptr);

protected:
    QList<GridColumn> listColumns() const override;
    QList<GridColumn> quotationColumns() const override;
    void pickForQuotations() override;
    void opened() override;
};

} // namespace qm

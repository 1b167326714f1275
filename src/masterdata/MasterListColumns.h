#pragma once

#include "grid/GridColumn.h"

#include <QList>

namespace qm {

// The columns of the product and customer lists, as the windows show them
// and the exports write them.
QList<GridColumn> ProductListColumns();
QList<GridColumn> CustomerListColumns();

} // namespace qm

#pragma once

#include "security/Rights.h"

class QWidget;

namespace qm {

class Services;

// The test a window makes before a command: true when the operator holds
// the right; otherwise false after "您没有该操作权限！" (caption "提示"),
// and the command ends there.
bool RequireRight(Services& services, Right right, QWidget* parent);

} // namespace qm

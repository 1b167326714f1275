#pragma once

#include "widgets/LogEntryDialog.h"

namespace qm {

class Prompter;
class TFrmSysEvent;

// "日志属性": one row of the system log in detail, F2/F3 through the log,
// Ctrl+C to the clipboard.
class TFrmLogProperty : public LogEntryDialog {
    Q_OBJECT
public:
    TFrmLogProperty(TFrmSysEvent& viewer, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace qm

#pragma once

#include "widgets/LogEntryDialog.h"

namespace qm {

class Prompter;
class TFrmSMSSendEvent;

// "短信属性": one send-log row in detail, F2/F3 through the log, Ctrl+C to
// the clipboard.
class TFrmSMSProperty : public LogEntryDialog {
    Q_OBJECT
public:
    TFrmSMSProperty(TFrmSMSSendEvent& viewer, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace qm

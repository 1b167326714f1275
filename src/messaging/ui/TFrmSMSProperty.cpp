/*
 * Shows the details of one send-log entry through LogEntryDialog, with the viewer's grid, a
 * function that turns the viewer's current entry into an Entry, the captions and field labels. The
 * function captures the viewer by reference, so the viewer must outlive this dialog.
 */
#include "messaging/ui/TFrmSMSProperty.h"

#include "core/DateDisplay.h"
#include "messaging/SendLog.h"
#include "messaging/ui/TFrmSMSSendEvent.h"

namespace qm {

TFrmSMSProperty::TFrmSMSProperty(TFrmSMSSendEvent& viewer, Prompter& prompter, QWidget* parent)
    : LogEntryDialog(
          *viewer.grid(),
          [&viewer] {
              // Reads the current entry on each call. An invalid time or an id of 0 shows as an
              // empty field, and the seven values line up with the seven labels in order.
              const SendLogEntry e = viewer.currentEntry();
              // The send log keeps no type: the box stays empty.
              return Entry{{e.time.isValid() ? DateDisplay::dateTime(e.time) : QString(), QString(), e.userCode,
                            e.user, e.pcName, e.pcIp, e.id ? QString::number(e.id) : QString()},
                           e.text,
                           SendLog::propertyText(e)};
          },
          prompter,
          {QStringLiteral("短信属性"),
           QStringLiteral("短信详细信息"),
           {QStringLiteral("日期(&A):"), QStringLiteral("类型(&L):"), QStringLiteral("用户编号(&C):"),
            QStringLiteral("用户名称(&U):"), QStringLiteral("计 算 机(&O):"), QStringLiteral("IP地址(&P):"),
            QStringLiteral("记录ID(&I):")},
           QStringLiteral("描述(&D):")},
          parent)
{
    setObjectName(QStringLiteral("FrmSMSProperty"));
}

} // namespace qm

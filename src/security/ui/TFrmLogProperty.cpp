/*
 * Builds the detail dialog for the system log's current row on top of LogEntryDialog. It hands
 * LogEntryDialog the viewer's grid and a callback that reads TFrmSysEvent::currentEntry and turns
 * it into seven labelled fields, the description and the text from LogPropertyText.
 */
#include "security/ui/TFrmLogProperty.h"

#include "core/DateDisplay.h"
#include "security/SysLogView.h"
#include "security/ui/TFrmSysEvent.h"

namespace qm {

TFrmLogProperty::TFrmLogProperty(TFrmSysEvent& viewer, Prompter& prompter, QWidget* parent)
    : LogEntryDialog(
          *viewer.grid(),
          [&viewer] {
              const LogEntry e = viewer.currentEntry();
              // A zero id shows as an empty ID field rather than as 0.
              return Entry{{DateDisplay::dateTime(e.time), e.act, e.code, e.name, e.hostName, e.hostIp,
                            e.id ? QString::number(e.id) : QString()},
                           e.description,
                           LogPropertyText(e)};
          },
          prompter,
          {QStringLiteral("日志属性"),
           QStringLiteral("日志详细信息"),
           {QStringLiteral("日期："), QStringLiteral("类型："), QStringLiteral("用户编号："), QStringLiteral("用户名称："),
            QStringLiteral("计算机："), QStringLiteral("IP地址："), QStringLiteral("日志ID：")},
           QStringLiteral("描述：")},
          parent)
{
    setObjectName(QStringLiteral("FrmLogProperty"));
}

} // namespace qm

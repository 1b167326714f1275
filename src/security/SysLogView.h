#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

namespace qm {

class Services;

// One SysLog row as the viewer and its detail dialog show it.
struct LogEntry {
    int id = 0;
    QString code;
    QString name;
    QString hostName;
    QString hostIp;
    QDateTime time;
    QString act;
    QString description;
};

// The image number of the viewer's type column for an action word
// ("进入" 40, "退出" 41, "删除" 44, "打印" 9, "导出" 8, "导入" 7, "审核" 42,
// "反审" 43, any other word 39).
int LogTypeImage(const QString& act);

// The lines the detail dialog puts on the clipboard.
QString LogPropertyText(const LogEntry& entry);

// The statement of the viewer's list: newest first or oldest first.
QString SysLogListSql(bool newestFirst);

// The viewer's commands that act on the whole log.
class SysLogCommands {
public:
    explicit SysLogCommands(Services& services) : m_services(services) {}

    // "清除": right 14, the question, then every row goes. True when cleared.
    bool clear(QWidget* parent);
    // "预览"/"打印" (forPrinting: right 15 and a log with rows) and "设计"
    // need the list template "S001". True with its bytes, or false after
    // telling the operator why not.
    bool templateReady(QWidget* parent, bool forPrinting, QByteArray* templateBytes);

private:
    Services& m_services;
};

} // namespace qm

/*
 * Helpers and commands for the SysLog viewer. The free functions turn an action word into the type
 * column's image number, build the text the detail dialog copies, and build the grid's and the
 * printed list's SELECT statements. SysLogCommands clears the table after a rights check and a
 * question. It also gates previewing, printing and designing on the print right, a non-empty log
 * and the list template "S001" in tReportInfo. Only then does it hand a ListPrintJob to the
 * ListPrintCommands implementation. print() and design() always run templateReady() first, so its
 * messages come before anything reaches the printing side.
 */
#include "security/SysLogView.h"
#include "core/DateDisplay.h"

#include "security/Services.h"
#include "store/Database.h"
#include "core/Prompter.h"

#include <QHash>
#include <QStringList>

namespace qm {

int LogTypeImage(const QString& act)
{
    // Built once, on the first call. Lookups are exact string matches, so any other spelling of an
    // action falls to the default.
    static const QHash<QString, int> images = {
        {QStringLiteral("进入"), 40}, {QStringLiteral("退出"), 41}, {QStringLiteral("删除"), 44},
        {QStringLiteral("打印"), 9},  {QStringLiteral("导出"), 8},  {QStringLiteral("导入"), 7},
        {QStringLiteral("审核"), 42}, {QStringLiteral("反审"), 43},
    };
    // A word missing from the table, such as an empty act, gives 39.
    return images.value(act, 39);
}

QString LogPropertyText(const LogEntry& e)
{
    // The labels are padded with spaces so that the tabs line up when pasted. The description
    // starts on its own line because its label ends with CR LF instead of a tab.
    const QStringList lines = {
        QStringLiteral("    日期:\t") + DateDisplay::dateTime(e.time),
        QStringLiteral("    类型:\t") + e.act,
        QStringLiteral("用户编号:\t") + e.code,
        QStringLiteral("用户名称:\t") + e.name,
        QStringLiteral("计 算 机:\t") + e.hostName,
        QStringLiteral("  IP地址:\t") + e.hostIp,
        QStringLiteral("  日志ID:\t") + QString::number(e.id),
        QStringLiteral("    描述:\r\n") + e.description,
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString SysLogListSql(bool newestFirst)
{
    // Rows are ordered by A_ID. With newestFirst the statement ends in "ORDER BY A_ID DESC",
    // otherwise in ascending order.
    return QStringLiteral("SELECT A_ID, A_Code, A_Name, A_HostName, A_HostIP, A_ActDateTime, A_Act, A_ActLog "
                          "FROM SysLog ORDER BY A_ID")
        + (newestFirst ? QStringLiteral(" DESC") : QString());
}

QString SysLogViewerSql(bool newestFirst)
{
    // A_Act is selected twice: once as Types for the icon column and once as the plain text
    // column.
    return QStringLiteral("SELECT A_Act AS Types, A_ID, A_Code, A_Name, A_HostName, A_HostIP, A_ActDateTime, A_Act, "
                          "A_ActLog FROM SysLog ORDER BY A_ID")
        + (newestFirst ? QStringLiteral(" DESC") : QString());
}

bool SysLogCommands::clear(QWidget* parent)
{
    // The window has told an operator without the right already.
    if (!m_services.HasRight(Rights::SysLogDelete))
        return false;
    // No is the default, so pressing Enter on the question leaves the log untouched.
    const auto answer = m_services.prompter().ask(
        parent, {QStringLiteral("您确定要清空日志记录吗？"), QStringLiteral("提示"), Prompter::Icon::Question,
                 Prompter::Buttons::YesNo, Prompter::Answer::No});
    if (answer != Prompter::Answer::Yes)
        return false;
    // There is no WHERE clause, so every row is deleted.
    m_services.db().exec(QStringLiteral("DELETE FROM SysLog"));
    return true;
}

bool SysLogCommands::templateReady(QWidget* parent, bool forPrinting, QByteArray* templateBytes)
{
    if (forPrinting && !m_services.HasRight(Rights::SysLogPrint))
        return false;
    Database& db = m_services.db();
    // Only printing needs rows; the designer may be opened on an empty log. A query that returns
    // no row gives an invalid value here.
    if (forPrinting && !db.scalar(QStringLiteral("SELECT 1 FROM SysLog LIMIT 1")).isValid()) {
        m_services.prompter().inform(parent, QStringLiteral("表记录为空，操作无效！"));
        return false;
    }
    // The template lookup comes after the right and the row check, so an operator who could not
    // print anyway is not told about the template.
    QSqlQuery q = db.query(QStringLiteral("SELECT A_Report FROM tReportInfo WHERE A_Code = ?"), {QStringLiteral("S001")});
    if (!q.next()) {
        m_services.prompter().inform(parent,
                                     QStringLiteral("该打印样式不存在，请重新设置编号为“S001”的打印样式！"));
        return false;
    }
    // templateBytes may be null, as it is for print() and design(), where only the template's
    // existence matters.
    if (templateBytes)
        *templateBytes = q.value(0).toByteArray();
    return true;
}

ListPrintJob SysLogCommands::printJob(bool newestFirst, const QString& windowTitle)
{
    ListPrintJob job;
    job.code = QStringLiteral("S001");
    job.datasetName = QStringLiteral("SysLog");
    job.sql = SysLogListSql(newestFirst);
    job.logSubject = QStringLiteral("[") + windowTitle + QStringLiteral("]");
    return job;
}

void SysLogCommands::print(QWidget* parent, bool preview, bool newestFirst, const QString& windowTitle,
                           ListPrintCommands* printing)
{
    // Without a printing side the call ends silently, after templateReady() may already have shown
    // its messages.
    if (!templateReady(parent, true, nullptr) || !printing)
        return;
    printing->printList(parent, printJob(newestFirst, windowTitle), preview);
}

void SysLogCommands::design(QWidget* parent, bool newestFirst, ListPrintCommands* printing)
{
    if (!templateReady(parent, false, nullptr) || !printing)
        return;
    // The empty title gives a log subject of "[]".
    printing->designList(parent, printJob(newestFirst, QString()));
}

} // namespace qm

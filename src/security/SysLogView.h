#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

class QWidget;

namespace qm {

class Database;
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

// The statement of the printed list: newest first or oldest first.
QString SysLogListSql(bool newestFirst);
// The viewer's grid: the same rows with the kind of each line (Types, the
// act again, which picks the line's icon) in front.
QString SysLogViewerSql(bool newestFirst);

// A list printed through its template of tReportInfo: the rows reach the
// template as one dataset.
struct ListPrintJob {
    QString code;        // the template code ("S001")
    QString datasetName; // the name the template gives the rows ("SysLog")
    QString sql;         // the rows, with '?' placeholders
    QVariantList params;
    QString logSubject;  // the print's log line: subject + " 打印成功！"
    // Report variables the job sets first ("制单人").
    QList<QPair<QString, QString>> variables;
    // Where the rows are read; the main database when none (the send log
    // keeps its rows in a database of its own).
    Database* database = nullptr;
};

// How list templates are previewed, printed and designed; lent by the
// printing side, which this library does not link.
class ListPrintCommands {
public:
    virtual ~ListPrintCommands() = default;
    // Previews or prints; a missing template is told by its message.
    virtual void printList(QWidget* parent, const ListPrintJob& job, bool preview) = 0;
    // Opens the designer; its save stores the template back.
    virtual void designList(QWidget* parent, const ListPrintJob& job) = 0;
};

// The viewer's commands that act on the whole log.
class SysLogCommands {
public:
    explicit SysLogCommands(Services& services) : m_services(services) {}

    // "清除": the right Rights::SysLogDelete, the question, then every row
    // goes. True when cleared. Without the right nothing is asked or shown:
    // the window tells the operator (RequireRight) before it calls this.
    bool clear(QWidget* parent);
    // "预览"/"打印" (forPrinting: Rights::SysLogPrint, false without a word
    // like clear(), and a log with rows) and "设计" need the list template
    // "S001". True with its bytes, or false after telling the operator why not.
    bool templateReady(QWidget* parent, bool forPrinting, QByteArray* templateBytes);
    // "预览"/"打印" and "设计" through the printing side (nothing without it).
    // `windowTitle` names the print in the log line.
    void print(QWidget* parent, bool preview, bool newestFirst, const QString& windowTitle,
               ListPrintCommands* printing);
    void design(QWidget* parent, bool newestFirst, ListPrintCommands* printing);
    static ListPrintJob printJob(bool newestFirst, const QString& windowTitle);

private:
    Services& m_services;
};

} // namespace qm

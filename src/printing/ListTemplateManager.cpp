#include "printing/ListTemplateManager.h"

#include "report/ReportEngine.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/ShippedRows.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qm {

namespace {

const QString kExtension = QStringLiteral(".rmf");

std::optional<ShippedListTemplate> shippedFor(const QString& code)
{
    for (const ShippedListTemplate& t : shippedListTemplates())
        if (t.code.compare(code, Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

} // namespace

int ListTemplateManager::save(const ListTemplateRow& row, const QString& maker, const QDateTime& now)
{
    Transaction transaction(m_db);
    int id = row.id;
    const QVariant when = m_db.dialect().toDb(now);
    if (id == 0) {
        m_db.exec(QStringLiteral("INSERT INTO tReportInfo (A_Code, A_Name, A_Memo, A_ModifyDate, A_ModifyMaker) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {row.code, row.name, row.memo, when, maker});
        id = m_db.scalar(QStringLiteral("SELECT MAX(A_ID) FROM tReportInfo WHERE A_Code = ?"), {row.code}).toInt();
    } else {
        m_db.exec(QStringLiteral("UPDATE tReportInfo SET A_Code = ?, A_Name = ?, A_Memo = ? WHERE A_ID = ?"),
                  {row.code, row.name, row.memo, id});
    }
    if (!row.content.isEmpty())
        m_store.storeContent(id, row.content, maker, now);
    transaction.commit();
    return id;
}

bool ListTemplateManager::codeTaken(const QString& code, int exceptId)
{
    return m_db.scalar(QStringLiteral("SELECT 1 FROM tReportInfo WHERE A_Code = ? AND A_ID <> ?"), {code, exceptId})
        .isValid();
}

void ListTemplateManager::remove(const QList<int>& ids)
{
    Transaction transaction(m_db);
    for (int id : ids)
        m_db.exec(QStringLiteral("DELETE FROM tReportInfo WHERE A_ID = ?"), {id});
    transaction.commit();
}

bool ListTemplateManager::importFile(int id, const QString& file, const QString& maker, const QDateTime& now,
                                     QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray content = f.readAll();
    // A file that is not a template would leave the list unprintable; the
    // old design stays instead.
    report::ReportEngine engine;
    QString reason;
    if (!engine.loadTemplate(content, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    if (!m_store.row(id)) {
        if (error)
            *error = QStringLiteral("该打印样式已不存在。");
        return false;
    }
    m_store.storeContent(id, content, maker, now);
    return true;
}

bool ListTemplateManager::exportFile(int id, const QString& file, QString* error)
{
    const std::optional<ListTemplateRow> row = m_store.row(id);
    if (!row) {
        if (error)
            *error = QStringLiteral("该打印样式已不存在。");
        return false;
    }
    // Written aside and moved into place, so a failed write never leaves half a file.
    QSaveFile out(exportFileName(file));
    if (!out.open(QIODevice::WriteOnly) || out.write(row->content) != row->content.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool ListTemplateManager::hasShippedDesign(const QString& code)
{
    return shippedFor(code).has_value();
}

bool ListTemplateManager::restoreShipped(int id, const QString& maker, const QDateTime& now)
{
    const std::optional<ListTemplateRow> row = m_store.row(id);
    if (!row)
        return false;
    const std::optional<ShippedListTemplate> shipped = shippedFor(row->code);
    if (!shipped)
        return false;
    m_store.storeContent(id, readShippedFile(shipped->resource), maker, now);
    return true;
}

QString ListTemplateManager::proposedFileName(const QString& templateName)
{
    return templateName + kExtension;
}

QString ListTemplateManager::exportFileName(const QString& chosen)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + kExtension : chosen;
}

} // namespace qm

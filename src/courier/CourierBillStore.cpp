#include "courier/CourierBillStore.h"

#include "report/ReportEngine.h"
#include "store/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace qm {

namespace {

const QString kSelect =
    QStringLiteral("SELECT A_ID, A_Code, A_Name, A_Memo, A_Report FROM tReportInfo");
// Jet compared NULL codes away; here they are named, so new and imported
// bills (NULL until the window closes) are listed too.
const QString kCourierCodes = QStringLiteral("(A_Code = '' OR A_Code IS NULL OR A_Code = '1')");

ListTemplateRow readRow(const QSqlQuery& q)
{
    ListTemplateRow row;
    row.id = q.value(0).toInt();
    row.code = q.value(1).toString();
    row.name = q.value(2).toString();
    row.memo = q.value(3).toString();
    row.content = q.value(4).toByteArray();
    return row;
}

// A_Memo holds fifty characters on every engine.
constexpr int kMemoLength = 50;

} // namespace

QList<ListTemplateRow> CourierBillStore::rows()
{
    QSqlQuery q = m_db.query(kSelect + QStringLiteral(" WHERE ") + kCourierCodes + QStringLiteral(" ORDER BY A_Name, A_ID"));
    QList<ListTemplateRow> list;
    while (q.next())
        list.append(readRow(q));
    return list;
}

std::optional<ListTemplateRow> CourierBillStore::row(int id)
{
    QSqlQuery q = m_db.query(kSelect + QStringLiteral(" WHERE A_ID = ? AND ") + kCourierCodes, {id});
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

int CourierBillStore::defaultIndex(const QList<ListTemplateRow>& rows)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).code == QLatin1String("1"))
            return i;
    return 0;
}

int CourierBillStore::add(const QString& name)
{
    QSqlQuery q = m_db.query(QStringLiteral("INSERT INTO tReportInfo (A_Code, A_Name, A_Report) VALUES (NULL, ?, ?) "
                                            "RETURNING A_ID"),
                             {name, QByteArray("")});
    return q.next() ? q.value(0).toInt() : 0;
}

int CourierBillStore::importFile(const QString& file, const QString& maker, const QDateTime& now, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return 0;
    }
    const QByteArray content = f.readAll();
    // A file that is not a template would give a bill nothing can print.
    report::ReportEngine engine;
    QString reason;
    if (!engine.loadTemplate(content, &reason)) {
        if (error)
            *error = reason;
        return 0;
    }
    QSqlQuery q = m_db.query(QStringLiteral("INSERT INTO tReportInfo (A_Code, A_Name, A_Report, A_ModifyDate, "
                                            "A_ModifyMaker) VALUES (NULL, ?, ?, ?, ?) RETURNING A_ID"),
                             {NoteTemplateStore::nameFromFile(file), content, m_db.dialect().toDb(now), maker});
    return q.next() ? q.value(0).toInt() : 0;
}

void CourierBillStore::storeContent(int id, const QByteArray& content, const QString& maker, const QDateTime& now)
{
    ListTemplateStore(m_db).storeContent(id, content, maker, now);
}

void CourierBillStore::setMemo(int id, const QString& memo)
{
    m_db.exec(QStringLiteral("UPDATE tReportInfo SET A_Memo = ? WHERE A_ID = ?"), {memo.left(kMemoLength), id});
}

void CourierBillStore::remove(int id)
{
    m_db.exec(QStringLiteral("DELETE FROM tReportInfo WHERE A_ID = ? AND ") + kCourierCodes, {id});
}

void CourierBillStore::keepDefault(int id)
{
    // Together, so another seat never sees the bills without a default.
    Transaction t(m_db);
    m_db.exec(QStringLiteral("UPDATE tReportInfo SET A_Code = '' WHERE ") + kCourierCodes);
    m_db.exec(QStringLiteral("UPDATE tReportInfo SET A_Code = '1' WHERE A_ID = ? AND A_Code = ''"), {id});
    t.commit();
}

QString CourierBillStore::importFileName(const QString& chosen)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".rmf") : chosen;
}

} // namespace qm

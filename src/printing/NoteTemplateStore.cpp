#include "printing/NoteTemplateStore.h"

#include "store/DataStore.h"
#include "store/Database.h"
#include "store/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qm {

namespace {

const QString kSelect = QStringLiteral(
    "SELECT A_ID, A_ClassName, A_ReportName, A_Memo, A_Default, A_ReportContent FROM ReportInfo");

NoteTemplateRow readRow(const QSqlQuery& q)
{
    NoteTemplateRow r;
    r.id = q.value(0).toInt();
    r.className = q.value(1).toString();
    r.name = q.value(2).toString();
    r.memo = q.value(3).toString();
    r.isDefault = q.value(4).toString() == QLatin1String("1");
    r.content = q.value(5).toByteArray();
    return r;
}

} // namespace

NoteTemplateStore::NoteTemplateStore(const QString& path) : m_path(path) {}

NoteTemplateStore::~NoteTemplateStore() = default;

bool NoteTemplateStore::exists() const
{
    return QFileInfo::exists(m_path);
}

Database& NoteTemplateStore::db()
{
    // Opening SQLite on a missing file would create it with the shipped rows:
    // a deleted file must stay deleted until the next start writes it again.
    if (!exists()) {
        m_db.reset();
        throw DbError(QStringLiteral("打印样式文件不存在：%1").arg(m_path));
    }
    if (!m_db)
        m_db = DataStore::openTemplateDatabase(m_path);
    return *m_db;
}

QList<NoteTemplateRow> NoteTemplateStore::rows(const QString& className)
{
    QList<NoteTemplateRow> result;
    QSqlQuery q = db().query(kSelect + QStringLiteral(" WHERE A_ClassName = ? ORDER BY A_ID"), {className});
    while (q.next())
        result.append(readRow(q));
    return result;
}

std::optional<NoteTemplateRow> NoteTemplateStore::defaultRow(const QString& className)
{
    QSqlQuery q = db().query(kSelect + QStringLiteral(" WHERE A_ClassName = ? AND A_Default = '1' ORDER BY A_ID LIMIT 1"),
                             {className});
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

std::optional<NoteTemplateRow> NoteTemplateStore::row(int id)
{
    QSqlQuery q = db().query(kSelect + QStringLiteral(" WHERE A_ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

void NoteTemplateStore::makeDefault(const QString& className, int id)
{
    Database& d = db();
    Transaction t(d);
    d.exec(QStringLiteral("UPDATE ReportInfo SET A_Default = '' WHERE A_ClassName = ?"), {className});
    d.exec(QStringLiteral("UPDATE ReportInfo SET A_Default = '1' WHERE A_ClassName = ? AND A_ID = ?"), {className, id});
    t.commit();
}

void NoteTemplateStore::storeContent(int id, const QByteArray& content, const QString& maker, const QDateTime& now)
{
    Database& d = db();
    d.exec(QStringLiteral("UPDATE ReportInfo SET A_ReportContent = ?, A_ModifyDate = ?, A_ModifyMaker = ? WHERE A_ID = ?"),
           {content, d.dialect().toDb(now), maker, id});
}

QByteArray NoteTemplateStore::readFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(f.errorString());
    return f.readAll();
}

QString NoteTemplateStore::nameFromFile(const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    return name.left(std::max<qsizetype>(0, name.size() - 4));
}

int NoteTemplateStore::addFromFile(const QString& className, const QString& file, const QString& maker,
                                   const QDateTime& now)
{
    const QByteArray content = readFile(file);
    Database& d = db();
    Transaction t(d);
    d.exec(QStringLiteral("INSERT INTO ReportInfo (A_ClassName, A_ReportName, A_ReportContent, A_ModifyDate, "
                          "A_ModifyMaker) VALUES (?, ?, ?, ?, ?)"),
           {className.isEmpty() ? QVariant() : QVariant(className), nameFromFile(file), content, d.dialect().toDb(now),
            maker});
    const int id = d.scalar(QStringLiteral("SELECT MAX(A_ID) FROM ReportInfo")).toInt();
    t.commit();
    return id;
}

void NoteTemplateStore::replaceFromFile(int id, const QString& className, const QString& file, const QString& maker,
                                        const QDateTime& now)
{
    const QByteArray content = readFile(file);
    Database& d = db();
    d.exec(QStringLiteral("UPDATE ReportInfo SET A_ClassName = ?, A_ReportName = ?, A_ReportContent = ?, "
                          "A_ModifyDate = ?, A_ModifyMaker = ? WHERE A_ID = ?"),
           {className.isEmpty() ? QVariant() : QVariant(className), nameFromFile(file), content, d.dialect().toDb(now),
            maker, id});
}

void NoteTemplateStore::remove(int id)
{
    db().exec(QStringLiteral("DELETE FROM ReportInfo WHERE A_ID = ?"), {id});
}

void NoteTemplateStore::replaceBlankForms(const QStringList& codes, const QString& userName)
{
    Database& d = db();
    Transaction transaction(d);
    d.exec(QStringLiteral("DELETE FROM Xsfh_Content1"));
    for (const QString& code : codes)
        d.exec(QStringLiteral("INSERT INTO Xsfh_Content1 (Code, UserName) VALUES (?, ?)"), {code, userName});
    transaction.commit();
}

QList<QVariantMap> NoteTemplateStore::blankForms()
{
    QList<QVariantMap> rows;
    QSqlQuery q = db().query(QStringLiteral("SELECT * FROM Xsfh_Content1 ORDER BY Code"));
    const QSqlRecord record = q.record();
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), q.value(i));
        rows << row;
    }
    return rows;
}

bool NoteTemplateStore::deleteFile(QString* error)
{
    m_db.reset();
    QFile file(m_path);
    if (!file.exists()) {
        if (error)
            *error = QStringLiteral("文件不存在：%1").arg(m_path);
        return false;
    }
    if (!file.remove()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The write-ahead log files go with it, or SQLite would replay them into a fresh file.
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(m_path + QLatin1String(suffix));
    return true;
}

namespace {

const QString kListSelect = QStringLiteral("SELECT A_ID, A_Code, A_Name, A_Memo, A_Report FROM tReportInfo");

ListTemplateRow readListRow(const QSqlQuery& q)
{
    ListTemplateRow r;
    r.id = q.value(0).toInt();
    r.code = q.value(1).toString();
    r.name = q.value(2).toString();
    r.memo = q.value(3).toString();
    r.content = q.value(4).toByteArray();
    return r;
}

} // namespace

std::optional<ListTemplateRow> ListTemplateStore::find(const QString& code)
{
    QSqlQuery q = m_db.query(kListSelect + QStringLiteral(" WHERE A_Code = ? ORDER BY A_ID"), {code});
    if (!q.next())
        return std::nullopt;
    return readListRow(q);
}

std::optional<ListTemplateRow> ListTemplateStore::row(int id)
{
    QSqlQuery q = m_db.query(kListSelect + QStringLiteral(" WHERE A_ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readListRow(q);
}

QList<ListTemplateRow> ListTemplateStore::listTemplates()
{
    // A comparison with NULL is never true, so NULL codes stay out as well.
    QSqlQuery q = m_db.query(kListSelect + QStringLiteral(" WHERE A_Code <> '' AND A_Code <> '1' ORDER BY A_Code"));
    QList<ListTemplateRow> rows;
    while (q.next())
        rows.append(readListRow(q));
    return rows;
}

void ListTemplateStore::storeContent(int id, const QByteArray& content, const QString& maker, const QDateTime& now)
{
    m_db.exec(QStringLiteral("UPDATE tReportInfo SET A_Report = ?, A_ModifyDate = ?, A_ModifyMaker = ? WHERE A_ID = ?"),
              {content, m_db.dialect().toDb(now), maker, id});
}

QString ListTemplateStore::missingMessage(const QString& code)
{
    return QStringLiteral("该打印样式不存在，请重新设置编号为“") + code + QStringLiteral("”的打印样式！");
}

} // namespace qm

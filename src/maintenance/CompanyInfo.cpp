#include "maintenance/CompanyInfo.h"

#include "store/Database.h"
#include "store/DataStore.h"
#include "store/DbError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace qm {

namespace {

const QString kLogo = QStringLiteral("CPLogo");
const QString kSeal = QStringLiteral("CPSeal");
const QString kName = QStringLiteral("CPName");

QVariant blobValue(const QByteArray& bytes)
{
    return bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes);
}

// Moves a file (or folder) in one step, on the same file system.
bool moveFile(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    if (ec && error)
        *error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

// The name an earlier file of `path` is kept under: "新公司.db" becomes
// "新公司.db.kept-20261214103843" (with -2, -3... when that is taken too).
QString setAsideName(const QString& path)
{
    const QString base = path + QStringLiteral(".kept-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

// A company name names a file of the Config folder: it cannot hold a folder
// separator.
void checkFileName(const QString& name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))
        || name == QLatin1String(".") || name == QLatin1String(".."))
        throw DbError(QStringLiteral("公司全称“%1”不能用作打印样式库的文件名，请不要使用 / 或 \\ 等字符。").arg(name));
}

} // namespace

const QList<CompanyField>& CompanyTextFields()
{
    static const QList<CompanyField> fields = {
        {QStringLiteral("CPName"), QStringLiteral("公司全称："), 255},
        {QStringLiteral("CPEName"), QStringLiteral("英 文 名："), 255},
        {QStringLiteral("OTAddr"), QStringLiteral("门市地址："), 255},
        {QStringLiteral("CPAddr"), QStringLiteral("公司地址："), 255},
        {QStringLiteral("CPTel"), QStringLiteral("电    话："), 50},
        {QStringLiteral("Homepage"), QStringLiteral("主    页："), 100},
        {QStringLiteral("CPBank"), QStringLiteral("开户银行："), 100},
        {QStringLiteral("CPFax"), QStringLiteral("传    真："), 50},
        {QStringLiteral("CPBankAccount"), QStringLiteral("银行帐号："), 50},
        {QStringLiteral("EmailAddr"), QStringLiteral("邮    箱："), 100},
        {QStringLiteral("CPTaxAccount"), QStringLiteral("税 务 号："), 50},
        {QStringLiteral("MobilePhone"), QStringLiteral("移动电话："), 50},
        {QStringLiteral("QQNumber"), QStringLiteral("Q  Q号码："), 50},
        {QStringLiteral("Master"), QStringLiteral("企业代表："), 50},
    };
    return fields;
}

std::optional<CompanyField> FindCompanyTextField(const QString& name)
{
    for (const CompanyField& f : CompanyTextFields())
        if (f.column.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

CompanyRecord CompanyInfo::load()
{
    CompanyRecord record;
    QStringList columns;
    for (const CompanyField& f : CompanyTextFields())
        columns << f.column;
    columns << kLogo << kSeal;
    QSqlQuery q = m_store.main().query(QStringLiteral("SELECT %1 FROM Company").arg(columns.join(QStringLiteral(", "))));
    if (!q.next())
        return record;
    for (const CompanyField& f : CompanyTextFields())
        record.texts.insert(f.column, q.value(f.column).toString());
    record.logo = q.value(kLogo).toByteArray();
    record.seal = q.value(kSeal).toByteArray();
    return record;
}

CompanySaved CompanyInfo::save(const CompanyRecord& record)
{
    Database& db = m_store.main();
    QStringList columns;
    QVariantList values;
    for (const CompanyField& f : CompanyTextFields()) {
        const QString text = record.text(f.column);
        if (text.size() > f.maxLength)
            throw DbError(QStringLiteral("“%1”最多 %2 个字符。").arg(f.label.chopped(1).remove(QLatin1Char(' ')))
                              .arg(f.maxLength));
        columns << f.column;
        values << text;
    }
    columns << kLogo << kSeal;
    values << blobValue(record.logo) << blobValue(record.seal);

    Transaction transaction(db);
    CompanySaved saved;
    QSqlQuery stored = db.query(QStringLiteral("SELECT CPName FROM Company"));
    const bool exists = stored.next();
    const QString storedName = exists ? stored.value(0).toString() : QString();
    stored.finish();
    if (exists) {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        db.exec(QStringLiteral("UPDATE Company SET %1").arg(sets.join(QStringLiteral(", "))), values);
    } else {
        db.exec(QStringLiteral("INSERT INTO Company (%1) VALUES (%2)")
                    .arg(columns.join(QStringLiteral(", ")), QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                values);
    }
    if (record.name() != storedName) {
        checkFileName(record.name());
        saved = CarryTemplatesToName(m_store, record.name());
    }
    transaction.commit();
    return saved;
}

CompanySaved CompanyInfo::setText(const QString& column, const QString& value)
{
    const std::optional<CompanyField> field = FindCompanyTextField(column);
    if (!field)
        throw DbError(QStringLiteral("公司信息中没有“%1”这一项。").arg(column));
    CompanyRecord record = load();
    record.texts.insert(field->column, value);
    return save(record);
}

CompanySaved CarryTemplatesToName(DataStore& store, const QString& newName)
{
    CompanySaved saved;
    const QString from = store.templateDatabasePath();
    const QString to = DataStore::templateDatabasePath(store.folder(), newName);
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath() || !QFileInfo(from).isFile())
        return saved;
    checkFileName(newName);

    // A consistent copy through the engine: the running program may have
    // the file open, with changes still in its write-ahead log.
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    try {
        std::unique_ptr<Database> templates = Database::openSqlite(from);
        templates->exec(QStringLiteral("VACUUM INTO ?"), {part});
    } catch (const DbError& e) {
        QFile::remove(part);
        throw DbError(QStringLiteral("不能把打印样式库“%1”复制为“%2”，公司信息没有保存。\n%3").arg(from, to, e.message()));
    }

    QString error;
    if (QFileInfo::exists(to)) {
        saved.setAside = setAsideName(to);
        if (!moveFile(to, saved.setAside, &error)) {
            QFile::remove(part);
            throw DbError(QStringLiteral("已有打印样式库“%1”，不能把它改名保留，公司信息没有保存。\n%2").arg(to, error));
        }
        for (const char* suffix : {"-wal", "-shm"})
            if (QFileInfo::exists(to + QLatin1String(suffix)))
                moveFile(to + QLatin1String(suffix), saved.setAside + QLatin1String(suffix), nullptr);
    }
    if (!moveFile(part, to, &error)) {
        QFile::remove(part);
        if (!saved.setAside.isEmpty())
            moveFile(saved.setAside, to, nullptr);
        throw DbError(QStringLiteral("不能建立打印样式库“%1”，公司信息没有保存。\n%2").arg(to, error));
    }
    saved.templatesCarried = true;
    return saved;
}

QString ReplaceCompanyInCaption(const QString& caption, const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty())
        return caption;
    QString result = caption;
    return result.replace(oldName, newName, Qt::CaseInsensitive);
}

} // namespace qm

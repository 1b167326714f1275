#include "store/ShippedRows.h"
#include "store/BatchInsert.h"

#include "store/Database.h"
#include "store/DbError.h"

#include <QDate>
#include <QFile>

#include <utility>

// Resources of a static library must be registered by hand.
static void registerSeedResources()
{
    Q_INIT_RESOURCE(seed);
}

namespace qm {

QByteArray readShippedFile(const QString& resourcePath)
{
    static const bool registered = (registerSeedResources(), true);
    Q_UNUSED(registered);
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("找不到初始数据：%1").arg(resourcePath));
    return file.readAll();
}

ShippedTable readShippedTable(const QString& resourcePath)
{
    ShippedTable table;
    const QStringList lines = QString::fromUtf8(readShippedFile(resourcePath)).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        if (table.columns.isEmpty()) {
            table.columns = fields;
            continue;
        }
        while (fields.size() < table.columns.size())
            fields << QString();
        table.rows << fields;
    }
    return table;
}

namespace {

QVariant numberOrNull(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? QVariant(v) : QVariant(QMetaType(QMetaType::Double));
}

void shipSettings(Database& db)
{
    const ShippedTable t = readShippedTable(QStringLiteral(":/seed/DataBaseInfo.tsv"));
    const int id = t.column(QStringLiteral("ID"));
    const int value = t.column(QStringLiteral("A_Value"));
    for (const QStringList& row : t.rows)
        db.exec(QStringLiteral("INSERT INTO DataBaseInfo (ID, A_Value) VALUES (?, ?)"),
                {row.at(id).toInt(), row.at(value)});
}

void shipFieldWords(Database& db)
{
    const ShippedTable t = readShippedTable(QStringLiteral(":/seed/tSysField.tsv"));
    const int code = t.column(QStringLiteral("fCode"));
    const int word = t.column(QStringLiteral("fNameA"));
    const int required = t.column(QStringLiteral("fBit"));
    // The custom word starts as the default word: captions and column titles
    // are set from it.
    for (const QStringList& row : t.rows)
        db.exec(QStringLiteral("INSERT INTO tSysField (fCode, fNameA, fNameB, fBit) VALUES (?, ?, ?, ?)"),
                {row.at(code), row.at(word), row.at(word), row.at(required).toInt() != 0 ? -1 : 0});
}

void shipPickLists(Database& db)
{
    const ShippedTable t = readShippedTable(QStringLiteral(":/seed/Options.tsv"));
    const int type = t.column(QStringLiteral("A_Type"));
    const int name = t.column(QStringLiteral("A_Name"));
    const int memo = t.column(QStringLiteral("A_Memo"));
    const int scheme = t.column(QStringLiteral("A_Scheme"));
    const int points = t.column(QStringLiteral("A_Points"));
    for (const QStringList& row : t.rows)
        db.exec(QStringLiteral("INSERT INTO Options (A_Type, A_Name, A_Memo, A_Scheme, A_Points) VALUES (?, ?, ?, ?, ?)"),
                {row.at(type), row.at(name), row.at(memo), row.at(scheme), numberOrNull(row.at(points))});
}

void shipNumberingRules(Database& db, const QDate& today)
{
    struct Rule {
        int id;
        const char* cls;
        QString name, prefix, dateRule, width;
        bool autoCode, allowEdit;
    };
    const Rule rules[] = {
        {1, "A", QStringLiteral("送货单"), QStringLiteral("XSD"), QStringLiteral("年月日"), QStringLiteral("0001"), true, false},
        {2, "B", QStringLiteral("产品资料"), QStringLiteral("CP"), QString(), QStringLiteral("0001"), true, true},
        {3, "C", QStringLiteral("客户资料"), QStringLiteral("KH"), QString(), QStringLiteral("0001"), true, true},
    };
    for (const Rule& r : rules) {
        const QString sample = r.dateRule.isEmpty()
            ? r.prefix + r.width
            : r.prefix + QStringLiteral("-") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-") + r.width;
        db.exec(QStringLiteral("INSERT INTO BillInfo (A_ID, A_ClassName, A_BillName, A_CodePre, A_CodeRule, A_CodeMax, "
                               "A_CodeSample, A_AutoCode, A_AllowEdit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.id, QLatin1String(r.cls), r.name, r.prefix, r.dateRule, r.width, sample, r.autoCode, r.allowEdit});
    }
}

void shipAdministrator(Database& db)
{
    // No password until the administrator sets one.
    const QString all(32, QLatin1Char('1'));
    db.exec(QStringLiteral("INSERT INTO Employee (A_ID, A_Code, A_Name, A_PassWord, A_State, A_Lock, A_Flag, "
                           "A_LookSelf, A_EditSelf, A_LookSell, A_XTWH, A_JCSJ, A_XSGL, A_Memo) "
                           "VALUES (1, 'admin', ?, '', 0, -1, -1, 0, 0, 0, ?, ?, ?, ?)"),
            {QStringLiteral("系统管理员"), all, all, all, QStringLiteral("系统内置管理员")});
}

void shipCompany(Database& db)
{
    db.exec(QStringLiteral("INSERT INTO Company (CPName) VALUES (?)"), {QStringLiteral("我的公司")});
}

} // namespace

void shipMainRows(Database& db, const QDate& today)
{
    shipSettings(db);
    shipNumberingRules(db, today);
    shipFieldWords(db);
    shipAdministrator(db);
    shipCompany(db);
    shipPickLists(db);
}

void shipTemplateRows(Database& db)
{
    db.exec(QStringLiteral("INSERT INTO Modules (ID, A_Name, A_Field) VALUES (1, ?, 'A_XTWH'), (2, ?, 'A_JCSJ'), "
                           "(3, ?, 'A_XSGL')"),
            {QStringLiteral("系统维护"), QStringLiteral("基础资料"), QStringLiteral("送货管理")});
}

const QList<ShippedReportTemplate>& shippedReportTemplates()
{
    static const QList<ShippedReportTemplate> templates = [] {
        struct Row {
            int id;
            const char* cls;
            const char* name;
            bool isDefault;
            const char* memo;
        };
        const Row rows[] = {
            {47, "B", "通用对账单格式一", true, "〖A4〗"},
            {52, "B", "通用对账单格式二", false, "〖2等分〗210*140"},
            {60, "B", "通用对账单格式三", false, "〖A4〗"},
            {64, "A", "标准模板一", false, "〖2等分〗"},
            {65, "A", "标准模板二", true, "〖2等分〗"},
            {66, "A", "标准模板三", false, "〖2等分〗"},
            {67, "A", "标准模板四", false, "〖2等分〗"},
            {68, "A", "标准模板五", false, "〖2等分〗"},
            {69, "A", "标准模板六", false, "〖2等分〗"},
            {70, "A", "标准模板七", false, "〖2等分〗"},
            {71, "A", "标准模板八(21@9.5)", false, "〖3等分〗"},
            {72, "A", "标准模板九", false, "〖2等分〗"},
            {73, "A", "标准模板十（繁体）", false, "〖2等分〗"},
        };
        QList<ShippedReportTemplate> list;
        for (const Row& r : rows) {
            const QString prefix = QLatin1String(r.cls) == QLatin1String("A") ? QStringLiteral("note") : QStringLiteral("statement");
            list.append({r.id, QLatin1String(r.cls), QString::fromUtf8(r.name), r.isDefault, QString::fromUtf8(r.memo),
                         QStringLiteral(":/seed/templates/%1-%2.json").arg(prefix).arg(r.id)});
        }
        return list;
    }();
    return templates;
}

const QList<ShippedListTemplate>& shippedListTemplates()
{
    static const QList<ShippedListTemplate> templates = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"C001", "客户列表"},   {"B001", "客户报价列表"}, {"P001", "产品列表"},
            {"S001", "系统日志"},   {"D001", "短信常用语"},   {"E001", "短信发送记录"},
            {"R001", "客户销售报表"}, {"R002", "产品销售报表"}, {"R003", "业务员业绩报表"},
            {"R004", "单据列表"}, {"R005", "送货车号汇总表"}, {"R006", "客户年度汇总表"},
            {"R007", "业务员年度汇总表"}, {"R008", "每日利润汇总表"}, {"R009", "每月利润汇总表"},
            {"R010", "客户送货状况查询"}, {"R011", "单据状态汇总表"},
            {"T001", "客户销售报表(图形)"}, {"T002", "产品销售报表(图形)"}, {"T003", "业务员业绩报表(图形)"},
            {"T004", "送货车号汇总表(图形)"}, {"T005", "每日利润汇总表(图形)"}, {"T006", "每月利润汇总表(图形)"},
        };
        QList<ShippedListTemplate> list;
        for (const auto& [code, name] : rows)
            list.append({QLatin1String(code), QString::fromUtf8(name),
                         QStringLiteral(":/seed/templates/list-%1.json").arg(QLatin1String(code))});
        return list;
    }();
    return templates;
}

void shipReportTemplates(Database& db, const QDateTime& when)
{
    for (const ShippedReportTemplate& t : shippedReportTemplates()) {
        // A row someone already keeps under that number stays as it is.
        if (db.scalar(QStringLiteral("SELECT 1 FROM ReportInfo WHERE A_ID = ?"), {t.id}).isValid())
            continue;
        db.exec(QStringLiteral("INSERT INTO ReportInfo (A_ID, A_ClassName, A_ReportName, A_ReportContent, A_ModifyDate, "
                               "A_ModifyMaker, A_Default, A_Memo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {t.id, t.className, t.name, readShippedFile(t.resource), when, QStringLiteral("系统管理员"),
                 t.isDefault ? QStringLiteral("1") : QString(), t.memo});
    }
    // The rows carry their own numbers; templates added later by the chooser
    // are numbered by the table, which must not hand out one of these again.
    if (db.dialect().isPostgres())
        db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('reportinfo', 'a_id'), "
                                 "(SELECT MAX(A_ID) FROM ReportInfo))"));
}

void shipListTemplates(Database& db, const QDateTime& when, const QStringList& codes)
{
    for (const ShippedListTemplate& t : shippedListTemplates()) {
        if (!codes.contains(t.code))
            continue;
        // A list someone already keeps under that code stays as it is.
        if (db.scalar(QStringLiteral("SELECT 1 FROM tReportInfo WHERE A_Code = ?"), {t.code}).isValid())
            continue;
        db.exec(QStringLiteral("INSERT INTO tReportInfo (A_Code, A_Name, A_Report, A_ModifyMaker, A_ModifyDate, A_Memo) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {t.code, t.name, readShippedFile(t.resource), QStringLiteral("系统管理员"), when,
                 QStringLiteral("〖A4〗")});
    }
}

void shipReferenceRows(Database& db)
{
    Transaction t(db);
    for (const char* table : {"IDCard", "PostCode"}) {
        const QString name = QLatin1String(table);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name)).toInt() > 0)
            continue;
        const ShippedTable shipped = readShippedTable(QStringLiteral(":/seed/%1.tsv").arg(name));
        BatchInsert insert(db, name, shipped.columns, BatchInsert::rowsPerStatementFor(int(shipped.columns.size())));
        for (const QStringList& row : shipped.rows) {
            QVariantList values;
            for (int c = 0; c < shipped.columns.size(); ++c)
                values << (name == u"IDCard" && c == 0 ? QVariant(row.value(c).toInt()) : QVariant(row.value(c)));
            insert.add(values);
        }
        insert.flush();
    }
    t.commit();
}

} // namespace qm

#include "store/ShippedRows.h"

#include "store/Database.h"
#include "store/DbError.h"

#include <QDate>
#include <QFile>

// Resources of a static library must be registered by hand.
static void registerSeedResources()
{
    Q_INIT_RESOURCE(seed);
}

namespace qm {

ShippedTable readShippedTable(const QString& resourcePath)
{
    static const bool registered = (registerSeedResources(), true);
    Q_UNUSED(registered);
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("找不到初始数据：%1").arg(resourcePath));
    ShippedTable table;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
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

} // namespace qm

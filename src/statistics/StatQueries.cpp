#include "statistics/StatQueries.h"

#include "store/Dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm {

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

const char* const kMonthNames[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                   "七月", "八月", "九月", "十月", "十一月", "十二月"};

// Columns are aliased in double quotes so that both engines return the same
// field names (PostgreSQL folds bare names to lower case).
QString as(const QString& expr, const QString& alias)
{
    return expr + QStringLiteral(" AS \"") + alias + QLatin1Char('"');
}

// The date part of a date/time column.
QString dateOf(const Dialect& d, const QString& expr)
{
    return d.isPostgres() ? QStringLiteral("CAST(%1 AS date)").arg(expr) : QStringLiteral("date(%1)").arg(expr);
}

// "2026年03月": the month label of view 8, sorted as text in time order.
QString monthLabelOf(const Dialect& d, const QString& expr)
{
    return d.isPostgres() ? QStringLiteral("to_char(%1, 'YYYY\"年\"MM\"月\"')").arg(expr)
                          : QStringLiteral("strftime('%Y年%m月', %1)").arg(expr);
}

// Whole days from the date/time `expr` to the bound day, 0 for a day still to come: a
// note dated ahead is no wait.
QString daysSinceBound(const Dialect& d, const QString& expr)
{
    return d.isPostgres()
               ? QStringLiteral("GREATEST(CAST(? AS date) - CAST(%1 AS date), 0)").arg(expr)
               : QStringLiteral("MAX(CAST(julianday(?) - julianday(date(%1)) AS INTEGER), 0)").arg(expr);
}

// The note and line columns the detail grid shows, in its order. Both
// tables have `bz` and `sid`, so each is named once: the line's remark is
// `bz`, the note's `NoteBz`.
QString detailSelect()
{
    static const QList<QPair<const char*, const char*>> columns = {
        {"b.mainform", "mainform"},     {"a.clientname", "clientname"}, {"a.payment", "payment"},
        {"a.handman", "handman"},       {"b.itemname", "itemname"},     {"b.spec", "spec"},
        {"b.color", "color"},           {"b.unit", "unit"},             {"b.countt", "countt"},
        {"b.price", "price"},           {"b.zk", "zk"},                 {"b.money", "money"},
        {"b.bz", "bz"},                 {"a.orderdate", "orderdate"},   {"a.clientcode", "clientcode"},
        {"a.tel", "tel"},               {"a.contactman", "contactman"}, {"a.address", "address"},
        {"b.itemcode", "itemcode"},     {"b.TypeName", "TypeName"},     {"b.cbj", "cbj"},
        {"b.cb", "cb"},                 {"b.lr", "lr"},                 {"a.dy", "dy"},
        {"a.dyman", "dyman"},           {"a.dyrq", "dyrq"},             {"a.sh", "sh"},
        {"a.shman", "shman"},           {"a.shrq", "shrq"},             {"a.sk", "sk"},
        {"a.skman", "skman"},           {"a.skrq", "skrq"},             {"a.CarNumber", "CarNumber"},
        {"a.ExpressNo", "ExpressNo"},   {"a.username", "username"},     {"a.makedate", "makedate"},
        {"a.postname", "postname"},     {"a.bz", "NoteBz"},             {"b.OrderNo", "OrderNo"},
        {"a.SignClient", "SignClient"}, {"a.ContractNo", "ContractNo"}, {"b.Custom1", "Custom1"},
        {"b.Custom2", "Custom2"},       {"b.Custom3", "Custom3"},       {"b.Custom4", "Custom4"},
        {"b.Custom5", "Custom5"},       {"b.UnitWeight", "UnitWeight"}, {"b.Weight", "Weight"},
        {"a.Driver", "Driver"},         {"b.sid", "sid"},
    };
    static const QString sql = [] {
        QStringList parts;
        for (const auto& [expr, alias] : columns)
            parts << as(QLatin1String(expr), QLatin1String(alias));
        return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM xsfh a INNER JOIN xsfh_content b ON a.code = b.mainform WHERE a.code IS NOT NULL");
    }();
    return sql;
}

StatQuery detailWhere(const Dialect& d, const ReportCondition& condition, const QString& extra = {},
                      const QVariantList& extraParams = {})
{
    StatQuery q;
    q.sql = detailSelect() + condition.sql(d, &q.params) + extra + QStringLiteral(" ORDER BY b.sid");
    q.params << extraParams;
    return q;
}

// The lines of the summary row whose key is `value`: a row grouped on no
// value (notes without a vehicle, say) has its lines too.
StatQuery detailOfKey(const Dialect& d, const ReportCondition& condition, const char* column, const QVariant& value)
{
    if (value.isNull())
        return detailWhere(d, condition, QStringLiteral(" AND %1 IS NULL").arg(QLatin1String(column)));
    return detailWhere(d, condition, QStringLiteral(" AND %1 = ?").arg(QLatin1String(column)), {value});
}

StatQuery noDetail()
{
    return {detailSelect() + QStringLiteral(" AND 1 = 0"), {}};
}

// The same status box and own-notes restriction over other days.
ReportCondition overDays(const ReportCondition& condition, const QDate& from, const QDate& to)
{
    ReportCondition c = condition;
    c.from = from;
    c.to = to;
    return c;
}

QDate dateValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

QString monthPivot(const Dialect& d, const QString& nameExpr, const QString& nameAlias,
                   const ReportCondition& condition, QVariantList* params)
{
    const QString year = d.year(QStringLiteral("a.orderdate"));
    const QString month = d.month(QStringLiteral("a.orderdate"));
    QStringList parts = {as(nameExpr, nameAlias), as(QStringLiteral("COUNT(*)"), u("总单数")),
                         as(QStringLiteral("SUM(a.Total)"), u("总金额")), as(year, u("年份"))};
    for (int m = 1; m <= 12; ++m)
        parts << as(QStringLiteral("SUM(CASE WHEN %1 = %2 THEN a.Total ELSE 0 END)").arg(month).arg(m),
                    u(kMonthNames[m - 1]));
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM xsfh a WHERE a.code IS NOT NULL") + condition.sql(d, params) +
           QStringLiteral(" GROUP BY %1, %2 ORDER BY %2, %1").arg(nameExpr, year);
}

QString profitBy(const Dialect& d, const QString& keyExpr, const QString& keyAlias,
                 const ReportCondition& condition, QVariantList* params)
{
    return QStringLiteral("SELECT ") + as(keyExpr, keyAlias) + QStringLiteral(", ") +
           as(QStringLiteral("SUM(b.countt)"), u("数量")) + QStringLiteral(", ") +
           as(QStringLiteral("SUM(b.money)"), u("销售额")) + QStringLiteral(", ") +
           as(QStringLiteral("SUM(b.cb)"), u("成本额")) + QStringLiteral(", ") +
           as(QStringLiteral("SUM(b.lr)"), u("毛利润")) +
           QStringLiteral(" FROM xsfh a INNER JOIN xsfh_content b ON a.code = b.mainform WHERE a.code IS NOT NULL") +
           condition.sql(d, params) + QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(keyExpr);
}

QString statusRow(const char* label, const char* where, int order)
{
    return QStringLiteral("SELECT %1 AS k, '%2' AS \"单据状态\", COUNT(*) AS \"单数\","
                          " COALESCE(SUM(c.total), 0) AS \"总金额\", COALESCE(SUM(c.countt), 0) AS \"数量\""
                          " FROM (SELECT b.mainform, SUM(b.money) AS total, SUM(b.countt) AS countt"
                          " FROM xsfh a INNER JOIN xsfh_content b ON a.code = b.mainform"
                          " WHERE %3 AND a.zf = 0 GROUP BY b.mainform) c")
        .arg(order)
        .arg(u(label), QLatin1String(where));
}

} // namespace

StatQuery SummaryQuery(const Dialect& d, StatView view, const ReportCondition& condition, const QDate& today)
{
    StatQuery q;
    switch (view) {
    case StatView::Customer:
        q.sql = QStringLiteral("SELECT a.clientcode AS \"clientcode\", a.clientname AS \"clientname\","
                               " COUNT(*) AS \"zdd\", SUM(a.Total) AS \"zje\", SUM(a.cbtotal) AS \"zcb\","
                               " SUM(a.lrtotal) AS \"zlr\" FROM xsfh a WHERE a.code IS NOT NULL") +
                condition.sql(d, &q.params) +
                QStringLiteral(" GROUP BY a.clientcode, a.clientname ORDER BY a.clientcode, a.clientname");
        break;
    case StatView::Product:
        q.sql = QStringLiteral("SELECT b.itemcode AS \"itemcode\", b.itemname AS \"itemname\", b.spec AS \"spec\","
                               " b.color AS \"color\", b.unit AS \"unit\", COUNT(*) AS \"zdd\","
                               " SUM(b.countt) AS \"zddsl\", SUM(b.money) AS \"zje\", SUM(b.cb) AS \"zcb\","
                               " SUM(b.lr) AS \"zlr\""
                               " FROM xsfh a INNER JOIN xsfh_content b ON a.code = b.mainform"
                               " WHERE a.code IS NOT NULL") +
                condition.sql(d, &q.params) +
                QStringLiteral(" GROUP BY b.itemcode, b.itemname, b.spec, b.color, b.unit"
                               " ORDER BY b.itemcode, b.itemname, b.spec, b.color, b.unit");
        break;
    case StatView::Salesman:
        // Totals per salesman first, then his commission terms: the one row of
        // the salesmen's pick list with his name (the first, should it be there
        // twice). A name that is also, say, a driver's must not count twice.
        q.sql = QStringLiteral("SELECT s.handman AS \"handman\", c.A_Scheme AS \"A_Scheme\","
                               " c.A_Points * 100 AS \"A_Points\", s.zdd AS \"zdd\", s.zje AS \"zje\","
                               " s.zcb AS \"zcb\", s.zlr AS \"zlr\","
                               " CASE WHEN c.A_Scheme = ? THEN s.zje * c.A_Points ELSE s.zlr * c.A_Points END"
                               " AS \"SaleMoney\" FROM (SELECT a.handman AS handman, COUNT(*) AS zdd,"
                               " SUM(b.money) AS zje, SUM(b.cb) AS zcb, SUM(b.lr) AS zlr"
                               " FROM xsfh a LEFT JOIN xsfh_content b ON a.code = b.mainform"
                               " WHERE a.code IS NOT NULL");
        q.params << u("营业额");
        q.sql += condition.sql(d, &q.params);
        q.sql += QStringLiteral(" GROUP BY a.handman) s"
                                " LEFT JOIN (SELECT A_Name AS name, MIN(A_ID) AS id FROM Options"
                                " WHERE A_Type = ? GROUP BY A_Name) m ON m.name = s.handman"
                                " LEFT JOIN Options c ON c.A_ID = m.id ORDER BY s.handman");
        q.params << u("业务员");
        break;
    case StatView::Vehicle:
        q.sql = QStringLiteral("SELECT a.CarNumber AS \"CarNumber\", COUNT(*) AS \"zdd\", SUM(a.Total) AS \"zje\","
                               " SUM(a.cbtotal) AS \"zcb\", SUM(a.lrtotal) AS \"zlr\" FROM xsfh a"
                               " WHERE a.code IS NOT NULL") +
                condition.sql(d, &q.params) + QStringLiteral(" GROUP BY a.CarNumber ORDER BY a.CarNumber");
        break;
    case StatView::CustomerMonths:
        q.sql = monthPivot(d, QStringLiteral("a.clientname"), u("客户名称"), condition, &q.params);
        break;
    case StatView::SalesmanMonths:
        q.sql = monthPivot(d, QStringLiteral("a.handman"), u("业务员"), condition, &q.params);
        break;
    case StatView::Day:
        q.sql = profitBy(d, dateOf(d, QStringLiteral("a.orderdate")), u("日期"), condition, &q.params);
        break;
    case StatView::Month:
        q.sql = profitBy(d, monthLabelOf(d, QStringLiteral("a.orderdate")), u("月份"), condition, &q.params);
        break;
    case StatView::CustomerStatus:
        // Every note counts here, whatever the period and the marks.
        q.sql = QStringLiteral("SELECT a.clientcode AS \"ClientCode\", a.clientname AS \"ClientName\","
                               " a.contactman AS \"ContactMan\", a.tel AS \"Tel\","
                               " MAX(a.orderdate) AS \"LastDate\", ") +
                daysSinceBound(d, QStringLiteral("MAX(a.orderdate)")) +
                QStringLiteral(" AS \"FromDay\" FROM xsfh a GROUP BY a.clientcode, a.clientname, a.contactman, a.tel"
                               " ORDER BY a.clientcode, a.clientname, a.contactman, a.tel");
        q.params << today.toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case StatView::NoteStatus:
        // Four rows always, in this order, also when no note has a line.
        q.sql = QStringLiteral("SELECT \"单据状态\", \"单数\", \"总金额\", \"数量\" FROM (") +
                statusRow("已打印", "a.dy = -1", 1) + QStringLiteral(" UNION ALL ") +
                statusRow("未打印", "a.dy = 0", 2) + QStringLiteral(" UNION ALL ") +
                statusRow("已签回", "a.sh = -1", 3) + QStringLiteral(" UNION ALL ") +
                statusRow("已收款", "a.sk = -1", 4) + QStringLiteral(") t ORDER BY k");
        break;
    }
    return q;
}

StatQuery DetailQuery(const Dialect& d, StatView view, const ReportCondition& condition, const QVariantMap& row)
{
    if (row.isEmpty())
        return noDetail();
    switch (view) {
    case StatView::Customer:
        return detailOfKey(d, condition, "a.clientcode", row.value(u("clientcode")));
    case StatView::Product:
        return detailOfKey(d, condition, "b.itemcode", row.value(u("itemcode")));
    case StatView::Salesman:
        return detailOfKey(d, condition, "a.handman", row.value(u("handman")));
    case StatView::Vehicle:
        return detailOfKey(d, condition, "a.CarNumber", row.value(u("CarNumber")));
    case StatView::CustomerMonths:
    case StatView::SalesmanMonths: {
        const int year = row.value(u("年份")).toInt();
        if (year <= 0)
            return noDetail();
        const bool customers = view == StatView::CustomerMonths;
        return detailOfKey(d, overDays(condition, QDate(year, 1, 1), QDate(year, 12, 31)),
                           customers ? "a.clientname" : "a.handman", row.value(customers ? u("客户名称") : u("业务员")));
    }
    case StatView::Day: {
        const QDate day = dateValue(row.value(u("日期")));
        if (!day.isValid())
            return noDetail();
        return detailWhere(d, overDays(condition, day, day));
    }
    case StatView::Month: {
        // "2026年03月"
        const QString label = row.value(u("月份")).toString();
        const QDate first = QDate(label.left(4).toInt(), label.mid(5, 2).toInt(), 1);
        if (!first.isValid())
            return noDetail();
        return detailWhere(d, overDays(condition, first, first.addMonths(1).addDays(-1)));
    }
    case StatView::CustomerStatus:
    case StatView::NoteStatus:
        break;
    }
    return noDetail();
}

StatQuery NotesListQuery(const Dialect& d, const ReportCondition& condition, const QString& clientCode)
{
    StatQuery q;
    q.sql = QStringLiteral("SELECT a.clientname AS \"clientname\", a.code AS \"code\", a.orderdate AS \"orderdate\","
                           " a.payment AS \"payment\", SUM(b.money) AS \"zje\", SUM(b.cb) AS \"zcb\","
                           " SUM(b.lr) AS \"zlr\", COUNT(*) AS \"zfh\", a.username AS \"username\""
                           " FROM xsfh a INNER JOIN xsfh_content b ON a.code = b.mainform WHERE a.code IS NOT NULL") +
            condition.sql(d, &q.params) +
            QStringLiteral(" AND a.clientcode = ? GROUP BY a.clientname, a.code, a.payment, a.orderdate, a.username"
                           " ORDER BY a.code");
    q.params << clientCode;
    return q;
}

StatQuery NoteLinesQuery(const Dialect& d, const ReportCondition& condition, const QString& noteCode)
{
    return detailWhere(d, condition, QStringLiteral(" AND a.code = ?"), {noteCode});
}

StatQuery AllDetailsQuery(const Dialect& d, const ReportCondition& condition)
{
    return detailWhere(d, condition);
}

QString SummaryRowKey(StatView view, const QVariantMap& row)
{
    const QString field = SummaryKeyField(view);
    if (field.isEmpty())
        return {};
    const QVariant value = row.value(field);
    if (view == StatView::Day) {
        const QDate day = dateValue(value);
        return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    return value.toString();
}

QList<QVariantMap> ReadRows(QSqlQuery& query)
{
    QList<QVariantMap> rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        rows << row;
    }
    return rows;
}

} // namespace qm

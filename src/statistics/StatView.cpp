#include "statistics/StatView.h"

#include "store/Settings.h"

namespace qm {

namespace {

using K = ColumnKind;

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

StatColumn text(const char* field, const char* title, int width, FooterKind footer = FooterKind::None,
                bool visible = true)
{
    return {GridColumn{u(field), u(title), K::Text, {}, {}, {}, width, visible}, footer};
}

StatColumn count(const char* field, const char* title, int width = 60)
{
    return {GridColumn{u(field), u(title), K::Integer, {}, {}, {}, width, true}, FooterKind::Sum};
}

StatColumn number(const char* field, const char* title, CostColumn cost = CostColumn::None, int width = 90,
                  bool visible = true)
{
    return {GridColumn{u(field), u(title), K::Number, {}, {}, {}, width, visible}, FooterKind::Sum, cost};
}

QList<StatColumn> monthPivot(const char* nameField)
{
    QList<StatColumn> columns = {text(nameField, nameField, 150, FooterKind::Caption),
                                 text("年份", "年份", 60, FooterKind::Count), count("总单数", "总单数"),
                                 number("总金额", "总金额")};
    columns[1].column.kind = K::Integer;
    for (const char* month :
         {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"}) {
        StatColumn c = number(month, month, CostColumn::None, 80);
        c.monthCell = true;
        columns << c;
    }
    return columns;
}

QList<StatColumn> profitColumns(const char* keyField, K keyKind)
{
    StatColumn key = text(keyField, keyField, 100, FooterKind::Caption);
    key.column.kind = keyKind;
    return {key, number("数量", "数量"), number("销售额", "销售额"), number("成本额", "成本额", CostColumn::Cost),
            number("毛利润", "毛利润", CostColumn::Profit)};
}

} // namespace

const QList<StatView>& AllStatViews()
{
    static const QList<StatView> views = {StatView::Customer,       StatView::Product,        StatView::Salesman,
                                          StatView::Vehicle,        StatView::CustomerMonths, StatView::SalesmanMonths,
                                          StatView::Day,            StatView::Month,          StatView::CustomerStatus,
                                          StatView::NoteStatus};
    return views;
}

const StatViewInfo& StatViewInfoOf(StatView view)
{
    static const QList<StatViewInfo> infos = {
        {StatView::Customer, u("客户销售报表"), u("fhrbb_kh"), u("R001"), u("T001"), true},
        {StatView::Product, u("产品销售报表"), u("fhrbb_cp"), u("R002"), u("T002"), true},
        {StatView::Salesman, u("业务员业绩报表"), u("fhrbb_ywy"), u("R003"), u("T003"), true},
        {StatView::Vehicle, u("送货车号汇总表"), u("fhrbb_shch"), u("R005"), u("T004"), true},
        {StatView::CustomerMonths, u("客户年度汇总表"), u("fhrbb_yearkh"), u("R006"), {}, true},
        {StatView::SalesmanMonths, u("业务员年度汇总表"), u("YearYWY"), u("R007"), {}, true},
        {StatView::Day, u("每日利润汇总表"), u("EverydayLR"), u("R008"), u("T005"), true},
        {StatView::Month, u("每月利润汇总表"), u("EveryMonthLR"), u("R009"), u("T006"), true},
        {StatView::CustomerStatus, u("客户送货状况查询"), u("ClientState"), u("R010"), {}, false},
        {StatView::NoteStatus, u("单据状态汇总表"), u("BillState"), u("R011"), {}, false},
    };
    return infos.at(int(view));
}

QString StatisticsOwnerName()
{
    return QStringLiteral("FSaleXSD_Report");
}

QString NotesListDataset()
{
    return QStringLiteral("fhrbb_code");
}

QString NotesListTemplate()
{
    return QStringLiteral("R004");
}

QString DetailDataset()
{
    return QStringLiteral("rmd_fhrbb_mx");
}

QString StatementDataset()
{
    return QStringLiteral("DZReport");
}

bool CostVisibility::shows(CostColumn c) const
{
    switch (c) {
    case CostColumn::Cost:
        return cost;
    case CostColumn::Profit:
        return profit;
    case CostColumn::CostPrice:
        return costPrice;
    case CostColumn::None:
        break;
    }
    return true;
}

CostVisibility CostVisibility::fromSettings(const Settings& settings)
{
    // Only an explicit "N" hides: a missing row keeps the figures visible.
    auto shown = [&](int id) { return settings.text(id).trimmed().compare(u"N", Qt::CaseInsensitive) != 0; };
    CostVisibility v;
    v.cost = shown(1116);
    v.profit = shown(1117);
    v.costPrice = shown(1118);
    return v;
}

QList<StatColumn> SummaryColumns(StatView view)
{
    switch (view) {
    case StatView::Customer:
        return {text("clientcode", "客户编号", 90, FooterKind::Caption),
                text("clientname", "客户名称", 180, FooterKind::Count),
                count("zdd", "单数"),
                number("zje", "销售额"),
                number("zcb", "成本额", CostColumn::Cost),
                number("zlr", "毛利润", CostColumn::Profit)};
    case StatView::Product:
        return {text("itemcode", "产品编号", 90, FooterKind::Caption),
                text("itemname", "产品名称", 160, FooterKind::Count),
                text("spec", "规格", 80),
                text("color", "颜色", 60),
                text("unit", "单位", 50),
                count("zdd", "条目"),
                number("zddsl", "数量"),
                number("zje", "销售额"),
                number("zcb", "成本额", CostColumn::Cost),
                number("zlr", "毛利润", CostColumn::Profit)};
    case StatView::Salesman: {
        QList<StatColumn> c = {text("handman", "业务员", 90, FooterKind::Caption),
                               count("zdd", "条目"),
                               number("zje", "销售额"),
                               number("zcb", "成本额", CostColumn::Cost),
                               number("zlr", "毛利润", CostColumn::Profit),
                               text("A_Scheme", "提成方案", 70, FooterKind::Count),
                               number("A_Points", "提成点数", CostColumn::None, 70),
                               number("SaleMoney", "提成金额")};
        // A rate is not summed; the row count sits under the scheme.
        c[6].footer = FooterKind::None;
        c[6].column.displayMask = QStringLiteral("0%");
        return c;
    }
    case StatView::Vehicle:
        return {text("CarNumber", "送货车号", 100, FooterKind::Caption), count("zdd", "单数"), number("zje", "销售额"),
                number("zcb", "成本额", CostColumn::Cost), number("zlr", "毛利润", CostColumn::Profit)};
    case StatView::CustomerMonths:
        return monthPivot("客户名称");
    case StatView::SalesmanMonths:
        return monthPivot("业务员");
    case StatView::Day:
        return profitColumns("日期", K::Date);
    case StatView::Month:
        return profitColumns("月份", K::Text);
    case StatView::CustomerStatus: {
        QList<StatColumn> c = {text("ClientCode", "客户编号", 90, FooterKind::Caption),
                               text("ClientName", "客户名称", 180, FooterKind::Count),
                               text("ContactMan", "联系人", 70),
                               text("Tel", "客户电话", 100),
                               text("LastDate", "最后送货日期", 120),
                               text("FromDay", "未送货天数", 80)};
        c[4].column.kind = K::Date;
        c[4].column.displayMask = QStringLiteral("yyyy年M月d日");
        c[5].column.kind = K::Integer;
        return c;
    }
    case StatView::NoteStatus: {
        // A note is printed or not, and also signed back or paid: the rows
        // overlap, so they have no total.
        QList<StatColumn> c = {text("单据状态", "单据状态", 100), number("总金额", "金额"), number("数量", "数量"),
                               count("单数", "单数")};
        for (StatColumn& column : c)
            column.footer = FooterKind::None;
        return c;
    }
    }
    return {};
}

QList<StatColumn> NotesListColumns()
{
    StatColumn date = text("orderdate", "送货日期", 86);
    date.column.kind = K::Date;
    return {text("clientname", "客户名称", 160, FooterKind::Caption),
            text("code", "送货单号", 110, FooterKind::Count),
            date,
            text("payment", "结算方式", 70),
            text("username", "制单人", 70),
            count("zfh", "条目"),
            number("zje", "单据金额"),
            number("zcb", "成本额", CostColumn::Cost),
            number("zlr", "毛利润", CostColumn::Profit)};
}

QList<StatColumn> DetailColumns()
{
    auto hidden = [](const char* field, const char* title, int width = 80) {
        return text(field, title, width, FooterKind::None, false);
    };
    auto hiddenKind = [](const char* field, const char* title, K kind, int width) {
        StatColumn c = text(field, title, width, FooterKind::None, false);
        c.column.kind = kind;
        if (kind == K::YesNo)
            c.column.alignment = Qt::AlignCenter;
        return c;
    };
    auto hiddenNumber = [](const char* field, const char* title, CostColumn cost = CostColumn::None) {
        return number(field, title, cost, 80, false);
    };
    // Prices, discounts and unit weights are no amounts: their sum means nothing.
    auto notSummed = [](StatColumn c) {
        c.footer = FooterKind::None;
        return c;
    };
    return {text("mainform", "送货单号", 110, FooterKind::Caption),
            text("clientname", "客户名称", 160, FooterKind::Count),
            text("payment", "结算方式", 70),
            text("handman", "业务员", 70),
            text("itemname", "产品名称", 140),
            text("spec", "规格", 80),
            text("color", "颜色", 60),
            text("unit", "单位", 50),
            number("countt", "数量", CostColumn::None, 70),
            notSummed(number("price", "单价", CostColumn::None, 70)),
            notSummed(number("zk", "折扣", CostColumn::None, 60)),
            number("money", "金额"),
            text("bz", "备注", 140),
            hiddenKind("orderdate", "送货日期", K::Date, 86),
            hidden("clientcode", "客户编号"),
            hidden("tel", "客户电话", 100),
            hidden("contactman", "联系人", 70),
            hidden("address", "客户地址", 160),
            hidden("itemcode", "产品编码"),
            hidden("TypeName", "产品类别"),
            notSummed(hiddenNumber("cbj", "成本价", CostColumn::CostPrice)),
            hiddenNumber("cb", "成本额", CostColumn::Cost),
            hiddenNumber("lr", "毛利润", CostColumn::Profit),
            hiddenKind("dy", "打印", K::YesNo, 36),
            hidden("dyman", "打印人", 70),
            hiddenKind("dyrq", "打印日期", K::DateTime, 140),
            hiddenKind("sh", "签回", K::YesNo, 36),
            hidden("shman", "签回人", 70),
            hiddenKind("shrq", "签回日期", K::DateTime, 140),
            hiddenKind("sk", "收款", K::YesNo, 36),
            hidden("skman", "收款人", 70),
            hiddenKind("skrq", "收款日期", K::DateTime, 140),
            hidden("CarNumber", "送货车号"),
            hidden("ExpressNo", "货运单号", 100),
            hidden("username", "制单人", 70),
            hiddenKind("makedate", "制单日期", K::DateTime, 140),
            hidden("postname", "托运公司", 90),
            hidden("NoteBz", "单据备注", 160),
            hidden("OrderNo", "订单号码", 90),
            hidden("SignClient", "客签人员", 70),
            hidden("ContractNo", "合同号码", 90),
            hidden("Custom1", "自定义字段1"),
            hidden("Custom2", "自定义字段2"),
            hidden("Custom3", "自定义字段3"),
            hidden("Custom4", "自定义字段4"),
            hidden("Custom5", "自定义字段5"),
            notSummed(hiddenNumber("UnitWeight", "单重")),
            hiddenNumber("Weight", "重量"),
            hidden("Driver", "送货司机", 70)};
}

QString SummaryKeyField(StatView view)
{
    switch (view) {
    case StatView::Customer:
        return QStringLiteral("clientname");
    case StatView::Product:
        return QStringLiteral("itemname");
    case StatView::Salesman:
        return QStringLiteral("handman");
    case StatView::Vehicle:
        return QStringLiteral("CarNumber");
    case StatView::CustomerMonths:
        return u("客户名称");
    case StatView::SalesmanMonths:
        return u("业务员");
    case StatView::Day:
        return u("日期");
    case StatView::Month:
        return u("月份");
    case StatView::CustomerStatus:
    case StatView::NoteStatus:
        break;
    }
    return {};
}

} // namespace qm

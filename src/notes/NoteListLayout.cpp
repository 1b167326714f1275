#include "notes/NoteListLayout.h"

namespace qm {

QList<GridColumn> NoteListColumns()
{
    using K = ColumnKind;
    auto text = [](const char* field, const char* title, int width, bool visible = true) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), K::Text, {}, {}, {}, width, visible};
    };
    auto money = [](const char* field, const char* title, bool visible = true) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), K::Number, {}, {}, {}, 80, visible};
    };
    auto mark = [](const char* field, const char* title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), K::YesNo, {}, {}, Qt::AlignCenter, 36};
    };
    auto date = [](const char* field, const char* title, K kind, int width, bool visible) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), kind, {}, {}, {}, width, visible};
    };
    return {
        text("clientcode", "客户编号", 80, false),
        text("clientname", "客户名称", 160),
        text("address", "客户地址", 160, false),
        text("tel", "客户电话", 100, false),
        text("code", "送货单号", 110),
        date("orderdate", "送货日期", K::Date, 86, true),
        mark("dy", "状态|打印"),
        mark("sh", "状态|签回"),
        mark("sk", "状态|收款"),
        mark("zf", "状态|作废"),
        text("contactman", "联系人", 70, false),
        text("payment", "结算方式", 70),
        text("ExpressNo", "货运单号", 100, false),
        money("Total", "单据金额"),
        money("cbtotal", "成本额", false),
        money("lrtotal", "毛利润", false),
        money("fYHMoney", "优惠金额"),
        money("fYSMoney", "应收金额"),
        money("fYFMoney", "已收金额"),
        money("fWSMoney", "应收余额"),
        text("username", "制单人", 70, false),
        date("makedate", "制单日期", K::DateTime, 140, true),
        text("dyman", "打印人", 70, false),
        date("dyrq", "打印日期", K::DateTime, 140, false),
        text("shman", "签回人", 70, false),
        date("shrq", "签回日期", K::DateTime, 140, false),
        text("skman", "收款人", 70, false),
        date("skrq", "收款日期", K::DateTime, 140, false),
        text("zfman", "作废人", 70, false),
        date("zfrq", "作废日期", K::DateTime, 140, false),
        text("handman", "业务员", 70),
        text("postname", "托运公司", 90, false),
        text("bz", "发货备注", 160, false),
        text("CarNumber", "送货车号", 80, false),
        text("ContractNo", "合同号码", 90, false),
        text("SignClient", "客签人员", 70, false),
        text("Driver", "送货司机", 70, false),
    };
}

QList<QPair<QString, QVariant>> NoteListFooter(const NoteListTotals& totals)
{
    QList<QPair<QString, QVariant>> footer = {{QStringLiteral("clientname"), QStringLiteral("合计：")},
                                              {QStringLiteral("code"), QString::number(totals.notes)}};
    for (const QString& f : NoteListSummedFields())
        footer.append({f, totals.sumOf(f)});
    return footer;
}

} // namespace qm

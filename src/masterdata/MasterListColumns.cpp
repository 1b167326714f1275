#include "masterdata/MasterListColumns.h"

namespace qm {

QList<GridColumn> ProductListColumns()
{
    auto text = [](const char* field, const char* title, int width, bool visible = true) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), ColumnKind::Text, {}, {}, {}, width, visible};
    };
    auto number = [](const char* field, const char* title, bool visible = true) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), ColumnKind::Number, {}, {}, {}, 70, visible};
    };
    return {
        text("code", "产品编号", 90),
        text("name", "产品名称", 180),
        text("spec", "规格", 80),
        text("color", "颜色", 60),
        text("parent", "类别", 80),
        text("unit", "单位", 50),
        number("tysj", "预售价"),
        number("cbj", "成本价"),
        number("UnitWeight", "单重", false),
        text("BarCode", "条形码", 100),
        text("bz", "备注", 120, false),
        text("Spell", "助记码", 70),
        GridColumn{QStringLiteral("Flags"), QStringLiteral("状态"), ColumnKind::YesNo, {}, {}, {}, 40},
        text("PicPath", "图片路径", 160, false),
    };
}

QList<GridColumn> CustomerListColumns()
{
    auto text = [](const char* field, const char* title, int width, bool visible = true) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), ColumnKind::Text, {}, {}, {}, width, visible};
    };
    auto number = [](const char* field, const char* title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), ColumnKind::Number, {}, {}, {}, 80};
    };
    return {
        text("code", "客户编号", 90),
        text("name", "客户名称", 180),
        text("spell", "助记码", 70),
        text("contactman", "联系人", 70),
        text("tel", "电话", 100),
        text("mobilphone", "移动电话", 100),
        text("fax", "传真", 100, false),
        text("address", "客户地址", 200),
        text("zones", "所属省份", 70),
        text("City", "城市", 70),
        text("ctype", "客户类型", 70),
        text("simple", "付款方式", 70),
        text("ywgd", "业务员", 70),
        text("postcode", "托运公司", 90),
        text("CarNumber", "送货车号", 80),
        number("Credit", "信誉额度"),
        number("fBeginMoney", "期初余额"),
        GridColumn{QStringLiteral("Flags"), QStringLiteral("状态"), ColumnKind::YesNo, {}, {}, {}, 40},
        text("memo", "备注", 120),
    };
}

} // namespace qm

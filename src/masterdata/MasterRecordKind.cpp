#include "masterdata/MasterRecordKind.h"

namespace qm {

namespace {

QStringList names(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* name : list)
        result << QString::fromLatin1(name);
    return result;
}

} // namespace

MasterRecordKind MasterRecordKind::customers()
{
    MasterRecordKind k;
    k.table = QStringLiteral("Client");
    k.numberingClass = QStringLiteral("C");
    k.logCaption = QStringLiteral("客户资料");
    k.noun = QStringLiteral("客户");
    k.nounWord = 3;
    k.add = Rights::CustomerAdd;
    k.edit = Rights::CustomerEdit;
    k.remove = Rights::CustomerDelete;
    k.print = Rights::CustomerPrint;
    k.design = Rights::CustomerDesign;
    k.fields = names({"code", "name", "spell", "memo", "address", "zipcode", "tel", "fax", "contactman", "mobilphone",
                      "zones", "City", "Citys", "ctype", "simple", "ywgd", "postcode", "Flags", "QQNumber", "Email",
                      "Url", "BankName", "BankAccount", "TaxNumber", "Credit", "fBeginMoney"});
    k.numberFields = names({"Credit", "fBeginMoney"});
    // An opening balance left empty is no debt: 0, which every sum reads as such.
    k.zeroWhenEmpty = names({"fBeginMoney"});
    k.spellField = QStringLiteral("spell");
    k.required = {{QStringLiteral("code"), 4}, {QStringLiteral("name"), 5}, {QStringLiteral("address"), 6}};
    k.pickLists = {{QStringLiteral("ywgd"), QStringLiteral("业务员")},   {QStringLiteral("simple"), QStringLiteral("付款方式")},
                   {QStringLiteral("postcode"), QStringLiteral("托运公司")}, {QStringLiteral("ctype"), QStringLiteral("客户类型")},
                   {QStringLiteral("zones"), QStringLiteral("省份")},    {QStringLiteral("City"), QStringLiteral("城市")}};
    k.searchColumns = names({"code", "name", "tel", "contactman"});
    k.salesmanField = QStringLiteral("ywgd");
    k.usedTable = QStringLiteral("Xsfh");
    k.usedColumn = QStringLiteral("clientcode");
    k.usedCarried = {{QStringLiteral("clientcode"), QStringLiteral("code")}, {QStringLiteral("clientname"), QStringLiteral("name")},
                     {QStringLiteral("contactman"), QStringLiteral("contactman")}, {QStringLiteral("tel"), QStringLiteral("tel")},
                     {QStringLiteral("address"), QStringLiteral("address")}, {QStringLiteral("postname"), QStringLiteral("postcode")}};
    k.quotationKey = QStringLiteral("fCCode");
    k.quotationCarried = {{QStringLiteral("fCCode"), QStringLiteral("code")}, {QStringLiteral("fCName"), QStringLiteral("name")}};
    k.duplicateMessage = QStringLiteral("客户编号重复，请重新输入！");
    k.logCodeWord = QStringLiteral(" 客户编码：");
    k.logNameWord = QStringLiteral(" 客户名称：");
    k.usedCodeWord = QStringLiteral("客户编号：");
    k.usedNameWord = QStringLiteral(" 客户名称：");
    k.removeOneQuestion = QStringLiteral("你确定要删除当前记录吗？注意：与之关联客户报价的记录也会一并删除，删除后不可恢复！");
    k.removeManyQuestion =
        QStringLiteral("您确定将所选择的数据删除？注意：与之关联客户报价的记录也会一并删除，删除后不可恢复！");
    k.removeQuotationsTail = QStringLiteral("”的所有产品报价吗？");
    k.quotationOrderSetting = 1122;
    k.templateCode = QStringLiteral("C001");
    k.datasetName = QStringLiteral("Client");
    k.layoutSection = QStringLiteral("TFClient");
    return k;
}

MasterRecordKind MasterRecordKind::products()
{
    MasterRecordKind k;
    k.table = QStringLiteral("ItemCode");
    k.numberingClass = QStringLiteral("B");
    k.logCaption = QStringLiteral("产品资料");
    k.noun = QStringLiteral("产品");
    k.nounWord = 11;
    k.add = Rights::ProductAdd;
    k.edit = Rights::ProductEdit;
    k.remove = Rights::ProductDelete;
    k.print = Rights::ProductPrint;
    k.design = Rights::ProductDesign;
    k.fields = names({"code", "name", "Spell", "bz", "spec", "unit", "color", "parent", "tysj", "cbj", "PicPath",
                      "BarCode", "Flags", "UnitWeight"});
    k.numberFields = names({"tysj", "cbj", "UnitWeight"});
    k.spellField = QStringLiteral("Spell");
    k.required = {{QStringLiteral("code"), 12}, {QStringLiteral("name"), 13}, {QStringLiteral("spec"), 14},
                  {QStringLiteral("color"), 25}, {QStringLiteral("unit"), 15}};
    k.pickLists = {{QStringLiteral("unit"), QStringLiteral("单位")}, {QStringLiteral("color"), QStringLiteral("颜色")},
                   {QStringLiteral("parent"), QString()}};
    k.searchColumns = names({"code", "name", "spec", "color"});
    k.usedTable = QStringLiteral("Xsfh_Content");
    k.usedColumn = QStringLiteral("itemcode");
    k.usedCarried = {{QStringLiteral("itemcode"), QStringLiteral("code")}, {QStringLiteral("itemname"), QStringLiteral("name")},
                     {QStringLiteral("spec"), QStringLiteral("spec")},     {QStringLiteral("color"), QStringLiteral("color")},
                     {QStringLiteral("unit"), QStringLiteral("unit")},     {QStringLiteral("TypeName"), QStringLiteral("parent")}};
    k.quotationKey = QStringLiteral("fPCode");
    k.quotationCarried = {{QStringLiteral("fPCode"), QStringLiteral("code")}, {QStringLiteral("fPName"), QStringLiteral("name")},
                          {QStringLiteral("fSpec"), QStringLiteral("spec")},  {QStringLiteral("fColor"), QStringLiteral("color")},
                          {QStringLiteral("fUnit"), QStringLiteral("unit")},  {QStringLiteral("fType"), QStringLiteral("parent")}};
    k.duplicateMessage = QStringLiteral("产品编号重复，请重新输入！");
    k.logCodeWord = QStringLiteral(" 产品编码：");
    k.logNameWord = QStringLiteral(" 产品名称：");
    k.usedCodeWord = QStringLiteral("产品编码：");
    k.usedNameWord = QStringLiteral(" 产品名称：");
    k.removeOneQuestion =
        QStringLiteral("你确定要删除当前选择记录吗？注意：与之关联客户报价的记录也会一并删除，删除后不可恢复！");
    k.removeManyQuestion =
        QStringLiteral("您确定将所选择的数据删除？注意：与之关联客户报价的记录也会一并删除，删除后不可恢复！");
    k.removeQuotationsTail = QStringLiteral("”的所有客户报价吗？");
    k.quotationOrderSetting = 1123;
    k.templateCode = QStringLiteral("P001");
    k.datasetName = QStringLiteral("Product");
    k.layoutSection = QStringLiteral("TFProduct");
    return k;
}

bool MasterRecordKind::isNumber(const QString& column) const
{
    return numberFields.contains(column, Qt::CaseInsensitive);
}

} // namespace qm

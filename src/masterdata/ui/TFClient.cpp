#include "masterdata/ui/TFClient.h"
#include "masterdata/MasterListColumns.h"

#include "grid/GridColumn.h"
#include "masterdata/PickerQueries.h"
#include "masterdata/ui/TFrmSelectProduct.h"
#include "security/Services.h"
#include "widgets/SettingStyles.h"

#include <QGridLayout>
#include <QLabel>

namespace qm {

namespace {

using Box = MasterFieldSpec::Box;

// The customer window's pending quotations take each product chosen in
// the picker once: Enter and OK on the same product add one row.
class QuotationProductTarget : public ProductPickerTarget {
public:
    QuotationProductTarget(MasterRecordController& controller, MasterRecord customer)
        : m_controller(controller), m_customer(std::move(customer))
    {
    }
    bool tracksTicks() const override { return false; }
    bool offersScopeChoice() const override { return false; }
    bool containsProduct(const QString&) const override { return false; }
    void removeProduct(const QString&) override {}
    std::optional<PickRefusal> appendProduct(const PickedProduct& product) override
    {
        m_controller.quotations().append(m_controller.quotationWith(m_customer, product.record));
        return std::nullopt; // a product already listed stays as it is
    }

private:
    MasterRecordController& m_controller;
    MasterRecord m_customer;
};

} // namespace

TFClient::TFClient(Services& services, QWidget* parent)
    : MasterRecordWindow(services, MasterRecordKind::customers(), parent)
{
    setObjectName(QStringLiteral("TFClient"));
    setWindowTitle(QStringLiteral("客户资料管理"));
    build(
        {
            {QStringLiteral("code"), QStringLiteral("客户编号："), Box::Line, 0},
            {QStringLiteral("name"), QStringLiteral("客户名称："), Box::Line, 0},
            {QStringLiteral("spell"), QStringLiteral("助 记 码："), Box::Line, 0},
            {QStringLiteral("contactman"), QStringLiteral("联 系 人："), Box::Line, 0},
            {QStringLiteral("address"), QStringLiteral("客户地址："), Box::Line, 0, 80},
            {QStringLiteral("zipcode"), QStringLiteral("邮    编："), Box::Line, 0},
            {QStringLiteral("tel"), QStringLiteral("电    话："), Box::Line, 0},
            {QStringLiteral("fax"), QStringLiteral("传    真："), Box::Line, 0},
            {QStringLiteral("mobilphone"), QStringLiteral("移动电话："), Box::Line, 0},
            {QStringLiteral("zones"), QStringLiteral("所属省份："), Box::Pick, 0},
            {QStringLiteral("City"), QStringLiteral("城    市："), Box::Pick, 0},
            {QStringLiteral("Citys"), QStringLiteral("城    区："), Box::Line, 0},
            {QStringLiteral("ctype"), QStringLiteral("客户类型："), Box::Pick, 0},
            {QStringLiteral("simple"), QStringLiteral("付款方式："), Box::Pick, 0},
            {QStringLiteral("ywgd"), QStringLiteral("业 务 员："), Box::Pick, 0, 255},
            {QStringLiteral("postcode"), QStringLiteral("托运公司："), Box::Pick, 0},
            {QStringLiteral("memo"), QStringLiteral("备    注："), Box::Memo, 0},
            {QStringLiteral("Flags"), QStringLiteral("状    态："), Box::Check, 1},
            {QStringLiteral("QQNumber"), QStringLiteral("QQ号  码："), Box::Line, 1},
            {QStringLiteral("Email"), QStringLiteral("电子邮箱："), Box::Line, 1},
            {QStringLiteral("Url"), QStringLiteral("公司主页："), Box::Line, 1},
            {QStringLiteral("BankName"), QStringLiteral("开户银行："), Box::Line, 1},
            {QStringLiteral("BankAccount"), QStringLiteral("银行账号："), Box::Line, 1},
            {QStringLiteral("TaxNumber"), QStringLiteral("税    号："), Box::Line, 1},
            {QStringLiteral("Credit"), QStringLiteral("信誉额度："), Box::Number, 1},
            {QStringLiteral("fBeginMoney"), QStringLiteral("期初余额："), Box::Number, 1},
        },
        {QStringLiteral("联系信息"), QStringLiteral("其他信息")},
        {{QStringLiteral("code"), QStringLiteral("客户编号：")},
         {QStringLiteral("name"), QStringLiteral("客户名称：")},
         {QStringLiteral("tel"), QStringLiteral("电    话：")},
         {QStringLiteral("contactman"), QStringLiteral("联 系 人：")}});
    auto* note = new QLabel(QStringLiteral("注：信誉额度为0时，则表明没有限制。"), pageWidget(1));
    note->setObjectName(QStringLiteral("CreditNote"));
    auto* form = static_cast<QGridLayout*>(pageWidget(1)->layout());
    form->addWidget(note, form->rowCount(), 0, 1, 4);
}

QList<GridColumn> TFClient::listColumns() const
{
    return CustomerListColumns();
}

QList<GridColumn> TFClient::quotationColumns() const
{
    auto text = [](const char* field, const QString& title, int width) {
        return GridColumn{QString::fromLatin1(field), title, ColumnKind::Text, {}, {}, {}, width};
    };
    return {text("fPCode", QStringLiteral("产品编号"), 80), text("fPName", QStringLiteral("产品名称"), 120),
            text("fSpec", QStringLiteral("规格"), 60),      text("fColor", QStringLiteral("颜色"), 50),
            text("fUnit", QStringLiteral("单位"), 40),      text("fType", QStringLiteral("类别"), 60),
            GridColumn{QStringLiteral("fPrice"), QStringLiteral("单价"), ColumnKind::Number, {}, {}, {}, 60},
            GridColumn{QStringLiteral("fQDate"), QStringLiteral("报价日期"), ColumnKind::Date, {}, {}, {}, 80},
            text("fMemo", QStringLiteral("备注"), 100)};
}

void TFClient::opened()
{
    // The shipping company's label shows it required; the save checks only
    // code, name and address.
    if (m_services.words().required(36))
        ApplyKeyFieldStyle(*label(QStringLiteral("postcode")), m_services.settings());
    renameWord(4, QStringLiteral("客户编号"), QStringLiteral("code"));
    renameWord(5, QStringLiteral("客户名称"), QStringLiteral("name"));
    renameWord(6, QStringLiteral("客户地址"), QStringLiteral("address"));
    renameWord(10, QStringLiteral("业 务 员"), QStringLiteral("ywgd"));
    renameWord(26, QStringLiteral("付款方式"), QStringLiteral("simple"));
    renameWord(36, QStringLiteral("托运公司"), QStringLiteral("postcode"));
    const QList<std::pair<int, const char*>> quotationWords = {{12, "fPCode"}, {13, "fPName"}, {14, "fSpec"},
                                                               {15, "fUnit"},  {25, "fColor"}, {37, "fType"},
                                                               {17, "fPrice"}};
    for (const auto& [word, field] : quotationWords)
        renameQuotationColumn(word, QString::fromLatin1(field));
}

void TFClient::pickForQuotations()
{
    QuotationProductTarget target(m_controller, currentRecord());
    TFrmSelectProduct picker(m_services, target, this);
    runDialog(picker);
}

} // namespace qm

#include "masterdata/ui/TFrmSelectClient.h"

#include "masterdata/ui/PickerGrid.h"
#include "security/Services.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "widgets/DataGrid.h"
#include "core/Prompter.h"
#include "widgets/SafetyNet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

TFrmSelectClient::TFrmSelectClient(Services& services, QWidget* parent)
    : PickerWindow(services, QStringLiteral("TFrmSelectClient"), QStringLiteral("客户检索"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setToolTip(QStringLiteral("在此输入查询条件后按回车键快速选择，按↑上移一行，按↓下移一行"));
    filters->addWidget(new QLabel(QStringLiteral("检索内容："), this), 0, 0);
    filters->addWidget(m_search, 0, 1, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("[检索内容可输入：编号、助记码、名称、地址、电话、联系人]"), this),
                       0, 4);

    m_zone = new QComboBox(this);
    m_zone->setObjectName(QStringLiteral("cbbZones"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cbbType"));
    for (QComboBox* list : {m_zone, m_type}) {
        list->addItem(QString());
        list->setMinimumWidth(120);
    }
    SafetyNet::run(services.prompter(), this, [&] {
        m_zone->addItems(OptionNames(services.db(), QStringLiteral("地区")));
        m_type->addItems(OptionNames(services.db(), QStringLiteral("客户类型")));
    });
    filters->addWidget(new QLabel(QStringLiteral("地    区："), this), 1, 0);
    filters->addWidget(m_zone, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("客户类型："), this), 1, 2);
    filters->addWidget(m_type, 1, 3);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    layout->addLayout(filters);

    auto* buttons = new QHBoxLayout;
    QPushButton* find = button("btnSearch", QStringLiteral("检索(&F)"));
    QPushButton* clear = button("btnClear", QStringLiteral("清除(&C)"));
    buttons->addWidget(find);
    buttons->addWidget(clear);
    buttons->addStretch();
    layout->addLayout(buttons);

    setUpGrid({
        {QStringLiteral("code"), titleWord(4), ColumnKind::Text, {}, {}, {}, 90},
        {QStringLiteral("name"), titleWord(5), ColumnKind::Text, {}, {}, {}, 200},
        {QStringLiteral("zones"), QStringLiteral("地区"), ColumnKind::Text, {}, {}, {}, 80},
        {QStringLiteral("ctype"), QStringLiteral("类型"), ColumnKind::Text, {}, {}, {}, 80},
        {QStringLiteral("contactman"), QStringLiteral("联系人"), ColumnKind::Text, {}, {}, {}, 70, false},
        {QStringLiteral("simple"), titleWord(26), ColumnKind::Text, {}, {}, {}, 80, false},
        {QStringLiteral("tel"), QStringLiteral("电话"), ColumnKind::Text, {}, {}, {}, 100, false},
        {QStringLiteral("fax"), QStringLiteral("传真"), ColumnKind::Text, {}, {}, {}, 100, false},
        {QStringLiteral("address"), titleWord(6), ColumnKind::Text, {}, {}, {}, 200, false},
        {QStringLiteral("spell"), QStringLiteral("助记码"), ColumnKind::Text, {}, {}, {}, 70, false},
    });
    layout->addWidget(grid(), 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton* ok = button("btnOK", QStringLiteral("确定(&O)"));
    QPushButton* cancel = button("btnCancel", QStringLiteral("取消(&C)"));
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    new PickerKeys(this, m_search, grid(), [this] { choose(); }, true);
    connect(grid(), &DataGrid::rowActivated, this, [this] { choose(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { search(); });
    connect(m_zone, &QComboBox::activated, this, [this] { search(); });
    connect(m_type, &QComboBox::activated, this, [this] { search(); });
    connect(find, &QPushButton::clicked, this, [this] { search(); });
    connect(clear, &QPushButton::clicked, this, [this] { clearSearch(); });
    connect(ok, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(680, 460);
    m_search->setFocus();
}

void TFrmSelectClient::showEvent(QShowEvent* event)
{
    PickerWindow::showEvent(event);
    search();
}

void TFrmSelectClient::search()
{
    const OperatorSession& op = m_services.operatorSession();
    CustomerCriteria criteria{m_search->text(), m_zone->currentText(), m_type->currentText(),
                              OwnCustomersSalesman(op.lookSell, op.name)};
    runSearch(CustomerPickerStatement(CustomerPickerKind::NoteCustomer, criteria, m_services.db().engine()));
}

void TFrmSelectClient::clearSearch()
{
    const QSignalBlocker block(m_search);
    m_search->clear();
    m_zone->setCurrentIndex(0);
    m_type->setCurrentIndex(0);
    search();
}

void TFrmSelectClient::choose()
{
    const int row = grid()->currentRow();
    if (listModel()->rowCount() == 0 || row < 0)
        return;
    m_chosen = listModel()->record(row);
    accept();
}

} // namespace qm

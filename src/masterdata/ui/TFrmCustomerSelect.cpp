#include "masterdata/ui/TFrmCustomerSelect.h"

#include "masterdata/ui/PickerGrid.h"
#include "security/Services.h"
#include "store/Database.h"
#include "widgets/DataGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Enter in the search box searches; space in the grid turns the tick over.
class Keys : public QObject {
public:
    Keys(TFrmCustomerSelect* window, QLineEdit* box) : QObject(window), m_window(window), m_box(box)
    {
        box->installEventFilter(this);
        window->grid()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_box && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            m_window->search();
            return true;
        }
        if (watched == m_window->grid() && key == Qt::Key_Space) {
            m_window->toggle(m_window->grid()->currentRow());
            return true;
        }
        return false;
    }

private:
    TFrmCustomerSelect* m_window;
    QLineEdit* m_box;
};

} // namespace

TFrmCustomerSelect::TFrmCustomerSelect(Services& services, QWidget* parent)
    : PickerWindow(services, QStringLiteral("TFrmCustomerSelect"), QStringLiteral("客户资料检索"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    top->addWidget(new QLabel(QStringLiteral("检索内容："), this));
    top->addWidget(m_search, 1);
    QPushButton* find = button("btnSearch", QStringLiteral("检索(&F)"));
    QPushButton* clear = button("btnClear", QStringLiteral("清除(&C)"));
    top->addWidget(find);
    top->addWidget(clear);
    layout->addLayout(top);

    setUpGrid({
        {QStringLiteral("Choice"), QStringLiteral("选择"), ColumnKind::YesNo, {}, {}, Qt::AlignCenter, 40},
        {QStringLiteral("contactman"), QStringLiteral("联系人"), ColumnKind::Text, {}, {}, {}, 70},
        {QStringLiteral("mobilphone"), QStringLiteral("手机号码"), ColumnKind::Text, {}, {}, {}, 110},
        {QStringLiteral("code"), QStringLiteral("客户编号"), ColumnKind::Text, {}, {}, {}, 90, false},
        {QStringLiteral("name"), QStringLiteral("客户名称"), ColumnKind::Text, {}, {}, {}, 180},
        {QStringLiteral("tel"), QStringLiteral("电话"), ColumnKind::Text, {}, {}, {}, 100},
        {QStringLiteral("address"), QStringLiteral("地址"), ColumnKind::Text, {}, {}, {}, 200},
    });
    layout->addWidget(grid(), 1);

    auto* bottom = new QHBoxLayout;
    QPushButton* all = button("btnSelectAll", QStringLiteral("全选(&A)"));
    bottom->addWidget(all);
    bottom->addStretch();
    QPushButton* ok = button("btnOK", QStringLiteral("确定(&O)"));
    QPushButton* cancel = button("btnCancel", QStringLiteral("取消(&C)"));
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    new Keys(this, m_search);
    connect(listModel(), &PickerListModel::tickClicked, this, &TFrmCustomerSelect::toggle);
    connect(grid(), &DataGrid::rowActivated, this, &TFrmCustomerSelect::toggle);
    connect(find, &QPushButton::clicked, this, [this] { search(); });
    connect(clear, &QPushButton::clicked, this, [this] { clearSearch(); });
    connect(all, &QPushButton::clicked, this, [this] { tickAll(); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(760, 480);
    m_search->setFocus();
}

void TFrmCustomerSelect::showEvent(QShowEvent* event)
{
    PickerWindow::showEvent(event);
    search();
}

void TFrmCustomerSelect::search()
{
    const OperatorSession& op = m_services.operatorSession();
    CustomerCriteria criteria;
    criteria.text = m_search->text();
    criteria.salesman = OwnCustomersSalesman(op.lookSell, op.name);
    runSearch(CustomerPickerStatement(CustomerPickerKind::MultiSelect, criteria, m_services.db().engine()));
}

void TFrmCustomerSelect::clearSearch()
{
    m_search->clear();
    search();
}

void TFrmCustomerSelect::tickAll()
{
    listModel()->tickAll();
}

void TFrmCustomerSelect::toggle(int row)
{
    if (row < 0 || row >= listModel()->rowCount())
        return;
    listModel()->setTicked(row, !listModel()->isTicked(row));
}

void TFrmCustomerSelect::confirm()
{
    m_chosen = listModel()->tickedRecords();
    accept();
}

} // namespace qm

#include "masterdata/ui/TFrmSelectProduct.h"

#include "masterdata/ui/PickerGrid.h"
#include "security/Services.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "widgets/DataGrid.h"
#include "core/Prompter.h"
#include "widgets/SafetyNet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm {

namespace {

const QString kHint = QStringLiteral("在此输入查询条件后按回车键快速选择，按↑上移一行，按↓下移一行");

} // namespace

TFrmSelectProduct::TFrmSelectProduct(Services& services, ProductPickerTarget& target, QWidget* parent)
    : PickerWindow(services, QStringLiteral("TFrmSelectProduct"), QStringLiteral("产品检索"), parent),
      m_target(target)
{
    auto* layout = new QVBoxLayout(this);

    auto* filters = new QGridLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setToolTip(kHint);
    auto* searchLabel = new QLabel(QStringLiteral("检索内容(&F)："), this);
    searchLabel->setBuddy(m_search);
    filters->addWidget(searchLabel, 0, 0);
    filters->addWidget(m_search, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("[检索内容可输入：编号、助记码、名称、规格、条形码]"), this), 0, 2);

    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cbbType"));
    m_category->addItem(QString());
    SafetyNet::run(services.prompter(), this, [&] {
        m_category->addItems(ProductCategoryNames(services.db()));
    });
    auto* categoryLabel = new QLabel(QStringLiteral("类    别(&A)："), this);
    categoryLabel->setBuddy(m_category);
    filters->addWidget(categoryLabel, 1, 0);
    filters->addWidget(m_category, 1, 1);

    // The list choice names the firm's own words for product and customer.
    auto words = [&services](QString text) {
        return text.replace(QStringLiteral("产品"), services.words().word(11))
            .replace(QStringLiteral("客户"), services.words().word(3));
    };
    m_all = new QRadioButton(words(QStringLiteral("所有客户的产品")), this);
    m_all->setObjectName(QStringLiteral("rbAll"));
    m_bought = new QRadioButton(words(QStringLiteral("当前客户的产品")), this);
    m_bought->setObjectName(QStringLiteral("rbCurrent"));
    m_all->setChecked(true);
    auto* choices = new QHBoxLayout;
    choices->addWidget(m_all);
    choices->addWidget(m_bought);
    choices->addStretch();
    filters->addLayout(choices, 1, 2);
    filters->setColumnStretch(1, 1);
    layout->addLayout(filters);

    auto* buttons = new QHBoxLayout;
    QPushButton* refresh = button("btnRefresh", QStringLiteral("刷新(&R)"));
    QPushButton* find = button("btnSearch", QStringLiteral("检索(&F)"));
    QPushButton* clear = button("btnClear", QStringLiteral("清除(&C)"));
    buttons->addWidget(refresh);
    buttons->addWidget(find);
    buttons->addWidget(clear);
    buttons->addStretch();
    layout->addLayout(buttons);

    setUpGrid({
        {QStringLiteral("Choice"), QStringLiteral("选择"), ColumnKind::YesNo, {}, {}, Qt::AlignCenter, 40},
        {QStringLiteral("code"), titleWord(12), ColumnKind::Text, {}, {}, {}, 90},
        {QStringLiteral("name"), titleWord(13), ColumnKind::Text, {}, {}, {}, 160},
        {QStringLiteral("spec"), titleWord(14), ColumnKind::Text, {}, {}, {}, 90},
        {QStringLiteral("color"), titleWord(25), ColumnKind::Text, {}, {}, {}, 60},
        {QStringLiteral("unit"), titleWord(15), ColumnKind::Text, {}, {}, {}, 50},
        {QStringLiteral("parent"), titleWord(37), ColumnKind::Text, {}, {}, {}, 80},
        {QStringLiteral("Spell"), QStringLiteral("助记码"), ColumnKind::Text, {}, {}, {}, 70},
        {QStringLiteral("BarCode"), QStringLiteral("条形码"), ColumnKind::Text, {}, {}, {}, 100, false},
    });
    layout->addWidget(grid(), 1);

    auto* bottom = new QHBoxLayout;
    auto* help = new QLabel(
        QStringLiteral("提示：在选择列打勾选择或双击选中行选择       或按回车键选择或按空格键选择"), this);
    help->setObjectName(QStringLiteral("lblHelp"));
    bottom->addWidget(help, 1);
    QPushButton* cancel = button("btnCancel", QStringLiteral("取消(&C)"));
    QPushButton* ok = button("btnOK", QStringLiteral("确定(&O)"));
    bottom->addWidget(cancel);
    bottom->addWidget(ok);
    layout->addLayout(bottom);

    // Opened from the customer window there is no list choice; without a
    // customer on the note there are no bought products to list.
    if (!m_target.offersScopeChoice()) {
        m_all->hide();
        m_bought->hide();
    } else if (m_target.customerCode().trimmed().isEmpty()) {
        m_bought->hide();
    }

    auto* keys = new PickerKeys(this, m_search, grid(), [this] { choose(ChoiceWay::Other); }, true);
    keys->alsoChooseFrom(m_category);
    connect(grid(), &DataGrid::rowActivated, this, [this] { choose(ChoiceWay::Other); });
    connect(listModel(), &PickerListModel::tickClicked, this, &TFrmSelectProduct::tickClicked);
    connect(m_search, &QLineEdit::textChanged, this, [this] { search(); });
    connect(m_category, &QComboBox::activated, this, [this] { search(); });
    connect(m_all, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            search();
    });
    connect(m_bought, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            search();
    });
    connect(refresh, &QPushButton::clicked, this, [this] { search(); });
    connect(find, &QPushButton::clicked, this, [this] { search(); });
    connect(clear, &QPushButton::clicked, this, [this] { clearSearch(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] { choose(ChoiceWay::OkButton); });

    resize(820, 520);
    m_search->setFocus();
}

void TFrmSelectProduct::showEvent(QShowEvent* event)
{
    PickerWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_all->setChecked(true);
        search();
    }
}

void TFrmSelectProduct::search()
{
    ProductCriteria criteria;
    criteria.text = m_search->text();
    criteria.category = m_category->currentText();
    if (m_bought->isChecked() && !m_bought->isHidden()) {
        criteria.scope = ProductPickerScope::CustomerProducts;
        criteria.customerCode = m_target.customerCode();
    }
    runSearch(ProductPickerStatement(criteria, m_services.db().engine()));
}

void TFrmSelectProduct::clearSearch()
{
    const QSignalBlocker block(m_search);
    m_search->clear();
    m_category->setCurrentIndex(0);
    search();
}

void TFrmSelectProduct::choose(ChoiceWay way)
{
    const int row = grid()->currentRow();
    if (listModel()->rowCount() == 0 || row < 0)
        return;
    const PickedProduct product = PickedProduct::fromRecord(listModel()->record(row));
    ProductChoice choice;
    if (!SafetyNet::run(m_services.prompter(), this, [&] {
        choice = ChooseProduct(m_target, product, listModel()->isTicked(row), way);
    }))
        return;
    switch (choice.outcome) {
    case ChoiceOutcome::AlreadyThere:
        m_services.prompter().inform(this, QStringLiteral("当前表格已存在该产品。"), QStringLiteral("提示"));
        return;
    case ChoiceOutcome::Refused:
        // The row stays unticked and the picker open: nothing was added.
        m_services.prompter().inform(this, choice.refusal->text, choice.refusal->caption);
        return;
    case ChoiceOutcome::Added:
        listModel()->setTicked(row, true);
        break;
    case ChoiceOutcome::Removed:
        listModel()->setTicked(row, false);
        break;
    case ChoiceOutcome::Nothing:
        break;
    }
    if (way == ChoiceWay::OkButton)
        accept();
}

void TFrmSelectProduct::tickClicked(int row)
{
    grid()->setCurrentRow(row);
    choose(ChoiceWay::Other);
}

void TFrmSelectProduct::done(int result)
{
    PickerWindow::done(result);
    m_target.pickerClosed();
}

} // namespace qm

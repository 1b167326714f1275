/*
 * Shows the prices a product was sold at on earlier notes and lets the operator take one. The
 * constructor builds the filter row, the grid and the buttons. It then sets the period to this
 * month and the customer choice from InitialPriceHistoryQuery, and runs search once. search turns
 * the controls into a PriceHistoryQuery through currentQuery and loads PriceHistory's rows into
 * PriceHistoryModel, which header clicks then sort in place. confirm stores the current row in
 * m_chosen, which chosenRow and chosenPrice read after the dialog closes.
 */
#include "notes/ui/TFrmOldPriceSelect.h"
#include "core/DateDisplay.h"

#include "security/Services.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/DisplaySettings.h"
#include "widgets/DataGrid.h"
#include "widgets/GridTableModel.h"
#include "core/Prompter.h"
#include "widgets/SafetyNet.h"

#include <QActionGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlField>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

// The rows of the price history, held in memory: a product's history is a
// few hundred lines at most, and the grid sorts them itself.
class PriceHistoryModel : public GridTableModel {
public:
    using GridTableModel::GridTableModel;

    // Replaces every row at once inside a model reset, so attached views rebuild from scratch
    // instead of tracking single changes.
    void setRows(std::vector<PriceHistoryRow> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const PriceHistoryRow& row(int r) const { return m_rows.at(size_t(r)); }

    // Sorts the held rows in place, wrapped in a model reset because any row may move. stable_sort
    // keeps rows that compare equal, such as two notes on one day when sorting by date, in their
    // previous order. Pairs that QVariant::compare cannot order count as equal too.
    void sortBy(int column, bool ascending)
    {
        beginResetModel();
        std::stable_sort(m_rows.begin(), m_rows.end(), [this, column, ascending](const auto& a, const auto& b) {
            const QVariant x = valueOf(a, column);
            const QVariant y = valueOf(b, column);
            const auto order = QVariant::compare(x, y);
            // Descending tests for Greater rather than negating Less, so an equal or unordered
            // pair is false both ways, as the sort needs.
            return ascending ? order == QPartialOrdering::Less : order == QPartialOrdering::Greater;
        });
        endResetModel();
    }

    // A flat table: only the invisible root has children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant rawValue(int row, int column) const override
    {
        // Out-of-range rows give an empty value instead of reaching the throwing at().
        if (row < 0 || row >= rowCount())
            return {};
        return valueOf(m_rows.at(size_t(row)), column);
    }

private:
    // Column numbers follow the order given to setColumns in the constructor: date, client, price,
    // quantity.
    static QVariant valueOf(const PriceHistoryRow& row, int column)
    {
        switch (column) {
        // Only the date part is kept, so sorting by date ignores the time of day.
        case 0: return row.orderDate.isValid() ? QVariant(row.orderDate.date()) : QVariant();
        case 1: return row.clientName;
        // An empty price or quantity stays an empty QVariant, shown blank and not as 0.
        case 2: return row.price.isNull() ? QVariant() : QVariant(row.price.toDouble());
        case 3: return row.countt.isNull() ? QVariant() : QVariant(row.countt.toDouble());
        default: return {};
        }
    }

    std::vector<PriceHistoryRow> m_rows;
};

TFrmOldPriceSelect::TFrmOldPriceSelect(Services& services, const QString& itemCode, const QString& customerCode,
                                       const QString& productName, QWidget* parent, const QDate& today)
    : QDialog(parent), m_services(services), m_itemCode(itemCode), m_customerCode(customerCode), m_today(today)
{
    setObjectName(QStringLiteral("FrmOldPriceSelect"));
    setWindowTitle(PriceHistoryCaption(productName));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("送货日期："), this));
    // Both date boxes share one look: a popup calendar and the short date format.
    auto dateEdit = [this](const char* name) {
        auto* e = new QDateEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(DateDisplay::shortFormat());
        return e;
    };
    m_from = dateEdit("dtpFrom");
    m_to = dateEdit("dtpTo");
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(m_to);
    m_periodButton = new QToolButton(this);
    m_periodButton->setObjectName(QStringLiteral("btnPeriod"));
    m_periodButton->setText(QStringLiteral("时段选择"));
    m_periodButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_periodButton);
    menu->setObjectName(QStringLiteral("pmPeriod"));
    m_periods = new QActionGroup(menu);
    // There is one checkable item per period in one QActionGroup, so checking one unchecks the
    // rest. m_periodItems lets choosePeriod and currentQuery find an item by its period.
    for (NotePeriod p : AllNotePeriods()) {
        QAction* item = menu->addAction(NotePeriodCaption(p));
        item->setCheckable(true);
        m_periods->addAction(item);
        m_periodItems.insert(p, item);
        connect(item, &QAction::triggered, this, [this, p] { choosePeriod(p); });
    }
    m_periodButton->setMenu(menu);
    top->addWidget(m_periodButton);
    top->addSpacing(12);
    m_currentCustomer = new QRadioButton(QStringLiteral("按当前客户"), this);
    m_currentCustomer->setObjectName(QStringLiteral("rbCurrentClient"));
    m_allCustomers = new QRadioButton(QStringLiteral("按所有客户"), this);
    m_allCustomers->setObjectName(QStringLiteral("rbAllClient"));
    top->addWidget(m_currentCustomer);
    top->addWidget(m_allCustomers);
    top->addStretch(1);
    auto* find = new QPushButton(QStringLiteral("检索(&F)"), this);
    find->setObjectName(QStringLiteral("btnFind"));
    find->setAutoDefault(false);
    top->addWidget(find);
    layout->addLayout(top);

    m_model = new PriceHistoryModel(this);
    // The price and quantity columns use the session's number masks.
    const DisplayFormats formats = DisplayFormats::fromSession(services.settings());
    const QString priceMask = formats.price;
    const QString quantityMask = formats.quantity;
    m_model->setColumns({
        {QStringLiteral("orderdate"), QStringLiteral("送货日期"), ColumnKind::Date, {}, {}, {}, 100},
        {QStringLiteral("clientname"), QStringLiteral("客户名称"), ColumnKind::Text, {}, {}, {}, 200},
        {QStringLiteral("price"), QStringLiteral("价格"), ColumnKind::Number, priceMask, {}, {}, 90},
        {QStringLiteral("countt"), QStringLiteral("数量"), ColumnKind::Number, quantityMask, {}, {}, 90},
    });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    // The dialog watches the grid's keys so that Space can confirm.
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);
    // Clicking a title sorts by it; a second click turns the order round.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView* header = m_grid->horizontalHeader();
        // The order is ascending unless this column is already shown sorted ascending. The first
        // click on the price column sorts up, the second down, the third up again.
        const bool ascending = !(header->isSortIndicatorShown() && header->sortIndicatorSection() == column &&
                                 header->sortIndicatorOrder() == Qt::AscendingOrder);
        m_model->sortBy(column, ascending);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    // Activating a row takes it, just as the OK button does.
    connect(m_grid, &DataGrid::rowActivated, this, &TFrmOldPriceSelect::confirm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button is auto-default, so neither one becomes the Enter key's default while it has
    // focus.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFrmOldPriceSelect::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(find, &QPushButton::clicked, this, &TFrmOldPriceSelect::search);
    // Switching between this customer and all customers searches again at once. Changing the dates
    // does not, until 检索 is pressed.
    connect(m_currentCustomer, &QRadioButton::clicked, this, &TFrmOldPriceSelect::search);
    connect(m_allCustomers, &QRadioButton::clicked, this, &TFrmOldPriceSelect::search);

    // This month, and this customer's prices when the note names a customer.
    const PriceHistoryQuery initial = InitialPriceHistoryQuery(itemCode, customerCode, today);
    // The period is set before the customer choice and the first search, so that search reads this
    // month's dates.
    choosePeriod(NotePeriod::ThisMonth);
    // The current-customer choice is hidden when CustomerOptionVisible rejects the code;
    // currentQuery then ignores it even if it is checked.
    m_currentCustomer->setVisible(CustomerOptionVisible(customerCode));
    (initial.currentCustomer ? m_currentCustomer : m_allCustomers)->setChecked(true);
    resize(620, 380);
    // Searching in the constructor means a database message can appear before the window is shown.
    search();
    m_grid->setFocus();
}

TFrmOldPriceSelect::~TFrmOldPriceSelect() = default;

void TFrmOldPriceSelect::choosePeriod(NotePeriod period)
{
    // The item itself is checked too, so a call from code, not only a menu click, keeps the menu
    // in step.
    m_periodItems.value(period)->setChecked(true);
    const DateRange range = PeriodRange(period, m_today);
    // For the all-time period the dates keep their last values but are disabled, and currentQuery
    // reports wholePeriod instead.
    if (!range.all) {
        m_from->setDate(range.from);
        m_to->setDate(range.to);
    }
    m_from->setEnabled(!range.all);
    m_to->setEnabled(!range.all);
}

PriceHistoryQuery TFrmOldPriceSelect::currentQuery() const
{
    PriceHistoryQuery q;
    q.itemCode = m_itemCode;
    q.wholePeriod = m_periods->checkedAction() == m_periodItems.value(NotePeriod::All);
    q.from = m_from->date();
    q.to = m_to->date();
    // The visibility test is repeated so that a hidden option never narrows the search.
    q.currentCustomer = m_currentCustomer->isChecked() && CustomerOptionVisible(m_customerCode);
    q.customerCode = m_customerCode;
    return q;
}

bool TFrmOldPriceSelect::search()
{
    // SafetyNet::run shows any failure through the prompter and returns false; the model then
    // keeps the rows it had.
    if (!SafetyNet::run(m_services.prompter(), this, [&] {
        m_model->setRows(PriceHistory(m_services.db(), currentQuery()));
    }))
        return false;
    // New rows arrive in the query's order, so the old sort indicator would mislead. Hiding it
    // also makes the next header click sort ascending.
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
    return true;
}

int TFrmOldPriceSelect::rowCount() const
{
    return m_model->rowCount();
}

void TFrmOldPriceSelect::confirm()
{
    const int row = m_grid->currentRow();
    // With no rows or no current row the dialog is rejected and m_chosen is not set, so
    // chosenPrice gives nothing.
    if (m_model->rowCount() > 0 && row >= 0) {
        m_chosen = m_model->row(row);
        accept();
    } else {
        reject();
    }
}

std::optional<double> TFrmOldPriceSelect::chosenPrice() const
{
    if (!m_chosen)
        return std::nullopt;
    // HistoryPrice decides from the confirmed row whether there is a price to give.
    return HistoryPrice(*m_chosen);
}

bool TFrmOldPriceSelect::eventFilter(QObject* watched, QEvent* event)
{
    // Space on the grid confirms the current row and is consumed, so the grid does not also handle
    // it.
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        confirm();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qm

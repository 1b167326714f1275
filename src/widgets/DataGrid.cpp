#include "widgets/DataGrid.h"

#include "store/DbError.h"

#include "widgets/GridFilterDialog.h"
#include "widgets/GridFindDialog.h"
#include "widgets/GridFooter.h"
#include "widgets/HeaderGroups.h"
#include "widgets/LazySqlModel.h"
#include "widgets/TwoLevelHeader.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QScrollBar>

namespace qm {

// The horizontal scroll bar of a grid with a footer: asks the scroll area for
// room for both and draws itself in its own height at the bottom.
class FooterRoomScrollBar : public QScrollBar {
public:
    FooterRoomScrollBar() : QScrollBar(Qt::Horizontal) {}

    int footerHeight() const { return m_footerHeight; }
    void setFooterHeight(int height)
    {
        m_footerHeight = height;
        setMaximumHeight(QScrollBar::sizeHint().height());
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        QSize size = QScrollBar::sizeHint();
        size.rheight() += m_footerHeight;
        return size;
    }

private:
    int m_footerHeight = 0;
};

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent),
      m_header(new TwoLevelHeader(this))
{
    setHorizontalHeader(m_header);
    m_header->setSectionsMovable(true);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = createTitleMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_header->mapToGlobal(pos));
    });

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false); // Tab leaves a read-only list
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The footer sits between the rows and the horizontal scroll bar. The
    // scroll area reserves room at the bottom only for its scroll bar, so
    // that bar asks for the footer's height too; it keeps its own height at
    // the bottom of that room and the footer covers the rest.
    m_hbar = new FooterRoomScrollBar;
    setHorizontalScrollBar(m_hbar);
    m_footer = new GridFooter(m_header, this);
    m_footer->hide();
    if (QWidget* room = m_hbar->parentWidget()) {
        room->installEventFilter(this);
        if (room->layout())
            room->layout()->setAlignment(m_hbar, Qt::AlignBottom);
    }
    connect(m_hbar, &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowActivated(index.row());
    });

    m_findAction = new QAction(QStringLiteral("查找..."), this);
    m_filterAction = new QAction(QStringLiteral("过滤..."), this);
    m_clearFilterAction = new QAction(QStringLiteral("取消过滤"), this);
    m_clearFilterAction->setEnabled(false);
    connect(m_findAction, &QAction::triggered, this, &DataGrid::showFindDialog);
    connect(m_filterAction, &QAction::triggered, this, [this] { showFilterDialog(); });
    connect(m_clearFilterAction, &QAction::triggered, this, &DataGrid::clearFilters);
    addAction(m_findAction);
    addAction(m_filterAction);
    addAction(m_clearFilterAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

DataGrid::~DataGrid() = default;

void DataGrid::setModel(QAbstractItemModel* model)
{
    for (const auto& c : m_modelConnections)
        disconnect(c);
    m_modelConnections.clear();
    m_model = qobject_cast<GridTableModel*>(model);
    Q_ASSERT_X(!model || m_model, "DataGrid::setModel", "a DataGrid shows a GridTableModel");
    QTableView::setModel(m_model);
    m_footer->clear();
    if (!m_model)
        return;
    m_modelConnections << connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1); });
    m_modelConnections << connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    if (auto* lazy = sqlModel())
        m_modelConnections << connect(lazy, &LazySqlModel::fetchFailed, this, &DataGrid::loadFailed);
    m_modelConnections << connect(m_model, &GridTableModel::columnsDesigned, this, &DataGrid::applyColumnDesign);
    applyColumnDesign();
    m_filterAction->setEnabled(m_model->canFilter());
    m_clearFilterAction->setEnabled(!filters().isEmpty());
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
}

void DataGrid::applyColumnDesign()
{
    const QList<GridColumn>& columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        setColumnHidden(c, !columns.at(c).visible || isColumnWithheld(c));
        if (columns.at(c).width > 0)
            setColumnWidth(c, columns.at(c).width);
    }
}

LazySqlModel* DataGrid::sqlModel() const
{
    return qobject_cast<LazySqlModel*>(m_model);
}

// ---------------------------------------------------------------- columns

int DataGrid::columnOf(const QString& field) const
{
    return m_model ? m_model->columnOf(field) : -1;
}

QString DataGrid::fieldOf(int column) const
{
    return m_model && column >= 0 && column < m_model->columnCount() ? m_model->column(column).field : QString();
}

QString DataGrid::columnTitle(int column) const
{
    return m_model ? m_model->headerData(column, Qt::Horizontal).toString() : QString();
}

void DataGrid::setColumnTitle(const QString& field, const QString& title)
{
    if (m_model)
        m_model->setColumnTitle(field, title);
}

void DataGrid::setDisplayMask(const QString& field, const QString& mask)
{
    if (m_model)
        m_model->setDisplayMask(field, mask);
}

void DataGrid::setFooterMask(const QString& field, const QString& mask)
{
    if (m_model)
        m_model->setFooterMask(field, mask);
}

void DataGrid::setColumnHidden(const QString& field, bool hidden)
{
    const int c = columnOf(field);
    if (c >= 0)
        setColumnHidden(c, hidden);
}

bool DataGrid::isColumnDesignedVisible(int column) const
{
    return m_model && column >= 0 && column < m_model->columns().size() && m_model->columns().at(column).visible;
}

void DataGrid::setColumnWithheld(const QString& field, bool withheld)
{
    if (withheld)
        m_withheld.insert(field.toLower());
    else
        m_withheld.remove(field.toLower());
    if (withheld)
        setColumnHidden(field, true);
}

bool DataGrid::isColumnWithheld(int column) const
{
    return !m_withheld.isEmpty() && m_withheld.contains(fieldOf(column).toLower());
}

void DataGrid::setColumnWidth(const QString& field, int width)
{
    const int c = columnOf(field);
    if (c >= 0)
        setColumnWidth(c, width);
}

QList<int> DataGrid::columnsInShownOrder(bool includeHidden) const
{
    QList<int> result;
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        if (includeHidden || !m_header->isSectionHidden(c))
            result << c;
    }
    return result;
}

int DataGrid::firstShownColumn() const
{
    const QList<int> shown = columnsInShownOrder();
    return shown.isEmpty() ? 0 : shown.first();
}

// ---------------------------------------------------------------- footer

void DataGrid::setFooter(const QString& field, const QVariant& value)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    // A footer without a mask of its own reads as its column does.
    const GridColumn& column = m_model->column(c);
    setFooterText(field, FormatCellValue(value, ColumnKind::Auto,
                                         column.footerMask.isEmpty() ? column.displayMask : column.footerMask));
}

void DataGrid::setFooterText(const QString& field, const QString& text)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    const Qt::Alignment declared = m_model->column(c).alignment;
    m_footer->setAlignment(c, declared ? declared : DefaultAlignment(m_model->kindOf(c)));
    m_footer->setText(c, text);
    if (!m_footerVisible)
        setFooterVisible(true);
}

QString DataGrid::footerText(const QString& field) const
{
    const int c = columnOf(field);
    return c < 0 ? QString() : m_footer->text(c);
}

void DataGrid::clearFooters()
{
    m_footer->clear();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_hbar->setFooterHeight(visible ? m_footer->sizeHint().height() : 0);
    // The room must be there even when nothing scrolls sideways; setting the
    // policy also lays the scroll area out again.
    setHorizontalScrollBarPolicy(visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    placeFooter();
}

// ---------------------------------------------------------------- layout

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFooter();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_hbar->parentWidget()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            placeFooter();
            break;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void DataGrid::placeFooter()
{
    const QWidget* room = m_hbar->parentWidget();
    const bool show = m_footerVisible && room && room->isVisibleTo(this);
    if (show) {
        const QRect area = room->geometry();
        m_footer->setGeometry(area.left(), area.top(), area.width(), m_hbar->footerHeight());
        m_footer->setViewportOffset(viewport()->geometry().left() - area.left());
        m_footer->raise();
    }
    m_footer->setVisible(show);
}

// ---------------------------------------------------------------- rows// ---------------------------------------------------------------- rows

int DataGrid::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, firstShownColumn());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void DataGrid::moveCurrent(Move move)
{
    if (!m_model)
        return;
    switch (move) {
    case Move::First: setCurrentRow(0); break;
    case Move::Prior: setCurrentRow(currentRow() - 1); break;
    case Move::Next:
        if (m_model->canFetchMore({}) && currentRow() + 1 >= m_model->rowCount())
            m_model->fetchMore({});
        setCurrentRow(currentRow() + 1);
        break;
    case Move::Last:
        while (m_model->canFetchMore({}))
            m_model->fetchMore({});
        setCurrentRow(m_model->rowCount() - 1);
        break;
    }
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    if (!m_model)
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QVariant DataGrid::rowValue(int row, const QString& field) const
{
    return m_model ? m_model->rowValue(row, field) : QVariant();
}

QVariant DataGrid::currentValue(const QString& field) const
{
    return rowValue(currentRow(), field);
}

QSqlRecord DataGrid::currentRecord() const
{
    return m_model && currentRow() >= 0 ? m_model->record(currentRow()) : QSqlRecord();
}

void DataGrid::setRowColorizer(RowColorizer colorizer)
{
    if (m_model)
        m_model->setRowColorizer(std::move(colorizer));
}

int DataGrid::rowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void DataGrid::setRowHeight(int height)
{
    if (height > 0)
        verticalHeader()->setDefaultSectionSize(height);
}

void DataGrid::onModelReset()
{
    if (m_inRefresh)
        return;
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
    else
        Q_EMIT currentRowChanged(-1);
}

void DataGrid::refresh()
{
    LazySqlModel* lazy = sqlModel();
    if (!lazy || !lazy->hasQuery())
        return;
    const int oldRow = currentRow();
    const QVariant oldKey = m_keyField.isEmpty() || oldRow < 0 ? QVariant() : currentValue(m_keyField);
    const int scroll = verticalScrollBar()->value();
    m_inRefresh = true;
    try {
        lazy->requery();
    } catch (...) {
        m_inRefresh = false;
        throw;
    }
    m_inRefresh = false;

    int target = -1;
    if (oldKey.isValid())
        target = lazy->findRow(m_keyField, oldKey, oldRow + lazy->chunkSize());
    if (target < 0 && oldRow >= 0) {
        while (lazy->rowCount() <= oldRow && lazy->canFetchMore({}))
            lazy->fetchMore({});
        target = qMin(oldRow, lazy->rowCount() - 1);
    }
    if (lazy->rowCount() == 0) {
        Q_EMIT currentRowChanged(-1);
        return;
    }
    verticalScrollBar()->setValue(scroll);
    setCurrentRow(qMax(0, target));
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (currentRow() >= 0) {
            Q_EMIT rowActivated(currentRow());
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------- find, filter

bool DataGrid::find(const FindRequest& request, bool forward)
{
    if (!m_model)
        return false;
    m_lastFind = request;
    FindRequest effective = request;
    if (effective.columns.isEmpty())
        effective.columns = columnsInShownOrder();
    const int from = forward ? currentRow() : (currentRow() < 0 ? m_model->rowCount() : currentRow());
    const int row = FindRow(*m_model, effective, from, forward);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

bool DataGrid::findNext()
{
    return find(m_lastFind, true);
}

bool DataGrid::applyFilters(const QList<GridFilter>& filters, QString* error)
{
    if (!m_model || !m_model->canFilter()) {
        if (error)
            *error = QStringLiteral("此表格不能过滤。");
        return false;
    }
    if (!m_model->setFilters(filters, error))
        return false;
    m_clearFilterAction->setEnabled(!filters.isEmpty());
    Q_EMIT filtersChanged();
    return true;
}

QList<GridFilter> DataGrid::filters() const
{
    return m_model ? m_model->filters() : QList<GridFilter>();
}

void DataGrid::clearFilters()
{
    if (filters().isEmpty())
        return;
    try {
        applyFilters({});
    } catch (const DbError& e) {
        // Reached from a menu command: nobody above can catch.
        Q_EMIT loadFailed(e.message());
    }
}

void DataGrid::showFindDialog()
{
    if (!m_findDialog)
        m_findDialog = new GridFindDialog(this);
    m_findDialog->reload();
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

void DataGrid::showFilterDialog(const QStringList& fields, const QString& caption)
{
    GridFilterDialog dialog(this, fields);
    dialog.setWindowTitle(caption);
    dialog.exec();
}

// ---------------------------------------------------------------- menus

void DataGrid::setCornerMenu(QMenu* menu)
{
    m_cornerMenu = menu;
    auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (!corner)
        return;
    // The corner selects every row by default; here it opens the layout menu.
    disconnect(corner, &QAbstractButton::clicked, nullptr, nullptr);
    if (menu)
        connect(corner, &QAbstractButton::clicked, this, [this, corner] {
            if (m_cornerMenu)
                m_cornerMenu->popup(corner->mapToGlobal(QPoint(0, corner->height())));
        });
    else
        connect(corner, &QAbstractButton::clicked, this, &QTableView::selectAll);
}

void DataGrid::addTitleMenuAction(QAction* action)
{
    m_titleActions << action;
}

QMenu* DataGrid::createTitleMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (int c : columnsInShownOrder(true)) {
        if (isColumnWithheld(c))
            continue;
        QString title = columnTitle(c);
        title.replace(QLatin1Char('|'), QLatin1Char('-'));
        QAction* toggle = menu->addAction(title);
        toggle->setCheckable(true);
        toggle->setChecked(!isColumnHidden(c));
        connect(toggle, &QAction::toggled, this, [this, c](bool shown) {
            // One column always stays, or the grid could not be reached again.
            if (!shown && columnsInShownOrder().size() <= 1)
                return;
            setColumnHidden(c, !shown);
        });
    }
    if (!m_titleActions.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_titleActions);
    }
    return menu;
}

} // namespace qm

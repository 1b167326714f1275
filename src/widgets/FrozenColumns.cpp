/*
 * Keeps a grid's leading shown columns fixed during sideways scrolling. A second table view over
 * the same model and selection model is laid over the grid's left edge. It shows only those
 * columns, and its scroll position is tied to the grid's in both directions. update() recomputes
 * which columns, widths and geometry, driven by grid resizes, header changes and model resets.
 */
#include "widgets/FrozenColumns.h"

#include "widgets/DataGrid.h"
#include "widgets/TwoLevelHeader.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSignalBlocker>

namespace qm {

// QTableView::reset clears the current index and selection of the shared selection model. They are
// saved first and put back afterwards.
void SharedSelectionView::reset()
{
    QItemSelectionModel* shared = selectionModel();
    if (!shared) {
        QTableView::reset();
        return;
    }
    const QModelIndex current = shared->currentIndex();
    const QItemSelection selection = shared->selection();
    QTableView::reset();
    // Signals are blocked while the saved state is restored, so the grid and its listeners get no
    // change notices.
    const QSignalBlocker quiet(shared);
    // NoUpdate sets the current index without touching the selection, which is restored on the
    // next line.
    shared->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    shared->select(selection, QItemSelectionModel::Select);
}

FrozenColumns::FrozenColumns(DataGrid* grid, int count)
    : QObject(grid), m_grid(grid), m_count(count)
{
    // The view is a child of the grid, so it draws over the grid's own viewport and is deleted
    // with it.
    m_view = new SharedSelectionView(grid);
    m_view->setObjectName(QStringLiteral("FrozenColumns"));
    m_view->setHorizontalHeader(new TwoLevelHeader(m_view));
    m_view->setModel(grid->model());
    // The selection model is shared, so a row chosen in either view is selected in both.
    m_view->setSelectionModel(grid->selectionModel());
    // Keyboard focus stays in the grid, which keeps all key handling there.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(grid->selectionMode());
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    // Both scroll bars are off because the vertical position comes from the grid through the
    // connections below.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->viewport()->installEventFilter(this);

    // The position is synchronized both ways. setValue with an unchanged value emits nothing, so
    // the pair does not loop.
    connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, grid->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(grid->verticalScrollBar(), &QAbstractSlider::valueChanged, m_view->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Queued: a hidden column reports its new width before it counts as hidden.
    for (auto signal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(grid->horizontalHeader(), signal, this, &FrozenColumns::update, Qt::QueuedConnection);
    connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, &FrozenColumns::update,
            Qt::QueuedConnection);
    connect(grid->model(), &QAbstractItemModel::modelReset, this, &FrozenColumns::update, Qt::QueuedConnection);
    // This view's own reset clears the shared selection after the grid
    // chose its first row: choose it again.
    connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] {
        // If the reset left no current cell while rows exist, row 0 becomes current again.
        if (!m_grid->currentIndex().isValid() && m_grid->model()->rowCount() > 0)
            m_grid->setCurrentRow(0);
    });
    // A click on a frozen title is reported as a click on the grid's own header.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, grid->horizontalHeader(),
            &QHeaderView::sectionClicked);
    connect(m_view, &QAbstractItemView::doubleClicked, grid, &QAbstractItemView::doubleClicked);
    // The grid's resize, show and layout events trigger update() through eventFilter.
    grid->installEventFilter(this);
    update();
}

// Example: with m_count 2, shown columns [3,0,5] and widths 80 and 60, columns 3 and 0 are frozen
// and the view is 140 wide. A viewport only 120 wide hides the view instead.
void FrozenColumns::update()
{
    const QList<int> shown = m_grid->columnsInShownOrder();
    const QList<int> frozen = shown.mid(0, m_count);
    const int columns = m_grid->model()->columnCount();
    int width = 0;
    for (int c = 0; c < columns; ++c) {
        const bool keep = frozen.contains(c);
        m_view->setColumnHidden(c, !keep);
        if (keep) {
            m_view->setColumnWidth(c, m_grid->columnWidth(c));
            width += m_grid->columnWidth(c);
        }
    }
    QHeaderView* header = m_view->horizontalHeader();
    // Each frozen column is moved to visual position i. Moving to i only shifts sections at i or
    // later, so the earlier ones keep their places.
    for (int i = 0; i < frozen.size(); ++i)
        header->moveSection(header->visualIndex(frozen.at(i)), i);
    m_view->verticalHeader()->setDefaultSectionSize(m_grid->rowHeight());
    header->setFixedHeight(m_grid->horizontalHeader()->height());
    // The view starts past the grid's frame and, when shown, its row-number header.
    const int x = m_grid->frameWidth() + (m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0);
    const int y = m_grid->frameWidth();
    m_view->setGeometry(x, y, width, m_grid->viewport()->height() + m_grid->horizontalHeader()->height());
    // The view is hidden when it would cover the whole viewport or has nothing to show.
    m_view->setVisible(!frozen.isEmpty() && width < m_grid->viewport()->width());
    m_view->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    // The view is raised so it stays above the grid's viewport, which may restack.
    m_view->raise();
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                              event->type() == QEvent::LayoutRequest))
        update();
    // The wheel scrolls the grid, and the frozen part with it.
    if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        // A wheel over the frozen part is passed to the grid's viewport and marked handled. The
        // grid scrolls, and the connected scroll bar brings this view along.
        QCoreApplication::sendEvent(m_grid->viewport(), event);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qm

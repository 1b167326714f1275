#pragma once

#include "grid/GridFilter.h"
#include "widgets/GridSearch.h"
#include "widgets/GridTableModel.h"

#include <QSet>
#include <QTableView>

class QMenu;

namespace qm {

class FooterRoomScrollBar;
class GridFooter;
class GridFindDialog;
class LazySqlModel;
class TwoLevelHeader;

// The read-only list grid of the windows: whole-row and multi-row selection,
// numbered rows, two-level titles, a footer row, row colours, find and
// filter, and a column chooser in the title's menu. Columns are addressed by
// field name. The model is a GridTableModel (usually a LazySqlModel); the
// grid does not own it.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setModel(QAbstractItemModel* model) override;
    GridTableModel* gridModel() const { return m_model; }
    // The model when it is a LazySqlModel, else null.
    LazySqlModel* sqlModel() const;
    TwoLevelHeader* titleHeader() const { return m_header; }

    // --- columns, by field name
    int columnOf(const QString& field) const;
    bool hasColumn(const QString& field) const { return columnOf(field) >= 0; }
    QString fieldOf(int column) const;
    QString columnTitle(int column) const;
    void setColumnTitle(const QString& field, const QString& title);
    void setDisplayMask(const QString& field, const QString& mask);
    void setFooterMask(const QString& field, const QString& mask);
    using QTableView::setColumnHidden;
    using QTableView::setColumnWidth;
    void setColumnHidden(const QString& field, bool hidden);
    void setColumnWidth(const QString& field, int width);
    // Model columns in the order shown, hidden ones included or not.
    QList<int> columnsInShownOrder(bool includeHidden = false) const;
    // Whether the column was designed to be shown (GridColumn::visible).
    bool isColumnDesignedVisible(int column) const;
    // Columns a window keeps from the operator by its settings (cost and
    // profit): hidden now and kept hidden by "显示所有字段", by restored
    // layouts and by the column list of the title menu.
    void setColumnWithheld(const QString& field, bool withheld = true);
    bool isColumnWithheld(int column) const;

    // --- footer row
    // A value the caller computed (a sum from the database, a count):
    // numbers are shown through the column's footer mask.
    void setFooter(const QString& field, const QVariant& value);
    void setFooterText(const QString& field, const QString& text);
    QString footerText(const QString& field) const;
    void clearFooters();
    // Shown once a footer text is set; hide or show it explicitly here.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const { return m_footerVisible; }

    // --- rows
    int currentRow() const;
    void setCurrentRow(int row);
    // The first, previous, next or last row becomes current; a list read
    // lazily reads on for the next and the last row.
    enum class Move { First, Prior, Next, Last };
    void moveCurrent(Move move);
    // Selected rows in ascending order (the current row when none is selected).
    QList<int> selectedRows() const;
    QVariant rowValue(int row, const QString& field) const;
    QVariant currentValue(const QString& field) const;
    QSqlRecord currentRecord() const;
    void setRowColorizer(RowColorizer colorizer);
    int rowHeight() const;
    void setRowHeight(int height);

    // Field that identifies a row, so refresh() can find it again.
    void setKeyField(const QString& field) { m_keyField = field; }
    QString keyField() const { return m_keyField; }
    // Runs the grid's statement again, staying on the same row (by the key
    // field, else by position) when it still exists. Throws DbError.
    void refresh();

    // --- find and filter
    // Moves to the next (previous) matching row; false when there is none.
    bool find(const FindRequest& request, bool forward = true);
    bool findNext();
    FindRequest lastFind() const { return m_lastFind; }
    // Replaces the filter conditions and reads the rows again (models that
    // can filter). False with `error` set when a value does not fit. Throws DbError.
    bool applyFilters(const QList<GridFilter>& filters, QString* error = nullptr);
    QList<GridFilter> filters() const;
    void clearFilters();
    // The find dialog (non-modal) and the filter dialog over the given
    // fields (all columns when empty).
    void showFindDialog();
    void showFilterDialog(const QStringList& fields = {}, const QString& caption = QStringLiteral("过滤"));

    QAction* findAction() const { return m_findAction; }
    QAction* filterAction() const { return m_filterAction; }
    QAction* clearFilterAction() const { return m_clearFilterAction; }

    // --- menus
    // The menu opened from the grid's top-left corner (layout commands).
    void setCornerMenu(QMenu* menu);
    QMenu* cornerMenu() const { return m_cornerMenu; }
    // Commands added under the column list of the title's context menu.
    void addTitleMenuAction(QAction* action);
    // The title's context menu as it would open now (built on demand).
    QMenu* createTitleMenu(QWidget* parent);

Q_SIGNALS:
    // -1 when the grid has no rows.
    void currentRowChanged(int row);
    // Enter or double-click on a row.
    void rowActivated(int row);
    void filtersChanged();
    // Reading more rows while scrolling failed (the engine's text).
    void loadFailed(const QString& message);

protected:
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onModelReset();
    // Widths and visibility as the columns were designed.
    void applyColumnDesign();
    void placeFooter();
    int firstShownColumn() const;

    GridTableModel* m_model = nullptr;
    TwoLevelHeader* m_header;
    GridFooter* m_footer;
    FooterRoomScrollBar* m_hbar;
    bool m_footerVisible = false;
    bool m_inRefresh = false;
    QString m_keyField;
    QSet<QString> m_withheld; // field names, lower case
    FindRequest m_lastFind;
    GridFindDialog* m_findDialog = nullptr;
    QMenu* m_cornerMenu = nullptr;
    QList<QAction*> m_titleActions;
    QAction* m_findAction;
    QAction* m_filterAction;
    QAction* m_clearFilterAction;
    QList<QMetaObject::Connection> m_modelConnections;
};

} // namespace qm

#pragma once

#include "exchange/ui/TDBGridEhToExcel.h"
#include "printing/ReportCondition.h"
#include "statistics/StatView.h"

#include <QDate>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QTabWidget;

namespace qm {

class DataGrid;
class GridLayoutStore;
class LazySqlModel;
class ListPrintCommands;
class NotePrinting;
class Services;
class StatChartView;
class StatQueryRunner;
class StatRowsModel;
enum class NotePeriod;

// "送货报表统计": the delivery notes of a period summed up in ten views, each
// with its summary grid, a chart for the first eight, the lines behind the
// current row below, and view 1's notes of the current customer beside it.
// Summaries are read on a worker of their own, so a long one shows its
// progress and the window stays free. The same window prints the current
// customer's statement and opens the batch statements.
class TFSaleXSD_Report : public QWidget {
    Q_OBJECT
public:
    // `printing` previews, prints and designs the list and statement
    // templates; none: those commands tell the operator they cannot.
    explicit TFSaleXSD_Report(Services& services, QWidget* parent = nullptr, NotePrinting* printing = nullptr);
    ~TFSaleXSD_Report() override;

    // "批量打印对账单": the window that prints many statements.
    void setBatchStatementsHook(std::function<void(QWidget* parent)> hook) { m_batchStatements = std::move(hook); }
    void setExportFileChooser(SaveFileChooser chooser) { m_exportChooser = std::move(chooser); }
    // Who previews, prints and designs the list templates (the printing
    // service given at creation unless set here).
    void setListPrintCommands(ListPrintCommands* lists) { m_lists = lists; }
    // How long a summary may run before its page shows progress.
    static constexpr int kProgressDelayMs = 300;

    // ---- what the tests and the gallery drive
    StatView currentView() const;
    void showView(StatView view);
    // "统计(F1)": the current view again with the inputs as they are.
    void runCurrentView();
    void choosePeriod(NotePeriod period, const QDate& today = QDate::currentDate());
    void setRange(const QDate& from, const QDate& to);
    QDate rangeFrom() const;
    QDate rangeTo() const;
    ReportCondition condition() const;
    // Waits until every summary still being read has arrived (tests).
    void waitForSummaries();
    bool isReading(StatView view) const;

    DataGrid* summaryGrid(StatView view) const;
    StatRowsModel* summaryModel(StatView view) const;
    StatChartView* chart(StatView view) const; // null on views 9 and 10
    DataGrid* notesGrid() const { return m_notesGrid; }
    DataGrid* detailGrid() const { return m_detailGrid; }
    QWidget* notesPane() const { return m_notesPane; }
    QWidget* detailPane() const { return m_detailPane; }
    QString viewCaption(StatView view) const;

    // The commands of the main tool bar and of each view's own tool bar.
    void exportDetail();
    void exportAllDetails();
    void printStatement(bool preview, bool choose);
    void printView(StatView view, const QString& how); // "preview", "print", "chart", "design"
    void printNotesList(const QString& how);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The period and conditions an exported sheet states under its title.
    QStringList exportConditions() const;
    struct Page;
    void buildRangePanel(QWidget* parent);
    void buildToolBar(QWidget* parent);
    void buildPages();
    Page& page(StatView view) const;
    void buildPage(StatView view);
    void applyWords();
    void applyCostVisibility();
    void restoreLayouts();
    void saveLayouts();
    void statusClicked(QCheckBox* box);

    void runView(StatView view);
    void summaryArrived(int ticket, const QList<QVariantMap>& rows, const QString& error);
    void showSummary(Page& page, const QList<QVariantMap>& rows);
    void showProgress(Page& page);
    void summaryRowChanged(StatView view);
    void refreshDetail(StatView view);
    void refreshNotesList();
    void noteRowChanged();
    void setDetail(const QString& sql, const QVariantList& params);
    void updatePanes();

    Services& m_services;
    NotePrinting* m_printing = nullptr;
    ListPrintCommands* m_lists = nullptr;
    std::function<void(QWidget*)> m_batchStatements;
    SaveFileChooser m_exportChooser;
    std::unique_ptr<GridLayoutStore> m_layouts;
    StatQueryRunner* m_runner = nullptr;
    CostVisibility m_visibility;
    bool m_shownOnce = false;
    bool m_switchingQuietly = false;

    QGroupBox* m_rangeBox = nullptr;
    QLabel* m_rangeLabel = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QActionGroup* m_periods = nullptr;
    QHash<int, QAction*> m_periodItems;
    QCheckBox* m_printed = nullptr;
    QCheckBox* m_signed = nullptr;
    QCheckBox* m_paid = nullptr;
    QTabWidget* m_tabs = nullptr;
    QList<Page*> m_pages;
    QWidget* m_notesPane = nullptr;
    DataGrid* m_notesGrid = nullptr;
    LazySqlModel* m_notesModel = nullptr;
    QWidget* m_detailPane = nullptr;
    DataGrid* m_detailGrid = nullptr;
    LazySqlModel* m_detailModel = nullptr;
    QAction* m_choosePreview = nullptr;
    QAction* m_choosePrint = nullptr;
};

} // namespace qm

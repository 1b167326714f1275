#pragma once

#include "notes/NoteListQuery.h"
#include "widgets/GridTableModel.h"

#include <QHash>
#include <QMap>
#include <QList>
#include <QSqlRecord>
#include <QStringList>
#include <QWidget>
#include <optional>

class QAction;
class QActionGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;

namespace qm {

class DataGrid;
class LazySqlModel;
class LookupCombo;
class Services;

// The colours of one note row by the first mark that applies: void, paid,
// signed back, printed; nothing (the grid's own colours) otherwise.
std::optional<RowColors> NoteStatusColors(const QSqlRecord& row, const NoteListColors& colors);

// The upper part of the note window: the query panel "查询条件" over the list
// of note headers on the tab "送货单列表". The list's current row is the note
// the window shows; the window follows currentNoteChanged.
class NoteListPanel : public QWidget {
    Q_OBJECT
public:
    explicit NoteListPanel(Services& services, QWidget* parent = nullptr);
    ~NoteListPanel() override;

    // Periods and the first-list filter from NoteListSettings, one query
    // with it, and the filter dropped again.
    void runFirstQuery();
    // "查询(F1)".
    void runQuery();
    // Runs the last query again and lands on `code`, or near where the list
    // was when the note is no longer listed (after save, delete, marks).
    void refreshKeepingCurrent(const QString& code);

    QString currentCode() const;
    // The current header row, every column of Xsfh; empty when the list is.
    QSqlRecord currentRecord() const;
    bool isEmpty() const;
    bool atFirst() const;
    bool atLast() const;
    void goFirst();
    void goPrevious();
    void goNext();
    void goLast();

    // Drops the multi-row selection; the current row stays.
    void clearSelection();
    // The selected notes in list order (the current one when none is selected).
    QStringList selectedCodes() const;
    // Every note the list's conditions find, not only the rows read so far.
    QStringList allCodes() const;

    // The list can be used, and Enter in the panel queries, only while browsing.
    void setBrowsing(bool browsing);
    bool isBrowsing() const { return m_browsing; }
    // Commands of the window offered in the list's context menu.
    void setContextActions(const QList<QAction*>& actions);
    // Renames captions and list titles by the firm's field words.
    void applyFieldCaptions();
    void restoreLayout(const QString& windowName);
    void saveLayout(const QString& windowName);
    DataGrid* grid() const { return m_grid; }

    // The conditions the panel's controls state now (without the first-list filter).
    NoteListConditions conditions() const;
    // "清空条件": every text box, drop-down and status box; dates and periods stay.
    void clearConditions();
    // Checks a period item of the delivery-date (or make-date) menu and sets its dates.
    void choosePeriod(bool orderDate, NotePeriod period, const QDate& today = QDate::currentDate());
    NotePeriod period(bool orderDate) const;
    // The customer and product drop-downs read their rows (done on first focus).
    void loadLookups();
    // The statement the customer drop-downs read, by the operator's flags.
    QString customerLookupSql() const;

Q_SIGNALS:
    void currentNoteChanged(const QString& code);
    void rowActivated();
    void advancedFindClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PeriodPair {
        QDateEdit* from = nullptr;
        QDateEdit* to = nullptr;
        QToolButton* button = nullptr;
        QActionGroup* group = nullptr;
        QMap<NotePeriod, QAction*> items;
    };

    QWidget* buildQueryPanel();
    void buildPeriodPair(PeriodPair& pair, const QString& prefix);
    void buildGrid();
    void buildLayoutMenu();
    void watchForEnter(QWidget* control);
    // Runs `conditions` into the list and its footers; false after a message.
    bool execute(const NoteListConditions& conditions);
    void updateFooters();
    void widenNumberColumn();
    void sortByColumn(int column);
    void emitCurrent();
    bool locate(const QString& code);

    Services& m_services;
    QGroupBox* m_queryBox = nullptr;
    PeriodPair m_orderDates;
    PeriodPair m_makeDates;
    QLineEdit* m_code = nullptr;
    LookupCombo* m_clientCode = nullptr;
    LookupCombo* m_clientName = nullptr;
    QLineEdit* m_tel = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_contact = nullptr;
    QLineEdit* m_handMan = nullptr;
    QLineEdit* m_itemCode = nullptr;
    LookupCombo* m_itemName = nullptr;
    QLineEdit* m_spec = nullptr;
    QLineEdit* m_color = nullptr;
    QList<QCheckBox*> m_statusBoxes; // printed, signed back, paid, void
    QLabel* m_advanced = nullptr;
    QTabWidget* m_tabs = nullptr;
    DataGrid* m_grid = nullptr;
    LazySqlModel* m_model = nullptr;

    NoteListConditions m_lastConditions;
    bool m_hasRun = false;
    bool m_browsing = true;
    bool m_quiet = false;
    bool m_lookupsLoaded = false;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    NoteListColors m_colors;
    QString m_layoutSection;
    QList<QAction*> m_contextActions;
    QHash<QObject*, QString> m_designCaptions;
    QHash<QString, QString> m_designTitles;
};

} // namespace qm

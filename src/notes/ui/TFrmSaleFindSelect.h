#pragma once

#include "notes/NoteFinder.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace qm {

class Services;

// "查找选择": the notes of a period, a find over one of five header fields,
// and the chosen number handed to a box of the batch-printing window.
// Target 1 and 2 put the number into `box` and close; target 3 adds it to
// the list in `box` and stays open; any other target chooses nothing.
class TFrmSaleFindSelect : public QDialog {
    Q_OBJECT
public:
    TFrmSaleFindSelect(Services& services, int target, QLineEdit* box, QWidget* parent = nullptr);

    QLineEdit* valueBox() const { return m_value; }
    QComboBox* fieldBox() const { return m_field; }
    QCheckBox* ignoreCaseBox() const { return m_ignoreCase; }
    QRadioButton* kindButton(FindKind kind) const;
    QTableWidget* grid() const { return m_grid; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }

    // Reads the list again for the two dates as they stand.
    void reload();
    // A period item: sets the dates and reads the list again.
    void applyPeriod(NotePeriod period);
    void findFirst();
    void findNext();
    // "&OK", double-click, Enter or space in the grid.
    void choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FindQuery query() const;
    QStringList fieldTexts() const;
    void showOutcome(const FindOutcome& outcome);

    Services& m_services;
    int m_target;
    QLineEdit* m_box;
    QList<NoteFinderRow> m_rows;
    QLineEdit* m_value;
    QCheckBox* m_ignoreCase;
    QRadioButton* m_exact;
    QRadioButton* m_startsWith;
    QRadioButton* m_contains;
    QComboBox* m_field;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QToolButton* m_period;
    QTableWidget* m_grid;
};

} // namespace qm

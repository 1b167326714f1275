#pragma once

#include "printing/NoteTemplateStore.h"
#include "printing/ReportCondition.h"
#include "printing/ui/TemplateChoiceBox.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {

class ListPrintCommands;
class NotePrinting;
class Services;
class TFrmCustomerSelect;

// "批量打印对账单": the statements of every customer or of chosen customers
// for a period, through one statement template into one preview.
class TFrmBatchPrintAccount : public QDialog {
    Q_OBJECT
public:
    // `start`: the dates and the status box of the window it is opened from.
    TFrmBatchPrintAccount(NotePrinting& printing, const ReportCondition& start, QWidget* parent = nullptr);

    QComboBox* templateBox() const { return m_template; }
    QRadioButton* allMode() const { return m_allMode; }
    QRadioButton* chosenMode() const { return m_chosenMode; }
    QLineEdit* customerBox() const { return m_customers; }
    QDateEdit* fromBox() const { return m_from; }
    QDateEdit* toBox() const { return m_to; }
    QComboBox* periodBox() const { return m_period; }
    QCheckBox* printedBox() const { return m_printed; }
    QCheckBox* signedBox() const { return m_signed; }
    QCheckBox* paidBox() const { return m_paid; }
    QCheckBox* hidePricesBox() const { return m_hidePrices; }

    // The customer picker once it is made (default: shown modally).
    void setPickerShown(std::function<int(TFrmCustomerSelect&)> shown) { m_pickerShown = std::move(shown); }

    // "确定(&O)".
    void confirm();
    // The pick button: chosen customers are added to the box.
    void pickCustomers();

private:
    void applyMode();
    ReportStatus status() const;

    NotePrinting& m_printing;
    ReportCondition m_start;
    TemplateChoiceBox* m_template;
    QRadioButton* m_allMode;
    QRadioButton* m_chosenMode;
    QGroupBox* m_customerGroup;
    QLineEdit* m_customers;
    QPushButton* m_pick;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_period;
    QCheckBox* m_printed;
    QCheckBox* m_signed;
    QCheckBox* m_paid;
    QCheckBox* m_hidePrices;
    std::function<int(TFrmCustomerSelect&)> m_pickerShown;
};

// Opens "批量打印对账单" modally from the statistics window, with that
// window's dates and status box; nothing opens without the company's
// template file.
void ShowBatchStatements(QWidget* parent, NotePrinting& printing, const ReportCondition& start);
// The same for a window that received the list printing commands: the main
// window lends the note printing service through them.
void ShowBatchStatements(QWidget* parent, Services& services, ListPrintCommands* printing,
                         const ReportCondition& start);

} // namespace qm

#pragma once

#include "notes/NotePrintCommands.h"
#include "printing/NoteTemplateStore.h"
#include "printing/ui/TemplateChoiceBox.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QGroupBox;
class QLabel;

namespace qm {

class NotePrinting;
class TFrmSaleFindSelect;

// "批量打印": a range or a list of delivery notes through one note template
// into one preview.
class TFrmBatchPrint : public QDialog {
    Q_OBJECT
public:
    // `currentCode`: the note the note window shows, in both range boxes;
    // `marked` refreshes that window once a print marked notes.
    TFrmBatchPrint(NotePrinting& printing, const QString& currentCode, NotePrintCommands::MarkedHandler marked,
                   QWidget* parent = nullptr);

    QComboBox* templateBox() const { return m_template; }
    QLineEdit* fromBox() const { return m_from; }
    QLineEdit* toBox() const { return m_to; }
    QLineEdit* listBox() const { return m_list; }
    QRadioButton* rangeMode() const { return m_rangeMode; }
    QRadioButton* listMode() const { return m_listMode; }
    QCheckBox* hidePricesBox() const { return m_hidePrices; }
    QCheckBox* blankBox() const { return m_blank; }
    QCheckBox* blankNumbersBox() const { return m_blankNumbers; }
    QSpinBox* copiesBox() const { return m_copies; }

    // The finder once it is made, with its target (default: shown modally).
    void setFinderShown(std::function<void(TFrmSaleFindSelect&)> shown) { m_finderShown = std::move(shown); }

    // "确定(&O)".
    void confirm();
    // A pick button: the finder for the start (1), end (2) or list (3) box.
    void pick(int target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyMode();

    NotePrinting& m_printing;
    QString m_currentCode;
    NotePrintCommands::MarkedHandler m_marked;
    TemplateChoiceBox* m_template;
    QRadioButton* m_rangeMode;
    QRadioButton* m_listMode;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLineEdit* m_list;
    QPushButton* m_pickFrom;
    QPushButton* m_pickTo;
    QPushButton* m_pickList;
    QCheckBox* m_hidePrices;
    QGroupBox* m_modeGroup;
    QGroupBox* m_rangeGroup;
    QGroupBox* m_listGroup;
    QCheckBox* m_blank;
    QCheckBox* m_blankNumbers;
    QLabel* m_copiesLabel;
    QSpinBox* m_copies;
    std::function<void(TFrmSaleFindSelect&)> m_finderShown;
};

} // namespace qm

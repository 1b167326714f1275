#pragma once

#include "notes/NoteBatch.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

namespace qm {

class Services;

// "批量处理": one mark (or the deletion) for every note of the note list or
// the selected ones.
class TFrmFinalGoodsBatch : public QDialog {
    Q_OBJECT
public:
    struct Scope {
        std::function<QStringList()> everyNote; // every note the list's conditions find
        std::function<QStringList()> selected;  // the selected notes, the current one included
    };
    TFrmFinalGoodsBatch(Services& services, Scope scope, bool deletionAllowed, const QString& windowCaption,
                        QWidget* parent = nullptr);

    QComboBox* actionBox() const { return m_action; }
    QRadioButton* everyNoteButton() const { return m_every; }
    // Whether a run changed anything (the list is read again then).
    bool ran() const { return m_ran; }

private:
    void run();

    Services& m_services;
    Scope m_scope;
    QString m_windowCaption;
    QComboBox* m_action;
    QRadioButton* m_every;
    QRadioButton* m_selected;
    bool m_ran = false;
};

// "批量回单录入": note numbers typed or scanned, then all signed back.
class TFrmBatchBack : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBatchBack(Services& services, QWidget* parent = nullptr);

    QLineEdit* numberBox() const { return m_number; }
    QDateEdit* dateBox() const { return m_date; }
    QTreeWidget* list() const { return m_list; }

    // Enter in the number box; false when the number was refused.
    bool takeNumber();
    void removeSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirm();

    Services& m_services;
    QLineEdit* m_number;
    QDateEdit* m_date;
    QTreeWidget* m_list;
};

} // namespace qm

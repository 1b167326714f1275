#pragma once

#include <QGroupBox>
#include <QHash>
#include <QSqlRecord>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace qm {

class Database;
class LookupCombo;
class NoteHeader;
struct CustomerRow;
struct NoteEditorSettings;
struct NoteSettings;

// The header box "送货单" of the note window: one box per header field,
// each named after its column. It shows a header and reports what the
// operator typed or chose; the window stores it into the note.
class NoteHeaderBox : public QGroupBox {
    Q_OBJECT
public:
    explicit NoteHeaderBox(QWidget* parent = nullptr);

    // Shows the header's values (money by the note's money format).
    void showHeader(const NoteHeader& header, const NoteSettings& settings);
    // Edit mode: the typing boxes become writable; the number box enabled as told.
    void setEditing(bool editing);
    void setCodeEnabled(bool enabled);

    // The customer drop-downs list these customers.
    void setCustomers(const std::vector<CustomerRow>& customers);
    // Whether the customer drop-downs open and complete as the operator types.
    void setLookups(const NoteEditorSettings& settings);
    // A pick list's values, for the drop-down of `column`.
    void setPickList(const QString& column, const QStringList& values);

    // Stores every box whose text differs from `header` through `store`:
    // what the operator typed but has not yet left.
    void flush(const NoteHeader& header, const std::function<void(const QString&, const QVariant&)>& store);

    // The text a box holds now; "" for an unknown column.
    QString boxText(const QString& column) const;
    QWidget* box(const QString& column) const;
    QLabel* label(const QString& column) const;
    QList<QLabel*> labels() const;
    void focusBox(const QString& column);

Q_SIGNALS:
    // The operator left a box with a changed value.
    void fieldEdited(const QString& column, const QVariant& value);
    // A customer of the list was chosen in the code or name box.
    void customerChosen(const QSqlRecord& customer);
    // "客户选择" or a double click on a customer box while editing.
    void customerPickRequested();
    // The payment box got the focus: its list is read again.
    void paymentFocused();
    // Enter in the last box: the operator goes on to the lines.
    void walkedPastEnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addBox(const QString& column, const QString& caption, QWidget* box);
    void watch(const QString& column, QWidget* box);
    void commit(const QString& column);
    void setBoxText(const QString& column, const QString& text);
    QString valueText(const NoteHeader& header, const QString& column, const NoteSettings* settings) const;

    bool m_editing = false;
    bool m_showing = false;
    QHash<QString, QWidget*> m_boxes;  // lower-case column → box
    QHash<QString, QLabel*> m_labels;
    QHash<QString, QString> m_shown;   // lower-case column → text last shown
    QStringList m_order;               // columns in focus order
    LookupCombo* m_clientCode = nullptr;
    LookupCombo* m_clientName = nullptr;
    QToolButton* m_pickCustomer = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QDateEdit* m_orderDate = nullptr;
};

} // namespace qm

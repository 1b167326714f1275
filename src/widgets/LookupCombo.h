#pragma once

#include <QComboBox>
#include <QSqlRecord>
#include <QVariantList>

class QTableView;

namespace qm {

class Database;
class LookupFilter;
class LookupModel;

// An editable combo box that chooses a row from a multi-column pop-up
// (code | name | mnemonic code). Typing filters the pop-up to the rows whose
// match fields contain the text, without case; Up/Down move in it, Enter or
// Tab choose the highlighted row, Esc closes it. With keepTypedText, text
// that matches no row stays as typed (pick lists that grow from use);
// otherwise leaving the box puts back the last chosen text.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
    };

    explicit LookupCombo(QWidget* parent = nullptr);
    ~LookupCombo() override;

    // The rows to choose from; replaces the previous ones.
    void setRows(const QStringList& fields, const QList<QVariantList>& rows);
    void setRecords(const QList<QSqlRecord>& records);
    // Reads the rows of a statement. Throws DbError.
    void loadQuery(Database& db, const QString& sql, const QVariantList& params = {});
    // Titles of the pop-up's columns, by field; fields not listed are hidden.
    void setColumns(const QList<Column>& columns);
    // The field whose value the box shows once a row is chosen.
    void setDisplayField(const QString& field);
    QString displayField() const { return m_displayField; }
    // The fields type-ahead looks in; every shown column when empty.
    void setMatchFields(const QStringList& fields);
    void setKeepTypedText(bool keep) { m_keepTypedText = keep; }
    bool keepTypedText() const { return m_keepTypedText; }
    // Rows the pop-up shows before it scrolls.
    void setPopupRows(int rows) { m_popupRows = qMax(1, rows); }
    // Whether typing opens the pop-up at once (on by default). Off, the text
    // still chooses its row when the box is left, and Down, Alt+Down or F4
    // open the list on what was typed.
    void setOpenOnTyping(bool open) { m_openOnTyping = open; }
    bool opensOnTyping() const { return m_openOnTyping; }
    // Whether typing completes the text with the first row (in pop-up
    // order) whose display field starts with it; the added part is selected,
    // so the next key replaces it and Backspace removes it.
    void setCompleteOnTyping(bool complete) { m_completeOnTyping = complete; }
    bool completesOnTyping() const { return m_completeOnTyping; }

    QString text() const;
    // Sets the text without choosing a row.
    void setText(const QString& text);
    // The chosen row; empty when the text was typed or edited since.
    QSqlRecord chosenRecord() const { return m_chosen; }
    bool hasChosen() const { return !m_chosen.isEmpty(); }
    QVariant chosenValue(const QString& field) const { return m_chosen.value(field); }
    // Chooses the first row whose field equals value, without signals.
    bool selectValue(const QString& field, const QVariant& value);
    // What leaving the box does: typed text equal to a row's display or match
    // field (a code, a name, a mnemonic) chooses that row and shows its
    // display value; other text stays or goes back as keepTypedText says.
    // For callers that take the text before the box is left.
    void settle();

    void showPopup() override;
    void hidePopup() override;
    bool isPopupVisible() const;
    QTableView* popupView() const { return m_popup; }
    // Rows the pop-up lists now (after type-ahead).
    int popupRowCount() const;
    // The row the pop-up highlights, as a record; empty when none.
    QSqlRecord highlightedRecord() const;

Q_SIGNALS:
    // The user chose a row (Enter, Tab, click, or typed text equal to a row's).
    void chosen(const QSqlRecord& record);
    // The user left typed text that matches no row (keepTypedText only).
    void textKept(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextEdited(const QString& text);
    // Completes `typed` in the box; the filter row completed to, or -1.
    int complete(const QString& typed);
    void openPopup(bool selectFirst);
    void placePopup();
    void moveHighlight(int delta);
    void chooseSourceRow(int row);
    // The row whose display or match field equals the text, without case.
    int exactRow(const QString& text) const;
    QList<int> matchColumns() const;

    LookupModel* m_model;
    LookupFilter* m_filter;
    QTableView* m_popup;
    QString m_displayField;
    QStringList m_matchFields;
    QList<Column> m_columns;
    QSqlRecord m_chosen;
    QString m_chosenText;
    bool m_keepTypedText = false;
    bool m_openOnTyping = true;
    bool m_completeOnTyping = false;
    bool m_deleting = false; // the edit came from Backspace or Delete: nothing to complete
    int m_popupRows = 10;
};

// Where a pop-up of size `wanted` opens for a box at `anchor` (global
// coordinates): below it, or above when only that fits or there is more room
// there, and always inside `area` (the screen's available geometry), cut to
// it when it is larger.
QRect PopupGeometry(const QRect& anchor, const QSize& wanted, const QRect& area);

} // namespace qm

/*
 * Turns an editable combo box into a row picker: rows live in a LookupModel, a LookupFilter above
 * it narrows and ranks them by the typed text, and a separate Qt::Popup table view shows the
 * filtered rows under the box. Keystrokes from the line edit, the box and the pop-up all pass
 * through eventFilter, which moves the highlight, chooses a row, or settles the text. Choosing a
 * row fills m_chosen and m_chosenText; any edit clears m_chosen, and settle decides on focus-out,
 * Enter or Tab whether typed text picks a row, stays, or is replaced by the last chosen text.
 * setRows reapplies the stored columns, so columns may be set before or after the rows.
 */
#include "widgets/LookupCombo.h"

#include "store/Database.h"
#include "widgets/LookupModel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSqlField>
#include <QSqlQuery>
#include <QTableView>

#include <utility>

namespace qm {

LookupCombo::LookupCombo(QWidget* parent)
    : QComboBox(parent), m_model(new LookupModel(this)), m_filter(new LookupFilter(this)), m_popup(new QTableView(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The combo's own list stays empty: every row is shown by our pop-up,
    // and the line edit must not complete by itself.
    lineEdit()->setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    // The keyboard reaches the box itself when it has the focus; the combo
    // hands typing to its line edit past the filters, so the box's own keys
    // are watched here too.
    installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &LookupCombo::onTextEdited);

    m_filter->setSourceModel(m_model);
    m_filter->sort(0);

    m_popup->setWindowFlags(Qt::Popup);
    m_popup->setObjectName(QStringLiteral("LookupPopup"));
    m_popup->setModel(m_filter);
    m_popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_popup->setSelectionMode(QAbstractItemView::SingleSelection);
    m_popup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_popup->setFocusPolicy(Qt::NoFocus);
    m_popup->setWordWrap(false);
    m_popup->verticalHeader()->hide();
    m_popup->verticalHeader()->setDefaultSectionSize(m_popup->fontMetrics().height() + 6);
    m_popup->horizontalHeader()->setHighlightSections(false);
    m_popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_popup->installEventFilter(this);
    m_popup->viewport()->installEventFilter(this);
    // Clicks arrive as filter indexes; mapping to the source row is needed because the filter
    // reorders and drops rows.
    connect(m_popup, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            chooseSourceRow(m_filter->mapToSource(index).row());
    });
}

LookupCombo::~LookupCombo() = default;

void LookupCombo::setRows(const QStringList& fields, const QList<QVariantList>& rows)
{
    m_model->setRows(fields, rows);
    // The first field becomes the display field only when none was set, so an earlier
    // setDisplayField survives new rows.
    if (m_displayField.isEmpty() && !fields.isEmpty())
        m_displayField = fields.first();
    // Reapplies the stored columns to the new fields, since hidden state, titles and widths are
    // kept per column index.
    setColumns(m_columns);
}

void LookupCombo::setRecords(const QList<QSqlRecord>& records)
{
    QStringList fields;
    // Field names come from the first record only; later records are read by those names, so a
    // record lacking one yields an invalid value there.
    if (!records.isEmpty())
        for (int i = 0; i < records.first().count(); ++i)
            fields << records.first().fieldName(i);
    QList<QVariantList> rows;
    for (const QSqlRecord& r : records) {
        QVariantList values;
        for (const QString& f : fields)
            values << r.value(f);
        rows << values;
    }
    setRows(fields, rows);
}

void LookupCombo::loadQuery(Database& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db.query(sql, params);
    const QSqlRecord shape = q.record();
    QStringList fields;
    for (int i = 0; i < shape.count(); ++i)
        fields << shape.fieldName(i);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList values;
        for (int i = 0; i < shape.count(); ++i)
            values << q.value(i);
        rows << values;
    }
    setRows(fields, rows);
}

void LookupCombo::setColumns(const QList<Column>& columns)
{
    m_columns = columns;
    const QStringList fields = m_model->fields();
    QStringList titles;
    for (int i = 0; i < fields.size(); ++i) {
        QString title;
        // With no columns listed every field shows; otherwise a field shows only when some Column
        // names it, compared without case, and takes the last such Column's title.
        bool listed = columns.isEmpty();
        for (const Column& c : columns)
            if (c.field.compare(fields.at(i), Qt::CaseInsensitive) == 0) {
                title = c.title;
                listed = true;
            }
        titles << title;
        m_popup->setColumnHidden(i, !listed);
    }
    m_model->setTitles(titles);
    // Listed order is the pop-up's order.
    QHeaderView* header = m_popup->horizontalHeader();
    // Moves each listed field's section to its list position; names absent from the model give -1
    // and are skipped. Example: columns (name, code) over fields (code, name) move name's section
    // to position 0, then code's to 1.
    for (int pos = 0; pos < columns.size(); ++pos) {
        const int i = m_model->fieldIndex(columns.at(pos).field);
        if (i >= 0)
            header->moveSection(header->visualIndex(i), pos);
    }
    m_filter->setMatchColumns(matchColumns());
    m_popup->resizeColumnsToContents();
    // A little air around the widest cell, and room for short titles.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_popup->setColumnWidth(c, qMax(m_popup->columnWidth(c) + 12, 56));
}

void LookupCombo::setDisplayField(const QString& field)
{
    m_displayField = field;
}

void LookupCombo::setMatchFields(const QStringList& fields)
{
    m_matchFields = fields;
    m_filter->setMatchColumns(matchColumns());
}

QList<int> LookupCombo::matchColumns() const
{
    QList<int> result;
    // Explicit match fields win even when hidden; unknown names are dropped, so a list of only
    // unknown names gives an empty list, which LookupFilter then treats as every column.
    if (!m_matchFields.isEmpty()) {
        for (const QString& f : m_matchFields)
            if (const int i = m_model->fieldIndex(f); i >= 0)
                result << i;
        return result;
    }
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (!m_popup->isColumnHidden(i))
            result << i;
    return result;
}

QString LookupCombo::text() const
{
    return lineEdit()->text();
}

void LookupCombo::setText(const QString& text)
{
    lineEdit()->setText(text);
    // Clearing m_chosen while storing the text as m_chosenText makes settle keep this text on
    // leaving instead of replacing it.
    m_chosen = QSqlRecord();
    m_chosenText = text;
}

bool LookupCombo::selectValue(const QString& field, const QVariant& value)
{
    const int f = m_model->fieldIndex(field);
    for (int row = 0; f >= 0 && row < m_model->rowCount(); ++row)
        if (m_model->value(row, f) == value || m_model->value(row, f).toString() == value.toString()) {
            m_chosen = m_model->record(row);
            m_chosenText = m_chosen.value(m_displayField).toString();
            lineEdit()->setText(m_chosenText);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- pop-up

bool LookupCombo::isPopupVisible() const
{
    return m_popup->isVisible();
}

int LookupCombo::popupRowCount() const
{
    return m_filter->rowCount();
}

QSqlRecord LookupCombo::highlightedRecord() const
{
    const QModelIndex index = m_popup->currentIndex();
    return index.isValid() ? m_model->record(m_filter->mapToSource(index).row()) : QSqlRecord();
}

void LookupCombo::showPopup()
{
    // The arrow and F4 list every row, the chosen one highlighted.
    m_filter->setText(QString());
    openPopup(false);
    if (hasChosen()) {
        const int f = m_model->fieldIndex(m_displayField);
        for (int row = 0; row < m_filter->rowCount(); ++row)
            if (m_filter->index(row, f).data().toString() == m_chosenText) {
                m_popup->setCurrentIndex(m_filter->index(row, 0));
                break;
            }
    }
}

void LookupCombo::hidePopup()
{
    m_popup->hide();
}

void LookupCombo::openPopup(bool selectFirst)
{
    if (m_filter->rowCount() == 0) {
        m_popup->hide();
        return;
    }
    // Typing passes true so the best-ranked row is highlighted; otherwise a still-valid highlight
    // is kept.
    if (selectFirst || !m_popup->currentIndex().isValid())
        m_popup->setCurrentIndex(m_filter->index(0, 0));
    placePopup();
    if (!m_popup->isVisible())
        m_popup->show();
    m_popup->scrollTo(m_popup->currentIndex());
}

void LookupCombo::placePopup()
{
    // Width is the frame plus every visible column, plus a scroll bar when more rows match than
    // m_popupRows, and never narrower than the box.
    int width = 2 * m_popup->frameWidth();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_popup->isColumnHidden(c))
            width += m_popup->columnWidth(c);
    const int rows = qMin(m_filter->rowCount(), m_popupRows);
    if (m_filter->rowCount() > rows)
        width += m_popup->verticalScrollBar()->sizeHint().width();
    width = qMax(width, this->width());
    const int height = rows * m_popup->verticalHeader()->defaultSectionSize() +
                       m_popup->horizontalHeader()->sizeHint().height() + 2 * m_popup->frameWidth();

    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* s = screen();
    m_popup->setGeometry(s ? PopupGeometry(anchor, QSize(width, height), s->availableGeometry())
                           : QRect(anchor.bottomLeft() + QPoint(0, 1), QSize(width, height)));
    // A list cut to the screen scrolls sideways rather than hiding columns.
    m_popup->setHorizontalScrollBarPolicy(m_popup->width() < width ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

QRect PopupGeometry(const QRect& anchor, const QSize& wanted, const QRect& area)
{
    const int below = area.y() + area.height() - (anchor.y() + anchor.height());
    const int above = anchor.y() - area.y();
    // Below the box, unless it fits only above or there is more room there.
    const bool down = wanted.height() <= below || (wanted.height() > above && below >= above);
    const int height = qMin(wanted.height(), qMax(0, down ? below : above));
    const int width = qMin(wanted.width(), area.width());
    const int y = down ? anchor.y() + anchor.height() : anchor.y() - height;
    // qBound keeps the pop-up inside the area horizontally; with area x 0 width 1920, width 400
    // and anchor x 1800, x becomes 1520.
    const int x = qBound(area.x(), anchor.x(), area.x() + area.width() - width);
    return QRect(x, y, width, height);
}

void LookupCombo::moveHighlight(int delta)
{
    // The first Down on a closed pop-up only opens it, keeping any highlight, instead of also
    // moving.
    if (!isPopupVisible()) {
        openPopup(false);
        return;
    }
    const int count = m_filter->rowCount();
    if (count == 0)
        return;
    const int current = m_popup->currentIndex().isValid() ? m_popup->currentIndex().row() : -1;
    // No highlight counts as -1, so Down lands on row 0; the result is clamped, so PageDown from
    // row 5 of 12 with 10 pop-up rows stops at row 11.
    const int row = qBound(0, current + delta, count - 1);
    m_popup->setCurrentIndex(m_filter->index(row, 0));
    m_popup->scrollTo(m_popup->currentIndex());
}

// ---------------------------------------------------------------- choosing

void LookupCombo::onTextEdited(const QString& text)
{
    // Any edit drops the chosen row, so hasChosen stays false until a row is chosen again.
    m_chosen = QSqlRecord();
    m_filter->setText(text);
    if (text.isEmpty()) {
        hidePopup();
        return;
    }
    // m_deleting is set by eventFilter on the key press that precedes this signal; reading it
    // resets it, so only the edit caused by Backspace or Delete skips completion, which would
    // otherwise re-add the selected text just removed.
    const bool deleting = std::exchange(m_deleting, false);
    const int completed = m_completeOnTyping && !deleting ? complete(text) : -1;
    // With opening on typing off, the list still refilters and, if already open, follows the text.
    if (!m_openOnTyping && !isPopupVisible())
        return;
    openPopup(true);
    if (completed >= 0)
        m_popup->setCurrentIndex(m_filter->index(completed, 0));
}

int LookupCombo::complete(const QString& typed)
{
    const int d = m_model->fieldIndex(m_displayField);
    if (d < 0)
        return -1;
    for (int row = 0; row < m_filter->rowCount(); ++row) {
        const QString value = m_filter->index(row, d).data().toString();
        // Only longer values complete; e.g. typed "ab" and value "Abc" set the text to "abc" with
        // "c" selected, keeping the lowercase typed part.
        if (value.size() > typed.size() && value.startsWith(typed, Qt::CaseInsensitive)) {
            // What the operator typed stays as typed; only the rest is added.
            lineEdit()->setText(typed + value.mid(typed.size()));
            lineEdit()->setSelection(typed.size(), value.size() - typed.size());
            return row;
        }
    }
    return -1;
}

void LookupCombo::chooseSourceRow(int row)
{
    hidePopup();
    m_chosen = m_model->record(row);
    m_chosenText = m_chosen.value(m_displayField).toString();
    lineEdit()->setText(m_chosenText);
    // The text is set before the signal, so handlers see the chosen display value in the box.
    Q_EMIT chosen(m_chosen);
}

int LookupCombo::exactRow(const QString& text) const
{
    if (text.isEmpty())
        return -1;
    QList<int> columns = matchColumns();
    // The display field is always searched as well as the match columns; source rows are scanned
    // in source order and the first hit wins, whether or not the filter shows it.
    if (const int d = m_model->fieldIndex(m_displayField); d >= 0 && !columns.contains(d))
        columns << d;
    for (int row = 0; row < m_model->rowCount(); ++row)
        for (int c : columns)
            if (m_model->value(row, c).toString().compare(text, Qt::CaseInsensitive) == 0)
                return row;
    return -1;
}

void LookupCombo::settle()
{
    const QString typed = text();
    if (hasChosen() || typed == m_chosenText)
        return;
    const int row = exactRow(typed);
    if (row >= 0) {
        chooseSourceRow(row);
        return;
    }
    if (typed.isEmpty() || m_keepTypedText) {
        m_chosenText = typed;
        if (!typed.isEmpty())
            Q_EMIT textKept(typed);
        return;
    }
    // No match and typed text not kept: the last chosen or set text comes back.
    lineEdit()->setText(m_chosenText);
}

bool LookupCombo::eventFilter(QObject* watched, QEvent* event)
{
    const bool fromPopup = watched == m_popup || watched == m_popup->viewport();
    if (fromPopup) {
        // While the pop-up is open it receives the keyboard; the typing
        // belongs to the box.
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::ShortcutOverride:
            // Forwarding to the line edit brings the key back through this filter as watched ==
            // lineEdit(), where the navigation keys are handled; unhandled keys then edit the
            // text.
            QApplication::sendEvent(lineEdit(), event);
            return true;
        default:
            return QComboBox::eventFilter(watched, event);
        }
    }
    if (watched != lineEdit() && watched != this)
        return QComboBox::eventFilter(watched, event);
    if (watched == this && event->type() != QEvent::KeyPress)
        return QComboBox::eventFilter(watched, event);

    if (event->type() == QEvent::FocusOut) {
        // Opening the pop-up moves focus with PopupFocusReason; that must not settle or close, or
        // the list would shut as soon as it opened.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            hidePopup();
            settle();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool open = isPopupVisible();
    m_deleting = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    switch (key->key()) {
    case Qt::Key_Down:
        // Alt+Down lists every row like the arrow; plain Down opens on the typed filter or moves
        // down.
        if (key->modifiers() & Qt::AltModifier) {
            showPopup();
            return true;
        }
        moveHighlight(1);
        return true;
    case Qt::Key_Up:
        if (!open)
            return false;
        moveHighlight(-1);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (!open)
            return false;
        moveHighlight(key->key() == Qt::Key_PageDown ? m_popupRows : -m_popupRows);
        return true;
    case Qt::Key_Escape:
        if (!open)
            return false;
        hidePopup();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (open && m_popup->currentIndex().isValid()) {
            chooseSourceRow(m_filter->mapToSource(m_popup->currentIndex()).row());
            return true;
        }
        hidePopup();
        settle();
        return false; // Enter then moves on as everywhere else
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab chooses like Enter but is never consumed, so the focus still moves to the next
        // widget.
        if (open && m_popup->currentIndex().isValid())
            chooseSourceRow(m_filter->mapToSource(m_popup->currentIndex()).row());
        else {
            hidePopup();
            settle();
        }
        return false; // and the focus moves on
    default:
        return false;
    }
}

} // namespace qm

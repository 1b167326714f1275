/*
 * Builds the note header as a grid of labelled boxes, one per header column. Boxes are kept in
 * m_boxes and m_labels under the lower-cased column name, and m_order holds the columns in layout
 * order. showHeader writes a NoteHeader into the boxes while m_showing is set and records each
 * box's resulting text in m_shown. commit, reached from editingFinished, activated, focus-out and
 * Enter, emits fieldEdited only when a box's text differs from m_shown; flush does the same for
 * every box through a callback. setEditing toggles read-only state, leaving computed columns
 * read-only. The event filter on every box turns Enter into a walk to the next editable box and a
 * double click on a customer box into a pick request.
 */
#include "notes/ui/NoteHeaderBox.h"
#include "core/DateDisplay.h"

#include "core/NumberFormat.h"
#include "notes/CustomerFill.h"
#include "notes/NoteEditorSettings.h"
#include "notes/NoteNumberWidth.h"
#include "notes/NoteRecord.h"
#include "notes/NoteSettings.h"
#include "widgets/LookupCombo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace qm {

namespace {

// Money columns are right-aligned and, when valueText has settings, shown in the setting's money
// format.
const QStringList& moneyColumns()
{
    static const QStringList columns = {QStringLiteral("Total"), QStringLiteral("fYHMoney"), QStringLiteral("fYSMoney"),
                                        QStringLiteral("fYFMoney"), QStringLiteral("fWSMoney")};
    return columns;
}

// Boxes that stay read-only in edit mode too: the note computes them.
const QStringList& computedColumns()
{
    static const QStringList columns = {QStringLiteral("Total"), QStringLiteral("fYSMoney"),
                                        QStringLiteral("fWSMoney"), QStringLiteral("skrq")};
    return columns;
}

// The match ignores case, so "total" and "Total" are both computed. Computed columns are never
// committed, flushed or reached by the Enter walk.
bool isComputed(const QString& column)
{
    return computedColumns().contains(column, Qt::CaseInsensitive);
}

// NoInsert keeps typed text in the edit without adding it to the items; setPickList supplies the
// items.
QComboBox* pickBox()
{
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace

NoteHeaderBox::NoteHeaderBox(QWidget* parent) : QGroupBox(QStringLiteral("送货单"), parent)
{
    setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    // Both customer boxes get the same columns and keep what the operator typed. They differ only
    // in the field they display, code or name.
    m_clientCode = new LookupCombo;
    m_clientName = new LookupCombo;
    for (LookupCombo* c : {m_clientCode, m_clientName}) {
        c->setColumns({{QStringLiteral("code"), QStringLiteral("客户编号")},
                       {QStringLiteral("name"), QStringLiteral("客户名称")},
                       {QStringLiteral("spell"), QStringLiteral("助记码")},
                       {QStringLiteral("address"), QStringLiteral("客户地址")},
                       {QStringLiteral("tel"), QStringLiteral("电话")}});
        c->setKeepTypedText(true);
    }
    m_clientCode->setDisplayField(QStringLiteral("code"));
    m_clientName->setDisplayField(QStringLiteral("name"));
    // Without focus, clicking the button leaves the focus in the current box, so no focus-out
    // commit fires. Clicks are ignored unless the note is being edited.
    m_pickCustomer = new QToolButton;
    m_pickCustomer->setObjectName(QStringLiteral("BtnSelectClient"));
    m_pickCustomer->setText(QStringLiteral("…"));
    m_pickCustomer->setToolTip(QStringLiteral("客户选择"));
    m_pickCustomer->setFocusPolicy(Qt::NoFocus);
    connect(m_pickCustomer, &QToolButton::clicked, this, [this] {
        if (m_editing)
            Q_EMIT customerPickRequested();
    });
    m_orderDate = new QDateEdit;
    m_orderDate->setCalendarPopup(true);
    m_orderDate->setDisplayFormat(DateDisplay::shortFormat());
    m_remark = new QPlainTextEdit;
    m_remark->setTabChangesFocus(true);
    // The remark box is three text lines tall.
    m_remark->setFixedHeight(m_remark->fontMetrics().height() * 3);

    auto* codeRow = new QWidget;
    auto* codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->setSpacing(2);
    codeLayout->addWidget(m_clientCode, 1);
    codeLayout->addWidget(m_pickCustomer);

    struct Field {
        const char* column;
        const char* caption;
        QWidget* box;
        int row, col, span;
    };
    // row and col place a field in a three-column logical layout, and span counts logical columns.
    // Each logical column takes two grid columns, label then box: "clientname" (col 1, span 2) has
    // its label at grid column 2 and its box across grid columns 3 to 5.
    const Field fields[] = {
        {"code", "送货单号：", new QLineEdit, 0, 0, 1},
        {"orderdate", "送货日期：", m_orderDate, 0, 1, 1},
        {"payment", "付款方式：", pickBox(), 0, 2, 1},
        {"clientcode", "客户编号：", m_clientCode, 1, 0, 1},
        {"clientname", "客户名称：", m_clientName, 1, 1, 2},
        {"contactman", "联 系 人：", new QLineEdit, 2, 0, 1},
        {"tel", "客户电话：", new QLineEdit, 2, 1, 1},
        {"address", "客户地址：", new QLineEdit, 2, 2, 1},
        {"postname", "托运公司：", pickBox(), 3, 0, 1},
        {"handman", "业务员：", pickBox(), 3, 1, 1},
        {"CarNumber", "送货车号：", pickBox(), 3, 2, 1},
        {"Driver", "送货司机：", pickBox(), 4, 0, 1},
        {"ExpressNo", "货运单号：", new QLineEdit, 4, 1, 1},
        {"ContractNo", "合同号码：", new QLineEdit, 4, 2, 1},
        {"bz", "单据备注：", m_remark, 5, 0, 3},
        {"Total", "单据金额：", new QLineEdit, 6, 0, 1},
        {"fYHMoney", "优惠金额：", new QLineEdit, 6, 1, 1},
        {"fYSMoney", "应收金额：", new QLineEdit, 6, 2, 1},
        {"fYFMoney", "已收金额：", new QLineEdit, 7, 0, 1},
        {"fWSMoney", "应收余额：", new QLineEdit, 7, 1, 1},
        {"skrq", "收款日期：", new QLineEdit, 7, 2, 1},
    };
    for (const Field& f : fields) {
        const QString column = QLatin1String(f.column);
        QWidget* box = f.box;
        // The grid gets the row holding the combo and the pick button. The label's buddy, the
        // object name and m_boxes keep the combo itself.
        if (column == QLatin1String("clientcode"))
            box = codeRow;
        auto* label = new QLabel(QString::fromUtf8(f.caption));
        label->setObjectName(QStringLiteral("lbl_") + column);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(f.box);
        grid->addWidget(label, f.row, f.col * 2);
        grid->addWidget(box, f.row, f.col * 2 + 1, 1, f.span * 2 - 1);
        f.box->setObjectName(column);
        if (moneyColumns().contains(column, Qt::CaseInsensitive))
            if (auto* edit = qobject_cast<QLineEdit*>(f.box))
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The maps are keyed lower-case, while m_order keeps the table's spelling, e.g.
        // "CarNumber", which commit and fieldEdited pass on.
        m_boxes.insert(column.toLower(), f.box);
        m_labels.insert(column.toLower(), label);
        m_order << column;
        watch(column, f.box);
    }
    // Only the box columns (1, 3, 5) stretch; label columns keep their width.
    for (int c = 1; c < 6; c += 2)
        grid->setColumnStretch(c, 1);
    // The number box shows a whole number: its last digits tell notes apart.
    QWidget* number = box(QStringLiteral("code"));
    // Sixteen pixels are added to the measured width of a note number as room for the frame.
    number->setMinimumWidth(NoteNumberTextWidth(number->fontMetrics()) + 16);

    // A choice is forwarded only while editing and not while showHeader or setCustomers is setting
    // the text, so filling the boxes never starts a customer fill.
    connect(m_clientCode, &LookupCombo::chosen, this, [this](const QSqlRecord& r) {
        if (m_editing && !m_showing)
            Q_EMIT customerChosen(r);
    });
    connect(m_clientName, &LookupCombo::chosen, this, [this](const QSqlRecord& r) {
        if (m_editing && !m_showing)
            Q_EMIT customerChosen(r);
    });
    // The name and address boxes show their whole text as hint: they are often longer than the box.
    for (const char* column : {"clientname", "address"}) {
        QWidget* b = box(QLatin1String(column));
        if (auto* combo = qobject_cast<QComboBox*>(b))
            connect(combo, &QComboBox::editTextChanged, combo, [combo](const QString& t) { combo->setToolTip(t); });
        else if (auto* edit = qobject_cast<QLineEdit*>(b))
            connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& t) { edit->setToolTip(t); });
    }
    // The box starts read-only until the window turns editing on.
    setEditing(false);
}

// For a combo, the filter also goes on its line edit, because key and focus events reach that
// inner edit. Combos commit on activated, line edits and date edits on editingFinished. Plain text
// edits and combos also commit on focus-out in eventFilter.
void NoteHeaderBox::watch(const QString& column, QWidget* box)
{
    box->installEventFilter(this);
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        if (combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, [this, column](int) { commit(column); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        connect(edit, &QLineEdit::editingFinished, this, [this, column] { commit(column); });
    } else if (auto* date = qobject_cast<QDateEdit*>(box)) {
        connect(date, &QDateEdit::editingFinished, this, [this, column] { commit(column); });
    }
}

// The column is matched without case; an unknown column gives nullptr.
QWidget* NoteHeaderBox::box(const QString& column) const
{
    return m_boxes.value(column.toLower());
}

QLabel* NoteHeaderBox::label(const QString& column) const
{
    return m_labels.value(column.toLower());
}

QList<QLabel*> NoteHeaderBox::labels() const
{
    return m_labels.values();
}

void NoteHeaderBox::focusBox(const QString& column)
{
    if (QWidget* b = box(column))
        b->setFocus(Qt::OtherFocusReason);
}

// A date box gives its date as yyyy-MM-dd, the same form valueText gives orderdate, so flush and
// commit compare like with like. Any other widget gives an empty string.
QString NoteHeaderBox::boxText(const QString& column) const
{
    QWidget* b = box(column);
    if (auto* combo = qobject_cast<QComboBox*>(b))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(b))
        return edit->text();
    if (auto* date = qobject_cast<QDateEdit*>(b))
        return date->date().toString(Qt::ISODate);
    if (auto* text = qobject_cast<QPlainTextEdit*>(b))
        return text->toPlainText();
    return {};
}

// A line edit's cursor goes to position 0, so a long text shows its start rather than its end.
void NoteHeaderBox::setBoxText(const QString& column, const QString& text)
{
    QWidget* b = box(column);
    if (auto* lookup = qobject_cast<LookupCombo*>(b))
        lookup->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(b))
        combo->setEditText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(b))
        edit->setText(text), edit->setCursorPosition(0);
    else if (auto* date = qobject_cast<QDateEdit*>(b))
        date->setDate(QDate::fromString(text, Qt::ISODate));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(b))
        plain->setPlainText(text);
}

// Returns the text a box should show for the header's value; null gives an empty string. skrq is
// the display date-time with its last three characters dropped. A number without a money format
// uses up to 15 significant digits, so 100.0 gives "100" and 12.5 gives "12.5". flush passes no
// settings and so compares against the unformatted form.
QString NoteHeaderBox::valueText(const NoteHeader& header, const QString& column, const NoteSettings* settings) const
{
    const QVariant v = header.value(column);
    if (v.isNull())
        return {};
    if (column.compare(QLatin1String("orderdate"), Qt::CaseInsensitive) == 0)
        return v.toDateTime().date().toString(Qt::ISODate);
    if (column.compare(QLatin1String("skrq"), Qt::CaseInsensitive) == 0)
        return DateDisplay::dateTime(v.toDateTime()).chopped(3);
    if (header.isNumeric(column)) {
        const double n = v.toDouble();
        if (settings && !settings->moneyFormat.isEmpty() && moneyColumns().contains(column, Qt::CaseInsensitive))
            return FormatNumber(n, settings->moneyFormat);
        return QString::number(n, 'g', 15);
    }
    return v.toString();
}

void NoteHeaderBox::showHeader(const NoteHeader& header, const NoteSettings& settings)
{
    // m_showing keeps commit and the customer signals quiet while the boxes are filled.
    m_showing = true;
    for (const QString& column : m_order) {
        const QString text = valueText(header, column, &settings);
        setBoxText(column, text);
        // m_shown records what the box reads back rather than the text written, so a box that
        // reshapes the text is not later seen as edited.
        m_shown.insert(column.toLower(), boxText(column));
    }
    if (header.value(QStringLiteral("orderdate")).isNull())
        m_orderDate->setSpecialValueText(QStringLiteral(" ")), m_orderDate->setDate(m_orderDate->minimumDate());
    m_showing = false;
}

void NoteHeaderBox::setEditing(bool editing)
{
    m_editing = editing;
    for (const QString& column : m_order) {
        if (column == QLatin1String("code"))
            continue;
        QWidget* b = box(column);
        // Computed columns stay read-only even in edit mode.
        const bool writable = editing && !isComputed(column);
        if (auto* edit = qobject_cast<QLineEdit*>(b))
            edit->setReadOnly(!writable);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(b))
            plain->setReadOnly(!writable);
        else if (auto* combo = qobject_cast<QComboBox*>(b)) {
            // A combo only has its line edit made read-only.
            if (combo->lineEdit())
                combo->lineEdit()->setReadOnly(!writable);
        } else if (auto* date = qobject_cast<QDateEdit*>(b))
            date->setReadOnly(!writable);
    }
    // The number box was skipped above: it is writable exactly while editing, whatever isComputed
    // says.
    if (auto* code = qobject_cast<QLineEdit*>(box(QStringLiteral("code"))))
        code->setReadOnly(!editing);
    m_clientCode->setToolTip(editing ? QStringLiteral("在此选择或双击选择") : QString());
}

void NoteHeaderBox::setCodeEnabled(bool enabled)
{
    box(QStringLiteral("code"))->setEnabled(enabled);
}

void NoteHeaderBox::setCustomers(const std::vector<CustomerRow>& customers)
{
    const QStringList fields = {QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("address"),
                                QStringLiteral("tel"), QStringLiteral("spell")};
    QList<QVariantList> rows;
    rows.reserve(int(customers.size()));
    for (const CustomerRow& c : customers)
        rows.append({c.name, c.code, c.address, c.tel, c.spell});
    // The typed code and name are saved before the rows are replaced and then put back. m_showing
    // stops a chosen signal from this refresh becoming a customer fill.
    m_showing = true;
    const QString code = m_clientCode->text();
    const QString name = m_clientName->text();
    m_clientCode->setRows(fields, rows);
    m_clientName->setRows(fields, rows);
    m_clientCode->setText(code);
    m_clientName->setText(name);
    m_showing = false;
}

void NoteHeaderBox::setLookups(const NoteEditorSettings& settings)
{
    for (LookupCombo* c : {m_clientCode, m_clientName}) {
        // Settings are looked up by object name, i.e. "clientcode" and "clientname" as set in the
        // constructor.
        const NoteEditorSettings::Lookup lookup = settings.lookupFor(c->objectName());
        c->setOpenOnTyping(lookup.openOnTyping);
        c->setCompleteOnTyping(lookup.complete);
    }
}

void NoteHeaderBox::setPickList(const QString& column, const QStringList& values)
{
    // A column that is not a combo is ignored.
    auto* combo = qobject_cast<QComboBox*>(box(column));
    if (!combo)
        return;
    const QString text = combo->currentText();
    // Signals are blocked while items are replaced, and the edit text is put back, so the
    // operator's text survives a refreshed list.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(values);
    combo->setEditText(text);
}

void NoteHeaderBox::commit(const QString& column)
{
    // Nothing is reported while showing, outside edit mode or for computed columns.
    if (m_showing || !m_editing || isComputed(column))
        return;
    const QString text = boxText(column);
    // m_shown is updated before the emit, so the several triggers of one edit (editingFinished,
    // focus-out, Enter) report it once.
    if (text == m_shown.value(column.toLower()))
        return;
    m_shown.insert(column.toLower(), text);
    Q_EMIT fieldEdited(column, text);
}

// Stores every non-computed box whose text differs both from the header's own value and from the
// last reported text. This catches an edit still in a box, e.g. typed and saved without leaving
// it.
void NoteHeaderBox::flush(const NoteHeader& header, const std::function<void(const QString&, const QVariant&)>& store)
{
    for (const QString& column : m_order) {
        if (isComputed(column))
            continue;
        const QString text = boxText(column);
        if (text != valueText(header, column, nullptr) && text != m_shown.value(column.toLower())) {
            m_shown.insert(column.toLower(), text);
            store(column, text);
        }
    }
}

bool NoteHeaderBox::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* w = qobject_cast<QWidget*>(watched);
    // Find the column the watched widget (or its line edit) belongs to.
    QString column;
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it)
        if (it.value() == w || (w && it.value()->isAncestorOf(w)))
            column = it.key();
    if (column.isEmpty())
        return QGroupBox::eventFilter(watched, event);
    const int index = [&] {
        for (int i = 0; i < m_order.size(); ++i)
            if (m_order.at(i).toLower() == column)
                return i;
        return -1;
    }();
    // name is the column as spelled in m_order, which the comparisons below and commit use.
    const QString name = m_order.value(index);

    // paymentFocused is emitted only while editing.
    if (event->type() == QEvent::FocusIn && name == QLatin1String("payment") && m_editing)
        Q_EMIT paymentFocused();
    // Opening a drop-down's pop-up takes the focus for a moment: the operator
    // has not left the box, and storing the half-typed text ("K" of "KH0005")
    // would fill the note from it.
    if (event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Only plain text edits and combos commit here; line edits and date edits rely on
        // editingFinished.
        if (qobject_cast<QPlainTextEdit*>(m_boxes.value(column)) || qobject_cast<QComboBox*>(m_boxes.value(column)))
            commit(name);
    }
    // The double click is consumed so the box does not act on it as well.
    if (event->type() == QEvent::MouseButtonDblClick && m_editing
        && (name == QLatin1String("clientcode") || name == QLatin1String("clientname"))) {
        Q_EMIT customerPickRequested();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Shift+Enter is not handled here and passes on to the box.
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            auto* lookup = qobject_cast<LookupCombo*>(m_boxes.value(column));
            // While the customer list is open, Enter goes to it and chooses the highlighted
            // customer.
            if (lookup && lookup->isPopupVisible())
                return QGroupBox::eventFilter(watched, event); // Enter chooses the highlighted customer
            if (lookup)
                lookup->settle(); // a code, name or mnemonic typed out in full chooses its customer
            commit(name);
            // Enter walks on to the next box that takes input.
            for (int i = 1; i <= m_order.size(); ++i) {
                if (index + i >= m_order.size()) {
                    Q_EMIT walkedPastEnd(); // on to the lines
                    break;
                }
                QWidget* next = m_boxes.value(m_order.at(index + i).toLower());
                if (next->isEnabled() && !isComputed(m_order.at(index + i))) {
                    next->setFocus(Qt::TabFocusReason);
                    if (auto* edit = qobject_cast<QLineEdit*>(next))
                        edit->selectAll();
                    break;
                }
            }
            // Enter is consumed in every case, so a plain Enter never reaches the box or the
            // window's default button.
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace qm

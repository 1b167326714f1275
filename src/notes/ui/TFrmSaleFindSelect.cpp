/*
 * Lets the operator pick a delivery note from those dated in a period and writes its number into a
 * line edit owned by the caller. The constructor builds the search, list and button groups. Then
 * applyPeriod(ThisYear) sets the dates, and reload reads the notes into m_rows and the grid in the
 * same order, so a grid row number indexes m_rows directly. findFirst and findNext give
 * FindFirstNote and FindNextNote the chosen column's texts and the query, and showOutcome selects
 * the found row and shows any message. choose writes the current note's number in the way m_target
 * selects.
 */
#include "notes/ui/TFrmSaleFindSelect.h"

#include "core/DateDisplay.h"
#include "core/Prompter.h"
#include "security/Services.h"
#include "widgets/SafetyNet.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// A grid column's title and its width in pixels.
struct Column {
    const char* title;
    int width;
};
// In the order of the field box: 送货单号, 客户名称, 送货日期, 制单人, 结算方式.
constexpr Column kColumns[] = {{"送货单号", 100}, {"客户名称", 100}, {"送货日期", 80}, {"制单人", 80}, {"结算方式", 65}};

// Gives the text of one note for one field number. The numbers are kColumns' indexes and so also
// the field box's indexes, which fieldTexts passes in directly. Dates go through DateDisplay, so
// matching works on the same text the grid shows. An unknown number gives an empty string.
QString fieldText(const NoteFinderRow& row, int field)
{
    switch (field) {
    case 0: return row.code;
    case 1: return row.clientName;
    case 2: return DateDisplay::date(row.orderDate);
    case 3: return row.userName;
    case 4: return row.payment;
    }
    return {};
}

// Builds a named radio button with its tooltip.
QRadioButton* radio(const QString& text, const QString& hint, const char* name, QWidget* parent)
{
    auto* button = new QRadioButton(text, parent);
    button->setToolTip(hint);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TFrmSaleFindSelect::TFrmSaleFindSelect(Services& services, int target, QLineEdit* box, QWidget* parent)
    : QDialog(parent), m_services(services), m_target(target), m_box(box)
{
    setObjectName(QStringLiteral("FrmSaleFindSelect"));
    setWindowTitle(QStringLiteral("查找选择"));

    auto* valueGroup = new QGroupBox(QStringLiteral("字段值(&V)"), this);
    m_value = new QLineEdit(valueGroup);
    m_value->setObjectName(QStringLiteral("edtValue"));
    m_value->setToolTip(QStringLiteral("输入要查找字段的值"));
    auto* find = new QPushButton(QStringLiteral("查找(&L)"), valueGroup);
    find->setObjectName(QStringLiteral("btnFind"));
    find->setToolTip(QStringLiteral("查找第一条符合条件的记录"));
    find->setAutoDefault(false);
    auto* next = new QPushButton(QStringLiteral("下一个(&N)"), valueGroup);
    next->setObjectName(QStringLiteral("btnNext"));
    next->setToolTip(QStringLiteral("查找下一条符合条件的记录"));
    next->setAutoDefault(false);
    auto* valueLayout = new QHBoxLayout(valueGroup);
    valueLayout->addWidget(m_value, 1);
    valueLayout->addWidget(find);
    valueLayout->addWidget(next);

    auto* kindGroup = new QGroupBox(QStringLiteral("查找类型(&S)"), this);
    m_ignoreCase = new QCheckBox(QStringLiteral("忽略大小写(&C)"), kindGroup);
    m_ignoreCase->setObjectName(QStringLiteral("chkIgnoreCase"));
    m_ignoreCase->setToolTip(QStringLiteral("查找时忽略大小写"));
    // By default case is ignored and a match may be anywhere in the text.
    m_ignoreCase->setChecked(true);
    m_exact = radio(QStringLiteral("精确查找(&E)"), QStringLiteral("查找的内容必须完全相等"), "rbExact", kindGroup);
    m_startsWith = radio(QStringLiteral("起始部份匹配查找(&P)"), QStringLiteral("起始部分与查找内容相等"), "rbStartsWith",
                         kindGroup);
    m_contains = radio(QStringLiteral("模糊查找(&A)"), QStringLiteral("任意部门与查找内容相等"), "rbContains", kindGroup);
    m_contains->setChecked(true);
    auto* kindLayout = new QGridLayout(kindGroup);
    kindLayout->addWidget(m_ignoreCase, 0, 0);
    kindLayout->addWidget(m_exact, 0, 1);
    kindLayout->addWidget(m_startsWith, 1, 0);
    kindLayout->addWidget(m_contains, 1, 1);

    auto* fieldGroup = new QGroupBox(QStringLiteral("字段(&F)"), this);
    m_field = new QComboBox(fieldGroup);
    m_field->setObjectName(QStringLiteral("cbbField"));
    m_field->setToolTip(QStringLiteral("选择要查找的字段"));
    // The field box lists the titles in kColumns order, so its current index is a field number for
    // fieldText.
    for (const Column& c : kColumns)
        m_field->addItem(QString::fromUtf8(c.title));
    auto* fieldLayout = new QHBoxLayout(fieldGroup);
    fieldLayout->addWidget(m_field);

    auto* listGroup = new QGroupBox(QStringLiteral("单据选择列表(&D)"), this);
    m_from = new QDateEdit(listGroup);
    m_from->setObjectName(QStringLiteral("dtpFrom"));
    m_to = new QDateEdit(listGroup);
    m_to->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(DateDisplay::shortFormat());
    }
    m_period = new QToolButton(listGroup);
    m_period->setObjectName(QStringLiteral("btnPeriod"));
    m_period->setText(QStringLiteral("时段选择"));
    m_period->setToolTip(QStringLiteral("点击刷新当前时间段"));
    // MenuButtonPopup splits the button: clicking its face reloads the current dates, and its
    // arrow opens the period menu.
    m_period->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(m_period);
    auto* periods = new QActionGroup(menu);
    for (NotePeriod p : AllNotePeriods()) {
        if (p == NotePeriod::All)
            continue; // the finder always lists a period
        QAction* a = menu->addAction(NotePeriodCaption(p));
        a->setCheckable(true);
        // This year starts checked, matching the period the constructor applies at its end.
        a->setChecked(p == NotePeriod::ThisYear);
        periods->addAction(a);
        // Each period handler is wrapped by SafetyNet::guarded, so a database failure during
        // reload goes to the prompter instead of escaping the slot.
        connect(a, &QAction::triggered, this,
                SafetyNet::guarded(services.prompter(), this, [this, p] { applyPeriod(p); }));
    }
    m_period->setMenu(menu);
    // reload fills the rows; the column count comes from kColumns.
    m_grid = new QTableWidget(0, int(std::size(kColumns)), listGroup);
    m_grid->setObjectName(QStringLiteral("grdNotes"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        m_grid->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::fromUtf8(kColumns[i].title)));
        m_grid->setColumnWidth(i, kColumns[i].width);
    }
    // Keys on the grid go through eventFilter so that Enter and Space choose a note.
    m_grid->installEventFilter(this);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("送货日期："), listGroup));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("至"), listGroup));
    dates->addWidget(m_to);
    dates->addWidget(m_period);
    dates->addStretch();
    auto* listLayout = new QVBoxLayout(listGroup);
    listLayout->addLayout(dates);
    listLayout->addWidget(m_grid, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setAutoDefault(false);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setAutoDefault(false);

    Prompter& prompter = services.prompter();
    connect(find, &QPushButton::clicked, this, [this] { findFirst(); });
    // Enter in the value box finds the first match, just as 查找 does.
    connect(m_value, &QLineEdit::returnPressed, this, [this] { findFirst(); });
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(ok, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    connect(m_period, &QToolButton::clicked, this, SafetyNet::guarded(prompter, this, [this] { reload(); }));

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(valueGroup);
    left->addWidget(fieldGroup);
    top->addLayout(left, 1);
    top->addWidget(kindGroup, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(listGroup, 1);
    layout->addWidget(buttons);
    setFixedSize(600, 540);

    // This year's notes are listed at once. A failure is shown through the prompter and the list
    // stays empty.
    SafetyNet::run(prompter, this, [this] { applyPeriod(NotePeriod::ThisYear); });
}

// Maps a FindKind to its radio button; a value outside the three cases falls back to the contains
// button.
QRadioButton* TFrmSaleFindSelect::kindButton(FindKind kind) const
{
    switch (kind) {
    case FindKind::Exact: return m_exact;
    case FindKind::StartsWith: return m_startsWith;
    case FindKind::Contains: return m_contains;
    }
    return m_contains;
}

void TFrmSaleFindSelect::applyPeriod(NotePeriod period)
{
    const DateRange range = PeriodRange(period);
    m_from->setDate(range.from);
    m_to->setDate(range.to);
    // The menu item whose caption matches is checked, which keeps the menu right when the period
    // comes from code rather than a click. The action group unchecks the other items.
    for (QAction* a : m_period->menu()->actions())
        if (a->text() == NotePeriodCaption(period))
            a->setChecked(true);
    // Reloads at once, so the list always matches the dates shown.
    reload();
}

void TFrmSaleFindSelect::reload()
{
    // The rows are read before anything is cleared, so when ReadNoteFinderRows throws, m_rows and
    // the grid stay as they were.
    m_rows = ReadNoteFinderRows(m_services.db(), DateRange{m_from->date(), m_to->date()});
    // Setting the count to 0 first deletes every old item before the new rows are made. The grid
    // owns the new items.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < int(std::size(kColumns)); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(fieldText(m_rows.at(r), c)));
    // The first note becomes current, so choose and findNext have a starting row.
    if (!m_rows.isEmpty())
        m_grid->selectRow(0);
}

FindQuery TFrmSaleFindSelect::query() const
{
    FindQuery q;
    q.value = m_value->text();
    q.ignoreCase = m_ignoreCase->isChecked();
    // Exact wins over starts-with, and contains is the fallback when neither is checked.
    q.kind = m_exact->isChecked() ? FindKind::Exact : (m_startsWith->isChecked() ? FindKind::StartsWith : FindKind::Contains);
    return q;
}

QStringList TFrmSaleFindSelect::fieldTexts() const
{
    QStringList texts;
    // One text is made per row of m_rows, in grid order, so an index that FindFirstNote or
    // FindNextNote returns is also a grid row.
    for (const NoteFinderRow& row : m_rows)
        texts << fieldText(row, m_field->currentIndex());
    return texts;
}

void TFrmSaleFindSelect::showOutcome(const FindOutcome& outcome)
{
    // A found row is selected even when there is also a message to show.
    if (outcome.row)
        m_grid->selectRow(*outcome.row);
    if (!outcome.message.isEmpty()) {
        m_services.prompter().inform(this, outcome.message);
        // After a find that matched nothing, the cursor goes back to the value box so the search
        // text can be changed.
        if (outcome.message == kFindNothingMessage)
            m_value->setFocus();
    }
}

void TFrmSaleFindSelect::findFirst()
{
    showOutcome(FindFirstNote(fieldTexts(), query()));
}

void TFrmSaleFindSelect::findNext()
{
    // The search continues from the current grid row, so selecting a row by hand moves where 下一个
    // starts.
    showOutcome(FindNextNote(fieldTexts(), m_grid->currentRow(), query()));
}

void TFrmSaleFindSelect::choose()
{
    const int row = m_grid->currentRow();
    // Nothing happens without rows, a current row or a box to write to.
    if (m_rows.isEmpty() || row < 0 || !m_box)
        return;
    const QString code = m_rows.at(row).code;
    // For targets 1 and 2 the box gets just this number and the dialog closes.
    if (m_target == 1 || m_target == 2) {
        m_box->setText(code);
        accept();
        return;
    }
    // Any target other than 1, 2 or 3 does nothing.
    if (m_target != 3)
        return;
    // Target 3 appends the number to the box's existing text and keeps the dialog open for more
    // picks. AppendChosenNoteNumber gives nothing when the number is already there, and the box is
    // then left unchanged.
    const std::optional<QString> box = AppendChosenNoteNumber(m_box->text(), code);
    if (!box) {
        m_services.prompter().inform(this, kAlreadyChosenMessage);
        return;
    }
    m_box->setText(*box);
}

bool TFrmSaleFindSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return, Enter and Space on the grid choose the current note and are consumed there.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qm

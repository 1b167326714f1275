/*
 * Builds the note list: a query panel of date ranges, text boxes, customer and product drop-downs
 * and status boxes, above a tab holding a grid on a model that reads rows in chunks. conditions()
 * gathers the panel into a NoteListConditions. execute() turns that into a statement, loads it,
 * fills the footers from a separate totals query, picks the first row and emits currentNoteChanged
 * once. Refresh, sort and locate reuse the model's statement and parameters, and m_quiet keeps the
 * grid's row changes silent while any of them reloads. The file also colours rows by status flag,
 * renames captions from the custom field words, and saves or restores the grid layout under the
 * window's section.
 */
#include "notes/ui/NoteListPanel.h"
#include "core/DateDisplay.h"

#include "notes/NoteListLayout.h"
#include "notes/NoteNumberWidth.h"
#include "security/Services.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Settings.h"
#include "widgets/DataGrid.h"
#include "widgets/FrozenColumns.h"
#include "widgets/GridLayoutStore.h"
#include "widgets/LazySqlModel.h"
#include "widgets/LookupCombo.h"
#include "core/Prompter.h"
#include "widgets/SettingStyles.h"
#include "widgets/TwoLevelHeader.h"
#include "widgets/SafetyNet.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

namespace qm {

// ------------------------------------------------------------------ colours

namespace {

// The customer drop-downs of the query panel: a clerk finds a customer by
// code, name or mnemonic (the pinyin initials in Spell).
QList<LookupCombo::Column> customerLookupColumns()
{
    return {{QStringLiteral("code"), QStringLiteral("客户编号")},
            {QStringLiteral("name"), QStringLiteral("客户名称")},
            {QStringLiteral("spell"), QStringLiteral("助记码")}};
}

// The product drop-down's columns. applyFieldCaptions starts from a fresh copy on each call, so a
// renamed title is never renamed twice.
QList<LookupCombo::Column> productLookupColumns()
{
    return {{QStringLiteral("code"), QStringLiteral("产品编号")},
            {QStringLiteral("name"), QStringLiteral("产品名称")},
            {QStringLiteral("spec"), QStringLiteral("规格")}};
}

// Null and 0 both read as unset; any other integer, such as 1 or -1, reads as set.
bool marked(const QSqlRecord& row, const char* field)
{
    const QVariant v = row.value(QLatin1String(field));
    return !v.isNull() && v.toInt() != 0;
}

} // namespace

// Picks one pair by precedence: voided, then paid, then signed back, then printed. A note that is
// both printed and paid shows the paid colours. When colouring is disabled or no flag is set, the
// grid's own colours stay.
std::optional<RowColors> NoteStatusColors(const QSqlRecord& row, const NoteListColors& colors)
{
    if (!colors.enabled)
        return std::nullopt;
    const auto rowColors = [](const NoteListColors::Pair& p) { return RowColors{p.background, p.text}; };
    if (marked(row, "zf"))
        return rowColors(colors.voided);
    if (marked(row, "sk"))
        return rowColors(colors.paid);
    if (marked(row, "sh"))
        return rowColors(colors.signedBack);
    if (marked(row, "dy"))
        return rowColors(colors.printed);
    return std::nullopt;
}

// ------------------------------------------------------------------ panel

namespace {

// The layout section that "恢复默认表格视图" uses until restoreLayout or saveLayout names the window's own
// section.
const QString kDefaultSection = QStringLiteral("FSaleXSD");

// Removes both ASCII and full-width blanks, so "联 系 人" becomes "联系人". Renamed captions pass
// through here everywhere except on labels.
QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x3000)); // the full-width blank of Chinese captions
    return text;
}

// Every date box starts at today and opens a calendar. choosePeriod overwrites both dates whenever
// a period other than "all" is chosen.
QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(DateDisplay::shortFormat());
    edit->setDate(QDate::currentDate());
    return edit;
}

} // namespace

// The order of steps matters. The query panel is built first so that it sits above the tabs. The
// model must exist before buildGrid attaches it to the grid and reads its columns. The colours are
// loaded before the colorizer first reads m_colors; if the load fails, SafetyNet reports it and
// m_colors keeps its default value.
NoteListPanel::NoteListPanel(Services& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_layoutSection(kDefaultSection)
{
    setObjectName(QStringLiteral("NoteListPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(buildQueryPanel());

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(m_tabs);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    m_model = new LazySqlModel(services.db(), this);
    m_grid = new DataGrid(page);
    buildGrid();
    pageLayout->addWidget(m_grid);
    m_tabs->addTab(page, QStringLiteral("送货单列表"));
    layout->addWidget(m_tabs, 1);

    SafetyNet::run(services.prompter(), this, [&] {
        m_colors = NoteListColors::load(Settings(services.db()));
    });
    // The colorizer reads m_colors on every call instead of copying it, so each row is coloured
    // from the member's current value.
    m_grid->setRowColorizer([this](const QSqlRecord& row) { return NoteStatusColors(row, m_colors); });
    ApplyGridFormats(*m_grid, m_services.settings());
}

NoteListPanel::~NoteListPanel() = default;

// The layout has eight columns of label and control pairs. Row 0 holds the two date ranges, rows 1
// to 3 hold the text conditions four pairs to a row, and row 4 holds the status boxes and buttons.
QWidget* NoteListPanel::buildQueryPanel()
{
    m_queryBox = new QGroupBox(QStringLiteral("查询条件"), this);
    m_queryBox->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(m_queryBox);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    // Each caption is right-aligned and set as the buddy of its control, so the caption's mnemonic
    // moves the focus to that control.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, m_queryBox);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };

    // The two date pairs, each "from 至 to" with its period button.
    buildPeriodPair(m_orderDates, QStringLiteral("Order"));
    buildPeriodPair(m_makeDates, QStringLiteral("Make"));
    // Puts "from 至 to" and the period button in one row. Both date boxes take the stretch, and the
    // button keeps its own width.
    auto datesRow = [this](PeriodPair& pair) {
        auto* box = new QWidget(m_queryBox);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(pair.from, 1);
        h->addWidget(new QLabel(QStringLiteral("至"), box));
        h->addWidget(pair.to, 1);
        h->addWidget(pair.button);
        return box;
    };
    // The delivery dates occupy columns 0 to 3 and the making dates columns 4 to 7.
    grid->addWidget(label(QStringLiteral("送货日期："), m_orderDates.from), 0, 0);
    grid->addWidget(datesRow(m_orderDates), 0, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("制单日期："), m_makeDates.from), 0, 4);
    grid->addWidget(datesRow(m_makeDates), 0, 5, 1, 3);

    auto lineEdit = [this](const char* name) {
        auto* e = new QLineEdit(m_queryBox);
        e->setObjectName(QString::fromLatin1(name));
        e->setClearButtonEnabled(true);
        return e;
    };
    auto lookup = [this](const char* name, const QString& display, const QList<LookupCombo::Column>& columns) {
        auto* c = new LookupCombo(m_queryBox);
        c->setObjectName(QString::fromLatin1(name));
        c->setKeepTypedText(true); // a part of a name is a condition too
        c->setColumns(columns);
        c->setDisplayField(display);
        // The filter also goes on the combo's line edit, because focus and Enter arrive there
        // rather than at the combo itself.
        c->lineEdit()->installEventFilter(this);
        return c;
    };
    const QList<LookupCombo::Column> customerColumns = customerLookupColumns();
    m_code = lineEdit("edtCode");
    m_clientCode = lookup("cbxClientCode", QStringLiteral("code"), customerColumns);
    m_clientName = lookup("cbxClientName", QStringLiteral("name"), customerColumns);
    m_tel = lineEdit("edtTel");
    m_address = lineEdit("edtAddress");
    m_contact = lineEdit("edtContactMan");
    m_handMan = lineEdit("edtHandMan");
    m_itemCode = lineEdit("edtItemCode");
    m_itemName = lookup("cbxItemName", QStringLiteral("name"), productLookupColumns());
    m_spec = lineEdit("edtSpec");
    m_color = lineEdit("edtColor");

    // The position in this list decides where each pair is placed in the layout, so reordering it
    // moves the boxes on screen.
    const QList<QPair<QString, QWidget*>> texts = {
        {QStringLiteral("送货单号："), m_code},     {QStringLiteral("客户编号："), m_clientCode},
        {QStringLiteral("客户名称："), m_clientName}, {QStringLiteral("客户电话："), m_tel},
        {QStringLiteral("客户地址："), m_address},  {QStringLiteral("联 系 人："), m_contact},
        {QStringLiteral("业务员："), m_handMan},    {QStringLiteral("产品编号："), m_itemCode},
        {QStringLiteral("产品名称："), m_itemName}, {QStringLiteral("规格："), m_spec},
        {QStringLiteral("颜色："), m_color},
    };
    for (int i = 0; i < texts.size(); ++i) {
        // For example, entry 5 (联系人) goes to row 1 + 5/4 = 2 and column (5%4)*2 = 2: the label in
        // column 2 and the box in column 3. The 11 entries fill rows 1 and 2, and row 3 holds the
        // last three.
        const int row = 1 + i / 4;
        const int col = (i % 4) * 2;
        grid->addWidget(label(texts.at(i).first, texts.at(i).second), row, col);
        grid->addWidget(texts.at(i).second, row, col + 1);
        watchForEnter(texts.at(i).second);
    }
    // Only the control columns stretch; the caption columns keep their natural width.
    for (int c : {1, 3, 5, 7})
        grid->setColumnStretch(c, 1);

    // Status boxes, "清空条件" and "高级查找" share the last row.
    auto* statusRow = new QWidget(m_queryBox);
    auto* h = new QHBoxLayout(statusRow);
    h->setContentsMargins(0, 0, 0, 0);
    const QList<QPair<const char*, QString>> boxes = {{"chkPrinted", QStringLiteral("已打印")},
                                                      {"chkSigned", QStringLiteral("已签回")},
                                                      {"chkPaid", QStringLiteral("已收款")},
                                                      {"chkVoid", QStringLiteral("已作废")}};
    for (const auto& b : boxes) {
        auto* box = new QCheckBox(b.second, statusRow);
        box->setObjectName(QString::fromLatin1(b.first));
        m_statusBoxes << box;
        h->addWidget(box);
        watchForEnter(box);
        // At most one status is asked for: choosing one drops the others.
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            // Unchecking does nothing, so all four boxes may be clear, which means no status
            // condition. The setChecked(false) calls on the other boxes come back here with on ==
            // false and stop, so there is no recursion.
            if (!on)
                return;
            for (QCheckBox* other : std::as_const(m_statusBoxes))
                if (other != box)
                    other->setChecked(false);
        });
    }
    h->addSpacing(12);
    auto* clear = new QPushButton(QStringLiteral("清空条件"), statusRow);
    clear->setObjectName(QStringLiteral("btnClear"));
    // Not auto-default, so the button is not the one that Enter presses.
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, &NoteListPanel::clearConditions);
    h->addWidget(clear);
    h->addStretch(1);
    m_advanced = new QLabel(QStringLiteral("高级查找"), statusRow);
    m_advanced->setObjectName(QStringLiteral("lblAdvancedFind"));
    m_advanced->setCursor(Qt::PointingHandCursor);
    m_advanced->setStyleSheet(QStringLiteral("color: palette(link); text-decoration: underline;"));
    // The filter turns a left-button release on the label into advancedFindClicked.
    m_advanced->installEventFilter(this);
    h->addWidget(m_advanced);
    // The status row spans all eight columns of row 4.
    grid->addWidget(statusRow, 4, 0, 1, 8);

    // The date boxes also run the query on Enter.
    for (PeriodPair* pair : {&m_orderDates, &m_makeDates}) {
        watchForEnter(pair->from);
        watchForEnter(pair->to);
    }
    // Lists are read the first time they are needed, not when the window opens.
    for (LookupCombo* c : {m_clientCode, m_clientName, m_itemName})
        c->installEventFilter(this);
    return m_queryBox;
}

// Object names come from the prefix; "Order" gives dtpOrderFrom, dtpOrderTo, btnOrderPeriod and
// pmOrderPeriod. The exclusive group keeps a single period checked. items maps each period to its
// action, for choosePeriod and period().
void NoteListPanel::buildPeriodPair(PeriodPair& pair, const QString& prefix)
{
    pair.from = dateEdit(m_queryBox, QStringLiteral("dtp%1From").arg(prefix));
    pair.to = dateEdit(m_queryBox, QStringLiteral("dtp%1To").arg(prefix));
    pair.button = new QToolButton(m_queryBox);
    pair.button->setObjectName(QStringLiteral("btn%1Period").arg(prefix));
    pair.button->setText(QStringLiteral("时段选择"));
    pair.button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(pair.button);
    menu->setObjectName(QStringLiteral("pm%1Period").arg(prefix));
    pair.group = new QActionGroup(menu);
    pair.group->setExclusive(true);
    // The flag is captured by every item's lambda and tells choosePeriod which of the two date
    // pairs to change.
    const bool orderDate = prefix == QLatin1String("Order");
    for (NotePeriod p : AllNotePeriods()) {
        QAction* item = menu->addAction(NotePeriodCaption(p));
        item->setCheckable(true);
        pair.group->addAction(item);
        pair.items.insert(p, item);
        // Choosing a period sets the dates; the query waits for "查询(F1)".
        connect(item, &QAction::triggered, this, [this, orderDate, p] { choosePeriod(orderDate, p); });
    }
    pair.button->setMenu(menu);
}

// "code" is the key field that the grid's row values and locate rely on. The sort indicator stays
// hidden until sortByColumn has run.
void NoteListPanel::buildGrid()
{
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model->setColumns(NoteListColumns());
    m_grid->setModel(m_model);
    m_grid->setKeyField(QStringLiteral("code"));
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &NoteListPanel::sortByColumn);
    connect(m_grid, &DataGrid::currentRowChanged, this, [this] {
        // execute, refreshKeepingCurrent and sortByColumn set m_quiet while they reload. The row
        // moves they cause therefore emit nothing, and each of them emits once at its end.
        if (!m_quiet)
            emitCurrent();
    });
    connect(m_grid, &DataGrid::rowActivated, this, [this] { Q_EMIT rowActivated(); });
    // Customer and number stay in view while the money columns scroll by.
    new FrozenColumns(m_grid, 2);
    connect(m_grid, &DataGrid::loadFailed, this,
            [this](const QString& message) { m_services.prompter().error(this, message); });
    // The designed titles are kept so that applyFieldCaptions always renames from the original
    // text.
    for (const GridColumn& c : m_model->columns())
        m_designTitles.insert(c.field, c.title);
    buildLayoutMenu();
    widenNumberColumn();
}

void NoteListPanel::buildLayoutMenu()
{
    // The section is the window's, known once the window restores its layout.
    auto* menu = new QMenu(m_grid);
    menu->setObjectName(QStringLiteral("pmLayout"));
    QAction* showAll = menu->addAction(QStringLiteral("显示所有字段"));
    connect(showAll, &QAction::triggered, this, [this] { ShowAllColumns(*m_grid, true); });
    QAction* defaults = menu->addAction(QStringLiteral("恢复默认表格视图"));
    connect(defaults, &QAction::triggered, this, [this] {
        // Restores the current section from the user's config ini together with the bundled
        // ":/app/_Config.ini". It then widens the number column again, because the restored width
        // may be too narrow.
        GridLayoutStore(m_services.store().folder().configIni(), QStringLiteral(":/app/_Config.ini"))
            .RestoreGridLayout(*m_grid, m_layoutSection, true);
        widenNumberColumn();
    });
    QAction* fit = menu->addAction(QStringLiteral("自动调整表格列宽"));
    connect(fit, &QAction::triggered, this, [this] { AutoFitColumns(*m_grid); });
    m_grid->setCornerMenu(menu);
    // The same three actions appear in both the corner menu and the title menu.
    for (QAction* a : {showAll, defaults, fit})
        m_grid->addTitleMenuAction(a);
}

// This only installs the filter. The Enter handling lives in eventFilter and works only while
// m_browsing is set.
void NoteListPanel::watchForEnter(QWidget* control)
{
    control->installEventFilter(this);
}

bool NoteListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Every mouse release on the label is consumed, but only the left button emits
    // advancedFindClicked.
    if (watched == m_advanced && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Q_EMIT advancedFindClicked();
        return true;
    }
    // Focus on any lookup combo or its line edit starts loadLookups, which reads its lists only
    // once. The event is not consumed and goes on as usual.
    if (event->type() == QEvent::FocusIn) {
        for (LookupCombo* c : {m_clientCode, m_clientName, m_itemName})
            if (watched == c || watched == c->lineEdit())
                loadLookups();
    }
    if (event->type() == QEvent::KeyPress && m_browsing) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and keypad Enter count, with no modifier other than the keypad's, so Ctrl+Enter
        // or Shift+Enter does not run the query.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            // Enter in an open drop-down chooses its row first.
            for (LookupCombo* c : {m_clientCode, m_clientName, m_itemName})
                if ((watched == c || watched == c->lineEdit()) && c->isPopupVisible())
                    return false;
            // The event is consumed, so the Enter does not reach the box as well.
            runQuery();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Lists only customers whose flags are -1, ordered by code. The "?" is added only for lookSell,
// and loadLookups binds exactly one value (the operator's name) in just that case, so the
// placeholder and the parameters always match.
QString NoteListPanel::customerLookupSql() const
{
    QString sql = QStringLiteral("SELECT name, code, address, contactman, tel, simple, ywgd, postcode, CarNumber, memo, "
                                 "spell FROM client WHERE flags = -1");
    if (m_services.operatorSession().lookSell)
        sql += QStringLiteral(" AND ywgd = ?");
    return sql + QStringLiteral(" ORDER BY code");
}

// The flag is set before loading, so a failed load is reported once and is not tried again on
// later focus events.
void NoteListPanel::loadLookups()
{
    if (m_lookupsLoaded)
        return;
    m_lookupsLoaded = true;
    SafetyNet::run(m_services.prompter(), this, [&] {
        const OperatorSession& op = m_services.operatorSession();
        const QVariantList params = op.lookSell ? QVariantList{op.name} : QVariantList{};
        for (LookupCombo* c : {m_clientCode, m_clientName}) {
            // Each box's text is saved and put back around the load, so whatever the clerk already
            // typed stays as the condition.
            const QString text = c->text();
            c->loadQuery(m_services.db(), customerLookupSql(), params);
            c->setText(text);
        }
        const QString text = m_itemName->text();
        m_itemName->loadQuery(m_services.db(),
                              QStringLiteral("SELECT code, name, spec, color, unit FROM itemcode WHERE flags = -1 "
                                             "ORDER BY code"));
        m_itemName->setText(text);
    });
}

// ------------------------------------------------------------------ periods

void NoteListPanel::choosePeriod(bool orderDate, NotePeriod period, const QDate& today)
{
    // Checking the item lets the exclusive group uncheck the others, so period() reads back the
    // choice.
    PeriodPair& pair = orderDate ? m_orderDates : m_makeDates;
    pair.items.value(period)->setChecked(true);
    const DateRange range = PeriodRange(period, today);
    // An "all" range keeps the old dates but disables both boxes. Any other range sets the dates
    // and enables the boxes again.
    if (!range.all) {
        pair.from->setDate(range.from);
        pair.to->setDate(range.to);
    }
    pair.from->setEnabled(!range.all);
    pair.to->setEnabled(!range.all);
}

NotePeriod NoteListPanel::period(bool orderDate) const
{
    const PeriodPair& pair = orderDate ? m_orderDates : m_makeDates;
    QAction* checked = pair.group->checkedAction();
    // With no checked item, or an action missing from the map, the result is NotePeriod::All.
    return checked ? pair.items.key(checked, NotePeriod::All) : NotePeriod::All;
}

// ------------------------------------------------------------------ conditions

NoteListConditions NoteListPanel::conditions() const
{
    NoteListConditions c;
    c.orderPeriod = period(true);
    c.orderFrom = m_orderDates.from->date();
    c.orderTo = m_orderDates.to->date();
    c.makePeriod = period(false);
    c.makeFrom = m_makeDates.from->date();
    c.makeTo = m_makeDates.to->date();
    c.code = m_code->text();
    c.clientCode = m_clientCode->text();
    c.clientName = m_clientName->text();
    c.tel = m_tel->text();
    c.address = m_address->text();
    c.contactMan = m_contact->text();
    c.handMan = m_handMan->text();
    c.itemCode = m_itemCode->text();
    c.itemName = m_itemName->text();
    c.spec = m_spec->text();
    c.color = m_color->text();
    // The indexes follow the order in which the boxes were created: printed, signed back, paid,
    // void.
    c.printed = m_statusBoxes.at(0)->isChecked();
    c.signedBack = m_statusBoxes.at(1)->isChecked();
    c.paid = m_statusBoxes.at(2)->isChecked();
    c.voided = m_statusBoxes.at(3)->isChecked();
    const OperatorSession& op = m_services.operatorSession();
    // An operator with lookSelf sees only the notes that carry their own name as owner.
    if (op.lookSelf)
        c.ownerName = op.name;
    return c;
}

void NoteListPanel::clearConditions()
{
    // Dates and periods are left alone. Unchecking the status boxes runs their toggled(false)
    // handlers, which do nothing.
    for (QLineEdit* e : {m_code, m_tel, m_address, m_contact, m_handMan, m_itemCode, m_spec, m_color})
        e->clear();
    for (LookupCombo* c : {m_clientCode, m_clientName, m_itemName})
        c->setText(QString());
    for (QCheckBox* box : std::as_const(m_statusBoxes))
        box->setChecked(false);
}

// ------------------------------------------------------------------ queries

void NoteListPanel::runFirstQuery()
{
    // Both date pairs start on the stored period. The first-list filter then goes on top of the
    // panel's own conditions.
    const NoteListSettings first = NoteListSettings::fromSession(m_services.settings());
    choosePeriod(true, first.period);
    choosePeriod(false, first.period);
    NoteListConditions c = conditions();
    c.setFirstListFilter(first);
    // Only this query leaves the notes out: the next "查询(F1)" reads the
    // panel again. A refresh after a save or a mark repeats the list as it
    // stands, so its footers keep counting with the filter too.
    execute(c);
}

void NoteListPanel::runQuery()
{
    execute(conditions());
}

// m_quiet covers only the model load. If the load fails, m_quiet is cleared, the error is shown
// and the result is false. m_lastConditions, the sort state and the current row are then left as
// they were, and nothing is emitted.
bool NoteListPanel::execute(const NoteListConditions& conditions)
{
    const NoteListStatement s = BuildNoteListStatement(m_services.db().dialect(), conditions);
    m_quiet = true;
    try {
        m_model->setQuery(s.select, s.params, NoteListStatement::orderColumn());
    } catch (const DbError& e) {
        m_quiet = false;
        m_services.prompter().error(this, e.message());
        return false;
    }
    // The conditions are recorded only after a successful load, so the footers and later refreshes
    // always match the list on screen.
    m_lastConditions = conditions;
    m_hasRun = true;
    // A new query is listed in entry order, so the column sort is forgotten and its indicator
    // hidden.
    m_sortColumn = -1;
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    updateFooters();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
    m_quiet = false;
    emitCurrent();
    return true;
}

// The totals are computed from m_lastConditions with their own query, not from the rows fetched so
// far. An error is reported through SafetyNet, and any footer not yet set keeps its old value.
void NoteListPanel::updateFooters()
{
    SafetyNet::run(m_services.prompter(), this, [&] {
        const NoteListTotals t = QueryNoteListTotals(m_services.db(), m_lastConditions);
        for (const auto& [field, value] : NoteListFooter(t))
            m_grid->setFooter(field, value);
    });
}

void NoteListPanel::refreshKeepingCurrent(const QString& code)
{
    // If no query has run yet, the query is built from the panel as it stands, and the note is
    // then looked for in it.
    if (!m_hasRun) {
        runQuery();
        locate(code);
        return;
    }
    // The row is remembered before the requery, so the list can fall back to the same place.
    const int oldRow = m_grid->currentRow();
    m_quiet = true;
    try {
        m_model->requery();
    } catch (const DbError& e) {
        m_quiet = false;
        m_services.prompter().error(this, e.message());
        return;
    }
    updateFooters();
    if (!locate(code) && m_model->rowCount() > 0) {
        // The note left the list (deleted, or no longer meets the conditions):
        // the row that took its place.
        while (m_model->rowCount() <= oldRow && m_model->canFetchMore({}))
            m_model->fetchMore({});
        m_grid->setCurrentRow(qBound(0, oldRow, m_model->rowCount() - 1));
    }
    m_quiet = false;
    emitCurrent();
}

// Returns false when the code is empty, no query is loaded, a database error occurs (it is
// reported) or the note is not listed.
bool NoteListPanel::locate(const QString& code)
{
    if (code.isEmpty() || !m_model->hasQuery())
        return false;
    int row = -1;
    try {
        // Unsorted, the rows are in entry order. If 120 listed notes were entered before this one,
        // only the first 121 rows are searched. With a column sort that count does not hold, so
        // the search may read every chunk.
        if (m_sortColumn < 0) {
            // In entry order the note's place is the number of listed notes
            // entered before it, so only the chunks up to it are read.
            const std::optional<int> before =
                NotesListedBefore(m_services.db(), m_model->statement(), m_model->parameters(), code);
            if (!before)
                return false;
            row = m_model->findRow(QStringLiteral("code"), code, *before + 1);
        } else {
            row = m_model->findRow(QStringLiteral("code"), code, INT_MAX);
        }
    } catch (const DbError& e) {
        m_services.prompter().error(this, e.message());
        return false;
    }
    if (row < 0)
        return false;
    m_grid->setCurrentRow(row);
    return true;
}

// Clicking the same column again reverses the order; a new column starts ascending. For example,
// two clicks on the date column sort ascending, then descending.
void NoteListPanel::sortByColumn(int column)
{
    const QString field = m_grid->fieldOf(column);
    if (field.isEmpty() || !m_model->hasQuery())
        return;
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    // The current code is saved before the reload, so the same note can be selected again
    // afterwards.
    const QString code = currentCode();
    // Ties keep their entry order, so the chunks still join up.
    const QString order = QStringLiteral("%1 %2, sid").arg(field, m_sortAscending ? QStringLiteral("ASC")
                                                                                   : QStringLiteral("DESC"));
    // The statement and parameters stay the same and only the order changes. For example, field
    // orderdate descending gives "orderdate DESC, sid".
    m_quiet = true;
    try {
        m_model->setQuery(m_model->statement(), m_model->parameters(), order);
    } catch (const DbError& e) {
        m_quiet = false;
        m_services.prompter().error(this, e.message());
        return;
    }
    // The sort state and indicator change only after the reload succeeds; if it fails, the old
    // state stays.
    m_sortColumn = column;
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    m_grid->horizontalHeader()->setSortIndicator(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // If the note is no longer found, the first row becomes current.
    if (!locate(code) && m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
    m_quiet = false;
    emitCurrent();
}

void NoteListPanel::emitCurrent()
{
    Q_EMIT currentNoteChanged(currentCode());
}

// ------------------------------------------------------------------ rows

QString NoteListPanel::currentCode() const
{
    return m_grid->currentValue(QStringLiteral("code")).toString();
}

QSqlRecord NoteListPanel::currentRecord() const
{
    return m_grid->currentRecord();
}

bool NoteListPanel::isEmpty() const
{
    return m_model->rowCount() == 0;
}

// With no current row (-1), the list also counts as at its first row.
bool NoteListPanel::atFirst() const
{
    return m_grid->currentRow() <= 0;
}

// The current row is the last one only if it is the final loaded row and the model has nothing
// more to fetch. No current row also counts as last.
bool NoteListPanel::atLast() const
{
    const int row = m_grid->currentRow();
    return row < 0 || (row >= m_model->rowCount() - 1 && !m_model->canFetchMore({}));
}

void NoteListPanel::goFirst()
{
    m_grid->setCurrentRow(0);
}

void NoteListPanel::goPrevious()
{
    if (m_grid->currentRow() > 0)
        m_grid->setCurrentRow(m_grid->currentRow() - 1);
}

// At the end of the loaded rows, one more chunk is fetched, so the move goes on into rows that
// have not been read yet.
void NoteListPanel::goNext()
{
    const int next = m_grid->currentRow() + 1;
    if (next >= m_model->rowCount() && m_model->canFetchMore({}))
        m_model->fetchMore({});
    if (next < m_model->rowCount())
        m_grid->setCurrentRow(next);
}

void NoteListPanel::goLast()
{
    // Every remaining chunk is read first, so the last row is truly the query's last row.
    m_model->fetchAll();
    m_grid->setCurrentRow(m_model->rowCount() - 1);
}

// Leaves the current row, and only that row, selected.
void NoteListPanel::clearSelection()
{
    const int row = m_grid->currentRow();
    m_grid->selectionModel()->clearSelection();
    if (row >= 0)
        m_grid->selectionModel()->select(m_model->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList NoteListPanel::selectedCodes() const
{
    QStringList codes;
    for (int row : m_grid->selectedRows())
        codes << m_grid->rowValue(row, QStringLiteral("code")).toString();
    return codes;
}

// Wraps the model's all-rows statement in a derived table named "listed", so every matching code
// is read without loading the rows into the model. An empty statement gives an empty list.
QStringList NoteListPanel::allCodes() const
{
    QVariantList params;
    const QString statement = m_model->allRowsStatement(&params);
    QStringList codes;
    if (statement.isEmpty())
        return codes;
    QSqlQuery q = m_model->database().query(QStringLiteral("SELECT code FROM (%1) listed").arg(statement), params);
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

// ------------------------------------------------------------------ window

void NoteListPanel::setBrowsing(bool browsing)
{
    // Enter runs the query only while browsing, and the grid accepts input only then.
    m_browsing = browsing;
    m_grid->setEnabled(browsing);
}

void NoteListPanel::setContextActions(const QList<QAction*>& actions)
{
    // The actions added earlier are removed first, so calling this again does not add them twice.
    // An empty list leaves the menu with none of them.
    for (QAction* a : std::as_const(m_contextActions))
        m_grid->removeAction(a);
    m_contextActions.clear();
    if (actions.isEmpty())
        return;
    auto* separator = new QAction(m_grid);
    separator->setSeparator(true);
    m_contextActions << separator << actions;
    m_grid->addActions(m_contextActions);
}

void NoteListPanel::restoreLayout(const QString& windowName)
{
    // The section is remembered so that "恢复默认表格视图" restores this window's layout.
    m_layoutSection = windowName;
    GridLayoutStore(m_services.store().folder().configIni(), QStringLiteral(":/app/_Config.ini"))
        .RestoreGridLayout(*m_grid, windowName);
    widenNumberColumn();
}

void NoteListPanel::widenNumberColumn()
{
    // A stored or shipped layout may be narrower than a whole number; the
    // last digits are what tells two notes apart.
    const int column = m_grid->columnOf(QStringLiteral("code"));
    if (column < 0)
        return;
    // There is a 12-pixel margin beyond the number's text width. For example, a text width of 80
    // needs 92, and a column narrower than that is widened to 92.
    const int needed = NoteNumberTextWidth(m_grid->fontMetrics()) + 12;
    if (m_grid->columnWidth(column) < needed)
        m_grid->setColumnWidth(column, needed);
}

void NoteListPanel::saveLayout(const QString& windowName)
{
    // The section is remembered here too, for a later restore of the default view.
    m_layoutSection = windowName;
    GridLayoutStore(m_services.store().folder().configIni(), QStringLiteral(":/app/_Config.ini"))
        .SaveGridLayout(*m_grid, windowName);
}

void NoteListPanel::applyFieldCaptions()
{
    // Captions are renamed from their designed text each time, so a second
    // call after the words changed does not rename twice.
    QList<QLabel*> labels = m_queryBox->findChildren<QLabel*>();
    QList<QCheckBox*> checks = findChildren<QCheckBox*>();
    // The designed texts are captured on the first call only. The check boxes are searched in the
    // whole panel, the labels only in the query box. Each call then renames a copy of these texts.
    if (m_designCaptions.isEmpty()) {
        for (QLabel* l : labels)
            m_designCaptions.insert(l, l->text());
        for (QCheckBox* c : checks)
            m_designCaptions.insert(c, c->text());
        m_designCaptions.insert(m_queryBox, m_queryBox->title());
        m_designCaptions.insert(m_tabs, m_tabs->tabText(0));
    }
    QHash<QObject*, QString> captions = m_designCaptions;
    QHash<QString, QString> titles = m_designTitles;
    struct Lookup {
        LookupCombo* combo;
        QList<LookupCombo::Column> columns;
    };
    QList<Lookup> lookups = {
        {m_clientCode, customerLookupColumns()},
        {m_clientName, customerLookupColumns()},
        {m_itemName, productLookupColumns()},
    };

    // Word: the column title becomes the custom word without blanks. WithinTitle: the word is
    // replaced inside the existing title. Unchanged: the custom word is used exactly as typed.
    // None: the title is left alone.
    enum class Title { None, Word, WithinTitle, Unchanged };
    const struct {
        int code;
        const char* word; // nullptr: only the list column is renamed
        const char* field;
        Title title;
    } renames[] = {
        {8, "送货日期", "orderdate", Title::Word},   {1, "送货", nullptr, Title::None},
        {2, "送货单号", "code", Title::Word},        {4, "客户编号", "clientcode", Title::Word},
        {5, "客户名称", "clientname", Title::Word},  {3, "客户", "tel", Title::WithinTitle},
        {6, "客户地址", "address", Title::Word},     {10, "业务员", "handman", Title::Word},
        {12, "产品编号", nullptr, Title::None},      {13, "产品名称", nullptr, Title::None},
        {14, "规格", nullptr, Title::None},          {25, "颜色", nullptr, Title::None},
        {9, "合同号码", "ContractNo", Title::Word},  {36, "托运公司", "postname", Title::Word},
        {7, "送货车号", "CarNumber", Title::Word},   {26, "付款方式", "payment", Title::Word},
        {23, "单据备注", "bz", Title::Word},         {20, "制 单 人", "username", Title::Unchanged},
        {21, nullptr, "dyman", Title::Unchanged},   {22, nullptr, "dyrq", Title::Unchanged},
    };
    const FieldWords& words = m_services.words();
    for (const auto& r : renames) {
        const QString custom = words.customWord(r.code);
        // A blank custom word, or one equal to the default word, changes nothing, and the designed
        // texts stay.
        if (custom.trimmed().isEmpty() || custom == words.defaultWord(r.code))
            continue;
        if (r.word) {
            const QString word = QString::fromUtf8(r.word);
            // Every caption that contains the word is changed, not only exact matches. For
            // example, a custom "单位" for "客户" turns the label "客户电话：" into "单位电话：".
            for (auto it = captions.begin(); it != captions.end(); ++it) {
                if (!it.value().contains(word))
                    continue;
                it.value().replace(word, custom);
                // Labels keep their blanks; boxes and tabs lose them.
                if (!qobject_cast<QLabel*>(it.key()))
                    it.value() = withoutBlanks(it.value());
            }
            for (Lookup& l : lookups)
                for (LookupCombo::Column& c : l.columns)
                    if (c.title.contains(word))
                        c.title = withoutBlanks(QString(c.title).replace(word, custom));
        }
        if (!r.field)
            continue;
        const QString field = QString::fromLatin1(r.field);
        for (auto it = titles.begin(); it != titles.end(); ++it) {
            // Fields are matched without regard to case, so "CarNumber" still finds the grid's
            // column whatever the case of its field name.
            if (it.key().compare(field, Qt::CaseInsensitive) != 0)
                continue;
            switch (r.title) {
            case Title::Word: it.value() = withoutBlanks(custom); break;
            case Title::WithinTitle:
                it.value() = withoutBlanks(QString(it.value()).replace(QString::fromUtf8(r.word), custom));
                break;
            case Title::Unchanged: it.value() = custom; break;
            case Title::None: break;
            }
        }
    }
    // Each caption is written back through the setter that fits its kind of widget: label, check
    // box, box title or tab text.
    for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
        if (auto* l = qobject_cast<QLabel*>(it.key()))
            l->setText(it.value());
        else if (auto* c = qobject_cast<QCheckBox*>(it.key()))
            c->setText(it.value());
        else if (it.key() == m_queryBox)
            m_queryBox->setTitle(it.value());
        else if (it.key() == m_tabs)
            m_tabs->setTabText(0, it.value());
    }
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        m_grid->setColumnTitle(it.key(), it.value());
    for (const Lookup& l : lookups)
        l.combo->setColumns(l.columns);
}

} // namespace qm

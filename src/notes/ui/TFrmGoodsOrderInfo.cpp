/*
 * A settings dialog for delivery notes, built from the NoteParameters table: each parameter gets
 * one widget made by its form and registered under its id, arranged in tabs and groups. The
 * constructor fills the printer list, then loads the stored settings into the widgets through
 * setValues; values() reads them back as strings keyed by id. On OK, confirm() checks those
 * values, saves them, emits the report variables the save returns and applies the template
 * defaults. The two template boxes are not parameters; they are filled once through a hook, when
 * their tab is first shown or at confirm, whichever comes first.
 */
#include "notes/ui/TFrmGoodsOrderInfo.h"

#include "security/Services.h"
#include "store/DbError.h"
#include "store/SettingValue.h"
#include "store/Settings.h"
#include "core/Prompter.h"
#include "security/ui/RecordWindowUi.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowHeader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

using Form = NoteParameter::Form;

// Class names handed to the templates and makeDefault hooks: the first for the note template box,
// the second for the statement template box.
const QString kNoteTemplates = QStringLiteral("A");
const QString kStatementTemplates = QStringLiteral("B");

// Collects the parameters of one tab and group as pointers to the entries of
// NoteParameters::all(), kept in table order.
QList<const NoteParameter*> groupOf(const QString& tab, const QString& group)
{
    QList<const NoteParameter*> result;
    for (const NoteParameter& p : NoteParameters::all()) {
        if (p.tab == tab && p.group == group)
            result << &p;
    }
    return result;
}

// Group names of a tab in order of first appearance, each listed once; entries with groups X, Y, X
// give [X, Y], which fixes the order of the group boxes on the page.
QStringList groupsOf(const QString& tab)
{
    QStringList result;
    for (const NoteParameter& p : NoteParameters::all()) {
        if (p.tab == tab && !result.contains(p.group))
            result << p.group;
    }
    return result;
}

// A wrapped hint in the placeholder colour, placed under a control on the remarks tab.
QLabel* exampleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

TFrmGoodsOrderInfo::TFrmGoodsOrderInfo(Services& services, QWidget* parent, NoteParametersHooks hooks)
    : QDialog(parent), m_services(services), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FrmGoodsOrderInfo"));
    setWindowTitle(NoteParameters::title());

    auto* layout = new QVBoxLayout(this);

    layout->addWidget(MakeWindowHeader(NoteParameters::title(), NoteParameters::hint(), this));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_tabs, 1);
    buildTabs();

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Runs only after every tab is built, so it reaches all captions made so far; the printer
    // names and template names are added later and are never renamed.
    renameCaptions();

    // Load: the printers first, since the stored printer is a position in their list.
    NoteParameters::Printers printers;
    // With three printers and a stored current of 5, the current falls back to 0; with no printer
    // names (or no hook) the count is 0 and current is -1.
    if (auto* box = qobject_cast<QComboBox*>(control(NoteParameters::Printer))) {
        if (m_hooks.printerNames)
            box->addItems(m_hooks.printerNames());
        printers.count = box->count();
        printers.current = m_hooks.currentPrinter ? m_hooks.currentPrinter() : -1;
        if (printers.current < 0 || printers.current >= printers.count)
            printers.current = printers.count > 0 ? 0 : -1;
    }
    // Comes after the printer box is filled, so the stored printer index lands on a real entry;
    // with an empty box setValues keeps the raw value in m_storedPrinter and values() writes it
    // back unchanged.
    setValues(NoteParameters::fromStored(Settings(m_services.db()).all(), printers));

    // The index comes from the tabs() list rather than the shown tab text, so it still matches
    // after renameCaptions changes the caption.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == NoteParameters::tabs().indexOf(QStringLiteral("单据格式及打印")))
            loadTemplates();
    });
    m_tabs->setCurrentIndex(0);
    resize(640, 520);
}

void TFrmGoodsOrderInfo::buildTabs()
{
    // Every parameter's widget must pass through here: values(), setValues and
    // applyTemplateDefaults static_cast the registered widget by its form, so the widget type made
    // for a form must stay in step with those casts.
    auto makeControl = [this](const NoteParameter& p, QWidget* parent) -> QWidget* {
        QWidget* w = nullptr;
        switch (p.form) {
        case Form::Check:
            w = new QCheckBox(p.caption, parent);
            break;
        case Form::List: {
            auto* box = new QComboBox(parent);
            box->addItems(p.items);
            box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            w = box;
            break;
        }
        case Form::EditableList: {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->addItems(p.items);
            w = box;
            break;
        }
        case Form::Printer: {
            auto* box = new QComboBox(parent);
            // Printer names can be longer than the box, so the full name follows the selection as
            // a tool tip.
            connect(box, &QComboBox::currentTextChanged, box, [box](const QString& text) { box->setToolTip(text); });
            w = box;
            break;
        }
        case Form::Number: {
            auto* box = new QSpinBox(parent);
            box->setRange(p.min, p.max);
            w = box;
            break;
        }
        case Form::Text: {
            auto* edit = new QLineEdit(parent);
            // The pattern also accepts an empty text, so the default quantity may be left blank.
            if (p.id == NoteParameters::DefaultQuantity) {
                // Whole quantities only: the box of the note window takes it as typed.
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            }
            w = edit;
            break;
        }
        case Form::Memo:
            w = new QPlainTextEdit(parent);
            break;
        // The group box itself is the registered control; its radio buttons get ids 0..n-1
        // matching item positions and object names with "_" and that position appended.
        case Form::Options: {
            auto* group = new QGroupBox(p.caption, parent);
            auto* row = new QHBoxLayout(group);
            auto* buttons = new QButtonGroup(group);
            for (int i = 0; i < p.items.size(); ++i) {
                auto* option = new QRadioButton(p.items.at(i), group);
                option->setObjectName(NoteParameters::objectName(p.id) + QLatin1Char('_') + QString::number(i));
                buttons->addButton(option, i);
                row->addWidget(option);
            }
            row->addStretch(1);
            w = group;
            break;
        }
        }
        w->setObjectName(NoteParameters::objectName(p.id));
        m_controls.insert(p.id, w);
        return w;
    };

    // Check boxes in columns, labelled controls one to a row with their
    // label before and their unit after.
    auto fillGroup = [&](QGroupBox* box, const QList<const NoteParameter*>& params, int columns) {
        auto* grid = new QGridLayout(box);
        int row = 0;
        int column = 0;
        for (const NoteParameter* p : params) {
            QWidget* w = makeControl(*p, box);
            // Check boxes fill the columns left to right; with columns=2, checks A, B, C land at
            // (0,0), (0,1), (1,0). With one column a check spans the label, control and unit
            // cells.
            if (p->form == Form::Check) {
                grid->addWidget(w, row, column, 1, columns == 1 ? 3 : 1);
                if (++column >= columns) {
                    column = 0;
                    ++row;
                }
                continue;
            }
            // A labelled control never shares a row with check boxes: after A, B, C above, a line
            // edit starts at row 2.
            if (column != 0) {
                column = 0;
                ++row;
            }
            // An Options group box shows its caption as its own title, so it gets no separate
            // label.
            if (!p->caption.isEmpty() && p->form != Form::Options)
                grid->addWidget(new QLabel(p->caption, box), row, 0);
            grid->addWidget(w, row, 1);
            if (!p->suffix.isEmpty())
                grid->addWidget(new QLabel(p->suffix, box), row, 2);
            ++row;
        }
        // One column: stretching the empty column 3 keeps label, control and unit packed at the
        // left. Several columns: they share the width equally.
        if (columns == 1) {
            grid->setColumnStretch(3, 1);
        } else {
            for (int c = 0; c < columns; ++c)
                grid->setColumnStretch(c, 1);
        }
        // An empty row below the last one takes the extra height, keeping the controls at the top
        // of the box.
        grid->setRowStretch(row + 1, 1);
    };

    const QStringList& tabs = NoteParameters::tabs();
    // Columns per group, keyed by the group title before renaming; a group missing here gets one
    // column through value(g, 1).
    const QHash<QString, int> columns = {
        {QStringLiteral("参数设置一"), 2},
        {QStringLiteral("其他参数"), 1},
        {QStringLiteral("参数设置二"), 1},
        {QStringLiteral("检索功能（如：开单时在输入客户编号时，自动下拉所有的客户）"), 2},
        {QStringLiteral("开单界面字段显示"), 3},
        {QStringLiteral("其他界面敏感字段显示"), 2},
        {QStringLiteral("系统记忆"), 1},
        {QStringLiteral("开单界面底部合计"), 3},
    };

    // The first four tabs: groups of check boxes and labelled controls.
    for (int t = 0; t < 4; ++t) {
        auto* page = new QWidget(m_tabs);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(t + 1));
        auto* pageLayout = new QVBoxLayout(page);
        for (const QString& g : groupsOf(tabs.at(t))) {
            auto* box = new QGroupBox(g, page);
            fillGroup(box, groupOf(tabs.at(t), g), columns.value(g, 1));
            pageLayout->addWidget(box);
        }
        pageLayout->addStretch(1);
        m_tabs->addTab(page, tabs.at(t));
    }

    // 单据格式及打印: the template boxes sit beside their check boxes, the printer box beside its own.
    {
        // The print page is laid out by hand: its first group holds the template settings, its
        // second the printer. Each parameter named here must be known to find(), whose result is
        // dereferenced without a check.
        const QString tab = tabs.at(4);
        auto* page = new QWidget(m_tabs);
        page->setObjectName(QStringLiteral("TabSheet5"));
        auto* pageLayout = new QVBoxLayout(page);
        const QStringList groups = groupsOf(tab);

        auto* templates = new QGroupBox(groups.at(0), page);
        auto* tg = new QGridLayout(templates);
        m_noteTemplates = new QComboBox(templates);
        m_noteTemplates->setObjectName(QStringLiteral("cbbNoteTemplate"));
        m_statementTemplates = new QComboBox(templates);
        m_statementTemplates->setObjectName(QStringLiteral("cbbStatementTemplate"));
        for (QComboBox* box : {m_noteTemplates, m_statementTemplates})
            box->setMinimumWidth(220);
        tg->addWidget(makeControl(*NoteParameters::find(NoteParameters::OneNoteTemplate), templates), 0, 0);
        tg->addWidget(m_noteTemplates, 0, 1);
        tg->addWidget(makeControl(*NoteParameters::find(NoteParameters::OneStatementTemplate), templates), 1, 0);
        tg->addWidget(m_statementTemplates, 1, 1);
        tg->addWidget(makeControl(*NoteParameters::find(NoteParameters::HidePrices), templates), 2, 0);
        tg->addWidget(makeControl(*NoteParameters::find(NoteParameters::HideMaker), templates), 3, 0);
        tg->setColumnStretch(2, 1);
        pageLayout->addWidget(templates);

        auto* printer = new QGroupBox(groups.at(1), page);
        auto* pg = new QGridLayout(printer);
        pg->addWidget(makeControl(*NoteParameters::find(NoteParameters::ChoosePrinter), printer), 0, 0);
        pg->addWidget(makeControl(*NoteParameters::find(NoteParameters::FixedPrinter), printer), 1, 0);
        QWidget* printers = makeControl(*NoteParameters::find(NoteParameters::Printer), printer);
        printers->setMinimumWidth(220);
        pg->addWidget(printers, 1, 1);
        // The calibrate button exists only when the hook is set; the cast holds because the
        // Printer form always makes a QComboBox, and the click goes through SafetyNet::guarded
        // with the prompter.
        if (m_hooks.calibratePrinters) {
            auto* calibrate = new QPushButton(QStringLiteral("打印机校准…"), printer);
            calibrate->setObjectName(QStringLiteral("btnCalibratePrinter"));
            pg->addWidget(calibrate, 2, 1, Qt::AlignLeft);
            auto* box = static_cast<QComboBox*>(printers);
            connect(calibrate, &QPushButton::clicked, this,
                    SafetyNet::guarded(m_services.prompter(), this,
                                       [this, box] { m_hooks.calibratePrinters(this, box->currentText()); }));
        }
        pg->setColumnStretch(2, 1);
        pageLayout->addWidget(printer);
        pageLayout->addStretch(1);
        m_tabs->addTab(page, tab);
    }

    // 送货单备注及颜色标识: each box with its example below it.
    {
        const QString tab = tabs.at(5);
        auto* page = new QWidget(m_tabs);
        page->setObjectName(QStringLiteral("TabSheet6"));
        auto* pageLayout = new QVBoxLayout(page);
        for (const QString& g : groupsOf(tab)) {
            auto* box = new QGroupBox(g, page);
            auto* boxLayout = new QVBoxLayout(box);
            for (const NoteParameter* p : groupOf(tab, g)) {
                QWidget* w = makeControl(*p, box);
                // Memo boxes are capped at 70 pixels so that each group fits beside its example
                // text.
                if (p->form == Form::Memo)
                    w->setMaximumHeight(70);
                boxLayout->addWidget(w);
                if (!p->example.isEmpty())
                    boxLayout->addWidget(exampleLabel(p->example, box));
            }
            pageLayout->addWidget(box);
        }
        pageLayout->addStretch(1);
        m_tabs->addTab(page, tab);
    }
}

void TFrmGoodsOrderInfo::renameCaptions()
{
    // The word replacements come from the services' word list; with none, every caption keeps its
    // built text.
    const QList<QPair<QString, QString>> renamed = NoteParameters::renamedWords(m_services.words());
    if (renamed.isEmpty())
        return;
    const auto rename = [&](const QString& caption) { return NoteParameters::renameCaption(caption, renamed); };
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setText(rename(c->text()));
    for (QLabel* l : findChildren<QLabel*>())
        l->setText(rename(l->text()));
    for (QGroupBox* g : findChildren<QGroupBox*>())
        g->setTitle(rename(g->title()));
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabText(i, rename(m_tabs->tabText(i)));
    for (QComboBox* box : findChildren<QComboBox*>()) {
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, rename(box->itemText(i)));
    }
}

// Turns each parameter's widget into its stored string: check boxes through
// SettingValue::fromSwitch, lists and printers as indexes, editable lists and text as typed, and
// options as the checked button id, which is -1 when none is checked. An empty printer box returns
// the value that was loaded, so an unknown printer list does not overwrite it.
NoteParameters::Values TFrmGoodsOrderInfo::values() const
{
    NoteParameters::Values result;
    for (const NoteParameter& p : NoteParameters::all()) {
        QWidget* w = control(p.id);
        QString value;
        switch (p.form) {
        case Form::Check:
            value = SettingValue::fromSwitch(static_cast<QCheckBox*>(w)->isChecked());
            break;
        case Form::List:
            value = QString::number(static_cast<QComboBox*>(w)->currentIndex());
            break;
        case Form::EditableList:
            value = static_cast<QComboBox*>(w)->currentText();
            break;
        case Form::Printer: {
            auto* box = static_cast<QComboBox*>(w);
            value = box->count() > 0 ? QString::number(box->currentIndex()) : m_storedPrinter;
            break;
        }
        case Form::Number:
            value = QString::number(static_cast<QSpinBox*>(w)->value());
            break;
        case Form::Text:
            value = static_cast<QLineEdit*>(w)->text();
            break;
        case Form::Memo:
            value = static_cast<QPlainTextEdit*>(w)->toPlainText();
            break;
        case Form::Options: {
            const auto* buttons = w->findChild<QButtonGroup*>();
            value = QString::number(buttons->checkedId());
            break;
        }
        }
        result.insert(p.id, value);
    }
    return result;
}

// Only ids present in the map are touched, so partial value sets leave the other widgets as they
// are. A check box is set only by "Y", and any other text clears it. Non-numeric list text
// converts to 0 and selects the first item.
void TFrmGoodsOrderInfo::setValues(const NoteParameters::Values& values)
{
    for (const NoteParameter& p : NoteParameters::all()) {
        const auto it = values.constFind(p.id);
        if (it == values.constEnd())
            continue;
        QWidget* w = control(p.id);
        const QString& value = *it;
        switch (p.form) {
        case Form::Check:
            static_cast<QCheckBox*>(w)->setChecked(value == QLatin1String("Y"));
            break;
        case Form::List:
            static_cast<QComboBox*>(w)->setCurrentIndex(value.toInt());
            break;
        case Form::EditableList:
            static_cast<QComboBox*>(w)->setCurrentText(value);
            break;
        case Form::Printer: {
            auto* box = static_cast<QComboBox*>(w);
            if (box->count() > 0)
                box->setCurrentIndex(value.toInt());
            else
                m_storedPrinter = value;
            break;
        }
        case Form::Number:
            static_cast<QSpinBox*>(w)->setValue(value.toInt());
            break;
        case Form::Text:
            static_cast<QLineEdit*>(w)->setText(value);
            break;
        case Form::Memo:
            static_cast<QPlainTextEdit*>(w)->setPlainText(value);
            break;
        case Form::Options:
            // An id with no matching radio button returns null, and the current choice stays.
            if (QAbstractButton* b = w->findChild<QButtonGroup*>()->button(value.toInt()))
                b->setChecked(true);
            break;
        }
    }
}

// The steps run in order: check, save, emit, template defaults, then close. A failed check names
// the offending control and shows its tab, and nothing is written. A failed save, reported through
// SafetyNet::run, keeps the dialog open.
bool TFrmGoodsOrderInfo::confirm()
{
    Prompter& prompter = m_services.prompter();
    const NoteParameters::Values current = values();
    if (const auto refusal = NoteParameters::check(current)) {
        prompter.inform(this, refusal->text, QStringLiteral("提示"));
        focusControl(refusal->focusId);
        return false;
    }
    if (!SafetyNet::run(prompter, this, [&] {
        Settings settings(m_services.db());
        m_reportVariables = NoteParameters::save(settings, m_services.settings(), current);
    }))
        return false;
    Q_EMIT reportVariablesChanged(m_reportVariables);
    // A template failure reports the error and keeps the dialog open, even though the settings and
    // report variables are already stored.
    try {
        applyTemplateDefaults();
    } catch (const DbError& e) {
        // The settings are written already; only the template default failed.
        prompter.error(this, e.message());
        return false;
    }
    prompter.inform(this, QStringLiteral("送货单参数设置成功！"), QStringLiteral("提示"));
    accept();
    return true;
}

void TFrmGoodsOrderInfo::loadTemplates()
{
    // The flag is set before filling, so a hook that returns nothing is not asked again and its
    // box stays empty.
    if (m_templatesLoaded || !m_hooks.templates)
        return;
    m_templatesLoaded = true;
    const auto fill = [this](QComboBox* box, const QString& className) {
        box->clear();
        const std::optional<QList<NoteTemplateEntry>> entries = m_hooks.templates(className);
        if (!entries)
            return;
        // The first entry marked default is selected, otherwise the first entry; with entries [x,
        // y*, z*] the index is 1. An empty list leaves -1. Each item's data is its template id,
        // which makeDefault receives.
        int current = -1;
        for (const NoteTemplateEntry& e : *entries) {
            if (e.isDefault && current < 0)
                current = box->count();
            box->addItem(e.name, e.id);
        }
        box->setCurrentIndex(current >= 0 ? current : (box->count() > 0 ? 0 : -1));
    };
    fill(m_noteTemplates, kNoteTemplates);
    fill(m_statementTemplates, kStatementTemplates);
}

void TFrmGoodsOrderInfo::applyTemplateDefaults()
{
    // Only runs when the makeDefault hook is set and at least one of the two "one template" check
    // boxes is ticked.
    if (!m_hooks.makeDefault)
        return;
    const bool oneNote = static_cast<QCheckBox*>(control(NoteParameters::OneNoteTemplate))->isChecked();
    const bool oneStatement = static_cast<QCheckBox*>(control(NoteParameters::OneStatementTemplate))->isChecked();
    if (!oneNote && !oneStatement)
        return;
    // The boxes are filled when their tab is first shown; a default chosen
    // without looking at them stays the default.
    loadTemplates();
    // An empty box has index -1 and is skipped, so makeDefault is called only with an id read from
    // a real entry.
    if (oneNote && m_noteTemplates->currentIndex() >= 0)
        m_hooks.makeDefault(kNoteTemplates, m_noteTemplates->currentData().toInt());
    if (oneStatement && m_statementTemplates->currentIndex() >= 0)
        m_hooks.makeDefault(kStatementTemplates, m_statementTemplates->currentData().toInt());
}

void TFrmGoodsOrderInfo::focusControl(int id)
{
    // An unknown id is ignored. Otherwise the dialog switches to the parameter's tab before
    // focusing it, because a widget on a hidden page cannot take focus.
    const NoteParameter* p = NoteParameters::find(id);
    if (!p)
        return;
    m_tabs->setCurrentIndex(NoteParameters::tabs().indexOf(p->tab));
    if (QWidget* w = control(id))
        w->setFocus(Qt::OtherFocusReason);
}

void TFrmGoodsOrderInfo::done(int result)
{
    // accept, reject and closing the window all end here, so the exit line is written once for
    // every way the dialog closes.
    WriteExitLine(m_services, this, windowTitle());
    QDialog::done(result);
}

void TFrmGoodsOrderInfo::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on through the controls, as everywhere in the program; on a
    // button it presses the button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        if (auto* button = qobject_cast<QPushButton*>(focus)) {
            button->click();
            return;
        }
        // A multi-line memo keeps Enter for new lines. With no focused widget, the key goes to the
        // default QDialog handling.
        if (focus && !qobject_cast<QPlainTextEdit*>(focus)) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TFrmGoodsOrderInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show resets the page and the focus; a later show keeps where the user was.
    if (m_shown)
        return;
    m_shown = true;
    m_tabs->setCurrentIndex(0);
    if (QWidget* first = control(NoteParameters::UpdateCustomer))
        first->setFocus(Qt::OtherFocusReason);
}

} // namespace qm

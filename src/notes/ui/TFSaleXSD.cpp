/*
 * Runs the delivery-note window: a NoteListPanel of note headers beside an editor of one note
 * (NoteHeaderBox, a line grid over NoteLineModel, a status box, footers and a barcode strip),
 * driven by record-window commands on a toolbar. In browse mode showCurrentNote copies the list's
 * current row into m_draft and reads its lines; the RecordWindowController switches editing on and
 * off, calling ToggleEditMode, and on save calls storeNote, which flushes open editors and hands
 * m_draft to NoteSaver. Edits reach m_draft through storeHeaderField, typeIntoLine and m_input,
 * and the widgets are repainted from m_draft. NoteMarkCommands and the print commands act on the
 * list's current note and make the list re-read it.
 */
#include "notes/ui/TFSaleXSD.h"
#include "core/DateDisplay.h"

#include "core/MoneyToCapital.h"
#include "core/NumberFormat.h"
#include "masterdata/PickerQueries.h"
#include "masterdata/ui/TFrmSelectClient.h"
#include "masterdata/ui/TFrmSelectProduct.h"
#include "notes/CustomerFill.h"
#include "notes/NoteArithmetic.h"
#include "notes/NoteDefaults.h"
#include "notes/ui/NoteHeaderBox.h"
#include "notes/ui/NoteLineGrid.h"
#include "notes/NoteLineModel.h"
#include "notes/NoteLineStore.h"
#include "notes/ui/NoteListPanel.h"
#include "notes/ui/NoteBatchWindows.h"
#include "notes/ui/NoteMarkCommands.h"
#include "notes/NoteMemory.h"
#include "notes/NoteProductTarget.h"
#include "notes/NoteSaver.h"
#include "notes/ui/TFrmOldPriceSelect.h"
#include "security/Services.h"
#include "security/ui/RequireRight.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "store/BillNumbering.h"
#include "store/DbError.h"
#include "store/Settings.h"
#include "widgets/LookupCombo.h"
#include "security/ui/RecordWindowUi.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowActions.h"
#include "core/Prompter.h"
#include "widgets/SettingStyles.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemDelegate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Tooltip of the product drop-downs; double-clicking such a cell opens the product picker instead.
const QString kProductHint = QStringLiteral("在此选择或双击选择");

// Column names are matched without regard to case, so "ItemName" and "itemname" are the same
// column everywhere in this window.
bool isColumn(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// These three columns open the product drop-down as editor and the product picker on double-click.
bool isProductColumn(const QString& column)
{
    return isColumn(column, "itemcode") || isColumn(column, "itemname") || isColumn(column, "spec");
}

// F3 (the key a clerk reaches for), F4 and Alt+Down open the price history
// from the price cell. F3 is "编辑(F3)" only in browse mode, when the grid
// takes no keys.
bool isPriceHistoryKey(const QKeyEvent* k)
{
    // F3 and F4 count only with no modifier; Alt+Down tests just the Alt bit, so it also matches
    // with Shift or Ctrl held.
    return (k->key() == Qt::Key_F3 && k->modifiers() == Qt::NoModifier)
           || (k->key() == Qt::Key_F4 && k->modifiers() == Qt::NoModifier)
           || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier));
}

// Property set on the default editor of the price column, so the delegate's key filter can tell
// the price cell from other plain cells.
const char* const kPriceCell = "qm_priceCell";

// A pane of the splitter that may be narrower than its contents: on a small
// screen it scrolls rather than pushing the window past the screen's edge.
QScrollArea* scrollingPane(QWidget* pane)
{
    // widgetResizable lets the pane fill the area when there is room and keeps its own minimum
    // size when there is not, which is when the scroll bars appear.
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(pane);
    return area;
}

// The editors of the line grid's cells: product drop-downs for code, name
// and specification, pick lists for unit and colour, plain boxes elsewhere.
class LineDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps references to the model, the line input and the window's editor settings,
    // so all three must outlive it; because it holds m_editor by reference, a later reload of that
    // member is seen by every editor made afterwards.
    LineDelegate(NoteLineModel& model, NoteLineInput& input, std::function<QStringList(const QString&)> pickList,
                 const NoteEditorSettings& settings, std::function<void()> enter, std::function<void()> priceHistory,
                 QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_input(input), m_pickList(std::move(pickList)),
          m_settings(settings),
          m_enter(std::move(enter)), m_priceHistory(std::move(priceHistory))
    {
    }

    // Enter in a cell editor stores the cell and walks on, as Enter on the grid does.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // QStyledItemDelegate installs itself as filter on each editor it creates, so this sees
        // the keys typed into every cell editor.
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // While a look-up's popup is open, Enter belongs to the popup to choose a row; the
                // cell is not stored or left yet.
                if (auto* lookup = qobject_cast<LookupCombo*>(editor); lookup && lookup->isPopupVisible())
                    return QStyledItemDelegate::eventFilter(object, event);
                // The cell is stored and the editor closed before m_enter, which the window
                // queues, so the walk to the next cell starts from a grid with no open editor.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_enter();
                return true;
            }
            if (editor->property(kPriceCell).toBool() && isPriceHistoryKey(k)) {
                // What was typed counts; the history then offers its prices.
                // Storing the price may move the grid on, which closes the editor already.
                Q_EMIT commitData(editor);
                if (editor->isVisible())
                    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                // m_priceHistory is queued by the window as well, so the history dialog opens
                // after this key event has been consumed.
                m_priceHistory();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Editors are chosen by column name, not position, so moving the grid's columns keeps each
        // column's editor.
        const QString column = m_model.columnName(index.column());
        if (isProductColumn(column)) {
            auto* combo = new LookupCombo(parent);
            QList<QVariantList> rows;
            // The product rows are copied from m_input each time an editor opens, so a
            // reloadProducts after a customer change shows in the next editor without rebuilding
            // anything.
            for (const ProductRow& p : m_input.products().rows())
                rows.append({p.code, p.name, p.spec, p.color, p.unit, p.spell});
            combo->setRows({QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("spec"),
                            QStringLiteral("color"), QStringLiteral("unit"), QStringLiteral("spell")},
                           rows);
            combo->setColumns({{QStringLiteral("code"), QStringLiteral("产品编号")},
                               {QStringLiteral("name"), QStringLiteral("产品名称")},
                               {QStringLiteral("spell"), QStringLiteral("助记码")},
                               {QStringLiteral("spec"), QStringLiteral("规格")},
                               {QStringLiteral("color"), QStringLiteral("颜色")},
                               {QStringLiteral("unit"), QStringLiteral("单位")}});
            // The drop-down shows the field that matches its column: code for itemcode, name for
            // itemname, and the specification for the spec column.
            combo->setDisplayField(isColumn(column, "itemcode") ? QStringLiteral("code")
                                   : isColumn(column, "itemname") ? QStringLiteral("name")
                                                                  : QStringLiteral("spec"));
            combo->setKeepTypedText(true);
            combo->setToolTip(kProductHint);
            applyLookup(combo, column);
            return combo;
        }
        if (isColumn(column, "unit") || isColumn(column, "color")) {
            // A pick list: what is typed and not in it stays, to be remembered.
            auto* combo = new LookupCombo(parent);
            // The same title serves as the option type read through m_pickList and as the
            // drop-down's column heading.
            const QString title = isColumn(column, "unit") ? QStringLiteral("单位") : QStringLiteral("颜色");
            QList<QVariantList> rows;
            for (const QString& name : m_pickList(title))
                rows.append({name});
            combo->setRows({QStringLiteral("A_Name")}, rows);
            combo->setColumns({{QStringLiteral("A_Name"), title}});
            combo->setDisplayField(QStringLiteral("A_Name"));
            combo->setKeepTypedText(true);
            applyLookup(combo, column);
            return combo;
        }
        // Every other column gets the standard editor; only the price editor is marked, for the
        // price-history keys.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor && isColumn(column, "price"))
            editor->setProperty(kPriceCell, true);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Editors are filled from the edit role, so a look-up shows the stored text even when it
        // is not one of its rows.
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* lookup = qobject_cast<LookupCombo*>(editor))
            lookup->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setEditText(text);
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    // What is stored goes through the model's setData, which the window routes to typeIntoLine, so
    // every rule of line entry applies to drop-downs too.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* lookup = qobject_cast<LookupCombo*>(editor)) {
            // A mnemonic or name typed out in full stores as its product's code, name or specification.
            lookup->settle();
            model->setData(index, lookup->text(), Qt::EditRole);
        }
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // The look-up and completion switches, as the window read them when shown.
    void applyLookup(LookupCombo* combo, const QString& column) const
    {
        // Each column has its own open-on-typing and completion switches from the editor settings.
        const NoteEditorSettings::Lookup lookup = m_settings.lookupFor(column);
        combo->setOpenOnTyping(lookup.openOnTyping);
        combo->setCompleteOnTyping(lookup.complete);
    }

    NoteLineModel& m_model;
    NoteLineInput& m_input;
    std::function<QStringList(const QString&)> m_pickList;
    const NoteEditorSettings& m_settings;
    std::function<void()> m_enter;
    std::function<void()> m_priceHistory;
};

} // namespace

// Settings are read here so the draft and line input work before the window is shown, and again in
// applyEditorSettings on its first show.
TFSaleXSD::TFSaleXSD(Services& services, QWidget* parent, const QString& commandCaption)
    : QDialog(parent),
      m_services(services),
      m_commandCaption(commandCaption),
      m_controller(services, m_draft, commandCaption)
{
    setObjectName(windowName());
    setWindowTitle(commandCaption.isEmpty() ? QStringLiteral("送货单管理") : commandCaption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    Database& db = services.db();
    Settings settings(db);
    m_fill = NoteFillSettings::load(settings, services.settings());
    m_draft.setSettings(NoteSettings::load(settings, services.settings()));
    // The draft reports its changes to this window until the destructor detaches it.
    m_draft.setObserver(this);
    m_input = std::make_unique<NoteLineInput>(db, m_draft, m_fill);

    // buildActions must run before buildLayout, which finds the actions by name through action()
    // and places them in the toolbar and menus.
    buildActions();
    buildLayout();

    // Creating the window: the list's layout, the numbering flags, the
    // first list, the customer and product lists.
    m_list->restoreLayout(windowName());
    // Every switch between browsing and editing, whichever command caused it, ends in
    // ToggleEditMode.
    m_controller.setModeListener([this](RecordWindowController::Mode) { ToggleEditMode(); });
    // During a save the controller calls storeNote to write the note; its result tells the
    // controller whether the save went through.
    m_controller.setStoreStep([this] { return storeNote(); });
    // With automatic numbering the operator cannot type a code; ToggleEditMode later sets this
    // from codeEditable().
    m_header->setCodeEnabled(!m_controller.billFlags().autoCode);
    loadLists();
    connect(m_list, &NoteListPanel::currentNoteChanged, this, [this] { showCurrentNote(); });
    // Activating a list row in browse mode runs the receipt command through its action, so its
    // enabled state and checks apply.
    connect(m_list, &NoteListPanel::rowActivated, this, [this] {
        if (!isEditing())
            m_marks->receiptAction()->trigger();
    });
    // The advanced-find link hides the lr, cb and cbj columns of the line grid.
    connect(m_list, &NoteListPanel::advancedFindClicked, this, [this] {
        for (const char* c : {"lr", "cb", "cbj"})
            m_lineGrid->setColumnHidden(m_lineModel->columnOf(QLatin1String(c)), true);
    });
    // showCurrentNote runs once more after the first query so the editor holds the first listed
    // note, or an empty one, as soon as the window is built.
    m_list->runFirstQuery();
    showCurrentNote();
}

TFSaleXSD::~TFSaleXSD()
{
    // Detaching the observer keeps the draft from calling into a window that is being destroyed.
    m_draft.setObserver(nullptr);
}

QAction* TFSaleXSD::action(const QString& objectName) const
{
    // The window's own actions are searched first, then the mark commands' actions; the names
    // passed in must exist, since callers use the result directly.
    for (QAction* a : m_actions)
        if (a->objectName() == objectName)
            return a;
    // m_marks is created in buildLayout, so until then only the window's own actions can be found.
    if (m_marks)
        for (QAction* a : m_marks->listMenuActions())
            if (a->objectName() == objectName)
                return a;
    return nullptr;
}

void TFSaleXSD::buildActions()
{
    // Each action is registered on the window with its key and recorded in m_actions for the
    // action() lookup.
    const auto make = [this](const char* name, const QString& caption, const QKeySequence& key,
                             std::function<void()> run) {
        QAction* a = AddWindowAction(this, m_services.prompter(), {name, caption, key}, std::move(run));
        m_actions << a;
        return a;
    };
    make("Act_Query", QStringLiteral("查询(F1)"), Qt::Key_F1, [this] { queryNotes(); });
    make("Act_New", QStringLiteral("新增(F2)"), Qt::Key_F2, [this] { newNote(); });
    make("Act_Edit", QStringLiteral("编辑(F3)"), Qt::Key_F3, [this] { editNote(); });
    make("Act_Delete", QStringLiteral("删除(F4)"), Qt::Key_F4, [this] { deleteNote(); });
    make("Act_Save", QStringLiteral("存盘(F6)"), Qt::Key_F6, [this] { saveNote(); });
    make("Act_Cancel", QStringLiteral("撤销(F7)"), Qt::Key_F7, [this] { cancelEdit(); });
    make("Act_Export", QStringLiteral("导出(F9)"), Qt::Key_F9, [this] { exportList(); });
    // The printing commands share one gate: the print right, and for a direct print also a listed
    // note; previews and the other formats run on an empty list too.
    const auto print = [this](NotePrintCommands::Command command) {
        if (!RequireRight(m_services, Rights::NotePrint, this))
            return;
        if (command == NotePrintCommands::Command::Print && emptyList())
            return;
        runPrintCommand(command);
    };
    using PrintCommand = NotePrintCommands::Command;
    make("act_yl", QStringLiteral("预览(F10)"), Qt::Key_F10, [print] { print(PrintCommand::Preview); });
    make("act_dy", QStringLiteral("打印(F11)"), Qt::Key_F11, [print] { print(PrintCommand::Print); });
    make("Act_xzdy", QStringLiteral("选择格式打印"), QKeySequence(Qt::CTRL | Qt::Key_F12),
         [print] { print(PrintCommand::ChoosePrint); });
    make("Act_xzyl", QStringLiteral("选择格式预览"), QKeySequence(Qt::CTRL | Qt::Key_F2),
         [print] { print(PrintCommand::ChoosePreview); });
    make("Act_BatchPrint", QStringLiteral("批量打印"), QKeySequence(Qt::CTRL | Qt::Key_P),
         [print] { print(PrintCommand::BatchPrint); });
    make("Act_BlankPrint", QStringLiteral("打印空白单据"), QKeySequence(Qt::CTRL | Qt::Key_D),
         [print] { print(PrintCommand::BlankPrint); });
    // The courier print is run directly, without the print right or the empty-list test.
    make("Act_CourierPrint", QStringLiteral("快递单打印"), Qt::Key_F12,
         [this] { runPrintCommand(PrintCommand::CourierPrint); });
    // The navigation actions are made by AddNavigationActions and stored with the others, each
    // step going to the matching go method of this window.
    m_actions << AddNavigationActions(
        this, m_controller,
        {{{"Act_First", QStringLiteral("首张单"), QKeySequence(Qt::CTRL | Qt::Key_Up)},
          {"Act_Prior", QStringLiteral("前一单"), QKeySequence(Qt::CTRL | Qt::Key_Left)},
          {"Act_Next", QStringLiteral("后一单"), QKeySequence(Qt::CTRL | Qt::Key_Right)},
          {"Act_Last", QStringLiteral("末张单"), QKeySequence(Qt::CTRL | Qt::Key_Down)}}},
        [this](RecordWindowController::Step step) {
            switch (step) {
            case RecordWindowController::Step::First: goFirst(); break;
            case RecordWindowController::Step::Prior: goPrevious(); break;
            case RecordWindowController::Step::Next: goNext(); break;
            case RecordWindowController::Step::Last: goLast(); break;
            }
        });
    // The action has no key; Esc reaches the window through reject(), which calls close() as this
    // action does.
    make("Act_Close", QStringLiteral("返回(Esc)"), {}, [this] { close(); });
    make("Act_AppendLine", QStringLiteral("追加一行"), {}, [this] { appendLine(); });
    make("Act_DeleteLine", QStringLiteral("删除一行"), {}, [this] { deleteLine(); });
    make("Act_PickProduct", QStringLiteral("从列表中选择产品"), {}, [this] { pickProducts(); });
    // triggered fires after a checkable action has toggled, so isChecked already holds the new
    // state: checked hides the strip.
    QAction* hide = make("Act_HideStrip", QStringLiteral("隐藏条形码输入区域"), {}, [this] {
        m_strip->setVisible(!action(QStringLiteral("Act_HideStrip"))->isChecked());
    });
    hide->setCheckable(true);
    // The navigation buttons show only text, so each tooltip repeats its caption.
    for (const char* n : {"Act_First", "Act_Prior", "Act_Next", "Act_Last"})
        action(QLatin1String(n))->setToolTip(action(QLatin1String(n))->text());
}

void TFSaleXSD::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // The mark commands are built first in the layout because the More menu and the list's context
    // menu both take their actions.
    m_marks = new NoteMarkCommands(m_services, this);
    // The callback reads the list at the moment a command runs, so the marks always act on the row
    // current then.
    m_marks->setCurrentNote([this] { return m_list->currentRecord(); });
    // After a mark or receipt the list is re-read landing on the same note, then the editor shows
    // it as stored.
    connect(m_marks, &NoteMarkCommands::noteChanged, this, [this](const QString& code) {
        m_list->refreshKeepingCurrent(code);
        showCurrentNote();
    });
    connect(m_marks, &NoteMarkCommands::batchRequested, this, [this] { batchMarks(); });

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [this](const char* name) { m_toolBar->addAction(action(QLatin1String(name))); };
    add("Act_Query");
    add("Act_New");
    add("Act_Edit");
    add("Act_Delete");
    m_toolBar->addSeparator();
    add("Act_Save");
    add("Act_Cancel");
    m_toolBar->addSeparator();
    add("Act_Export");
    auto* previewMenu = new QMenu(this);
    // The first item of the drop-down triggers act_yl itself, so the toolbar button offers both
    // the plain preview and the chosen-format preview.
    previewMenu->addAction(QStringLiteral("预览"), action(QStringLiteral("act_yl")), &QAction::trigger);
    previewMenu->addAction(action(QStringLiteral("Act_xzyl")));
    action(QStringLiteral("act_yl"))->setMenu(previewMenu);
    add("act_yl");
    auto* printMenu = new QMenu(this);
    printMenu->addAction(QStringLiteral("打印"), action(QStringLiteral("act_dy")), &QAction::trigger);
    for (const char* n : {"Act_xzdy", "Act_BatchPrint", "Act_BlankPrint"})
        printMenu->addAction(action(QLatin1String(n)));
    printMenu->addSeparator();
    printMenu->addAction(action(QStringLiteral("Act_CourierPrint")));
    action(QStringLiteral("act_dy"))->setMenu(printMenu);
    add("act_dy");
    m_toolBar->addSeparator();

    m_moreMenu = new QMenu(QStringLiteral("更多..."), this);
    m_moreMenu->setObjectName(QStringLiteral("MoreMenu"));
    for (const char* n : {"Act_AppendLine", "Act_DeleteLine", "Act_PickProduct"})
        m_moreMenu->addAction(action(QLatin1String(n)));
    m_moreMenu->addAction(m_marks->receiptAction());
    m_moreMenu->addSeparator();
    for (const char* n : {"Act_First", "Act_Prior", "Act_Next", "Act_Last"})
        m_moreMenu->addAction(action(QLatin1String(n)));
    m_moreMenu->addSeparator();
    // The receipt is skipped here because it was already placed above the navigation items.
    for (QAction* a : m_marks->moreMenuActions())
        if (a != m_marks->receiptAction())
            m_moreMenu->addAction(a);
    m_moreMenu->addSeparator();
    auto* tracking = m_moreMenu->addAction(QStringLiteral("跟踪物流情况"));
    tracking->setObjectName(QStringLiteral("Act_Tracking"));
    connect(tracking, &QAction::triggered, this, [this] { runPrintCommand(NotePrintCommands::Command::TrackShipment); });
    m_moreMenu->addSeparator();
    m_moreMenu->addAction(action(QStringLiteral("Act_HideStrip")));
    // Enabled states are worked out each time the menu opens, as they depend on the mode and line
    // count at that moment; for example, editing a note with no lines leaves append and delete
    // disabled but product picking enabled.
    connect(m_moreMenu, &QMenu::aboutToShow, this, [this, tracking] {
        const bool hasLines = isEditing() && m_draft.lineCount() > 0;
        action(QStringLiteral("Act_AppendLine"))->setEnabled(hasLines);
        action(QStringLiteral("Act_DeleteLine"))->setEnabled(hasLines);
        action(QStringLiteral("Act_PickProduct"))->setEnabled(isEditing());
        tracking->setEnabled(!isEditing());
        m_marks->refresh(m_list->currentRecord(), m_list->isEmpty(), !isEditing());
        updateNavigation();
    });
    auto* moreButton = new QToolButton(this);
    moreButton->setObjectName(QStringLiteral("BtnMore"));
    moreButton->setText(QStringLiteral("更多..."));
    moreButton->setMenu(m_moreMenu);
    moreButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(moreButton);
    m_toolBar->addSeparator();
    add("Act_Close");
    layout->addWidget(m_toolBar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    m_list = new NoteListPanel(m_services, m_splitter);
    // The list's context menu gets the marks' items, then a separator and a tracking item of its
    // own, after the order listMenuActions gives.
    QList<QAction*> listActions = m_marks->listMenuActions();
    // A separate action from the More menu's tracking item; both run the same TrackShipment
    // command.
    auto* listTracking = new QAction(QStringLiteral("跟踪物流状况"), this);
    listTracking->setObjectName(QStringLiteral("Act_ListTracking"));
    connect(listTracking, &QAction::triggered, this,
            [this] { runPrintCommand(NotePrintCommands::Command::TrackShipment); });
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    listActions << separator << listTracking;
    m_list->setContextActions(listActions);

    auto* editor = new QWidget(m_splitter);
    auto* editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(4);

    auto* top = new QHBoxLayout;
    m_header = new NoteHeaderBox(editor);
    top->addWidget(m_header, 1);
    auto* side = new QVBoxLayout;
    auto* nav = new QHBoxLayout;
    for (const char* n : {"Act_First", "Act_Prior", "Act_Next", "Act_Last"}) {
        auto* b = new QToolButton(editor);
        b->setDefaultAction(action(QLatin1String(n)));
        b->setFocusPolicy(Qt::NoFocus);
        m_navButtons << b;
        nav->addWidget(b);
    }
    side->addLayout(nav);
    side->addWidget(buildStatusBox());
    top->addLayout(side);
    editorLayout->addLayout(top);

    m_lineModel = new NoteLineModel(m_draft, this);
    // Every value the grid stores goes through typeIntoLine instead of straight into the line, so
    // the draft's checks and product fills run on it.
    m_lineModel->setCellStore([this](const QString& column, const QVariant& value) { typeIntoLine(column, value); });
    m_lineGrid = new NoteLineGrid(editor);
    m_lineGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_lineGrid->setModel(m_lineModel);
    // Both callbacks are queued, so advanceCell and openPriceHistory run after the delegate has
    // closed its editor and returned from the key event.
    m_lineGrid->setItemDelegate(new LineDelegate(*m_lineModel, *m_input, [this](const QString& type) { return pickList(type); }, m_editor,
                                                 [this] { QMetaObject::invokeMethod(this, [this] { advanceCell(); }, Qt::QueuedConnection); },
                                                 [this] { QMetaObject::invokeMethod(this, [this] { openPriceHistory(); }, Qt::QueuedConnection); },
                                                 m_lineGrid));
    m_lineGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_lineGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing or the edit key opens a cell; pickProducts switches these triggers off while its
    // picker is open and restores this same set.
    m_lineGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::SelectedClicked);
    // Rows are the font's height plus 8 pixels tall.
    m_lineGrid->verticalHeader()->setDefaultSectionSize(m_lineGrid->fontMetrics().height() + 8);
    m_lineGrid->horizontalHeader()->setSectionsMovable(true);
    m_lineGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The window filters the grid's keys to handle Enter, Ctrl+A, Ctrl+D, the price-history keys
    // and Down on the last line.
    m_lineGrid->installEventFilter(this);
    // A row change made by the operator moves the draft to that line, which posts the line being
    // left; m_gridSync marks the moves made by moveGridTo, which has already moved the draft
    // itself.
    connect(m_lineGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_gridSync || !isEditing() || !current.isValid() || current.row() == m_draft.currentRow())
                    return;
                const LinePostResult r = m_draft.moveTo(current.row());
                if (r.refusal) {
                    const int back = m_draft.currentRow();
                    // On a refusal the grid is moved back to the line the draft stayed on; queued,
                    // because this runs inside the selection model's own signal.
                    QMetaObject::invokeMethod(this, [this, back, r] {
                        moveGridTo(back, r.refusal->focusColumn);
                        refusal(r.refusal->text, r.refusal->caption, QString());
                    }, Qt::QueuedConnection);
                }
                // Repainting happens whether or not the move was refused, so the footers and
                // totals match the draft.
                repaintLines();
            });
    // Double-click in editing opens the product picker on product columns, the price history on
    // the price, and an editor elsewhere; in browse mode it does nothing.
    connect(m_lineGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!isEditing())
            return;
        const QString column = m_lineModel->columnName(index.column());
        if (isProductColumn(column))
            pickProducts();
        else if (isColumn(column, "price"))
            openPriceHistory();
        else
            m_lineGrid->edit(index);
    });
    editorLayout->addWidget(m_lineGrid, 1);

    m_lineMenu = new QMenu(this);
    // The symbol submenu is refilled from the options table every time the line menu opens.
    m_symbolMenu = m_lineMenu->addMenu(QStringLiteral("插入特殊符号"));
    m_lineMenu->addSeparator();
    auto* appendItem = m_lineMenu->addAction(QStringLiteral("追加一行"), this, [this] { appendLine(); });
    // While the grid has the focus, Ctrl+A and Ctrl+D are handled by the window's eventFilter.
    appendItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    auto* deleteItem = m_lineMenu->addAction(QStringLiteral("删除一行"), this, [this] { deleteLine(); });
    deleteItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    auto* pickItem = m_lineMenu->addAction(QStringLiteral("从列表中选择产品"), this, [this] { pickProducts(); });
    m_lineMenu->addSeparator();
    // Cut, copy, undo and paste act only when the focused widget is a QLineEdit, such as an open
    // cell editor; otherwise they do nothing.
    m_lineMenu->addAction(QStringLiteral("剪切(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X), this, [this] {
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            e->cut();
    });
    m_lineMenu->addAction(QStringLiteral("复制(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C), this, [this] {
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            e->copy();
    });
    m_lineMenu->addAction(QStringLiteral("撤消(&U)"), QKeySequence(Qt::CTRL | Qt::Key_Z), this, [this] {
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            e->undo();
    });
    m_lineMenu->addAction(QStringLiteral("粘贴(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V), this, [this] {
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            e->paste();
    });
    // The symbol submenu shows only while editing and only on the name or specification column,
    // the columns insertSpecialSymbol writes to.
    connect(m_lineMenu, &QMenu::aboutToShow, this, [this, appendItem, deleteItem, pickItem] {
        rebuildSymbolMenu();
        const QString column = m_lineModel->columnName(m_lineGrid->currentIndex().column());
        m_symbolMenu->menuAction()->setVisible(isEditing()
                                               && (isColumn(column, "itemname") || isColumn(column, "spec")));
        const bool hasLines = isEditing() && m_draft.lineCount() > 0;
        appendItem->setEnabled(hasLines);
        deleteItem->setEnabled(hasLines);
        pickItem->setEnabled(isEditing());
    });
    connect(m_lineGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_lineMenu->popup(m_lineGrid->viewport()->mapToGlobal(pos)); });

    auto* footerRow = new QHBoxLayout;
    m_footer = new QLabel(editor);
    m_footer->setObjectName(QStringLiteral("LineFooter"));
    m_amountInWords = new QLabel(editor);
    m_amountInWords->setObjectName(QStringLiteral("AmountInWords"));
    auto* wordsCaption = new QLabel(QStringLiteral("合计大写(￥)："), editor);
    footerRow->addWidget(m_footer, 1);
    footerRow->addWidget(wordsCaption);
    footerRow->addWidget(m_amountInWords);
    editorLayout->addLayout(footerRow);
    editorLayout->addWidget(buildBarcodeStrip());

    // Both panes scroll when the window is narrower than their contents; stretch factors 2 and 3
    // give the list two fifths of any extra width and the editor three.
    m_splitter->addWidget(scrollingPane(m_list));
    m_splitter->addWidget(scrollingPane(editor));
    m_splitter->setStretchFactor(0, 2);
    m_splitter->setStretchFactor(1, 3);
    layout->addWidget(m_splitter, 1);

    // Every header box change goes through storeHeaderField, which also fills the customer and
    // adjusts the money boxes.
    connect(m_header, &NoteHeaderBox::fieldEdited, this,
            [this](const QString& column, const QVariant& value) { storeHeaderField(column, value); });
    connect(m_header, &NoteHeaderBox::customerChosen, this,
            [this](const QSqlRecord& customer) { fillCustomer(customer); });
    connect(m_header, &NoteHeaderBox::customerPickRequested, this, [this] { pickCustomer(); });
    // Leaving the header's last box goes on into the grid: a new note with no lines first gets
    // one, and the grid lands on the current line's first shown column (row 0 when none is
    // current).
    connect(m_header, &NoteHeaderBox::walkedPastEnd, this, [this] {
        if (m_draft.lineCount() == 0)
            appendLine();
        moveGridTo(qMax(0, m_draft.currentRow()), firstLineColumn());
        m_lineGrid->setFocus();
    });
    // The payment pick list is read again each time the payment box takes the focus, so new
    // options show without reopening the window.
    connect(m_header, &NoteHeaderBox::paymentFocused, this,
            [this] { m_header->setPickList(QStringLiteral("payment"), pickList(QStringLiteral("付款方式"))); });
    // Room for the whole list and the whole note where the screen has it;
    // on a smaller screen the window takes the screen and its parts scroll.
    resize(1600, 860);
    // The window is kept within the screen; showEvent repeats this once the frame exists.
    KeepOnScreen(this);
}

QWidget* TFSaleXSD::buildStatusBox()
{
    // Eight caption-value pairs: the values are kept in m_status and the captions in m_statusRows,
    // both keyed by column, so showStatus can fill the values and hide whole pairs.
    auto* box = new QGroupBox(QStringLiteral("单据状态"));
    box->setObjectName(QStringLiteral("StatusBox"));
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight);
    const struct {
        const char* column;
        const char* caption;
    } rows[] = {{"username", "制 单 人："}, {"makedate", "制单日期："}, {"shman", "签 回 人："}, {"shrq", "签回日期："},
                {"skman", "收 款 人："},    {"skrq", "收款日期："},     {"zfman", "作 废 人："}, {"zfrq", "作废日期："}};
    for (const auto& r : rows) {
        auto* value = new QLabel;
        value->setObjectName(QStringLiteral("st_") + QLatin1String(r.column));
        value->setMinimumWidth(120);
        auto* caption = new QLabel(QString::fromUtf8(r.caption));
        form->addRow(caption, value);
        m_status.insert(QLatin1String(r.column), value);
        m_statusRows.insert(QLatin1String(r.column), caption);
    }
    return box;
}

QWidget* TFSaleXSD::buildBarcodeStrip()
{
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(m_strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("条 形 码：")));
    m_barcode = new QLineEdit;
    m_barcode->setObjectName(QStringLiteral("EdtBarCode"));
    m_barcode->installEventFilter(this);
    row->addWidget(m_barcode, 2);
    auto* product = new QToolButton;
    product->setObjectName(QStringLiteral("BtnSelectProduct"));
    product->setText(QStringLiteral("产品"));
    product->setToolTip(QStringLiteral("产品选择"));
    connect(product, &QToolButton::clicked, this, [this] { pickProducts(); });
    row->addWidget(product);
    row->addWidget(new QLabel(QStringLiteral("数量：")));
    m_quantity = new QLineEdit;
    m_quantity->setObjectName(QStringLiteral("EdtDefaultCountt"));
    m_quantity->setToolTip(QStringLiteral("如果开单的产品数量多数一致时，可预先指定，减少录入工作量。"));
    // For example "12.5", ".5" and "" are accepted while "1.2.3" and "-1" are refused.
    m_quantity->setMaximumWidth(80);
    // A quantity: digits and one decimal point, nothing else.
    m_quantity->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")),
                                                             m_quantity));
    // Each change of the default quantity reaches the line input at once, so the next product
    // filled takes it.
    connect(m_quantity, &QLineEdit::textChanged, this, [this](const QString& t) { m_input->setDefaultQuantity(t); });
    row->addWidget(m_quantity);
    m_stripAppend = new QToolButton;
    m_stripAppend->setText(QStringLiteral("+"));
    m_stripAppend->setToolTip(QStringLiteral("追加一行"));
    connect(m_stripAppend, &QToolButton::clicked, this, [this] { appendLine(); });
    m_stripDelete = new QToolButton;
    m_stripDelete->setText(QStringLiteral("−"));
    m_stripDelete->setToolTip(QStringLiteral("删除一行"));
    connect(m_stripDelete, &QToolButton::clicked, this, [this] { deleteLine(); });
    row->addWidget(m_stripAppend);
    row->addWidget(m_stripDelete);
    row->addStretch(1);
    return m_strip;
}

void TFSaleXSD::loadLists()
{
    // A read failure shows its message; the customer list and products that were loaded before
    // stay.
    SafetyNet::run(m_services.prompter(), this, [&] {
        // m_customers is what the customer look-ups by code and name search in storeHeaderField
        // and fillCustomer.
        m_customers = LoadCustomerList(m_services.db(), m_services.operatorSession());
        m_header->setCustomers(m_customers);
        m_input->reloadProducts();
    });
}

void TFSaleXSD::loadPickLists()
{
    // The header's pick lists are read each time editing starts, from ToggleEditMode.
    const struct {
        const char* column;
        const char* type;
    } lists[] = {{"postname", "托运公司"}, {"handman", "业务员"}, {"CarNumber", "送货车号"}, {"Driver", "送货司机"},
                 {"payment", "付款方式"}};
    for (const auto& l : lists)
        m_header->setPickList(QLatin1String(l.column), pickList(QString::fromUtf8(l.type)));
}

// Each call reads the option table again; nothing is cached.
QStringList TFSaleXSD::pickList(const QString& type)
{
    // A list that cannot be read leaves the box empty to type into, after the message.
    QStringList names;
    SafetyNet::run(m_services.prompter(), this, [&] { names = OptionNames(m_services.db(), type); });
    return names;
}

void TFSaleXSD::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The work below happens on the first show only; later shows, as after minimising, keep the
    // window as it is.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    KeepOnScreen(this); // now with its frame
    // The saved layout is read after KeepOnScreen so the splitter position is set against the
    // window's final width.
    readConfig();
    applyEditorSettings();
    applyFieldCaptions();
    applyRequiredFields();
    // The line grid takes the focus when the window opens.
    m_lineGrid->setFocus();
}

void TFSaleXSD::applyEditorSettings()
{
    Settings settings(m_services.db());
    // m_editor is the object the line delegate refers to, so the new settings reach the next cell
    // editor opened.
    m_editor = NoteEditorSettings::load(settings);
    m_fill = NoteFillSettings::load(settings, m_services.settings());
    m_input->setSettings(m_fill);
    m_draft.setSettings(NoteSettings::load(settings, m_services.settings()));
    // The default quantity is filled only into an empty box, so a quantity the operator already
    // typed stays.
    if (m_quantity->text().isEmpty())
        m_quantity->setText(m_fill.defaultQuantity);
    // Columns the settings do not show are hidden; the check uses the column name, so it holds
    // whatever order the columns are in.
    for (int c = 0; c < m_lineModel->columnCount(); ++c)
        if (!m_editor.columnShown(m_lineModel->columnName(c)))
            m_lineGrid->setColumnHidden(c, true);
    m_lineModel->setReadOnlyColumns(QStringList(m_editor.readOnlyColumns.begin(), m_editor.readOnlyColumns.end()));
    m_header->setLookups(m_editor);
    // With a single note template there is no format to choose, so both choose-format items are
    // hidden.
    action(QStringLiteral("Act_xzdy"))->setVisible(!m_editor.singleNoteTemplate);
    action(QStringLiteral("Act_xzyl"))->setVisible(!m_editor.singleNoteTemplate);
    m_lineModel->repaint();
    showHeader();
}

void TFSaleXSD::applyFieldCaptions()
{
    // Each listed word replaces its default text with the firm's text in every label and group-box
    // title of the window; a word with no default, no custom text or the same text is skipped.
    FieldWords& words = m_services.words();
    // Words that rename the captions of the window wherever they appear.
    const int renamed[] = {8, 1, 2, 4, 5, 3, 6, 10, 12, 13, 14, 25, 9, 36, 7, 26, 23, 20};
    for (int i : renamed) {
        const QString from = words.defaultWord(i);
        const QString to = words.customWord(i);
        if (from.isEmpty() || to.isEmpty() || from == to)
            continue;
        for (QLabel* label : findChildren<QLabel*>())
            if (label->text().contains(from))
                label->setText(QString(label->text()).replace(from, to));
        // Group-box titles also lose their spaces after the replacement; labels keep theirs.
        for (QGroupBox* box : findChildren<QGroupBox*>())
            if (box->title().contains(from))
                box->setTitle(QString(box->title()).replace(from, to).remove(QLatin1Char(' ')));
    }
    // The list panel renames its own captions and list titles.
    m_list->applyFieldCaptions();
    // The line grid's titles always follow the firm's words, blanks removed.
    const struct {
        const char* column;
        int word;
    } titles[] = {{"itemcode", 12}, {"itemname", 13}, {"spec", 14},     {"color", 25},    {"unit", 15},
                  {"countt", 16},   {"price", 17},    {"money", 18},    {"zk", 27},       {"OrderNo", 24},
                  {"cbj", 33},      {"cb", 34},       {"lr", 35},       {"Custom1", 28},  {"Custom2", 29},
                  {"Custom3", 30},  {"Custom4", 31},  {"Custom5", 32},  {"TypeName", 37}, {"bz", 19},
                  {"Countt2", 38},  {"UnitWeight", 39}, {"Weight", 40}};
    // A word with no text after its spaces are removed leaves the model's own title for that
    // column.
    for (const auto& t : titles) {
        QString title = words.word(t.word);
        title.remove(QLatin1Char(' '));
        if (!title.isEmpty())
            m_lineModel->setTitle(QLatin1String(t.column), title);
    }
}

void TFSaleXSD::applyRequiredFields()
{
    // The words are read again from the database before their required flags are checked.
    m_services.words().load(m_services.db());
    const struct {
        int word;
        const char* column;
    } required[] = {{2, "code"},     {5, "clientname"}, {6, "address"},   {26, "payment"}, {36, "postname"},
                    {10, "handman"}, {7, "CarNumber"},  {9, "ContractNo"}, {23, "bz"}};
    // A required header field gets the key-field style on its label; a field whose box has no
    // label is skipped.
    for (const auto& r : required)
        if (m_services.words().required(r.word))
            if (QLabel* label = m_header->label(QLatin1String(r.column)))
                ApplyKeyFieldStyle(*label, m_services.settings());
}

void TFSaleXSD::readConfig()
{
    // The settings are kept per window name in the data folder's INI file.
    QSettings ini(m_services.store().folder().configIni(), QSettings::IniFormat);
    ini.beginGroup(windowName());
    const int position = ini.value(QStringLiteral("RectPosition"), -1).toInt();
    // A saved width above zero sets the list's width and gives the editor the rest, at least 200;
    // in a window 1600 wide, 700 gives {700, 900} and 1500 gives {1500, 200}.
    if (position > 0)
        m_splitter->setSizes({position, qMax(200, width() - position)});
    const bool hide = ini.value(QStringLiteral("HidePanel1"), false).toBool();
    action(QStringLiteral("Act_HideStrip"))->setChecked(hide);
    m_strip->setVisible(!hide);
    // The line grid's column layout is kept per operator code, Base64-encoded; with none saved the
    // grid keeps its defaults.
    const QByteArray grid = ini.value(QStringLiteral("LineGrid_") + m_services.operatorSession().code).toByteArray();
    if (!grid.isEmpty())
        m_lineGrid->horizontalHeader()->restoreState(QByteArray::fromBase64(grid));
    ini.endGroup();
}

void TFSaleXSD::writeConfig()
{
    // Writes the same keys readConfig reads, so a window opened later starts as this one closes.
    QSettings ini(m_services.store().folder().configIni(), QSettings::IniFormat);
    ini.beginGroup(windowName());
    ini.setValue(QStringLiteral("RectPosition"), m_splitter->sizes().value(0));
    ini.setValue(QStringLiteral("HidePanel1"), action(QStringLiteral("Act_HideStrip"))->isChecked());
    ini.setValue(QStringLiteral("LineGrid_") + m_services.operatorSession().code,
                 m_lineGrid->horizontalHeader()->saveState().toBase64());
    ini.endGroup();
}

// ---- the current note --------------------------------------------------

void TFSaleXSD::showCurrentNote()
{
    // While editing the editor shows the draft, so a change of the list's current row must not
    // overwrite it.
    if (isEditing())
        return;
    const QSqlRecord record = m_list->currentRecord();
    // The header is reset before the copy so no value of the previously shown note is left in a
    // column this row does not carry.
    m_draft.setEditing(false);
    m_draft.header() = NoteHeader();
    for (int i = 0; i < record.count(); ++i)
        m_draft.header().setRaw(record.fieldName(i), record.value(i));
    SafetyNet::run(m_services.prompter(), this, [&] {
        const QString code = m_list->currentCode();
        // A list with no current note yields an empty code, which shows no lines instead of
        // reading the store.
        m_draft.loadLines(code.isEmpty() ? std::vector<NoteLine>() : NoteLineStore(m_services.db()).read(code));
    });
    // The model is reloaded before the header, status and footers, all of which read the draft
    // just filled.
    m_lineModel->reload();
    showHeader();
    showStatus();
    showFooter();
    // The edit and delete rule runs on every shown note, as it depends on the note's marks.
    apply1190Rule();
    updateNavigation();
    updateLineCommands();
    // The mark items follow the note just shown.
    m_marks->refresh(m_list->currentRecord(), m_list->isEmpty(), !isEditing());
}

void TFSaleXSD::showHeader()
{
    m_header->showHeader(m_draft.header(), m_draft.settings());
    // A new note under automatic numbering has no code yet, so its code box shows a caption
    // instead of a code; storeNote skips that box for the same case.
    if (isEditing() && m_controller.editingCode().isEmpty() && m_controller.billFlags().autoCode)
        m_header->flush(m_draft.header(), [](const QString&, const QVariant&) {});
    if (isEditing() && m_controller.editingCode().isEmpty() && m_controller.billFlags().autoCode)
        if (auto* code = qobject_cast<QLineEdit*>(m_header->box(QStringLiteral("code"))))
            code->setText(QStringLiteral("系统自动编号"));
}

void TFSaleXSD::showStatus()
{
    const NoteHeader& h = m_draft.header();
    for (auto it = m_status.begin(); it != m_status.end(); ++it) {
        const QVariant v = h.value(it.key());
        // Datetime values, the columns ending in "rq" and makedate are shown through DateDisplay
        // with the last three characters cut; every other value shows as its plain text.
        it.value()->setText(v.typeId() == QMetaType::QDateTime || it.key().endsWith(QLatin1String("rq"))
                                    || it.key() == QLatin1String("makedate")
                                ? DateDisplay::dateTime(v.toDateTime()).chopped(3)
                                : v.toString());
    }
    // In browse mode each pair shows only while the note carries its mark.
    const struct {
        const char* flag;
        const char* man;
        const char* date;
    } pairs[] = {{"sh", "shman", "shrq"}, {"sk", "skman", "skrq"}, {"zf", "zfman", "zfrq"}};
    for (const auto& p : pairs) {
        // A pair shows while editing, or while its flag is non-zero; for example a note with sk 0
        // in browse mode hides both skman and skrq.
        const bool visible = isEditing() || h.number(QLatin1String(p.flag)) != 0;
        for (const char* c : {p.man, p.date}) {
            m_status.value(QLatin1String(c))->setVisible(visible);
            m_statusRows.value(QLatin1String(c))->setVisible(visible);
        }
    }
}

void TFSaleXSD::showFooter()
{
    // Only the sums with text show, each captioned with the firm's word without its spaces; a note
    // with only quantity and money sums shows those two parts joined by four spaces, after the
    // item part when there is one.
    const NoteFooter f = MakeFooter(m_draft.lines(), m_draft.settings());
    QStringList parts;
    if (!f.itemcode.isEmpty())
        parts << f.itemcode;
    const struct {
        const QString* value;
        int word;
    } sums[] = {{&f.countt, 16}, {&f.unitWeight, 39}, {&f.weight, 40}, {&f.money, 18}, {&f.cb, 34}, {&f.lr, 35}};
    for (const auto& s : sums)
        if (!s.value->isEmpty())
            parts << QString(m_services.words().word(s.word)).remove(QLatin1Char(' ')) + QStringLiteral("：") + *s.value;
    m_footer->setText(parts.join(QStringLiteral("    ")));
    m_amountInWords->setText(f.amountInWords);
}

void TFSaleXSD::repaintLines()
{
    m_lineModel->repaint();
    showFooter();
    // The header's totals follow the lines (T1, H1, H2).
    if (isEditing()) {
        const QString focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        for (const char* c : {"Total", "fYSMoney", "fWSMoney"}) {
            if (auto* e = qobject_cast<QLineEdit*>(m_header->box(QLatin1String(c))))
                e->setText(m_draft.header().value(QLatin1String(c)).isNull()
                               ? QString()
                               : FormatNumber(m_draft.header().number(QLatin1String(c)), m_draft.settings().moneyFormat));
        }
        Q_UNUSED(focused);
    }
}

void TFSaleXSD::focusColumnAfter(const QString& column)
{
    // The next column is taken in visual order and must be shown; when the column is the last
    // shown one, nothing moves.
    const int c = m_lineModel->columnOf(column);
    QHeaderView* h = m_lineGrid->horizontalHeader();
    for (int v = h->visualIndex(c) + 1; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!m_lineGrid->isColumnHidden(logical)) {
            moveGridTo(m_draft.currentRow(), m_lineModel->columnName(logical));
            return;
        }
    }
}

void TFSaleXSD::rememberProduct()
{
    // Forwards to the line input, which tracks the products of the note being entered.
    m_input->notePostedProduct();
}

void TFSaleXSD::apply1190Rule()
{
    // In editing mode the edit and delete actions are disabled already; this rule only decides
    // them while browsing.
    if (isEditing())
        return;
    bool allowed = true;
    // With editOnlyUnsigned on, editing and deleting are allowed only when both sh and zf are 0; a
    // note with sh 1 has both actions disabled. With the setting off both stay enabled.
    if (m_editor.editOnlyUnsigned) {
        const NoteHeader& h = m_draft.header();
        allowed = h.number(QStringLiteral("sh")) == 0 && h.number(QStringLiteral("zf")) == 0;
    }
    action(QStringLiteral("Act_Edit"))->setEnabled(allowed);
    action(QStringLiteral("Act_Delete"))->setEnabled(allowed);
}

void TFSaleXSD::updateNavigation()
{
    const bool browse = !isEditing();
    const bool empty = m_list->isEmpty();
    // Going back needs a current row that is not the first; going forward one that is not the
    // last; an empty list disables all four.
    action(QStringLiteral("Act_First"))->setEnabled(browse && !empty && !m_list->atFirst());
    action(QStringLiteral("Act_Prior"))->setEnabled(browse && !empty && !m_list->atFirst());
    action(QStringLiteral("Act_Next"))->setEnabled(browse && !empty && !m_list->atLast());
    action(QStringLiteral("Act_Last"))->setEnabled(browse && !empty && !m_list->atLast());
    // The navigation actions and buttons are hidden entirely while editing, not only disabled.
    for (const char* n : {"Act_First", "Act_Prior", "Act_Next", "Act_Last"})
        action(QLatin1String(n))->setVisible(browse);
    for (QToolButton* b : m_navButtons)
        b->setVisible(browse);
}

void TFSaleXSD::updateLineCommands()
{
    const bool hasLines = isEditing() && m_draft.lineCount() > 0;
    m_stripAppend->setEnabled(hasLines);
    m_stripDelete->setEnabled(hasLines);
}

void TFSaleXSD::ToggleEditMode()
{
    // Called through the controller's mode listener after every switch; edit state is read from
    // the controller, not passed in.
    const bool editing = isEditing();
    const bool browse = !editing;
    for (const char* n : {"Act_Query", "Act_New", "Act_Edit", "Act_Delete", "act_yl", "act_dy", "Act_Export"})
        action(QLatin1String(n))->setEnabled(browse);
    action(QStringLiteral("Act_Save"))->setEnabled(editing);
    action(QStringLiteral("Act_Cancel"))->setEnabled(editing);
    m_header->setEditing(editing);
    m_barcode->setReadOnly(browse);
    m_list->setBrowsing(browse);
    // Whether the code can be typed is the controller's decision for the current mode and
    // numbering flags.
    m_header->setCodeEnabled(m_controller.codeEditable());
    // Entering edit mode re-reads the header's pick lists, so options added meanwhile are offered.
    if (editing)
        loadPickLists();
    updateNavigation();
    updateLineCommands();
    // This runs after Act_Edit and Act_Delete were enabled above, so the rule can disable them
    // again; the other order would leave them enabled for a signed or void note.
    if (browse)
        apply1190Rule();
    // The mark items are refreshed with browse as their browsing flag, so all of them turn off
    // while editing.
    m_marks->refresh(m_list->currentRecord(), m_list->isEmpty(), browse);
}

// ---- commands ----------------------------------------------------------

bool TFSaleXSD::exportList()
{
    // An empty list stops the export after the controller's message.
    if (emptyList())
        return false;
    return ExportGridToSpreadsheet(m_services, *m_list->grid(), windowTitle(), windowTitle(), true, true,
                                   m_exportChooser);
}

void TFSaleXSD::batchMarks()
{
    // The scope reads the list's codes only when the batch window asks, either every note the
    // conditions find or the selected ones.
    TFrmFinalGoodsBatch::Scope scope{[this] { return m_list->allCodes(); }, [this] { return m_list->selectedCodes(); }};
    TFrmFinalGoodsBatch window(m_services, scope, m_editor.allowBatchDelete, windowTitle(), this);
    // When a batch runner is set it runs the window in place of exec(); either way the list is
    // re-read only if the batch actually ran.
    if (m_batchRunner ? m_batchRunner(window) : window.exec(); window.ran()) {
        m_list->refreshKeepingCurrent(m_list->currentCode());
        showCurrentNote();
    }
}

bool TFSaleXSD::emptyList()
{
    // The controller checks the note that is listed now, so it is told first.
    showListedNote();
    // True means there is no listed note to act on.
    return !m_controller.checkListed(this);
}

void TFSaleXSD::showListedNote()
{
    // The listed note carries its code and the username of its maker, from the list's current row.
    if (m_list->isEmpty())
        m_controller.setListedNote(std::nullopt);
    else
        m_controller.setListedNote(NoteWindowController::ListedNote{
            m_list->currentCode(), m_list->currentRecord().value(QStringLiteral("username")).toString()});
}

void TFSaleXSD::queryNotes()
{
    // Queries change the current note, so they are refused while a note is edited.
    if (isEditing())
        return;
    m_list->runQuery();
    showCurrentNote();
}

bool TFSaleXSD::newNote()
{
    // The action's enabled state is checked too, so a call from code obeys the same rules as the
    // toolbar.
    if (isEditing() || !action(QStringLiteral("Act_New"))->isEnabled())
        return false;
    // The controller runs the set-up only when adding may start: selection dropped, the input
    // forgets the last note, and the draft starts fresh with the operator's name.
    const bool started = m_controller.add(this, [this] {
        m_list->clearSelection();
        m_input->forgetNote();
        StartNewNote(m_draft, m_services.settings(), m_services.operatorSession().name,
                     [this](const QString& column, const QString& value) { m_input->notePickValue(column, value); });
    });
    if (!started)
        return false;
    const int blank = m_editor.blankLines;
    // With more than one blank line wanted, the note starts with that many lines, each posted
    // without checks, stopping at the first one appendLine refuses; for example 3 gives three
    // empty lines with row 0 current.
    if (blank > 1) {
        // AddBlankLines: the rows a form of fixed length starts with.
        for (int i = 0; i < blank; ++i) {
            if (m_draft.appendLine())
                break;
            m_draft.postLineUnchecked();
        }
        m_draft.moveTo(0);
    } else {
        // Otherwise the note starts with a single line.
        m_draft.appendLine();
    }
    m_lineModel->reload();
    showHeader();
    showStatus();
    showFooter();
    updateLineCommands();
    // A new note starts in the customer code box.
    m_header->focusBox(QStringLiteral("clientcode"));
    return true;
}

bool TFSaleXSD::editNote()
{
    if (isEditing() || !action(QStringLiteral("Act_Edit"))->isEnabled())
        return false;
    // The controller is told the listed note first, as its edit checks act on it.
    showListedNote();
    const bool started = m_controller.edit(this, [this] {
        m_input->forgetNote();
        // The set-up reloads the current note through showCurrentNote before editing begins.
        showCurrentNote();
    });
    if (!started)
        return false;
    m_lineModel->reload();
    showHeader();
    showStatus();
    // The grid starts on the first line's name column when the note has lines.
    if (m_draft.lineCount() > 0)
        moveGridTo(0, QStringLiteral("itemname"));
    m_header->focusBox(QStringLiteral("clientcode"));
    return true;
}

bool TFSaleXSD::deleteNote()
{
    if (isEditing() || !action(QStringLiteral("Act_Delete"))->isEnabled())
        return false;
    showListedNote();
    // The code is taken before deleting so the re-read list can land near where the note was.
    const QString code = m_list->currentCode();
    bool deleted = false;
    SafetyNet::run(m_services.prompter(), this, [&] { deleted = m_controller.remove(this); });
    if (!deleted)
        return false;
    m_list->clearSelection();
    m_list->refreshKeepingCurrent(code);
    showCurrentNote();
    return true;
}

void TFSaleXSD::refusal(const QString& text, const QString& caption, const QString& focusColumn)
{
    // A message shows only when there is text; a missing caption becomes "提示".
    if (!text.isEmpty())
        m_services.prompter().ask(this, {text, caption.isEmpty() ? QStringLiteral("提示") : caption,
                                         Prompter::Icon::Information, Prompter::Buttons::Ok, Prompter::Answer::Ok});
    if (focusColumn.isEmpty())
        return;
    // The focus goes to a header box of that name when the header has one, otherwise to that line
    // column on the current line, and otherwise nowhere.
    if (m_header->box(focusColumn))
        m_header->focusBox(focusColumn);
    else if (m_lineModel->columnOf(focusColumn) >= 0) {
        moveGridTo(m_draft.currentRow(), focusColumn);
        m_lineGrid->setFocus();
    }
}

bool TFSaleXSD::saveNote()
{
    if (!isEditing())
        return false;
    bool saved = false;
    // The controller's save calls storeNote through the store step; m_savedCode is set there.
    SafetyNet::run(m_services.prompter(), this, [&] { saved = m_controller.save(this); });
    if (!saved)
        return false;
    m_barcode->clear();
    m_input->forgetNote();
    // Lists are reloaded because the save may have taught a new customer or product.
    loadLists();
    // The list is re-read landing on the saved note, which for a new note is known only from the
    // save.
    m_list->refreshKeepingCurrent(m_savedCode);
    showCurrentNote();
    if (m_savedHook)
        m_savedHook(this, m_savedCode);
    // The after-save step runs last, so a preview or print acts on the note as stored and shown.
    afterSave();
    return true;
}

bool TFSaleXSD::storeNote()
{
    // What the operator typed but has not yet left counts.
    m_lineGrid->commitOpenEditor();
    m_header->flush(m_draft.header(), [this](const QString& column, const QVariant& value) {
        // For a new note under automatic numbering the code box holds a caption, not a code, so
        // its value is left out.
        if (!(isColumn(column, "code") && m_controller.editingCode().isEmpty() && m_controller.billFlags().autoCode))
            storeHeaderField(column, value);
    });

    NoteSaver saver(m_services);
    // The hook runs inside the save's transaction: what the note taught, and the updated customer,
    // are committed with the note or rolled back with it.
    saver.setBeforeHeaderHook([this](Database& db, NoteDraft& draft) {
        // Inside the save's transaction: what the note taught commits with it or not at all.
        m_input->rememberOnSave();
        AutoUpdateCustomer(db, draft.header(), m_fill, m_services.operatorSession().name);
    });
    const NoteSaveOutcome outcome =
        saver.save(m_draft, m_controller.editingCode(), m_commandCaption, [this](const Prompter::Message& question) {
            return m_services.prompter().ask(this, question) == Prompter::Answer::Yes;
        });
    // A refused save reloads the grid, returns to the current line and shows the refusal at the
    // field it names.
    if (!outcome.saved) {
        m_lineModel->reload();
        if (m_draft.currentRow() >= 0)
            moveGridTo(m_draft.currentRow());
        if (outcome.refusal)
            refusal(outcome.refusal->message.text, outcome.refusal->message.caption, outcome.refusal->focusField);
        return false;
    }
    // saveNote uses this code to land the list on the saved note.
    m_savedCode = outcome.code;
    return true;
}

void TFSaleXSD::runPrintCommand(NotePrintCommands::Command command)
{
    // Printing is lent by the printing side; a window without it prints nothing.
    if (!m_printCommands)
        return;
    NotePrintRequest request;
    request.caption = windowTitle();
    request.header = m_draft.header();
    // productLines counts the lines with an item code; lines without one are not counted.
    for (const NoteLine& line : m_draft.lines())
        if (!line.isEmpty(QStringLiteral("itemcode")))
            ++request.productLines;
    request.listEmpty = m_list->isEmpty();
    // The callback may arrive after the window has closed; the QPointer then reads null and the
    // callback does nothing.
    QPointer<TFSaleXSD> self(this);
    m_printCommands->run(this, command, request, [self](const QString& code) {
        // The printed mark changed the note: show it as stored now.
        if (!self)
            return;
        self->m_list->refreshKeepingCurrent(code);
        self->showCurrentNote();
    });
}

void TFSaleXSD::afterSave()
{
    // act_yl and act_dy are triggered as actions, so the print right check applies here too;
    // NewNote starts the next note at once.
    switch (m_editor.afterSave) {
    case NoteEditorSettings::AfterSave::Preview:
        action(QStringLiteral("act_yl"))->trigger();
        break;
    case NoteEditorSettings::AfterSave::Print:
        action(QStringLiteral("act_dy"))->trigger();
        break;
    case NoteEditorSettings::AfterSave::NewNote:
        newNote();
        break;
    default:
        break;
    }
}

bool TFSaleXSD::cancelEdit()
{
    // Cancelling drops any open cell editor without storing it; a refused cancel keeps the window
    // editing.
    if (!m_controller.cancel(this, [this] { m_lineGrid->discardOpenEditor(); }))
        return false;
    m_input->forgetNote();
    m_barcode->clear();
    showCurrentNote();
    return true;
}

void TFSaleXSD::goFirst()
{
    // The action's enabled state guards the move; navigation is updated either way.
    if (!isEditing() && action(QStringLiteral("Act_First"))->isEnabled())
        m_list->goFirst();
    updateNavigation();
}

void TFSaleXSD::goPrevious()
{
    if (!isEditing() && action(QStringLiteral("Act_Prior"))->isEnabled())
        m_list->goPrevious();
    updateNavigation();
}

void TFSaleXSD::goNext()
{
    if (!isEditing() && action(QStringLiteral("Act_Next"))->isEnabled())
        m_list->goNext();
    updateNavigation();
}

void TFSaleXSD::goLast()
{
    if (!isEditing() && action(QStringLiteral("Act_Last"))->isEnabled())
        m_list->goLast();
    updateNavigation();
}

// ---- lines -------------------------------------------------------------

void TFSaleXSD::moveGridTo(int row, const QString& column)
{
    // A row outside the grid is ignored, and an empty column keeps the current column; an unknown
    // column falls back to the first.
    if (row < 0 || row >= m_lineModel->rowCount())
        return;
    int c = column.isEmpty() ? qMax(0, m_lineGrid->currentIndex().column()) : m_lineModel->columnOf(column);
    if (c < 0)
        c = 0;
    // In editing the draft is moved first; m_gridSync then keeps the row-change handler from
    // moving it again.
    if (isEditing() && row != m_draft.currentRow())
        m_draft.moveTo(row);
    m_gridSync = true;
    m_lineGrid->setCurrentIndex(m_lineModel->index(row, c));
    m_gridSync = false;
}

void TFSaleXSD::syncLineGrid()
{
    // Reloading is needed whenever the draft's line count changed, before the grid can move to a
    // line that may be new.
    m_lineModel->reload();
    moveGridTo(m_draft.currentRow());
    showFooter();
    updateLineCommands();
}

void TFSaleXSD::typeIntoLine(const QString& column, const QVariant& value)
{
    if (!isEditing())
        return;
    // The grid's current row decides which line takes the value; the draft is moved there first,
    // and a refused move stores nothing.
    const int row = m_lineGrid->currentIndex().isValid() ? m_lineGrid->currentIndex().row() : m_draft.currentRow();
    if (row >= 0 && row != m_draft.currentRow()) {
        const LinePostResult r = m_draft.moveTo(row);
        if (r.refusal) {
            refusal(r.refusal->text, r.refusal->caption, r.refusal->focusColumn);
            return;
        }
    }
    if (const NoteLine* line = m_draft.currentLine(); line && line->isNumeric(column)) {
        // A number cell keeps its value when what was typed is no number;
        // say so, or the cell seems to have ignored the operator.
        NoteLine trial = *line;
        // The value is tried on a copy of the line first; a refused number leaves the real line
        // unchanged.
        if (!trial.setRaw(column, value)) {
            const QString title =
                m_lineModel->headerData(m_lineModel->columnOf(column), Qt::Horizontal, Qt::DisplayRole).toString();
            refusal(title + QStringLiteral("只能输入数字，“") + value.toString() + QStringLiteral("”不是数字！"),
                    QStringLiteral("提示"), column);
            // m_pendingFocus makes the next advanceCell return to this cell instead of walking on.
            m_pendingFocus = column; // Enter, which stored the cell, comes back to it
            return;
        }
    }
    const int before = m_draft.lineCount();
    // storeCell may add lines, as when a product fill spreads over several, so the grid is rebuilt
    // when the count changed.
    const ProductFillResult result = m_input->storeCell(column, value);
    if (m_draft.lineCount() != before)
        syncLineGrid();
    repaintLines();
    if (result.refusal)
        refusal(result.refusal->text, result.refusal->caption, QString());
    // A product fill may name the column to go to next, usually the quantity; advanceCell goes
    // there on the next Enter.
    if (!result.focusColumn.isEmpty())
        m_pendingFocus = result.focusColumn;
}

bool TFSaleXSD::postCurrentLine()
{
    // With no line in edit there is nothing to post, which counts as success.
    if (!m_draft.isLineInEdit())
        return true;
    const LinePostResult r = m_draft.postLine();
    repaintLines();
    if (r.refusal) {
        refusal(r.refusal->text, r.refusal->caption, r.refusal->focusColumn);
        return false;
    }
    return true;
}

void TFSaleXSD::appendLine()
{
    if (!isEditing())
        return;
    // appendLine returns a refusal when the current line cannot be left; the grid then stays where
    // it is.
    if (auto refused = m_draft.appendLine()) {
        refusal(refused->text, refused->caption, refused->focusColumn);
        return;
    }
    syncLineGrid();
    moveGridTo(m_draft.currentRow(), firstLineColumn());
    m_lineGrid->setFocus();
}

void TFSaleXSD::deleteLine()
{
    if (!isEditing() || m_draft.lineCount() == 0)
        return;
    // The grid's row decides which line is deleted, after moving the draft there.
    const int row = m_lineGrid->currentIndex().isValid() ? m_lineGrid->currentIndex().row() : m_draft.currentRow();
    if (row != m_draft.currentRow())
        m_draft.moveTo(row);
    // The open editor is dropped without storing its text before the line goes.
    m_lineGrid->discardOpenEditor();
    m_draft.deleteLine();
    syncLineGrid();
    repaintLines();
}

void TFSaleXSD::pickProducts()
{
    if (!isEditing())
        return;
    // The target adds the chosen products into the draft; the last argument says whether blank
    // lines are configured.
    NoteProductTarget target(m_draft, *m_input, m_editor.blankLines > 0);
    target.setChanged([this] { syncLineGrid(); repaintLines(); });
    // Grid editing is off while the picker is open and back on when the target reports it closed.
    m_lineGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    target.setClosed([this] {
        m_lineGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::SelectedClicked);
    });
    TFrmSelectProduct picker(m_services, target, this);
    picker.exec();
    target.pickerClosed();
    syncLineGrid();
}

void TFSaleXSD::pickCustomer()
{
    if (!isEditing())
        return;
    TFrmSelectClient picker(m_services, this);
    // A cancelled picker or an empty choice leaves the header as it is.
    if (picker.exec() != QDialog::Accepted || picker.chosenCustomer().isEmpty())
        return;
    fillCustomer(picker.chosenCustomer());
}

void TFSaleXSD::fillCustomer(const QSqlRecord& record)
{
    if (!isEditing())
        return;
    SafetyNet::run(m_services.prompter(), this, [&] {
        const CustomerRow customer = CustomerRow::fromRecord(record);
        // A drop-down row lacks contactman, so the whole customer is found by code; when none is
        // found nothing is filled.
        if (!record.contains(QStringLiteral("contactman"))) {
            // A row of the drop-down carries only a few fields: take the whole customer.
            if (const CustomerRow* full = FindCustomerByCode(m_customers, customer.code))
                FillCustomer(m_draft, m_services.db(), *full, m_fill);
        } else {
            FillCustomer(m_draft, m_services.db(), customer, m_fill);
        }
        // The product list is reloaded after a customer fill, as it may depend on the customer.
        m_input->reloadProducts();
    });
    showHeader();
}

void TFSaleXSD::storeHeaderField(const QString& column, const QVariant& value)
{
    if (!isEditing())
        return;
    QVariant stored = value;
    // The order date arrives as ISO text and is stored as the start of that day.
    if (isColumn(column, "orderdate"))
        stored = QDate::fromString(value.toString(), Qt::ISODate).startOfDay();
    // Numeric fields drop "￥", commas, dollar signs and surrounding spaces before storing; for
    // example "￥1,234.50" stores as "1234.50".
    if (m_draft.header().isNumeric(column)) {
        QString text = value.toString();
        text.remove(QStringLiteral("￥")).remove(QLatin1Char(',')).remove(QLatin1Char('$'));
        stored = text.trimmed();
    }
    m_draft.storeHeaderField(column, stored);
    // The pick value is recorded as typed, before the clean-up above.
    m_input->notePickValue(column, value.toString());
    // A code or name of a known customer fills the header from it.
    const bool byCode = isColumn(column, "clientcode");
    if (byCode || isColumn(column, "clientname")) {
        const CustomerRow* customer = byCode ? FindCustomerByCode(m_customers, value.toString())
                                             : FindCustomerByName(m_customers, value.toString());
        // A known customer fills the header and returns early, so the money-box repaint below is
        // skipped.
        if (customer) {
            FillCustomer(m_draft, m_services.db(), *customer, m_fill);
            m_input->reloadProducts();
            showHeader();
            return;
        }
    }
    // An unknown customer code still reloads the product list.
    if (isColumn(column, "clientcode"))
        m_input->reloadProducts();
    // The rules of the money boxes change the others.
    if (isColumn(column, "fYHMoney") || isColumn(column, "fYFMoney"))
        repaintLines();
}

void TFSaleXSD::openPriceHistory()
{
    // CanOpenPriceHistory decides whether the current line can offer a price history at all.
    if (!isEditing() || !CanOpenPriceHistory(m_draft))
        return;
    TFrmOldPriceSelect dialog(m_services, m_draft.currentLine()->text(QStringLiteral("itemcode")),
                              m_draft.header().text(QStringLiteral("clientcode")),
                              m_draft.currentLine()->text(QStringLiteral("itemname")), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The chosen price goes through typeIntoLine, so it is checked and stored like a typed price.
    if (const std::optional<double> price = dialog.chosenPrice())
        typeIntoLine(QStringLiteral("price"), *price);
}

void TFSaleXSD::enterBarcode()
{
    if (!isEditing() || m_barcode->text().trimmed().isEmpty())
        return;
    // A firm word, without spaces, is passed for the barcode's messages.
    QString word = m_services.words().word(11);
    word.remove(QLatin1Char(' '));
    const BarcodeResult r = EnterBarcode(m_draft, m_barcode->text().trimmed(), word, m_input->context());
    syncLineGrid();
    repaintLines();
    // The barcode box is cleared only when the fill asks for it; after a message its text is
    // selected for retyping.
    if (r.fill.clearBarcode)
        m_barcode->clear();
    if (r.message) {
        m_services.prompter().ask(this, {r.message->text, r.message->caption,
                                         r.message->warning ? Prompter::Icon::Warning : Prompter::Icon::Information,
                                         Prompter::Buttons::Ok, Prompter::Answer::Ok});
        m_barcode->selectAll();
    }
    if (r.fill.refusal)
        refusal(r.fill.refusal->text, r.fill.refusal->caption, QString());
    // The focus stays in the barcode box for the next scan.
    m_barcode->setFocus();
}

void TFSaleXSD::rebuildSymbolMenu()
{
    m_symbolMenu->clear();
    QList<OptionEntry> symbols;
    SafetyNet::run(m_services.prompter(), this,
                   [&] { symbols = OptionEntries(m_services.db(), QStringLiteral("特殊符号")); });
    for (const OptionEntry& symbol : symbols) {
        // Items are captioned "name (memo)"; choosing one inserts only the text before its first
        // "(", trimmed, so "X (memo)" inserts "X".
        const QString caption = symbol.name + QStringLiteral(" (") + symbol.memo + QLatin1Char(')');
        QAction* a = m_symbolMenu->addAction(caption);
        connect(a, &QAction::triggered, this, [this, caption] {
            insertSpecialSymbol(caption.section(QLatin1Char('('), 0, 0).trimmed());
        });
    }
}

void TFSaleXSD::insertSpecialSymbol(const QString& symbol)
{
    if (!isEditing() || m_draft.currentRow() < 0)
        return;
    // The symbol goes into the name column when that is current, otherwise into the specification.
    const QString column = isColumn(m_lineModel->columnName(m_lineGrid->currentIndex().column()), "itemname")
                               ? QStringLiteral("itemname")
                               : QStringLiteral("spec");
    const QModelIndex index = m_lineModel->index(m_draft.currentRow(), m_lineModel->columnOf(column));
    m_lineGrid->setCurrentIndex(index);
    m_lineGrid->edit(index);
    // The open cell editor takes the symbol at its cursor when it is a line edit.
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        editor->insert(symbol);
        return;
    }
    // A combo editor takes the symbol in its line edit.
    if (auto* combo = qobject_cast<QComboBox*>(m_lineGrid->indexWidget(index)); combo && combo->lineEdit()) {
        combo->lineEdit()->insert(symbol);
        return;
    }
    // No open editor (the grid is driven from outside): store the text with the symbol at its end.
    typeIntoLine(column, m_draft.currentLine()->text(column) + symbol);
}

QString TFSaleXSD::firstLineColumn() const
{
    // The first shown column in visual order; with every column hidden it falls back to itemname.
    QHeaderView* h = m_lineGrid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (!m_lineGrid->isColumnHidden(h->logicalIndex(v)))
            return m_lineModel->columnName(h->logicalIndex(v));
    return QStringLiteral("itemname");
}

void TFSaleXSD::advanceCell()
{
    if (!isEditing())
        return;
    // A product fill sends the operator to the quantity; otherwise Enter walks
    // the cells: the next shown column, then the next line, and past the last
    // line a new one.
    if (!m_pendingFocus.isEmpty()) {
        // A pending focus wins once, then is cleared.
        moveGridTo(m_draft.currentRow(), m_pendingFocus);
        m_pendingFocus.clear();
        return;
    }
    const QModelIndex current = m_lineGrid->currentIndex();
    QHeaderView* h = m_lineGrid->horizontalHeader();
    // Visible columns are searched in visual order; with columns A, B, C shown and C current on
    // row 1 of 3, the grid goes to row 2 column A; on the last row the line is posted and a new
    // one added.
    int visual = current.isValid() ? h->visualIndex(current.column()) : -1;
    for (++visual; visual < h->count(); ++visual)
        if (!m_lineGrid->isColumnHidden(h->logicalIndex(visual)))
            break;
    if (visual < h->count()) {
        m_lineGrid->setCurrentIndex(m_lineModel->index(qMax(0, current.row()), h->logicalIndex(visual)));
        return;
    }
    if (current.row() + 1 < m_lineModel->rowCount()) {
        int first = 0;
        while (first < h->count() && m_lineGrid->isColumnHidden(h->logicalIndex(first)))
            ++first;
        m_lineGrid->setCurrentIndex(m_lineModel->index(current.row() + 1, h->logicalIndex(first)));
        return;
    }
    if (postCurrentLine())
        appendLine();
}

bool TFSaleXSD::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the barcode box enters the barcode instead of reaching the dialog's default
    // handling.
    if (watched == m_barcode && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            enterBarcode();
            return true;
        }
    }
    if (watched == m_lineGrid) {
        // The grid's own Ctrl+A and Ctrl+D win over the window's keys while it has the focus.
        if (event->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Ctrl+D is also the key of 打印空白单据; accepting the override here keeps the window's
            // shortcut from firing so the grid's key press handles it.
            if (k->modifiers() == Qt::ControlModifier && (k->key() == Qt::Key_A || k->key() == Qt::Key_D)) {
                event->accept();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->modifiers() == Qt::ControlModifier && k->key() == Qt::Key_A) {
                appendLine();
                return true;
            }
            if (k->modifiers() == Qt::ControlModifier && k->key() == Qt::Key_D) {
                deleteLine();
                return true;
            }
            // Enter walks the cells only while editing; in browse mode it goes on to the grid.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && isEditing()) {
                advanceCell();
                return true;
            }
            if (isPriceHistoryKey(k) && isEditing()
                && isColumn(m_lineModel->columnName(m_lineGrid->currentIndex().column()), "price")) {
                openPriceHistory();
                return true;
            }
            // Down on the last line starts the next one, as Enter past its last cell does.
            if (k->key() == Qt::Key_Down && k->modifiers() == Qt::NoModifier && isEditing()
                && m_lineGrid->currentIndex().row() == m_lineModel->rowCount() - 1) {
                m_lineGrid->commitOpenEditor();
                // An untouched new line is not posted and no further line is added, so holding
                // Down does not pile up empty lines.
                if (!m_draft.isUntouchedNewLine() && postCurrentLine())
                    appendLine();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- closing -----------------------------------------------------------

void TFSaleXSD::changeEvent(QEvent* event)
{
    // The main window titles the window with its command's caption, which the
    // log lines name too.
    if (event->type() == QEvent::WindowTitleChange && !windowTitle().isEmpty()) {
        // A non-empty new title becomes the command caption used in log lines.
        m_commandCaption = windowTitle();
        m_controller.setLogCaption(m_commandCaption);
    }
    QDialog::changeEvent(event);
}

void TFSaleXSD::reject()
{
    // Esc and other rejects go through close(), so closeEvent's save question and config writing
    // apply.
    close();
}

void TFSaleXSD::closeEvent(QCloseEvent* event)
{
    // Editing, the save question; then the "退出" line.
    if (!CloseRecordWindow(this, m_controller)) {
        event->ignore();
        return;
    }
    writeConfig();
    m_list->saveLayout(windowName());
    event->accept();
    // done(Rejected) ends a running exec() after the config is written.
    QDialog::done(QDialog::Rejected);
}

} // namespace qm

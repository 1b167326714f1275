#include "masterdata/ui/MasterRecordWindow.h"
#include "widgets/WindowPlacement.h"
#include "security/ui/RequireRight.h"
#include "exchange/ui/TDBGridEhToExcel.h"
#include "exchange/ui/TFrmMasterImport.h"
#include "core/DateDisplay.h"

#include "grid/GridColumn.h"
#include "masterdata/PickerQueries.h"
#include "security/Services.h"
#include "security/SysLogView.h"
#include "security/ui/RecordWindowUi.h"
#include "store/DataStore.h"
#include "widgets/DataGrid.h"
#include "widgets/EnterWalk.h"
#include "widgets/GridFilterDialog.h"
#include "widgets/GridLayoutStore.h"
#include "widgets/LazySqlModel.h"
#include "widgets/SafetyNet.h"
#include "widgets/SettingStyles.h"
#include "widgets/WindowActions.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QDialog>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

const QColor kBrowseText(0x80, 0x80, 0x80);
const QString kSearchHint = QStringLiteral("在此输入查询条件后按F1或回车键查询，支持模糊查询。");

void setTextShade(QWidget* box, bool editing)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, editing ? QColor(Qt::black) : kBrowseText);
    box->setPalette(palette);
}

// Runs `clicked` when the watched widget is clicked.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> clicked) : QObject(parent), m_clicked(std::move(clicked)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_clicked();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_clicked;
};

QString numberText(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QString() : QString::number(v.toDouble(), 'g', 15);
}

// The "…" button at the right end of a cell, shown while `shown` says so;
// a click on it runs `clicked`.
class EllipsisDelegate : public QStyledItemDelegate {
public:
    EllipsisDelegate(QObject* parent, std::function<bool()> shown, std::function<void()> clicked)
        : QStyledItemDelegate(parent), m_shown(std::move(shown)), m_clicked(std::move(clicked))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!m_shown())
            return;
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("…");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_shown()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
                m_clicked();
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    static QRect buttonRect(const QRect& cell)
    {
        const int width = std::min(cell.height() + 2, cell.width());
        return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
    }

private:
    std::function<bool()> m_shown;
    std::function<void()> m_clicked;
};

} // namespace

// The quotation panel's rows as the grid shows them; price, date and remark
// are typed in while the panel is editing. Its filter is the controller's.
class QuotationModel : public GridTableModel {
public:
    QuotationModel(MasterRecordController& controller, QObject* parent)
        : GridTableModel(parent), m_controller(controller), m_editor(controller.quotations())
    {
    }

    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_editor.rowCount(); }
    QVariant rawValue(int row, int column) const override
    {
        if (row < 0 || row >= m_editor.rowCount())
            return {};
        const QuotationRow& r = m_editor.rows().at(row);
        const QString f = this->column(column).field;
        if (f == u"fCCode") return r.customerCode;
        if (f == u"fCName") return r.customerName;
        if (f == u"fPCode") return r.productCode;
        if (f == u"fPName") return r.productName;
        if (f == u"fSpec") return r.spec;
        if (f == u"fColor") return r.color;
        if (f == u"fType") return r.type;
        if (f == u"fUnit") return r.unit;
        if (f == u"fPrice") return r.price;
        if (f == u"fQDate") return r.date;
        if (f == u"fMemo") return r.memo;
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Typed in as text: a price as its digits, a date as shown.
        if (role == Qt::EditRole && index.isValid()) {
            const QVariant v = rawValue(index.row(), index.column());
            if (v.typeId() == QMetaType::Double)
                return QString::number(v.toDouble(), 'g', 15);
            if (v.typeId() == QMetaType::QDateTime)
                return DateDisplay::date(v.toDateTime().date());
            return v;
        }
        return GridTableModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = GridTableModel::flags(index);
        const QString f = column(index.column()).field;
        if (m_editor.isEditing() && (f == u"fPrice" || f == u"fQDate" || f == u"fMemo"))
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        const QString f = column(index.column()).field;
        if (f == u"fPrice") {
            bool ok = false;
            const double price = value.toString().trimmed().toDouble(&ok);
            if (!ok)
                return false;
            m_editor.setPrice(index.row(), price);
        } else if (f == u"fQDate") {
            const QDate date = DateDisplay::parse(value.toString());
            if (!date.isValid())
                return false;
            m_editor.setDate(index.row(), QDateTime(date, QTime(0, 0)));
        } else {
            m_editor.setMemo(index.row(), value.toString());
        }
        Q_EMIT dataChanged(index, index);
        return true;
    }

    bool canFilter() const override { return true; }
    bool setFilters(const QList<GridFilter>& filters, QString* error = nullptr) override
    {
        if (!m_controller.setQuotationFilters(filters, error))
            return false;
        reload();
        return true;
    }
    QList<GridFilter> filters() const override { return m_controller.quotationFilters(); }

private:
    MasterRecordController& m_controller;
    QuotationEditor& m_editor;
};

MasterRecordWindow::MasterRecordWindow(Services& services, MasterRecordKind kind, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_services(services),
      m_controller(services, std::move(kind)),
      m_model(new LazySqlModel(services.db(), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
}

MasterRecordWindow::~MasterRecordWindow() = default;

QUrl MasterRecordWindow::webSearchUrl(const QString& name)
{
    QUrl url(QStringLiteral("https://www.baidu.com/s"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("wd"), name);
    url.setQuery(query);
    return url;
}

void MasterRecordWindow::buildActions()
{
    Prompter& prompter = m_services.prompter();
    auto action = [&](const char* name, const QString& text, QKeySequence key, QStyle::StandardPixmap icon,
                      std::function<void()> run) {
        return AddWindowAction(this, prompter, {name, text, key, icon}, std::move(run));
    };
    act_cx = action("act_cx", QStringLiteral("查询(F1)"), Qt::Key_F1, QStyle::SP_FileDialogContentsView,
                    [this] { runQuery(); });
    act_xz = action("act_xz", QStringLiteral("新增(F2)"), Qt::Key_F2, QStyle::SP_FileIcon, [this] { add(); });
    act_xg = action("act_xg", QStringLiteral("编辑(F3)"), Qt::Key_F3, QStyle::SP_FileDialogDetailedView,
                    [this] { edit(); });
    act_sc = action("act_sc", QStringLiteral("删除(F4)"), Qt::Key_F4, QStyle::SP_TrashIcon, [this] { remove(); });
    Act_ok = action("Act_ok", QStringLiteral("存盘(F6)"), Qt::Key_F6, QStyle::SP_DialogSaveButton, [this] { save(); });
    Act_can = action("Act_can", QStringLiteral("撤销(F7)"), Qt::Key_F7, QStyle::SP_DialogCancelButton,
                     [this] { cancel(); });
    act_dr = action("act_dr", QStringLiteral("导入(F8)"), Qt::Key_F8, QStyle::SP_ArrowDown, [this] { importRecords(); });
    act_dc = action("act_dc", QStringLiteral("导出(F9)"), Qt::Key_F9, QStyle::SP_ArrowUp, [this] {
        SafetyNet::run(m_services.prompter(), this,
                       [this] {
                           ExportGridToSpreadsheet(m_services, *grid(), windowTitle(), windowTitle(), true, true,
                                                   m_exportChooser);
                       });
    });
    Act_yl = action("Act_yl", QStringLiteral("预览(F10)"), Qt::Key_F10, QStyle::SP_FileDialogInfoView,
                    [this] { printList(true, false); });
    act_dy = action("act_dy", QStringLiteral("打印(F11)"), Qt::Key_F11, QStyle::SP_DialogApplyButton,
                    [this] { printList(false, false); });
    act_sz = action("act_sz", QStringLiteral("设计(F12)"), QKeySequence(), QStyle::SP_FileDialogListView,
                    [this] { printList(false, true); });
    Act_esc = action("Act_esc", QStringLiteral("返回(Esc)"), Qt::Key_Escape, QStyle::SP_DialogCloseButton,
                     [this] { close(); });

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addActions({act_cx, act_xz, act_xg, act_sc});
    ToolBar1->addSeparator();
    ToolBar1->addActions({Act_ok, Act_can});
    ToolBar1->addSeparator();
    ToolBar1->addActions({act_dr, act_dc, Act_yl, act_dy, act_sz});
    ToolBar1->addSeparator();
    ToolBar1->addAction(Act_esc);
}

QWidget* MasterRecordWindow::makeBox(const MasterFieldSpec& spec, QWidget* parent)
{
    QWidget* box = nullptr;
    switch (spec.box) {
    case MasterFieldSpec::Box::Line:
    case MasterFieldSpec::Box::Number: {
        auto* e = new QLineEdit(parent);
        e->setMaxLength(spec.maxLength);
        if (spec.box == MasterFieldSpec::Box::Number) {
            auto* v = new QDoubleValidator(e);
            v->setNotation(QDoubleValidator::StandardNotation);
            v->setLocale(QLocale::c());
            e->setValidator(v);
        }
        box = e;
        break;
    }
    case MasterFieldSpec::Box::Memo: {
        auto* m = new QPlainTextEdit(parent);
        m->setMaximumHeight(60);
        box = m;
        break;
    }
    case MasterFieldSpec::Box::Pick: {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setMaxLength(spec.maxLength);
        box = c;
        break;
    }
    case MasterFieldSpec::Box::Check:
        box = new QCheckBox(QStringLiteral("是否启用"), parent);
        break;
    case MasterFieldSpec::Box::Path: {
        // The path box with its browse button beside it.
        auto* holder = new QWidget(parent);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        auto* e = new QLineEdit(holder);
        e->setObjectName(spec.column);
        e->setMaxLength(spec.maxLength);
        auto* browse = new QToolButton(holder);
        browse->setObjectName(spec.column + QStringLiteral("Browse"));
        browse->setText(QStringLiteral("…"));
        row->addWidget(e, 1);
        row->addWidget(browse);
        m_boxes.insert(spec.column, e);
        return holder;
    }
    }
    box->setObjectName(spec.column);
    return box;
}

void MasterRecordWindow::build(const QList<MasterFieldSpec>& fields, const QStringList& pageTitles,
                               const QList<std::pair<QString, QString>>& searchBoxes)
{
    m_fields = fields;
    Prompter& prompter = m_services.prompter();
    buildActions();

    // Quick search.
    auto* search = new QGroupBox(QStringLiteral("速查通道"), this);
    auto* searchRow = new QHBoxLayout(search);
    for (const auto& [column, text] : searchBoxes) {
        auto* l = new QLabel(text, search);
        auto* e = new QLineEdit(search);
        e->setObjectName(QStringLiteral("Search_") + column);
        e->setToolTip(kSearchHint);
        l->setBuddy(e);
        searchRow->addWidget(l);
        searchRow->addWidget(e, 1);
        m_searchLabels << l;
        m_searchBoxes << e;
        connect(e, &QLineEdit::returnPressed, this, SafetyNet::guarded(prompter, this, [this] {
                    if (!isEditing())
                        runQuery();
                }));
    }

    // The list.
    m_model->setColumns(listColumns());
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(m_model);
    Grid->setKeyField(QStringLiteral("code"));
    Grid->setFooterText(QStringLiteral("code"), QStringLiteral("合计："));
    Act_SelectAll = new QAction(QStringLiteral("全选"), this);
    Act_SelectAll->setObjectName(QStringLiteral("Act_SelectAll"));
    connect(Act_SelectAll, &QAction::triggered, this, [this] {
        m_model->fetchAll();
        Grid->selectAll();
    });
    auto* removeChosen = new QAction(QStringLiteral("将选择的数据删除"), this);
    removeChosen->setObjectName(QStringLiteral("Act_RemoveChosen"));
    connect(removeChosen, &QAction::triggered, this, SafetyNet::guarded(prompter, this, [this] { remove(); }));
    Act_WebSearch = new QAction(this);
    Act_WebSearch->setObjectName(QStringLiteral("Act_WebSearch"));
    connect(Act_WebSearch, &QAction::triggered, this, [this] {
        QDesktopServices::openUrl(webSearchUrl(currentRecord().value(QStringLiteral("name")).toString()));
    });
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid->addAction(Act_SelectAll);
    Grid->addAction(removeChosen);
    addGridMenuItems();
    Grid->addAction(Act_WebSearch);
    m_layouts = std::make_unique<GridLayoutStore>(m_services.store().folder().configIni(),
                                                  QStringLiteral(":/app/_Config.ini"));
    m_layouts->attachLayoutMenu(*Grid, m_controller.kind().layoutSection);

    // The record's pages.
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    QList<QGridLayout*> forms;
    for (const QString& title : pageTitles) {
        auto* page = new QWidget(Pages);
        auto* form = new QGridLayout(page);
        form->setColumnStretch(1, 1);
        form->setColumnStretch(3, 1);
        Pages->addTab(page, title);
        forms << form;
    }
    QList<int> placed(pageTitles.size(), 0);
    for (const MasterFieldSpec& spec : fields) {
        QWidget* page = Pages->widget(spec.page);
        QWidget* placedBox = makeBox(spec, page);
        if (!m_boxes.contains(spec.column))
            m_boxes.insert(spec.column, placedBox);
        QWidget* box = m_boxes.value(spec.column);
        auto* l = new QLabel(spec.label, page);
        l->setObjectName(QStringLiteral("Label_") + spec.column);
        l->setBuddy(box);
        m_labels.insert(spec.column, l);
        const bool wide = spec.box == MasterFieldSpec::Box::Memo;
        int& at = placed[spec.page];
        if (wide && at % 2)
            ++at;
        forms[spec.page]->addWidget(l, at / 2, (at % 2) * 2);
        forms[spec.page]->addWidget(placedBox, at / 2, (at % 2) * 2 + 1, 1, wide ? 3 : 1);
        at += wide ? 2 : 1;
        if (spec.box != MasterFieldSpec::Box::Memo)
            WalkOnEnter(box);
        if (spec.box == MasterFieldSpec::Box::Pick) {
            auto* combo = static_cast<QComboBox*>(box);
            const QString column = spec.column;
            connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                    SafetyNet::guarded(prompter, this, [this, column] { pickListEdited(column); }));
            connect(combo, &QComboBox::activated, this,
                    SafetyNet::guarded(prompter, this, [this, column] { pickListEdited(column); }));
        }
    }
    for (QGridLayout* form : forms)
        form->setRowStretch(form->rowCount(), 1);
    if (auto* name = qobject_cast<QLineEdit*>(m_boxes.value(QStringLiteral("name"))))
        connect(name, &QLineEdit::textEdited, this, [this] { nameEdited(); });
    if (QLabel* spell = m_labels.value(m_controller.kind().spellField)) {
        spell->setCursor(Qt::PointingHandCursor);
        spell->installEventFilter(new ClickFilter(spell, [this, &prompter] {
            SafetyNet::run(prompter, this, [this] { spellLabelClicked(); });
        }));
    }

    buildQuotationPanel();

    auto* lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(Pages);
    lower->addWidget(QuotationPanel);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 2);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(Grid);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(ToolBar1);
    root->addWidget(search);
    root->addWidget(split, 1);
    // Tall enough for a list of a dozen rows above the record's form.
    resize(WithinScreen(this, QSize(1200, 920)));

    connect(Grid, &DataGrid::currentRowChanged, this, SafetyNet::guarded(prompter, this, [this] {
                if (!isEditing())
                    showRow(Grid->currentRow());
            }));
    connect(Grid, &DataGrid::rowActivated, this, SafetyNet::guarded(prompter, this, [this] { edit(); }));
    m_controller.setModeListener([this](RecordWindowController::Mode) { modeChanged(); });
    m_controller.setForm([this] { return formRecord(); });
    m_controller.setChosen([this] {
        QList<ListedRecord> chosen;
        const QModelIndexList rows = Grid->selectionModel()->selectedRows();
        if (rows.size() < 2)
            return chosen;
        for (const QModelIndex& index : rows)
            chosen.append({m_model->rowValue(index.row(), QStringLiteral("code")).toString(),
                           m_model->rowValue(index.row(), QStringLiteral("name")).toString()});
        return chosen;
    });
}

void MasterRecordWindow::buildQuotationPanel()
{
    Prompter& prompter = m_services.prompter();
    const bool customerWindow = m_controller.kind().quotationKey == u"fCCode";
    QuotationPanel = new QGroupBox(customerWindow ? QStringLiteral("客户报价") : QStringLiteral("产品报价"), this);
    QuotationPanel->setObjectName(QStringLiteral("QuotationPanel"));
    QuotationBar = new QToolBar(QuotationPanel);
    QuotationBar->setObjectName(QStringLiteral("QuotationBar"));
    auto button = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, std::function<void()> run) {
        auto* a = new QAction(style()->standardIcon(icon), text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, SafetyNet::guarded(prompter, this, std::move(run)));
        QuotationBar->addAction(a);
        m_quotationActions << a;
        return a;
    };
    button("Act_QFilter", QStringLiteral("过滤"), QStyle::SP_FileDialogContentsView, [this] { quotationFilter(); });
    button("Act_QAdd", QStringLiteral("新增"), QStyle::SP_FileIcon, [this] { quotationAdd(); });
    button("Act_QEdit", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView, [this] { quotationEdit(); });
    button("Act_QRemove", QStringLiteral("删除"), QStyle::SP_TrashIcon, [this] { quotationRemoveAll(); });
    button("Act_QRefresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload, [this] {
        m_controller.showQuotations();
        refreshQuotationView();
    });
    Act_QSave = button("Act_QSave", QStringLiteral("保存"), QStyle::SP_DialogSaveButton, [this] { quotationSave(); });
    Act_QCancel =
        button("Act_QCancel", QStringLiteral("撤销"), QStyle::SP_DialogCancelButton, [this] { quotationCancel(); });
    if (customerWindow) {
        button("Act_QPreview", QStringLiteral("预览"), QStyle::SP_FileDialogInfoView,
               [this] { printQuotations(true, false); });
        button("Act_QPrint", QStringLiteral("打印"), QStyle::SP_DialogApplyButton,
               [this] { printQuotations(false, false); });
        button("Act_QDesign", QStringLiteral("设计"), QStyle::SP_FileDialogListView,
               [this] { printQuotations(false, true); });
    }

    m_quotationModel = new QuotationModel(m_controller, this);
    m_quotationModel->setColumns(quotationColumns());
    QuotationGrid = new DataGrid(QuotationPanel);
    QuotationGrid->setObjectName(QStringLiteral("QuotationGrid"));
    QuotationGrid->setModel(m_quotationModel);
    QuotationGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    QuotationGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    QuotationGrid->horizontalHeader()->setStretchLastSection(true);

    Act_QRemoveRow = new QAction(QStringLiteral("删除选中"), this);
    Act_QRemoveRow->setObjectName(QStringLiteral("Act_QRemoveRow"));
    Act_QRemoveRow->setShortcut(Qt::Key_Delete);
    Act_QRemoveRow->setShortcutContext(Qt::WidgetShortcut);
    connect(Act_QRemoveRow, &QAction::triggered, this, [this] {
        const int row = QuotationGrid->currentIndex().row();
        if (!m_controller.quotations().isEditing() || row < 0)
            return;
        m_controller.quotations().removeRow(row);
        refreshQuotationView();
    });
    auto* order = new QActionGroup(this);
    Act_NewestFirst = new QAction(QStringLiteral("后报先出"), order);
    Act_NewestFirst->setObjectName(QStringLiteral("Act_NewestFirst"));
    Act_OldestFirst = new QAction(QStringLiteral("先报先出"), order);
    Act_OldestFirst->setObjectName(QStringLiteral("Act_OldestFirst"));
    for (QAction* a : {Act_NewestFirst, Act_OldestFirst})
        a->setCheckable(true);
    connect(Act_NewestFirst, &QAction::triggered, this,
            SafetyNet::guarded(prompter, this, [this] { quotationOrder(true); }));
    connect(Act_OldestFirst, &QAction::triggered, this,
            SafetyNet::guarded(prompter, this, [this] { quotationOrder(false); }));
    auto* orderMenu = new QAction(QStringLiteral("列出方式"), this);
    auto* menu = new QMenu(this);
    menu->addActions({Act_NewestFirst, Act_OldestFirst});
    orderMenu->setMenu(menu);
    QuotationGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    QuotationGrid->addAction(Act_QRemoveRow);
    QuotationGrid->addAction(orderMenu);
    m_layouts->attachLayoutMenu(*QuotationGrid, m_controller.kind().layoutSection);
    // The other side's code and name carry the picker's "…" while editing.
    auto* ellipsis = new EllipsisDelegate(
        QuotationGrid, [this] { return m_controller.quotations().isEditing(); },
        SafetyNet::guarded(prompter, this, [this] { quotationPick(); }));
    const QStringList picked = customerWindow ? QStringList{QStringLiteral("fPCode"), QStringLiteral("fPName")}
                                              : QStringList{QStringLiteral("fCCode"), QStringLiteral("fCName")};
    for (const QString& field : picked)
        QuotationGrid->setItemDelegateForColumn(QuotationGrid->columnOf(field), ellipsis);

    auto* layout = new QVBoxLayout(QuotationPanel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(QuotationBar);
    layout->addWidget(QuotationGrid, 1);
}

QWidget* MasterRecordWindow::pageWidget(int page) const
{
    return Pages->widget(page);
}

void MasterRecordWindow::renameWord(int word, const QString& defaultWord, const QString& column)
{
    const QString mine = m_services.words().customWord(word);
    if (mine.isEmpty() || mine == m_services.words().defaultWord(word))
        return;
    QString bare = mine;
    bare.remove(QLatin1Char(' '));
    for (QLabel* l : m_labels)
        if (l->text().contains(defaultWord))
            l->setText(QString(l->text()).replace(defaultWord, mine));
    for (QLabel* l : m_searchLabels)
        if (l->text().contains(defaultWord))
            l->setText(QString(l->text()).replace(defaultWord, mine));
    if (!column.isEmpty())
        Grid->setColumnTitle(column, bare);
}

void MasterRecordWindow::renameQuotationColumn(int word, const QString& field)
{
    QString mine = m_services.words().customWord(word);
    mine.remove(QLatin1Char(' '));
    if (!mine.isEmpty())
        QuotationGrid->setColumnTitle(field, mine);
}

int MasterRecordWindow::runDialog(QDialog& dialog)
{
    return m_dialogRunner ? m_dialogRunner(dialog) : dialog.exec();
}

void MasterRecordWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    SafetyNet::run(m_services.prompter(), this, [this] {
        const QString section = m_controller.kind().layoutSection;
        m_layouts->RestoreGridLayout(*Grid, section);
        m_layouts->RestoreGridLayout(*QuotationGrid, section);
        m_controller.setLogCaption(windowTitle().isEmpty() ? m_controller.kind().logCaption : windowTitle());
        m_controller.loadOptions();
        const MasterWindowOptions& options = m_controller.options();
        (options.newestFirst ? Act_NewestFirst : Act_OldestFirst)->setChecked(true);
        QuotationPanel->setVisible(options.showQuotations);
        for (const RequiredField& f : m_controller.kind().required)
            if (QLabel* l = m_labels.value(f.column); l && m_controller.isRequired(f.column))
                ApplyKeyFieldStyle(*l, m_services.settings());
        for (const MasterFieldSpec& spec : m_fields)
            if (spec.box == MasterFieldSpec::Box::Pick)
                fillPickList(spec.column);
        ApplyGridFormats(*Grid, m_services.settings());
        ApplyGridFormats(*QuotationGrid, m_services.settings());
        runQuery();
        modeChanged();
        opened();
    });
}

void MasterRecordWindow::fillPickList(const QString& column)
{
    auto* combo = qobject_cast<QComboBox*>(m_boxes.value(column));
    if (!combo)
        return;
    QString type;
    for (const PickListField& f : m_controller.kind().pickLists)
        if (f.column == column)
            type = f.type;
    const QStringList names = type.isEmpty() ? ProductCategoryNames(m_services.db()) : OptionNames(m_services.db(), type);
    const QString text = combo->currentText();
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

QStringList MasterRecordWindow::searchTexts() const
{
    QStringList texts;
    for (QLineEdit* e : m_searchBoxes)
        texts << e->text();
    return texts;
}

void MasterRecordWindow::runQuery()
{
    const BoundStatement list = m_controller.listStatement(searchTexts());
    const QString current = currentRecord().value(QStringLiteral("code")).toString();
    m_model->setQuery(list.sql, list.params);
    // The record shown stays current when the first rows read hold it; a
    // search never reads a long list to the end only to find it.
    locate(current, 0);
}

void MasterRecordWindow::locate(const QString& code, int readUpTo)
{
    int row = code.isEmpty() ? -1 : m_model->findRow(QStringLiteral("code"), code, readUpTo);
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    {
        const QSignalBlocker block(Grid);
        Grid->setCurrentRow(row);
    }
    showRow(row);
}

MasterRecord MasterRecordWindow::currentRecord() const
{
    MasterRecord r;
    const int row = Grid ? Grid->currentRow() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return r;
    for (const QString& field : m_controller.kind().fields)
        r.insert(field, m_model->rowValue(row, field));
    return r;
}

void MasterRecordWindow::showRow(int row)
{
    const int count = m_model->rowCount();
    m_controller.setRows(count, row);
    const MasterRecord r = currentRecord();
    m_controller.setCurrentCode(r.value(QStringLiteral("code")).toString());
    m_controller.setCurrentName(r.value(QStringLiteral("name")).toString());
    m_showing = true;
    for (const MasterFieldSpec& spec : m_fields)
        setBoxValue(spec.column, r.value(spec.column));
    m_showing = false;
    m_lastName = boxText(QStringLiteral("name"));
    Grid->setFooterText(QStringLiteral("name"), QString::number(count));
    Act_WebSearch->setVisible(count > 0);
    Act_WebSearch->setText(QStringLiteral("在百度中搜索“") + r.value(QStringLiteral("name")).toString() +
                           QStringLiteral("”"));
    if (!m_controller.quotations().isEditing()) {
        m_controller.showQuotations();
        refreshQuotationView();
    }
    recordShown(r);
}

void MasterRecordWindow::setBoxValue(const QString& column, const QVariant& value)
{
    QWidget* box = m_boxes.value(column);
    const bool number = m_controller.kind().isNumber(column);
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->setText(number ? numberText(value) : value.toString());
    else if (auto* m = qobject_cast<QPlainTextEdit*>(box))
        m->setPlainText(value.toString());
    else if (auto* c = qobject_cast<QComboBox*>(box))
        c->setEditText(value.toString());
    else if (auto* b = qobject_cast<QCheckBox*>(box))
        b->setChecked(value.toInt() != 0 || value.toBool());
}

QString MasterRecordWindow::boxText(const QString& column) const
{
    QWidget* box = m_boxes.value(column);
    if (auto* e = qobject_cast<QLineEdit*>(box))
        return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(box))
        return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(box))
        return c->currentText();
    return {};
}

MasterRecord MasterRecordWindow::formRecord() const
{
    // Columns without a box keep their stored value.
    MasterRecord r = isEditing() && !m_controller.isAdding() ? currentRecord() : m_controller.newRecord();
    for (const MasterFieldSpec& spec : m_fields) {
        if (auto* b = qobject_cast<QCheckBox*>(m_boxes.value(spec.column)))
            r.insert(spec.column, b->isChecked());
        else if (spec.box == MasterFieldSpec::Box::Number)
            r.insert(spec.column, boxText(spec.column).trimmed().isEmpty() ? QVariant()
                                                                           : QVariant(boxText(spec.column).toDouble()));
        else
            r.insert(spec.column, boxText(spec.column));
    }
    return r;
}

void MasterRecordWindow::modeChanged()
{
    const bool editing = isEditing();
    for (QAction* a : {act_cx, act_xz, act_xg, act_sc, act_dr, act_dc, Act_yl, act_dy, act_sz})
        a->setEnabled(!editing);
    Act_ok->setEnabled(editing);
    Act_can->setEnabled(editing);
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it) {
        QWidget* box = it.value();
        if (auto* e = qobject_cast<QLineEdit*>(box))
            e->setReadOnly(!editing);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(box))
            m->setReadOnly(!editing);
        else if (auto* c = qobject_cast<QComboBox*>(box))
            c->setEnabled(editing);
        else if (auto* b = qobject_cast<QCheckBox*>(box))
            b->setEnabled(editing);
        setTextShade(box, editing);
    }
    if (QWidget* code = m_boxes.value(QStringLiteral("code")))
        code->setEnabled(!editing || m_controller.codeEditable());
    Grid->setEnabled(!editing);
    QuotationBar->setEnabled(!editing);
    QuotationGrid->setEnabled(!editing);
    modeChangedExtra(editing);
    quotationModeChanged();
}

void MasterRecordWindow::quotationModeChanged()
{
    const bool editing = m_controller.quotations().isEditing();
    for (QAction* a : m_quotationActions)
        a->setEnabled(a == Act_QSave || a == Act_QCancel ? editing : !editing);
    Act_QRemoveRow->setEnabled(editing);
    Grid->setEnabled(!editing && !isEditing());
}

void MasterRecordWindow::refreshQuotationView()
{
    m_quotationModel->reload();
    quotationModeChanged();
}

void MasterRecordWindow::nameEdited()
{
    if (!isEditing() || m_showing)
        return;
    const QString spellField = m_controller.kind().spellField;
    const QString name = boxText(QStringLiteral("name"));
    setBoxValue(spellField, MasterRecordController::spellAfterNameChange(name, m_lastName, boxText(spellField)));
    m_lastName = name;
}

void MasterRecordWindow::spellLabelClicked()
{
    if (isEditing()) {
        if (const auto spell = m_controller.askSpell(this, boxText(QStringLiteral("name"))))
            setBoxValue(m_controller.kind().spellField, *spell);
        return;
    }
    if (m_controller.refreshAllSpells(this, m_controller.listStatement(searchTexts())))
        runQuery();
}

void MasterRecordWindow::pickListEdited(const QString& column)
{
    if (!isEditing() || m_showing)
        return;
    if (m_controller.growPickList(column, boxText(column)))
        fillPickList(column);
}

void MasterRecordWindow::add()
{
    m_controller.add(this, [this] {
        Grid->clearSelection();
        Pages->setCurrentIndex(0);
        m_showing = true;
        for (const MasterFieldSpec& spec : m_fields)
            setBoxValue(spec.column, m_controller.newRecord().value(spec.column));
        m_showing = false;
        m_lastName.clear();
        recordShown(m_controller.newRecord());
    });
    if (!isEditing())
        return;
    m_boxes.value(m_controller.options().numbering.autoCode ? QStringLiteral("name") : QStringLiteral("code"))
        ->setFocus();
}

void MasterRecordWindow::edit()
{
    if (m_controller.edit(this, [this] { Grid->clearSelection(); }))
        m_boxes.value(QStringLiteral("name"))->setFocus();
}

void MasterRecordWindow::save()
{
    if (!m_controller.save(this)) {
        if (QWidget* box = m_boxes.value(m_controller.refusedField()))
            box->setFocus();
        return;
    }
    m_model->requery();
    locate(m_controller.savedCode());
}

void MasterRecordWindow::cancel()
{
    if (m_controller.cancel(this))
        showRow(Grid->currentRow());
}

void MasterRecordWindow::remove()
{
    const int row = Grid->currentRow();
    if (!m_controller.remove(this))
        return;
    Grid->clearSelection();
    m_model->requery();
    const int count = m_model->rowCount();
    {
        const QSignalBlocker block(Grid);
        Grid->setCurrentRow(count == 0 ? -1 : std::clamp(row, 0, count - 1));
    }
    showRow(Grid->currentRow());
}

void MasterRecordWindow::importRecords()
{
    if (!RequireRight(m_services, m_controller.kind().add, this))
        return;
    const ImportTarget target = m_controller.kind().numberingClass == QLatin1String("B") ? ImportTarget::Products
                                                                                         : ImportTarget::Customers;
    // The list is read again afterwards, on the record that was current.
    TFrmMasterImport window(m_services, target, [this] { runQuery(); }, this);
    window.exec();
}

void MasterRecordWindow::printList(bool preview, bool design)
{
    const MasterRecordKind& kind = m_controller.kind();
    if (!m_controller.requireRight(design ? kind.design : kind.print, this))
        return;
    if (!design && m_model->rowCount() == 0) {
        m_services.prompter().inform(this, QStringLiteral("表记录为空，操作无效！"));
        return;
    }
    const BoundStatement list = m_controller.listStatement(searchTexts());
    ListPrintJob job{kind.templateCode, kind.datasetName, list.sql, list.params,
                     QStringLiteral("[") + windowTitle() + QStringLiteral("]")};
    if (kind.salesmanField == u"ywgd")
        job.variables.append({QStringLiteral("制单人"), m_services.operatorSession().name});
    if (!m_printing)
        return;
    if (design)
        m_printing->designList(this, job);
    else
        m_printing->printList(this, job, preview);
}

void MasterRecordWindow::printQuotations(bool preview, bool design)
{
    const MasterRecordKind& kind = m_controller.kind();
    if (!m_controller.requireRight(design ? kind.design : kind.print, this))
        return;
    if (!design && m_controller.quotations().rowCount() == 0) {
        m_services.prompter().inform(this, QStringLiteral("表记录为空，操作无效！"));
        return;
    }
    ListPrintJob job{QStringLiteral("B001"), QStringLiteral("Quotation"),
                     QStringLiteral("SELECT * FROM tQuotation WHERE %1 = ? ORDER BY fID%2")
                         .arg(kind.quotationKey,
                              m_controller.options().newestFirst ? QStringLiteral(" DESC") : QString()),
                     {m_controller.currentCode()}, QStringLiteral("[") + windowTitle() + QStringLiteral("]")};
    job.variables.append({QStringLiteral("制单人"), m_services.operatorSession().name});
    if (!m_printing)
        return;
    if (design)
        m_printing->designList(this, job);
    else
        m_printing->printList(this, job, preview);
}

void MasterRecordWindow::quotationFilter()
{
    // The quotation fields one may filter on, as far as this window's grid
    // shows them (the customer's own columns would all hold his code).
    static const QStringList offered = {"fCName", "fColor", "fPCode", "fPName", "fSpec",
                                        "fType",  "fUnit",  "fCCode", "fMemo",  "fQDate"};
    QStringList fields;
    for (const QString& field : offered)
        if (QuotationGrid->hasColumn(field))
            fields << field;
    GridFilterDialog dialog(QuotationGrid, fields);
    runDialog(dialog);
    refreshQuotationView();
}

void MasterRecordWindow::quotationAdd()
{
    if (!m_controller.beginQuotationAdd(this))
        return;
    refreshQuotationView();
    pickForQuotations();
    refreshQuotationView();
}

void MasterRecordWindow::quotationPick()
{
    if (!m_controller.quotations().isEditing())
        return;
    pickForQuotations();
    refreshQuotationView();
}

void MasterRecordWindow::quotationEdit()
{
    if (m_controller.beginQuotationEdit(this))
        refreshQuotationView();
}

void MasterRecordWindow::quotationRemoveAll()
{
    if (m_controller.removeAllQuotations(this))
        refreshQuotationView();
}

void MasterRecordWindow::quotationSave()
{
    if (QWidget* editor = QuotationGrid->focusWidget(); editor && editor != QuotationGrid)
        QuotationGrid->setFocus(); // commits the cell being typed
    if (m_controller.saveQuotations(this))
        refreshQuotationView();
}

void MasterRecordWindow::quotationCancel()
{
    m_controller.cancelQuotations();
    refreshQuotationView();
}

void MasterRecordWindow::quotationOrder(bool newestFirst)
{
    m_controller.setNewestFirst(newestFirst);
    if (!m_controller.quotations().isEditing()) {
        m_controller.showQuotations();
        refreshQuotationView();
    }
}

void MasterRecordWindow::closeEvent(QCloseEvent* event)
{
    if (!CloseRecordWindow(this, m_controller)) {
        event->ignore();
        return;
    }
    SafetyNet::run(m_services.prompter(), this, [this] { m_controller.storeQuotationOrder(); });
    m_layouts->SaveGridLayout(*Grid, m_controller.kind().layoutSection);
    m_layouts->SaveGridLayout(*QuotationGrid, m_controller.kind().layoutSection);
    event->accept();
}

} // namespace qm

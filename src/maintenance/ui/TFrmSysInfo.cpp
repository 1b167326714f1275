/*
 * A six-tab dialog edits the stored system parameters, the document numbering rules, the custom
 * field words and a few options of this seat. Most settings are one widget registered in
 * m_controls under its setting number. load() fills each of these from
 * SystemParameters::fromStored by widget type, and collect() reads them back the same way, while
 * the radio pairs, the three font-style boxes and the restart mode are mapped by hand. Numbering
 * rules live in m_ruleRows and change with each cell edit; field words load only when their tab is
 * first opened and are saved only then. confirm() commits open grid editors, checks and saves
 * everything, applies the seat's options through m_hooks and closes, while m_loading keeps the
 * grid and sample handlers quiet during filling.
 */
#include "maintenance/ui/TFrmSysInfo.h"

#include "core/DateDisplay.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "security/Services.h"
#include "security/ui/RecordWindowUi.h"
#include "store/DataStore.h"
#include "store/SettingDefinitions.h"
#include "store/SettingValue.h"
#include "store/Settings.h"
#include "widgets/SafetyNet.h"
#include "widgets/SettingStyles.h"
#include "widgets/WindowHeader.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Column order of the rules and words grids; the last member of each enum equals its column count.
enum RuleColumn { RuleName, RulePrefix, RuleRule, RuleWidth, RuleSample, RuleAllowEdit, RuleAutoCode, RuleColumns };
enum WordColumn { WordCode, WordDefault, WordCustom, WordRequired, WordColumns };

// Index of the tabs the window switches to by itself.
constexpr int kOptionsOneTab = 1;
// Position of the field-words tab among the tabs the constructor adds; switching to it loads the
// words.
constexpr int kWordsTab = 3;

// The rules grid edits the prefix in a box that drops "E"/"e" and takes
// five characters, and the rule and width from their lists only.
class RulesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Rule and width cells get a combo of their choices. The prefix cell gets a box of at most
    // five characters whose validator refuses any E or e, taking "AB1" but not "AE". Other columns
    // get the default editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == RuleRule || index.column() == RuleWidth) {
            auto* box = new QComboBox(parent);
            box->addItems(index.column() == RuleRule ? NumberingRules::ruleChoices() : NumberingRules::widthChoices());
            return box;
        }
        if (index.column() == RulePrefix) {
            auto* edit = new QLineEdit(parent);
            edit->setMaxLength(5);
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^Ee]{0,5}")), edit));
            return edit;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // findText gives -1 for a value not among the choices; it is clamped to 0, so the
            // first choice shows.
            box->setCurrentIndex(std::max(0, int(box->findText(index.data(Qt::EditRole).toString()))));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // Combos write their current text; the prefix box's text goes through cleanPrefix before it
    // reaches the model.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            model->setData(index, NumberingRules::cleanPrefix(edit->text()), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Selectable but without ItemIsEditable, so AllEditTriggers opens no editor on it.
QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// A check-box cell with no text editor; toggling it changes the check state and so fires
// itemChanged.
QTableWidgetItem* checkItem(bool on)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidget* makeTable(const QStringList& titles, const char* name, QWidget* parent)
{
    // Rows are added later by load(); the row height is the font's line height plus 8, and any
    // trigger, including a keystroke, opens an editor.
    auto* table = new QTableWidget(0, int(titles.size()), parent);
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    return table;
}

// Round trip through SettingValue's RGB form, so only red, green and blue are kept and alpha is
// dropped.
QString colourText(const QColor& colour)
{
    return SettingValue::fromColor(SettingValue::colorFromRgb(colour.red(), colour.green(), colour.blue()));
}

// Lays widgets side by side; with `stretch` a trailing stretch keeps them to the left.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    if (stretch)
        layout->addStretch(1);
    return layout;
}

} // namespace

TFrmSysInfo::TFrmSysInfo(Services& services, QWidget* parent, SystemParametersHooks hooks)
    : QDialog(parent), m_services(services), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FrmSysInfo"));
    setWindowTitle(SystemParameters::title());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeWindowHeader(SystemParameters::title(), SystemParameters::hint(), this));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->addTab(buildRulesTab(), QStringLiteral("单据编号规则"));
    m_tabs->addTab(buildOptionsOneTab(), QStringLiteral("系统参数设置一"));
    m_tabs->addTab(buildOptionsTwoTab(), QStringLiteral("系统参数设置二"));
    m_tabs->addTab(buildWordsTab(), QStringLiteral("系统字段自定义"));
    m_tabs->addTab(buildColoursTab(), QStringLiteral("单据状态颜色标识"));
    m_tabs->addTab(buildFormatsTab(), QStringLiteral("小数位格式"));
    layout->addWidget(m_tabs, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    // OK runs confirm() under SafetyNet; Cancel closes without saving anything.
    connect(ok, &QPushButton::clicked, this, SafetyNet::guarded(m_services.prompter(), this, [this] { confirm(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Words come from the database only when that tab is shown; after its first run loadWords
    // returns at once.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == kWordsTab)
            SafetyNet::run(m_services.prompter(), this, [this] { loadWords(); });
    });

    // The tab signal was connected after the tabs were added, so loading happens here with tab 0
    // current, and the words wait for a visit to their tab.
    load();
    m_tabs->setCurrentIndex(0);
    resize(760, 600);
}

// ------------------------------------------------------------------ building

QCheckBox* TFrmSysInfo::check(int id, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    // The control is found again only through m_controls by its number; a second control with the
    // same number would replace the first for load and collect.
    box->setObjectName(QStringLiteral("cb%1").arg(id));
    m_controls.insert(id, box);
    return box;
}

// Registered the same way; load() later puts the stored number in, which Qt clamps to [min, max].
QSpinBox* TFrmSysInfo::spin(int id, int min, int max, QWidget* parent, int step)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QStringLiteral("se%1").arg(id));
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setMinimumWidth(80);
    m_controls.insert(id, box);
    return box;
}

// The button carries no text; setColour gives it a swatch icon and keeps the stored text in
// m_colours, which collect reads.
QPushButton* TFrmSysInfo::colourButton(int id, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("clr%1").arg(id));
    button->setFixedWidth(80);
    button->setToolTip(QStringLiteral("单击选择颜色"));
    m_controls.insert(id, button);
    connect(button, &QPushButton::clicked, this, [this, id] { chooseColour(id); });
    return button;
}

// The choices are the masks SettingDefinitions lists for this number, which must be defined there.
// Every change refreshes that row's samples.
QComboBox* TFrmSysInfo::maskBox(int id, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cbb%1").arg(id));
    box->addItems(SettingDefinitions::find(id)->masks);
    box->setMinimumWidth(130);
    m_controls.insert(id, box);
    connect(box, &QComboBox::currentIndexChanged, this, [this, id] { updateMaskSamples(id); });
    return box;
}

void TFrmSysInfo::enableWith(QCheckBox* box, const QList<QWidget*>& dependants)
{
    // Applied once now, so the dependants start in step with the box, and again on each toggle,
    // which includes the setChecked calls of load().
    auto apply = [box, dependants] {
        for (QWidget* w : dependants)
            w->setEnabled(box->isChecked());
    };
    connect(box, &QCheckBox::toggled, this, apply);
    apply();
}

QWidget* TFrmSysInfo::buildRulesTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_rules = makeTable({QStringLiteral("单据类型"), QStringLiteral("单据前缀"), QStringLiteral("编号规则"),
                         QStringLiteral("编号位数"), QStringLiteral("示例"), QStringLiteral("可否修改"),
                         QStringLiteral("自动编号")},
                        "GridBillInfo", page);
    m_rules->setItemDelegate(new RulesDelegate(m_rules));
    m_rules->horizontalHeader()->setSectionResizeMode(RuleSample, QHeaderView::Stretch);
    m_rules->setColumnWidth(RuleName, 110);
    m_rules->setColumnWidth(RuleRule, 100);
    // setItem fires itemChanged too; ruleEdited ignores those calls while m_loading is set.
    connect(m_rules, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { ruleEdited(item->row(), item->column()); });
    layout->addWidget(m_rules, 1);

    auto* modes = new QGroupBox(QStringLiteral("单据编号顺序号"), page);
    auto* modesLayout = new QHBoxLayout(modes);
    for (const NumberingRules::RestartMode& mode : NumberingRules::restartModes()) {
        auto* button = new QRadioButton(mode.caption, modes);
        // A mode value v names its button rb1012_v; load() and collect() match and read the part
        // after '_'.
        button->setObjectName(QStringLiteral("rb1012_%1").arg(mode.value));
        button->setToolTip(mode.hint);
        m_restartButtons << button;
        modesLayout->addWidget(button);
    }
    modesLayout->addStretch(1);
    layout->addWidget(modes);
    return page;
}

QWidget* TFrmSysInfo::buildOptionsOneTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* upkeep = new QGroupBox(QStringLiteral("系统升级与数据备份"), page);
    auto* grid = new QGridLayout(upkeep);

    QCheckBox* update = check(1128, QStringLiteral("自动探测系统最新版本，并提示升级"), upkeep);
    auto* updateUrl = new QLineEdit(upkeep);
    updateUrl->setObjectName(QStringLiteral("ed1146"));
    // The tooltip follows the text, so a long address can be read in full.
    connect(updateUrl, &QLineEdit::textChanged, updateUrl, [updateUrl](const QString& t) { updateUrl->setToolTip(t); });
    m_controls.insert(1146, updateUrl);
    auto* port = new QLineEdit(upkeep);
    port->setObjectName(QStringLiteral("ed1147"));
    // Accepts whole numbers from 1 to 65535; QIntValidator still lets the box be empty or partial
    // while typing.
    port->setValidator(new QIntValidator(1, 65535, port));
    port->setMaximumWidth(70);
    m_controls.insert(1147, port);
    auto* urlLabel = new QLabel(QStringLiteral("升级网址："), upkeep);
    auto* portLabel = new QLabel(QStringLiteral("端口："), upkeep);
    grid->addWidget(update, 0, 0, 1, 3);
    grid->addLayout(row({urlLabel, updateUrl, portLabel, port}, false), 1, 1, 1, 2);
    enableWith(update, {urlLabel, updateUrl, portLabel, port});

    QCheckBox* backup = check(1027, QStringLiteral("系统关闭时自动备份数据"), upkeep);
    auto* folder = new QLineEdit(upkeep);
    folder->setObjectName(QStringLiteral("ed1030"));
    m_controls.insert(1030, folder);
    auto* folderLabel = new QLabel(QStringLiteral("备份数据存放目录："), upkeep);
    auto* browse = new QToolButton(upkeep);
    browse->setObjectName(QStringLiteral("BtnBackupFolder"));
    browse->setText(QStringLiteral("…"));
    browse->setToolTip(QStringLiteral("选择数据备份目录"));
    connect(browse, &QToolButton::clicked, this, [this] { browseBackupFolder(); });
    grid->addWidget(backup, 2, 0, 1, 3);
    grid->addLayout(row({folderLabel, folder, browse}, false), 3, 1, 1, 2);
    enableWith(backup, {folderLabel, folder, browse});

    QCheckBox* purge = check(1028, QStringLiteral("自动删除早于此时间的备份文件"), upkeep);
    // Backup age in days, 1 to 999.
    QSpinBox* days = spin(1029, 1, 999, upkeep);
    auto* daysLabel = new QLabel(QStringLiteral("天"), upkeep);
    grid->addLayout(row({purge, days, daysLabel}), 4, 0, 1, 3);
    enableWith(purge, {days, daysLabel});

    QCheckBox* compact = check(1156, QStringLiteral("当数据库大小大于此容量时，自动压缩整理"), upkeep);
    // Size limit in MB, 1 to 1024.
    QSpinBox* size = spin(1157, 1, 1024, upkeep);
    auto* sizeLabel = new QLabel(QStringLiteral("MB"), upkeep);
    grid->addLayout(row({compact, size, sizeLabel}), 5, 0, 1, 3);
    enableWith(compact, {size, sizeLabel});

    QCheckBox* sync = check(1124, QStringLiteral("自动与Internet时间服务器同步"), upkeep);
    auto* server = new QComboBox(upkeep);
    server->setObjectName(QStringLiteral("cbb1125"));
    // Editable, so a server outside the list can be typed; load() therefore sets the text rather
    // than picking an index.
    server->setEditable(true);
    server->addItems(SystemParameters::timeServers());
    server->setMinimumWidth(200);
    m_controls.insert(1125, server);
    auto* serverLabel = new QLabel(QStringLiteral("服务器："), upkeep);
    // Hidden by load() when no clock hook is given.
    m_syncNow = new QPushButton(QStringLiteral("立即更新(&U)"), upkeep);
    m_syncNow->setObjectName(QStringLiteral("BtnSyncNow"));
    connect(m_syncNow, &QPushButton::clicked, this, [this] { synchroniseClock(); });
    grid->addWidget(sync, 6, 0, 1, 3);
    grid->addLayout(row({serverLabel, server, m_syncNow}), 7, 1, 1, 2);
    enableWith(sync, {serverLabel, server, m_syncNow});
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnStretch(2, 1);
    layout->addWidget(upkeep);

    auto* log = new QGroupBox(QStringLiteral("操作日志记录"), page);
    auto* logLayout = new QVBoxLayout(log);
    // Ranges from 0 to 10000 in steps of 100; the note beside it says 0 means no limit.
    QSpinBox* limit = spin(1031, 0, 10000, log, 100);
    auto* limitNote = new QLabel(QStringLiteral("0为无限制，以下选项不再生效。"), log);
    limitNote->setForegroundRole(QPalette::PlaceholderText);
    logLayout->addLayout(row({new QLabel(QStringLiteral("系统日志最大记录数："), log), limit, limitNote}));
    // The keep/clear pair stands for setting 1033 and is mapped by hand in load() and collect(),
    // not through m_controls.
    m_keepLogDays = new QRadioButton(QStringLiteral("清除久于"), log);
    m_keepLogDays->setObjectName(QStringLiteral("rb1033_keep"));
    QSpinBox* logDays = spin(1032, 1, 31, log);
    m_clearLog = new QRadioButton(QStringLiteral("清除所有日志记录"), log);
    m_clearLog->setObjectName(QStringLiteral("rb1033_all"));
    logLayout->addWidget(new QLabel(QStringLiteral("当达到最大记录数时："), log));
    logLayout->addLayout(row({m_keepLogDays, logDays, new QLabel(QStringLiteral("天的日志记录"), log)}));
    logLayout->addWidget(m_clearLog);
    layout->addWidget(log);
    layout->addStretch(1);
    return page;
}

QWidget* TFrmSysInfo::buildOptionsTwoTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* start = new QGroupBox(QStringLiteral("系统启动与登录"), page);
    auto* startLayout = new QVBoxLayout(start);
    startLayout->addWidget(check(1131, QStringLiteral("随系统启动万年历"), start));
    // Not a stored setting: it is read and written through the startsAtLogin hooks.
    m_startAtLogin = new QCheckBox(QStringLiteral("随Windows登录启动系统(若杀软弹出阻止提示，请选择允许)"), start);
    m_startAtLogin->setObjectName(QStringLiteral("cbStartAtLogin"));
    m_startAtLogin->setToolTip(QStringLiteral("登录桌面时自动启动本系统"));
    startLayout->addWidget(m_startAtLogin);
    layout->addWidget(start);

    auto* picture = new QGroupBox(QStringLiteral("主窗口背景图片"), page);
    auto* pictureLayout = new QVBoxLayout(picture);
    auto* path = new QLineEdit(picture);
    path->setObjectName(QStringLiteral("ed1129"));
    m_controls.insert(1129, path);
    auto* browse = new QToolButton(picture);
    browse->setObjectName(QStringLiteral("BtnPicture"));
    browse->setText(QStringLiteral("…"));
    browse->setToolTip(QStringLiteral("选择图片"));
    connect(browse, &QToolButton::clicked, this, [this] { browsePicture(); });
    auto* pathRow = row({new QLabel(QStringLiteral("背景图片所在路径："), picture), path, browse}, false);
    pictureLayout->addLayout(pathRow);
    // Setting 1130, mapped by hand like the log pair.
    m_centred = new QRadioButton(QStringLiteral("图片居中显示"), picture);
    m_centred->setObjectName(QStringLiteral("rb1130_centre"));
    m_stretched = new QRadioButton(QStringLiteral("图片拉伸显示"), picture);
    m_stretched->setObjectName(QStringLiteral("rb1130_stretch"));
    pictureLayout->addLayout(row({m_centred, m_stretched}));
    layout->addWidget(picture);

    auto* features = new QGroupBox(QStringLiteral("系统功能自定义"), page);
    auto* featuresLayout = new QGridLayout(features);
    const QStringList captions = {QStringLiteral("使用批量回单功能"),     QStringLiteral("使用系统初始化功能"),
                                  QStringLiteral("使用系统日志功能"),     QStringLiteral("使用打印样式设计功能"),
                                  QStringLiteral("使用压缩数据库功能"),   QStringLiteral("使用客户报价模块功能")};
    // Settings 1138 to 1143, three per row: caption 4 lands in row 1, column 1.
    for (int i = 0; i < captions.size(); ++i)
        featuresLayout->addWidget(check(1138 + i, captions.at(i), features), i / 3, i % 3);
    layout->addWidget(features);

    auto* dates = new QGroupBox(QStringLiteral("日期格式"), page);
    m_separator = new QComboBox(dates);
    m_separator->setObjectName(QStringLiteral("cbbSeparator"));
    m_separator->addItems(DateDisplay::separators());
    m_dateFormat = new QComboBox(dates);
    m_dateFormat->setObjectName(QStringLiteral("cbbDateFormat"));
    m_dateFormat->setMinimumWidth(140);
    m_dateSample = new QLabel(dates);
    m_dateSample->setObjectName(QStringLiteral("LabDateSample"));
    // A new separator rebuilds the format list and keeps the selected position, so the same format
    // is shown with the new separator.
    connect(m_separator, &QComboBox::currentIndexChanged, this, [this] { fillDateFormats(m_dateFormat->currentIndex()); });
    connect(m_dateFormat, &QComboBox::currentIndexChanged, this, [this] { updateDateSample(); });
    auto* datesLayout = new QHBoxLayout(dates);
    datesLayout->addWidget(new QLabel(QStringLiteral("分隔符："), dates));
    datesLayout->addWidget(m_separator);
    datesLayout->addSpacing(16);
    datesLayout->addWidget(new QLabel(QStringLiteral("日期格式："), dates));
    datesLayout->addWidget(m_dateFormat);
    datesLayout->addSpacing(16);
    datesLayout->addWidget(new QLabel(QStringLiteral("范例："), dates));
    datesLayout->addWidget(m_dateSample);
    datesLayout->addStretch(1);
    layout->addWidget(dates);
    layout->addStretch(1);
    return page;
}

QWidget* TFrmSysInfo::buildWordsTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_words = makeTable({QStringLiteral("编号"), QStringLiteral("默认字段内容"), QStringLiteral("自定义字段内容"),
                         QStringLiteral("是否必填")},
                        "GridSysField", page);
    m_words->horizontalHeader()->setSectionResizeMode(WordCustom, QHeaderView::Stretch);
    m_words->setColumnWidth(WordDefault, 160);
    layout->addWidget(m_words);
    return page;
}

QWidget* TFrmSysInfo::buildColoursTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    QCheckBox* on = check(1101, QStringLiteral("启用单据状态颜色标识功能(单据列表中显示颜色)"), page);
    layout->addWidget(on);

    const QStringList marks = {QStringLiteral("已打印的单据："), QStringLiteral("已签回的单据："),
                               QStringLiteral("已收款的单据："), QStringLiteral("已作废的单据：")};
    QList<QWidget*> dependants;
    // Four buttons per group in a 2×2 grid, numbered firstId to firstId+3: background 1093 to
    // 1096, font 1097 to 1100. The fourth mark (i=3) goes to row 1, with its label in column 2 and
    // its button in column 3.
    auto group = [&](const QString& title, int firstId) {
        auto* box = new QGroupBox(title, page);
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < marks.size(); ++i) {
            auto* label = new QLabel(marks.at(i), box);
            QPushButton* button = colourButton(firstId + i, box);
            grid->addWidget(label, i / 2, (i % 2) * 2);
            grid->addWidget(button, i / 2, (i % 2) * 2 + 1);
            dependants << label << button;
        }
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        return box;
    };
    auto* colours = new QHBoxLayout;
    colours->addWidget(group(QStringLiteral("背景颜色"), 1093));
    colours->addWidget(group(QStringLiteral("字体颜色"), 1097));
    layout->addLayout(colours);
    // All eight labels and buttons follow the switch of setting 1101.
    enableWith(on, dependants);

    auto* key = new QGroupBox(QStringLiteral("关键字段(必填字段颜色)"), page);
    auto* keyLayout = new QHBoxLayout(key);
    // These three boxes are not registered; load() and collect() find them by name and store them
    // together as setting 1126.
    for (const auto& [name, caption] : {std::pair{"cbBold", "粗体"}, {"cbItalic", "斜体"}, {"cbUnderline", "下划线"}}) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), key);
        box->setObjectName(QLatin1String(name));
        connect(box, &QCheckBox::toggled, this, [this] { updateKeyFieldSample(); });
        keyLayout->addWidget(box);
    }
    keyLayout->addSpacing(16);
    keyLayout->addWidget(new QLabel(QStringLiteral("字体颜色："), key));
    // Setting 1127, the key-field colour; setColour refreshes the sample when it changes.
    keyLayout->addWidget(colourButton(1127, key));
    keyLayout->addSpacing(16);
    m_keySample = new QLabel(QStringLiteral("客户名称："), key);
    m_keySample->setObjectName(QStringLiteral("LabKeySample"));
    keyLayout->addWidget(m_keySample);
    keyLayout->addStretch(1);
    layout->addWidget(key);
    layout->addStretch(1);
    return page;
}

QWidget* TFrmSysInfo::buildFormatsTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* masks = new QGroupBox(QStringLiteral("数字格式"), page);
    auto* grid = new QGridLayout(masks);
    // Shown in this order, not by number; load() refreshes the samples of 1161 to 1165 after
    // filling them.
    const QList<QPair<int, QString>> rows = {{1162, QStringLiteral("单价格式：")},
                                             {1161, QStringLiteral("数量格式：")},
                                             {1163, QStringLiteral("金额格式：")},
                                             {1164, QStringLiteral("单重格式：")},
                                             {1165, QStringLiteral("重量格式：")}};
    for (int i = 0; i < rows.size(); ++i) {
        const int id = rows.at(i).first;
        auto* positive = new QLabel(masks);
        positive->setObjectName(QStringLiteral("LabSample%1").arg(id));
        auto* negative = new QLabel(masks);
        negative->setObjectName(QStringLiteral("LabSampleNeg%1").arg(id));
        positive->setMinimumWidth(110);
        negative->setMinimumWidth(110);
        // Each row's positive and negative sample labels, which updateMaskSamples finds again by
        // number.
        m_maskSamples.insert(id, {positive, negative});
        grid->addWidget(new QLabel(rows.at(i).second, masks), i, 0);
        grid->addWidget(maskBox(id, masks), i, 1);
        grid->addWidget(positive, i, 2);
        grid->addWidget(negative, i, 3);
    }
    grid->setColumnStretch(4, 1);
    layout->addWidget(masks);
    layout->addWidget(check(1183, QStringLiteral("四舍五入计算金额"), page));
    layout->addWidget(check(1184, QStringLiteral("四舍五入计算重量"), page));
    layout->addStretch(1);
    return page;
}

// ------------------------------------------------------------------- loading

void TFrmSysInfo::load()
{
    // Silences ruleEdited and updateMaskSamples while widgets are being filled.
    m_loading = true;
    const QString defaultFolder = m_services.store().folder().backupFolder();
    // The default backup folder is made if missing, then passed to fromStored as the default
    // folder.
    QDir().mkpath(defaultFolder);
    const SystemParameters::Values v =
        SystemParameters::fromStored(Settings(m_services.db()).all(), defaultFolder);
    // Filled by widget type. A spin box takes toInt of the text, so text that is not a number
    // gives 0, raised to the box's minimum. A fixed combo with no matching entry ends up with no
    // selection.
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        const QString text = v.value(it.key());
        if (auto* box = qobject_cast<QCheckBox*>(it.value()))
            box->setChecked(SettingValue::isOn(text));
        else if (auto* number = qobject_cast<QSpinBox*>(it.value()))
            number->setValue(text.toInt());
        else if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            edit->setText(text);
        else if (auto* list = qobject_cast<QComboBox*>(it.value())) {
            if (list->isEditable())
                list->setCurrentText(text);
            else
                list->setCurrentIndex(int(list->findText(text)));
        } else if (qobject_cast<QPushButton*>(it.value()))
            setColour(it.key(), text);
    }
    (SettingValue::toBool(v.value(1033)) ? m_keepLogDays : m_clearLog)->setChecked(true);
    (v.value(1130) == QLatin1String("Y") ? m_centred : m_stretched)->setChecked(true);
    // Setting 1126 holds bold, italic and underline together.
    const SettingValue::FontStyle style = SettingValue::toFontStyle(v.value(1126));
    findChild<QCheckBox*>(QStringLiteral("cbBold"))->setChecked(style.bold);
    findChild<QCheckBox*>(QStringLiteral("cbItalic"))->setChecked(style.italic);
    findChild<QCheckBox*>(QStringLiteral("cbUnderline"))->setChecked(style.underline);
    // A stored 1012 that matches no button leaves every button unchecked, and collect() then
    // writes no 1012.
    for (QRadioButton* b : m_restartButtons)
        b->setChecked(b->objectName() == QStringLiteral("rb1012_") + v.value(1012));

    // Rules are kept in m_ruleRows, which the grid edits update and collectRules returns.
    m_ruleRows = NumberingRules::load(m_services.db());
    m_rules->setRowCount(int(m_ruleRows.size()));
    for (int r = 0; r < m_ruleRows.size(); ++r)
        setRuleRow(r, m_ruleRows.at(r));

    // The seat's own options.
    m_startAtLogin->setChecked(m_hooks.startsAtLogin && m_hooks.startsAtLogin());
    const QString dateFormat = DateDisplay::shortFormat();
    // Separator and format are both taken from the short format now in use. The format is looked
    // up in formats() after its separator is replaced by '-'; a format not found gives index -1,
    // which means no selection.
    m_separator->setCurrentIndex(int(DateDisplay::separators().indexOf(DateDisplay::separatorOf(dateFormat))));
    fillDateFormats(int(DateDisplay::formats().indexOf(DateDisplay::withSeparator(dateFormat, QStringLiteral("-")))));
    // The sync button shows only when a clock hook is given.
    m_syncNow->setVisible(bool(m_hooks.synchroniseClock));
    m_loading = false;
    // Samples are drawn only now, because updateMaskSamples does nothing while m_loading is set.
    for (int id = 1161; id <= 1165; ++id)
        updateMaskSamples(id);
    updateKeyFieldSample();
}

void TFrmSysInfo::loadWords()
{
    // Loaded once; later visits keep what the operator typed.
    if (m_wordsLoaded)
        return;
    m_wordRows = FieldWordRows::load(m_services.db());
    m_words->setRowCount(int(m_wordRows.size()));
    for (int r = 0; r < m_wordRows.size(); ++r) {
        const FieldWordRow& w = m_wordRows.at(r);
        m_words->setItem(r, WordCode, readOnlyItem(w.code));
        m_words->setItem(r, WordDefault, readOnlyItem(w.defaultWord));
        m_words->setItem(r, WordCustom, new QTableWidgetItem(w.customWord));
        m_words->setItem(r, WordRequired, checkItem(w.required));
    }
    m_wordsLoaded = true;
}

void TFrmSysInfo::setRuleRow(int r, const NumberingRule& rule)
{
    // Saves and restores the flag rather than clearing it, so a call from load() leaves m_loading
    // set; setItem fires itemChanged for each cell.
    const bool wasLoading = std::exchange(m_loading, true);
    m_rules->setItem(r, RuleName, readOnlyItem(rule.billName));
    m_rules->setItem(r, RulePrefix, new QTableWidgetItem(rule.prefix));
    m_rules->setItem(r, RuleRule, new QTableWidgetItem(rule.rule));
    m_rules->setItem(r, RuleWidth, new QTableWidgetItem(rule.width));
    m_rules->setItem(r, RuleSample, readOnlyItem(rule.sample));
    m_rules->setItem(r, RuleAllowEdit, checkItem(rule.allowEdit));
    m_rules->setItem(r, RuleAutoCode, checkItem(rule.autoCode));
    m_loading = wasLoading;
}

// ------------------------------------------------------------------ reacting

void TFrmSysInfo::ruleEdited(int r, int column)
{
    // Ignores the signals fired by setItem and any row outside the loaded rules.
    if (m_loading || r < 0 || r >= m_ruleRows.size())
        return;
    NumberingRule& rule = m_ruleRows[r];
    const QString text = m_rules->item(r, column)->text();
    switch (column) {
    case RulePrefix:
        rule.prefix = NumberingRules::cleanPrefix(text);
        break;
    case RuleRule:
        rule.rule = text;
        break;
    case RuleWidth:
        // A width outside the choices redraws the row from the kept rule, undoing the typed text.
        if (!NumberingRules::widthChoices().contains(text)) {
            setRuleRow(r, rule);
            return;
        }
        rule.width = text;
        break;
    case RuleAllowEdit:
        // Check columns change no sample, so the row is not redrawn.
        rule.allowEdit = m_rules->item(r, column)->checkState() == Qt::Checked;
        return;
    case RuleAutoCode:
        rule.autoCode = m_rules->item(r, column)->checkState() == Qt::Checked;
        return;
    default:
        return;
    }
    // The sample is rebuilt from prefix, rule and width, with the old sample also passed in, and
    // the whole row is redrawn from the rule.
    rule.sample = NumberingRules::sample(rule.prefix, rule.rule, rule.width, rule.sample);
    setRuleRow(r, rule);
}

void TFrmSysInfo::fillDateFormats(int keepIndex)
{
    const QString separator = m_separator->currentText();
    // Blocked so that clear() and addItem() do not fire currentIndexChanged; the sample is updated
    // once at the end instead.
    const QSignalBlocker block(m_dateFormat);
    m_dateFormat->clear();
    for (const QString& format : DateDisplay::formats())
        m_dateFormat->addItem(DateDisplay::withSeparator(format, separator));
    m_dateFormat->setCurrentIndex(keepIndex);
    updateDateSample();
}

void TFrmSysInfo::updateDateSample()
{
    const QString format = m_dateFormat->currentText();
    // With no format selected the sample is empty.
    m_dateSample->setText(format.isEmpty() ? QString() : QDate::currentDate().toString(format));
}

void TFrmSysInfo::updateKeyFieldSample()
{
    QFont font = m_keySample->font();
    font.setBold(findChild<QCheckBox*>(QStringLiteral("cbBold"))->isChecked());
    font.setItalic(findChild<QCheckBox*>(QStringLiteral("cbItalic"))->isChecked());
    font.setUnderline(findChild<QCheckBox*>(QStringLiteral("cbUnderline"))->isChecked());
    m_keySample->setFont(font);
    QPalette palette = m_keySample->palette();
    // Setting 1127's colour, with the label's present text colour passed as the fallback.
    palette.setColor(QPalette::WindowText, ColorFromSetting(m_colours.value(1127), palette.color(QPalette::WindowText)));
    m_keySample->setPalette(palette);
}

void TFrmSysInfo::updateMaskSamples(int id)
{
    if (m_loading)
        return;
    // Only mask numbers registered by maskBox reach here, so the cast finds a combo.
    const QString mask = static_cast<QComboBox*>(m_controls.value(id))->currentText();
    const auto& [positive, negative] = m_maskSamples.value(id);
    // The two samples format 123456 and -123456 with the chosen mask; no mask leaves them blank.
    positive->setText(mask.isEmpty() ? QString() : FormatNumber(123456, mask));
    negative->setText(mask.isEmpty() ? QString() : FormatNumber(-123456, mask));
}

void TFrmSysInfo::setColour(int id, const QString& stored)
{
    m_colours.insert(id, stored);
    auto* button = static_cast<QPushButton*>(m_controls.value(id));
    // A 52×14 swatch in the stored colour, white when the setting gives none. The outline
    // rectangle is shrunk by one pixel so its right and bottom edges fall inside the pixmap.
    QPixmap swatch(52, 14);
    swatch.fill(ColorFromSetting(stored, Qt::white));
    QPainter(&swatch).drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
    if (id == 1127)
        updateKeyFieldSample();
}

void TFrmSysInfo::chooseColour(int id)
{
    // The chooser starts at the present colour, white when unset.
    const QColor current = ColorFromSetting(m_colours.value(id), Qt::white);
    std::optional<QColor> chosen;
    if (m_hooks.chooseColour) {
        chosen = m_hooks.chooseColour(current);
    } else {
        const QColor c = QColorDialog::getColor(current, this, QStringLiteral("选择颜色"));
        // A cancelled dialog returns an invalid colour, which counts as no choice.
        if (c.isValid())
            chosen = c;
    }
    // With nothing valid chosen, the colour stays as it was.
    if (chosen && chosen->isValid())
        setColour(id, colourText(*chosen));
}

void TFrmSysInfo::browseBackupFolder()
{
    auto* box = static_cast<QLineEdit*>(m_controls.value(1030));
    // The chooser starts in the typed folder only when that folder exists.
    const QString start = QFileInfo(box->text()).isDir() ? box->text() : QString();
    const QString chosen = m_hooks.chooseFolder
                               ? m_hooks.chooseFolder(start)
                               : QFileDialog::getExistingDirectory(this, QStringLiteral("选择数据备份目录"), start);
    // Shown with native separators; collect() turns 1030 back into '/' form.
    if (!chosen.isEmpty())
        box->setText(QDir::toNativeSeparators(chosen));
}

void TFrmSysInfo::browsePicture()
{
    const QString chosen =
        m_hooks.choosePicture ? m_hooks.choosePicture()
                              : QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), QString(),
                                                             QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp)"));
    // Cancel leaves the path as it was.
    if (!chosen.isEmpty())
        static_cast<QLineEdit*>(m_controls.value(1129))->setText(QDir::toNativeSeparators(chosen));
}

void TFrmSysInfo::synchroniseClock()
{
    // Without a clock hook there is nothing to run; load() hides the button in that case.
    if (!m_hooks.synchroniseClock)
        return;
    // Disabled until the worker finishes, so this button starts one sync at a time.
    m_syncNow->setEnabled(false);
    const QString host = static_cast<QComboBox*>(m_controls.value(1125))->currentText().trimmed();
    // The worker thread writes the result and the finished handler reads it; the shared pointer
    // keeps it alive for both.
    auto result = std::make_shared<bool>(false);
    // The hook and host are copied into the thread, which touches nothing of the dialog.
    QThread* worker = QThread::create([hook = m_hooks.synchroniseClock, host, result] { *result = hook(host); });
    // Runs on the dialog's thread once the worker has ended; the thread object is deleted later
    // from there.
    connect(worker, &QThread::finished, this, [this, worker, result] {
        worker->deleteLater();
        if (*result)
            m_services.prompter().inform(this, QStringLiteral("同步服务器时间成功！"));
        else
            m_services.prompter().ask(this, {QStringLiteral("同步失败！请尝试更换服务器或稍后再试。"), QStringLiteral("提示"),
                                             Prompter::Icon::Error, Prompter::Buttons::Ok, Prompter::Answer::Ok});
        m_syncNow->setEnabled(true);
    });
    worker->start();
}

// -------------------------------------------------------------------- saving

SystemParameters::Values TFrmSysInfo::collect() const
{
    // The reverse of load(). Check boxes give their switch text, spin boxes their number, and line
    // edits and combos their trimmed text; colour buttons give the colour text kept in m_colours.
    SystemParameters::Values v;
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        if (auto* box = qobject_cast<QCheckBox*>(it.value()))
            v[it.key()] = SettingValue::fromSwitch(box->isChecked());
        else if (auto* number = qobject_cast<QSpinBox*>(it.value()))
            v[it.key()] = QString::number(number->value());
        else if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            v[it.key()] = edit->text().trimmed();
        else if (auto* list = qobject_cast<QComboBox*>(it.value()))
            v[it.key()] = list->currentText().trimmed();
        else if (qobject_cast<QPushButton*>(it.value()))
            v[it.key()] = m_colours.value(it.key());
    }
    // The backup folder is stored with '/' separators.
    v[1030] = QDir::fromNativeSeparators(v.value(1030));
    // 1033 goes through fromBool and 1130 through fromSwitch; load() reads 1033 with toBool and
    // compares 1130 against "Y".
    v[1033] = SettingValue::fromBool(m_keepLogDays->isChecked());
    v[1130] = SettingValue::fromSwitch(m_centred->isChecked());
    SettingValue::FontStyle style;
    style.bold = findChild<QCheckBox*>(QStringLiteral("cbBold"))->isChecked();
    style.italic = findChild<QCheckBox*>(QStringLiteral("cbItalic"))->isChecked();
    style.underline = findChild<QCheckBox*>(QStringLiteral("cbUnderline"))->isChecked();
    v[1126] = SettingValue::fromFontStyle(style);
    // The checked button's name after its first '_' is the 1012 value: rb1012_v gives v.
    for (QRadioButton* b : m_restartButtons)
        if (b->isChecked())
            v[1012] = b->objectName().section(QLatin1Char('_'), 1);
    return v;
}

QList<NumberingRule> TFrmSysInfo::collectRules() const
{
    // m_ruleRows is already up to date, because ruleEdited applied each grid edit as it happened.
    return m_ruleRows;
}

QList<FieldWordRow> TFrmSysInfo::collectWords() const
{
    // Rows keep their loaded order and other fields; only the custom word, trimmed, and the
    // required tick come from the grid.
    QList<FieldWordRow> rows = m_wordRows;
    for (int r = 0; r < rows.size(); ++r) {
        rows[r].customWord = m_words->item(r, WordCustom)->text().trimmed();
        rows[r].required = m_words->item(r, WordRequired)->checkState() == Qt::Checked;
    }
    return rows;
}

void TFrmSysInfo::confirm()
{
    // An edit still open in a grid counts.
    for (QTableWidget* grid : {m_rules, m_words})
        if (QWidget* editor = grid->indexWidget(grid->currentIndex()))
            QMetaObject::invokeMethod(grid, "commitData", Q_ARG(QWidget*, editor));

    const SystemParameters::Values values = collect();
    // The refusal is shown, then the options-one tab opens with the control named by focusId
    // focused.
    if (const auto refusal = SystemParameters::check(values)) {
        m_services.prompter().inform(this, refusal->text);
        m_tabs->setCurrentIndex(kOptionsOneTab);
        m_controls.value(refusal->focusId)->setFocus();
        return;
    }
    std::optional<QList<FieldWordRow>> words;
    // Words go to save only when their tab was loaded; otherwise an empty optional is passed.
    if (m_wordsLoaded)
        words = collectWords();
    // Parameters, rules and, when loaded, words go to one save call along with the database and
    // the settings.
    SystemParameters::save(m_services.db(), m_services.settings(), values, collectRules(), words);

    // The seat's own options; what cannot be written is skipped.
    if (m_hooks.setStartsAtLogin)
        m_hooks.setStartsAtLogin(m_startAtLogin->isChecked());
    // The chosen format is applied only when DateDisplay offers it, and it is written to the
    // config file only when one is named.
    const QString dateFormat = m_dateFormat->currentText();
    if (DateDisplay::isOffered(dateFormat)) {
        DateDisplay::setShortFormat(dateFormat);
        if (!m_hooks.configIni.isEmpty())
            DateDisplay::writeTo(m_hooks.configIni, dateFormat);
    }

    if (words) {
        // After words were saved, the shared words are reloaded from the database and the renamed
        // command captions are sent out.
        m_services.words().load(m_services.db());
        Q_EMIT commandsRenamed(RebuildSysFieldNames(m_services.words()));
    }
    m_services.prompter().inform(this, QStringLiteral("系统参数设置成功！"));
    accept();
}

void TFrmSysInfo::done(int result)
{
    // The exit line is written on every close, by OK or Cancel.
    WriteExitLine(m_services, this, SystemParameters::title());
    QDialog::done(result);
}

} // namespace qm

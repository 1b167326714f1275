#include "exchange/ui/TFrmMasterImport.h"

#include "core/Prompter.h"
#include "exchange/SpreadsheetReader.h"
#include "security/Services.h"
#include "widgets/SafetyNet.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

// The sheet's data rows under its titles, as the grid shows them.
class SheetRowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void reset(QStringList titles, QList<MasterImport::SheetRow> rows)
    {
        beginResetModel();
        m_titles = std::move(titles);
        m_rows = std::move(rows);
        m_columns = 0;
        for (const MasterImport::SheetRow& r : m_rows)
            m_columns = std::max(m_columns, int(r.cells.size()));
        m_columns = std::max(int(m_titles.size()), m_columns);
        endResetModel();
    }
    void clear() { reset({}, {}); }

    const QStringList& titles() const { return m_titles; }
    const QList<MasterImport::SheetRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return index.row() < m_rows.size() ? m_rows.at(index.row()).cells.value(index.column()) : QString();
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Rows keep their number in the sheet, the one the failure list names.
        if (orientation == Qt::Vertical)
            return section < m_rows.size() ? m_rows.at(section).number : section + 2;
        return m_titles.value(section);
    }
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override
    {
        if (parent.isValid() || row < 0 || row + count > m_rows.size())
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        m_rows.remove(row, count);
        endRemoveRows();
        return true;
    }

private:
    QStringList m_titles;
    QList<MasterImport::SheetRow> m_rows;
    int m_columns = 0;
};

namespace {

// The caption of a map label: the firm's word for the field when it has one.
QString labelOf(const ImportField& field, const FieldWords& words)
{
    if (field.word > 0) {
        const QString custom = words.customWord(field.word).trimmed();
        if (!custom.isEmpty() && custom != words.defaultWord(field.word))
            return custom + QStringLiteral("：");
    }
    return field.label;
}

QString captionOf(ImportTarget target, const FieldWords& words)
{
    const int word = target == ImportTarget::Products ? 11 : 3;
    const QString custom = words.customWord(word).trimmed();
    const QString noun = custom.isEmpty() ? MasterImport::noun(target) : custom;
    return noun + QStringLiteral("资料导入");
}

constexpr int kEvenWidth = 70;

} // namespace

TFrmMasterImport::TFrmMasterImport(Services& services, ImportTarget target, std::function<void()> reread,
                                   QWidget* parent)
    : QDialog(parent), m_services(services), m_target(target), m_reread(std::move(reread))
{
    setObjectName(target == ImportTarget::Products ? QStringLiteral("FrmProductImport")
                                                   : QStringLiteral("FrmClientImport"));
    setWindowTitle(captionOf(target, services.words()));

    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("edtPath"));
    m_path->setReadOnly(true);
    connect(m_path, &QLineEdit::textChanged, m_path, [this](const QString& t) { m_path->setToolTip(t); });
    auto* browseButton = new QToolButton(this);
    browseButton->setObjectName(QStringLiteral("btnBrowse"));
    browseButton->setText(QStringLiteral("…"));
    browseButton->setToolTip(QStringLiteral("选择表格文件"));
    connect(browseButton, &QToolButton::clicked, this, [this] { browse(); });
    m_sheet = new QComboBox(this);
    m_sheet->setObjectName(QStringLiteral("cbbSheet"));
    m_sheet->setMinimumWidth(140);
    connect(m_sheet, &QComboBox::currentIndexChanged, this, [this](int index) {
        SafetyNet::run(m_services.prompter(), this, [this, index] { openSheet(index); });
    });

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Excel文档路径："), this));
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(browseButton);
    fileRow->addSpacing(12);
    fileRow->addWidget(new QLabel(QStringLiteral("工作表："), this));
    fileRow->addWidget(m_sheet);

    auto* mapGroup = new QGroupBox(QStringLiteral("Excel列与数据库字段对应关系指定"), this);
    auto* mapLayout = new QGridLayout(mapGroup);
    const QList<ImportField>& fields = MasterImport::fields(target);
    for (int i = 0; i < fields.size(); ++i) {
        const ImportField& f = fields.at(i);
        auto* box = new QComboBox(mapGroup);
        box->setObjectName(QStringLiteral("cbb_") + f.column);
        box->setMinimumWidth(130);
        m_map.insert(f.column, box);
        auto* label = new QLabel(labelOf(f, services.words()), mapGroup);
        label->setBuddy(box);
        const int row = i / 2;
        const int column = (i % 2) * 2;
        mapLayout->addWidget(label, row, column);
        mapLayout->addWidget(box, row, column + 1);
    }
    auto* match = new QPushButton(QStringLiteral("自动匹配"), mapGroup);
    match->setObjectName(QStringLiteral("btnAutoMatch"));
    connect(match, &QPushButton::clicked, this, [this] { autoMatch(); });
    mapLayout->addWidget(match, int((fields.size() + 1) / 2), 3, Qt::AlignRight);
    mapLayout->setColumnStretch(1, 1);
    mapLayout->setColumnStretch(3, 1);

    m_rows = new SheetRowsModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridSheet"));
    m_grid->setModel(m_rows);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* remove = new QAction(QStringLiteral("将选择的数据删除"), this);
    remove->setObjectName(QStringLiteral("actDelete"));
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    m_grid->addAction(remove);
    connect(remove, &QAction::triggered, this, [this] { deleteSelectedRows(); });
    connect(m_grid, &QTableView::customContextMenuRequested, this, [this, remove](const QPoint& at) {
        remove->setEnabled(m_rows->rowCount() > 0);
        QMenu menu(this);
        menu.addAction(remove);
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });

    m_fitWidths = new QRadioButton(QStringLiteral("自适应表格列宽"), this);
    m_fitWidths->setObjectName(QStringLiteral("rbFit"));
    m_evenWidths = new QRadioButton(QStringLiteral("平均分布各列宽"), this);
    m_evenWidths->setObjectName(QStringLiteral("rbEven"));
    m_evenWidths->setChecked(true);
    connect(m_fitWidths, &QRadioButton::toggled, this, [this] { applyWidths(); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(ok, &QPushButton::clicked, this, SafetyNet::guarded(m_services.prompter(), this, [this] { import(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_fitWidths);
    bottom->addWidget(m_evenWidths);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(mapGroup);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(860, 620);
}

TFrmMasterImport::~TFrmMasterImport() = default;

QListWidget* TFrmMasterImport::failureList() const
{
    return m_failures ? m_failures->findChild<QListWidget*>() : nullptr;
}

void TFrmMasterImport::browse()
{
    const QString file =
        m_chooser ? m_chooser()
                  : QFileDialog::getOpenFileName(this, QStringLiteral("选择表格文件"), QString(),
                                                 QStringLiteral("Excel 表格 (*.xls *.xlsx *.XLS *.XLSX);;"
                                                                "CSV 文件 (*.csv *.CSV)"));
    if (!file.isEmpty())
        openFile(file);
}

bool TFrmMasterImport::openFile(const QString& path)
{
    QString error;
    std::unique_ptr<SpreadsheetReader> reader = SpreadsheetReader::open(path, &error);
    if (!reader) {
        m_services.prompter().error(this, error);
        return false;
    }
    m_reader = std::move(reader);
    m_path->setText(QDir::toNativeSeparators(path));
    const QSignalBlocker block(m_sheet);
    m_sheet->clear();
    m_sheet->addItems(m_reader->sheetNames());
    m_sheet->setCurrentIndex(m_sheet->count() > 0 ? 0 : -1);
    openSheet(m_sheet->currentIndex());
    return true;
}

void TFrmMasterImport::openSheet(int index)
{
    if (!m_reader || index < 0)
        return;
    QString error;
    std::optional<QList<QStringList>> rows;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        rows = m_reader->rows(index, &error);
        QApplication::restoreOverrideCursor();
    }
    if (!rows) {
        m_services.prompter().error(this, error);
        return;
    }
    const QStringList titles = rows->value(0);
    m_rows->reset(titles, MasterImport::DataRows(*rows));
    // Untitled columns still need a name in the lists.
    QStringList names;
    for (int c = 0; c < m_rows->columnCount(); ++c)
        names << (titles.value(c).trimmed().isEmpty() ? QStringLiteral("第%1列").arg(c + 1) : titles.value(c));
    for (auto it = m_map.begin(); it != m_map.end(); ++it) {
        QComboBox* box = it.value();
        box->clear();
        box->addItem(QString(), -1);
        if (it.key() == QLatin1String("code"))
            box->addItem(MasterImport::autoNumber(), MasterImport::autoNumberColumn);
        for (int c = 0; c < names.size(); ++c)
            box->addItem(names.at(c), c);
    }
    applyWidths();
}

void TFrmMasterImport::applyWidths()
{
    QHeaderView* header = m_grid->horizontalHeader();
    if (m_fitWidths->isChecked()) {
        m_grid->resizeColumnsToContents();
    } else {
        for (int c = 0; c < m_rows->columnCount(); ++c)
            header->resizeSection(c, kEvenWidth);
    }
    m_grid->setTextElideMode(Qt::ElideRight);
}

void TFrmMasterImport::autoMatch()
{
    const MasterImport::ColumnMap map = MasterImport::autoMatch(m_target, m_rows->titles());
    for (auto it = map.begin(); it != map.end(); ++it)
        if (QComboBox* box = m_map.value(it.key()))
            box->setCurrentIndex(box->findData(it.value()));
}

MasterImport::ColumnMap TFrmMasterImport::columnMap() const
{
    MasterImport::ColumnMap map;
    for (auto it = m_map.begin(); it != m_map.end(); ++it) {
        const QVariant chosen = it.value()->currentData();
        map.insert(it.key(), chosen.isValid() ? chosen.toInt() : -1);
    }
    return map;
}

void TFrmMasterImport::deleteSelectedRows()
{
    QList<int> selected;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        selected << index.row();
    if (selected.isEmpty() && m_grid->currentIndex().isValid())
        selected << m_grid->currentIndex().row();
    if (selected.isEmpty())
        return;
    const QString question = selected.size() < 2
                                 ? QStringLiteral("你确定要删除当前选择记录吗？")
                                 : QStringLiteral("您确定将所选择的数据删除? 注意：删除后不可恢复！");
    if (m_services.prompter().ask(this, {question, QStringLiteral("系统信息"), Prompter::Icon::Question,
                                         Prompter::Buttons::YesNo, Prompter::Answer::No})
        != Prompter::Answer::Yes)
        return;
    std::sort(selected.begin(), selected.end(), std::greater<>());
    for (int row : selected)
        m_rows->removeRows(row, 1);
}

void TFrmMasterImport::import()
{
    Prompter& prompter = m_services.prompter();
    if (!m_reader) {
        prompter.inform(this, QStringLiteral("请选择一个Excel文件！"));
        return;
    }
    const MasterImport::ColumnMap map = columnMap();
    if (const auto refusal = MasterImport::checkMap(m_target, map); !refusal.text.isEmpty()) {
        prompter.inform(this, refusal.text);
        m_map.value(refusal.column)->setFocus();
        return;
    }
    if (!prompter.confirm(this, QStringLiteral("您确定要将表格内的数据导入到系统中吗？"), QStringLiteral("提示"),
                          Prompter::Answer::Yes))
        return;

    auto* progress = new QProgressBar(m_grid);
    progress->setObjectName(QStringLiteral("ImportProgress"));
    progress->setRange(0, std::max(1, m_rows->rowCount()));
    progress->setFixedWidth(200);
    progress->move((m_grid->width() - 200) / 2, (m_grid->height() - progress->sizeHint().height()) / 2);
    progress->show();
    m_grid->setUpdatesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MasterImport::Outcome outcome;
    const auto finish = [&] {
        QApplication::restoreOverrideCursor();
        m_grid->setUpdatesEnabled(true);
        delete progress;
    };
    try {
        outcome = MasterImport::run(m_services.db(), m_target, map, m_rows->rows(), [progress](int n) {
            progress->setValue(n);
            if (n % 50 == 0)
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        });
    } catch (...) {
        finish();
        if (m_reread)
            m_reread();
        throw;
    }
    finish();

    if (!outcome.failures.isEmpty()) {
        if (!m_failures) {
            m_failures = new QDialog(this);
            m_failures->setObjectName(QStringLiteral("FrmImportFailures"));
            m_failures->setWindowTitle(QStringLiteral("系统信息"));
            m_failures->setAttribute(Qt::WA_DeleteOnClose);
            auto* list = new QListWidget(m_failures);
            auto* layout = new QVBoxLayout(m_failures);
            layout->addWidget(list);
            m_failures->resize(460, 360);
        }
        QListWidget* list = failureList();
        list->clear();
        list->addItems(outcome.failures);
        m_failures->show();
        prompter.inform(this, QStringLiteral("外部资料导入完成，\n\n共[%1]条数据导入失败！").arg(outcome.failures.size()));
    } else {
        prompter.inform(this, QStringLiteral("外部资料导入成功！"));
    }
    if (m_reread)
        m_reread();
}

} // namespace qm

#include "courier/ui/TFrmExpressReport.h"

#include "core/Prompter.h"
#include "courier/CourierBillStore.h"
#include "courier/CourierPrintData.h"
#include "printing/ListTemplateManager.h"
#include "printing/ui/NotePrinting.h"
#include "printing/ui/TemplateFileExport.h"
#include "security/Services.h"
#include "widgets/DataGrid.h"
#include "widgets/RowListModel.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowHeader.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

class CourierBillsModel : public RowListModel<ListTemplateRow> {
public:
    using RowListModel::RowListModel;

protected:
    QVariant value(const ListTemplateRow& row, const QString& field) const override
    {
        return field == QLatin1String("A_Name") ? row.name : row.memo;
    }
};

namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

TFrmExpressReport::TFrmExpressReport(Services& services, NotePrinting& printing, const CourierPrintData& data,
                                     QWidget* parent)
    : QDialog(parent), m_services(services), m_printing(printing), m_data(data)
{
    setObjectName(QStringLiteral("TFrmExpressReport"));
    setWindowTitle(QStringLiteral("快递单打印"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(MakeWindowHeader(QStringLiteral("快递单"), QStringLiteral("请选择格式后进行相关操作"), this));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 0, 6, 0);
    m_model = new CourierBillsModel(this);
    GridColumn name{QStringLiteral("A_Name"), QStringLiteral("名称")};
    name.width = 110;
    GridColumn memo{QStringLiteral("A_Memo"), QStringLiteral("备注")};
    memo.width = 140;
    m_model->setColumns({name, memo});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(true);
    connect(m_grid, &DataGrid::rowActivated, this, [this] { preview(); });
    body->addWidget(m_grid, 1);

    auto* buttons = new QVBoxLayout;
    const auto button = [this, buttons](const char* objectName, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(objectName));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, SafetyNet::guarded(m_services.prompter(), this, slot));
        buttons->addWidget(b);
        return b;
    };
    button("BtnNew", QStringLiteral("新建(&N)"), [this] { newBill(); });
    button("BtnPreview", QStringLiteral("预览(&Y)"), [this] { preview(); });
    button("BtnPrint", QStringLiteral("打印(&P)"), [this] { print(); });
    button("BtnDesign", QStringLiteral("设计(&S)"), [this] { design(); });
    button("BtnImport", QStringLiteral("导入(&I)"), [this] { importBill(); });
    button("BtnExport", QStringLiteral("导出(&E)"), [this] { exportBill(); });
    button("BtnDelete", QStringLiteral("删除(&D)"), [this] { removeBill(); });
    button("BtnRemark", QStringLiteral("备注(&B)"), [this] { editRemark(); });
    button("BtnFind", QStringLiteral("查找(&F)"), [this] { m_grid->showFindDialog(); });
    buttons->addStretch();
    button("BtnClose", QStringLiteral("关闭(&C)"), [this] { close(); });
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    setFixedSize(394, 372);

    // Opening highlights the bill marked "1", else the first.
    SafetyNet::run(m_services.prompter(), this, [this] {
        const QList<ListTemplateRow> rows = CourierBillStore(m_services.db()).rows();
        m_model->setRows(rows);
        if (!rows.isEmpty())
            m_grid->setCurrentRow(CourierBillStore::defaultIndex(rows));
    });
}

TFrmExpressReport::~TFrmExpressReport() = default;

std::optional<ListTemplateRow> TFrmExpressReport::currentRow() const
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_model->rows().size())
        return std::nullopt;
    return m_model->rows().at(row);
}

void TFrmExpressReport::reload(int selectId)
{
    const QList<ListTemplateRow> rows = CourierBillStore(m_services.db()).rows();
    m_model->setRows(rows);
    int current = 0;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).id == selectId)
            current = i;
    if (!rows.isEmpty())
        m_grid->setCurrentRow(current);
}

void TFrmExpressReport::newBill()
{
    const std::optional<QString> name =
        m_services.prompter().askText(this, QStringLiteral("新建"), QStringLiteral("请输入快递单名称"));
    if (!name || name->trimmed().isEmpty())
        return;
    // Stored at once: the bill stays under its name even when the designer
    // is left without saving.
    const int id = CourierBillStore(m_services.db()).add(name->trimmed());
    reload(id);
    if (const std::optional<ListTemplateRow> row = currentRow())
        openDesigner(*row);
}

void TFrmExpressReport::preview()
{
    output(false);
}

void TFrmExpressReport::print()
{
    output(true);
}

void TFrmExpressReport::output(bool print)
{
    const std::optional<ListTemplateRow> row = currentRow();
    if (!row)
        return;
    // Read again: a design saved since the list was read prints as saved.
    const std::optional<ListTemplateRow> stored = CourierBillStore(m_services.db()).row(row->id);
    const ListTemplateRow& bill = stored ? *stored : *row;
    m_printing.printOverNote(this, bill.content, bill.name, print, m_data.datasets());
}

void TFrmExpressReport::design()
{
    const std::optional<ListTemplateRow> row = currentRow();
    if (!row)
        return;
    const std::optional<ListTemplateRow> stored = CourierBillStore(m_services.db()).row(row->id);
    openDesigner(stored ? *stored : *row);
}

void TFrmExpressReport::openDesigner(const ListTemplateRow& row)
{
    const int id = row.id;
    m_printing.designOverNote(this, row.content, row.name, m_data.datasets(), [this, id](const QByteArray& content) {
        CourierBillStore(m_services.db()).storeContent(id, content, m_services.operatorSession().name,
                                                       m_printing.now());
        return true;
    });
}

void TFrmExpressReport::importBill()
{
    QString file = m_chooseOpen
        ? m_chooseOpen()
        : QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("打印模板文件(*.rmf)"));
    if (file.isEmpty())
        return;
    file = CourierBillStore::importFileName(file);
    if (!QFile::exists(file))
        return;
    QString reason;
    int id = 0;
    // Any failure, the database's included, is the import's failure; the
    // bill is then not added.
    try {
        id = CourierBillStore(m_services.db()).importFile(file, m_services.operatorSession().name, m_printing.now(),
                                                          &reason);
    } catch (const std::exception&) {
        id = 0;
    }
    if (id == 0) {
        m_services.prompter().error(this, QStringLiteral("打印样式导入失败！"), kCaption);
        return;
    }
    reload(id);
    m_services.prompter().inform(this, QStringLiteral("打印样式导入成功！"), kCaption);
}

void TFrmExpressReport::exportBill()
{
    if (const std::optional<ListTemplateRow> row = currentRow())
        ExportTemplateFile(this, m_services, *row, m_chooseSave, kCaption);
}

void TFrmExpressReport::removeBill()
{
    const std::optional<ListTemplateRow> row = currentRow();
    if (!row)
        return;
    if (!m_services.prompter().confirm(this, QStringLiteral("您确定要移除选中的快递单吗？"), kCaption))
        return;
    const int next = m_grid->currentRow();
    CourierBillStore(m_services.db()).remove(row->id);
    reload(0);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(std::min(next, m_model->rowCount() - 1));
}

void TFrmExpressReport::editRemark()
{
    const std::optional<ListTemplateRow> row = currentRow();
    if (!row)
        return;
    const std::optional<QString> memo =
        m_services.prompter().askText(this, QStringLiteral("备注"), QStringLiteral("请输入备注内容"), row->memo);
    if (!memo)
        return;
    CourierBillStore(m_services.db()).setMemo(row->id, *memo);
    reload(row->id);
}

void TFrmExpressReport::done(int result)
{
    // Closing by any means keeps the highlighted bill as the one to start
    // from next time; without bills nothing changes.
    if (const std::optional<ListTemplateRow> row = currentRow())
        SafetyNet::run(m_services.prompter(), this,
                       [&] { CourierBillStore(m_services.db()).keepDefault(row->id); });
    QDialog::done(result);
}

} // namespace qm

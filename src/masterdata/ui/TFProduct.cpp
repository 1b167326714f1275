#include "masterdata/ui/TFProduct.h"
#include "widgets/DoubleClick.h"
#include "masterdata/MasterListColumns.h"

#include "grid/GridColumn.h"
#include "masterdata/ui/TFrmCustomerSelect.h"
#include "masterdata/ui/TFrmProductTypeBatch.h"
#include "masterdata/ui/TFrmShowPicture.h"
#include "security/Services.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

namespace qm {

namespace {

using Box = MasterFieldSpec::Box;


} // namespace

TFProduct::TFProduct(Services& services, QWidget* parent)
    : MasterRecordWindow(services, MasterRecordKind::products(), parent)
{
    setObjectName(QStringLiteral("TFProduct"));
    setWindowTitle(QStringLiteral("产品资料管理"));
    build(
        {
            {QStringLiteral("code"), QStringLiteral("产品编号："), Box::Line, 0},
            {QStringLiteral("name"), QStringLiteral("产品名称："), Box::Line, 0, 100},
            {QStringLiteral("Spell"), QStringLiteral("助 记 码："), Box::Line, 0},
            {QStringLiteral("spec"), QStringLiteral("规    格："), Box::Line, 0},
            {QStringLiteral("unit"), QStringLiteral("单    位："), Box::Pick, 0},
            {QStringLiteral("color"), QStringLiteral("颜    色："), Box::Pick, 0},
            {QStringLiteral("parent"), QStringLiteral("类    别："), Box::Pick, 0},
            {QStringLiteral("BarCode"), QStringLiteral("条 形 码："), Box::Line, 0},
            {QStringLiteral("tysj"), QStringLiteral("预 售 价："), Box::Number, 0},
            {QStringLiteral("cbj"), QStringLiteral("成 本 价："), Box::Number, 0},
            {QStringLiteral("UnitWeight"), QStringLiteral("单    重："), Box::Number, 0},
            {QStringLiteral("Flags"), QStringLiteral("状    态："), Box::Check, 0},
            {QStringLiteral("PicPath"), QStringLiteral("图片路径："), Box::Path, 0, 255},
            {QStringLiteral("bz"), QStringLiteral("备    注："), Box::Memo, 0, 200},
        },
        {QStringLiteral("产品信息"), QStringLiteral("其他信息")},
        {{QStringLiteral("code"), QStringLiteral("产品编号：")},
         {QStringLiteral("name"), QStringLiteral("产品名称：")},
         {QStringLiteral("spec"), QStringLiteral("规    格：")},
         {QStringLiteral("color"), QStringLiteral("颜    色：")}});

    PicPreview = new QLabel(pageWidget(0));
    PicPreview->setObjectName(QStringLiteral("PicPreview"));
    PicPreview->setFixedSize(160, 120);
    PicPreview->setFrameShape(QFrame::Box);
    PicPreview->setAlignment(Qt::AlignCenter);
    OnDoubleClick(PicPreview, [this] { previewDoubleClicked(); });
    auto* form = static_cast<QGridLayout*>(pageWidget(0)->layout());
    const int row = form->rowCount();
    form->addWidget(new QLabel(QStringLiteral("图片预览："), pageWidget(0)), row, 0, Qt::AlignTop);
    form->addWidget(PicPreview, row, 1, 1, 3, Qt::AlignLeft);

    auto* path = static_cast<QLineEdit*>(box(QStringLiteral("PicPath")));
    connect(path, &QLineEdit::textChanged, this, [this, path](const QString& text) {
        path->setToolTip(text);
        showPicture(text);
    });
    if (auto* browse = findChild<QToolButton*>(QStringLiteral("PicPathBrowse")))
        connect(browse, &QToolButton::clicked, this, [this] {
            if (isEditing())
                choosePicture();
        });
}

void TFProduct::addGridMenuItems()
{
    auto* batch = new QAction(QStringLiteral("批量修改类别"), this);
    batch->setObjectName(QStringLiteral("Act_BatchCategory"));
    connect(batch, &QAction::triggered, this, [this] { batchCategory(); });
    grid()->addAction(batch);
}

QList<GridColumn> TFProduct::listColumns() const
{
    return ProductListColumns();
}

QList<GridColumn> TFProduct::quotationColumns() const
{
    auto text = [](const char* field, const QString& title, int width) {
        return GridColumn{QString::fromLatin1(field), title, ColumnKind::Text, {}, {}, {}, width};
    };
    return {text("fCCode", QStringLiteral("客户编号"), 80), text("fCName", QStringLiteral("客户名称"), 140),
            GridColumn{QStringLiteral("fPrice"), QStringLiteral("单价"), ColumnKind::Number, {}, {}, {}, 60},
            GridColumn{QStringLiteral("fQDate"), QStringLiteral("报价日期"), ColumnKind::Date, {}, {}, {}, 80},
            text("fMemo", QStringLiteral("备注"), 100)};
}

void TFProduct::opened()
{
    // Without the cost setting nobody sees the cost.
    const bool cost = m_controller.options().showCost;
    label(QStringLiteral("cbj"))->setVisible(cost);
    box(QStringLiteral("cbj"))->setVisible(cost);
    grid()->setColumnWithheld(QStringLiteral("cbj"), !cost);

    renameWord(12, QStringLiteral("产品编号"), QStringLiteral("code"));
    renameWord(13, QStringLiteral("产品名称"), QStringLiteral("name"));
    renameWord(14, QStringLiteral("规    格"), QStringLiteral("spec"));
    renameWord(15, QStringLiteral("单    位"), QStringLiteral("unit"));
    renameWord(25, QStringLiteral("颜    色"), QStringLiteral("color"));
    renameWord(37, QStringLiteral("类    别"), QStringLiteral("parent"));
    renameWord(39, QStringLiteral("单    重"), QStringLiteral("UnitWeight"));
    renameQuotationColumn(4, QStringLiteral("fCCode"));
    renameQuotationColumn(5, QStringLiteral("fCName"));
    renameQuotationColumn(17, QStringLiteral("fPrice"));
}

void TFProduct::recordShown(const MasterRecord& record)
{
    showPicture(record.value(QStringLiteral("PicPath")).toString());
}

void TFProduct::showPicture(const QString& path)
{
    QPixmap picture;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        picture.load(path);
    m_picturePath = picture.isNull() ? QString() : path;
    if (picture.isNull())
        PicPreview->clear();
    else
        PicPreview->setPixmap(picture.scaled(PicPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    modeChangedExtra(isEditing());
}

void TFProduct::modeChangedExtra(bool editing)
{
    if (!PicPreview)
        return;
    if (!m_picturePath.isEmpty())
        PicPreview->setToolTip(QStringLiteral("双击查看大图"));
    else
        PicPreview->setToolTip(editing ? QStringLiteral("双击导入图片") : QString());
}

void TFProduct::choosePicture()
{
    const QString file = m_chooser ? m_chooser()
                                   : QFileDialog::getOpenFileName(
                                         this, QStringLiteral("选择图片"), QString(),
                                         QStringLiteral("图片文件 (*.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"));
    if (!file.isEmpty())
        static_cast<QLineEdit*>(box(QStringLiteral("PicPath")))->setText(QFileInfo(file).absoluteFilePath());
}

void TFProduct::previewDoubleClicked()
{
    if (!m_picturePath.isEmpty()) {
        TFrmShowPicture viewer(m_picturePath, this);
        runDialog(viewer);
    } else if (isEditing()) {
        choosePicture();
    }
}

void TFProduct::batchCategory()
{
    if (isEditing())
        return;
    TFrmProductTypeBatch batch(m_services, *this, this);
    runDialog(batch);
}

void TFProduct::pickForQuotations()
{
    TFrmCustomerSelect picker(m_services, this);
    if (runDialog(picker) != QDialog::Accepted)
        return;
    const MasterRecord product = currentRecord();
    for (const QSqlRecord& customer : picker.chosenCustomers())
        m_controller.quotations().append(m_controller.quotationWith(product, customer));
}

} // namespace qm

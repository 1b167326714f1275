#include "masterdata/ui/TFrmProductTypeBatch.h"

#include "masterdata/PickerQueries.h"
#include "masterdata/ui/TFProduct.h"
#include "security/Services.h"
#include "widgets/DataGrid.h"
#include "widgets/LazySqlModel.h"
#include "widgets/SafetyNet.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm {

TFrmProductTypeBatch::TFrmProductTypeBatch(Services& services, TFProduct& products, QWidget* parent)
    : QDialog(parent), m_services(services), m_products(products)
{
    setObjectName(QStringLiteral("TFrmProductTypeBatch"));
    setWindowTitle(QStringLiteral("批量分类"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("Category"));
    SafetyNet::run(services.prompter(), this, [this] { m_category->addItems(ProductCategoryNames(m_services.db())); });
    m_category->setCurrentIndex(-1);
    auto* scope = new QGroupBox(QStringLiteral("影响范围"), this);
    m_all = new QRadioButton(QStringLiteral("表格中的所有数据"), scope);
    m_all->setObjectName(QStringLiteral("ScopeAll"));
    m_selected = new QRadioButton(QStringLiteral("已选择的数据"), scope);
    m_selected->setObjectName(QStringLiteral("ScopeSelected"));
    m_selected->setChecked(true);
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(m_all);
    scopeLayout->addWidget(m_selected);

    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, [this] { SafetyNet::run(m_services.prompter(), this, [this] { confirm(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("分类名称："), this));
    top->addWidget(m_category, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(scope);
    root->addLayout(buttons);
}

void TFrmProductTypeBatch::confirm()
{
    Prompter& prompter = m_services.prompter();
    const QString category = m_category->currentText();
    if (category.trimmed().isEmpty()) {
        prompter.inform(this, QStringLiteral("您还没有指定分类！"));
        m_category->setFocus();
        return;
    }
    const bool all = m_all->isChecked();
    const QString question = all ? QStringLiteral("您确定将表格中的所有产品设为“%1”分类吗？").arg(category)
                                 : QStringLiteral("您确定将选中的产品设为“%1”分类吗？").arg(category);
    if (!prompter.confirm(this, question))
        return;
    MasterRecordController& controller = m_products.controller();
    DataGrid* grid = m_products.grid();
    QStringList codes;
    if (all) {
        codes = controller.store().codesOf(controller.listStatement(m_products.searchTexts()));
    } else {
        // The selected rows and the current one.
        QList<int> rows = grid->selectedRows();
        if (!rows.contains(grid->currentRow()) && grid->currentRow() >= 0)
            rows << grid->currentRow();
        for (int row : rows)
            codes << grid->rowValue(row, QStringLiteral("code")).toString();
    }
    controller.store().setCategory(codes, category);
    m_products.runQuery();
    accept();
}

} // namespace qm

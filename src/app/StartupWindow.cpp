#include "app/StartupWindow.h"

#include "store/Database.h"
#include "store/DataStore.h"

#include <QFormLayout>
#include <QLabel>

namespace qm {

StartupWindow::StartupWindow(DataStore& store, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(store.companyName() + QStringLiteral(" - 送货单管理"));
    auto* form = new QFormLayout(this);
    auto count = [&store](const char* table) {
        return store.main().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toString();
    };
    form->addRow(QStringLiteral("公司名称："), new QLabel(store.companyName()));
    form->addRow(QStringLiteral("数据库："),
                 new QLabel((store.engine() == Engine::PostgreSQL ? QStringLiteral("PostgreSQL ")
                                                                  : QStringLiteral("SQLite "))
                            + store.main().location()));
    form->addRow(QStringLiteral("送货单："), new QLabel(count("Xsfh")));
    form->addRow(QStringLiteral("客户："), new QLabel(count("Client")));
    form->addRow(QStringLiteral("产品："), new QLabel(count("ItemCode")));
    resize(520, 200);
}

} // namespace qm

#include "security/ui/TFrmLogProperty.h"
#include "core/DateDisplay.h"

#include "security/SysLogView.h"
#include "security/ui/TFrmSysEvent.h"
#include "widgets/DataGrid.h"
#include "core/Prompter.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm {

TFrmLogProperty::TFrmLogProperty(TFrmSysEvent& viewer, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_viewer(viewer), m_prompter(prompter)
{
    setObjectName(QStringLiteral("FrmLogProperty"));
    setWindowTitle(QStringLiteral("日志属性"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    auto label = [page] {
        auto* l = new QLabel(page);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_date = label();
    m_act = label();
    m_code = label();
    m_name = label();
    m_host = label();
    m_ip = label();
    m_id = label();
    m_description = new QPlainTextEdit(page);
    m_description->setReadOnly(true);
    m_description->setMaximumHeight(90);
    form->addRow(QStringLiteral("日期："), m_date);
    form->addRow(QStringLiteral("类型："), m_act);
    form->addRow(QStringLiteral("用户编号："), m_code);
    form->addRow(QStringLiteral("用户名称："), m_name);
    form->addRow(QStringLiteral("计算机："), m_host);
    form->addRow(QStringLiteral("IP地址："), m_ip);
    form->addRow(QStringLiteral("日志ID："), m_id);
    form->addRow(QStringLiteral("描述："), m_description);
    tabs->addTab(page, QStringLiteral("日志详细信息"));
    layout->addWidget(tabs);

    auto* buttons = new QHBoxLayout;
    auto* prev = new QPushButton(QStringLiteral("上一条(F2)"), this);
    auto* nextButton = new QPushButton(QStringLiteral("下一条(F3)"), this);
    auto* copy = new QPushButton(QStringLiteral("复制信息到粘贴板(Ctrl + C)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    prev->setObjectName(QStringLiteral("BtnPrior"));
    nextButton->setObjectName(QStringLiteral("BtnNext"));
    copy->setObjectName(QStringLiteral("BtnCopy"));
    for (QPushButton* b : {prev, nextButton, copy})
        b->setAutoDefault(false);
    buttons->addWidget(prev);
    buttons->addWidget(nextButton);
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(prev, &QPushButton::clicked, this, &TFrmLogProperty::previous);
    connect(nextButton, &QPushButton::clicked, this, &TFrmLogProperty::next);
    connect(copy, &QPushButton::clicked, this, &TFrmLogProperty::copyToClipboard);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { previous(); });
    new QShortcut(QKeySequence(Qt::Key_F3), this, [this] { next(); });
    new QShortcut(QKeySequence::Copy, this, [this] { copyToClipboard(); });
    resize(460, 380);
    showCurrent();
}

void TFrmLogProperty::showCurrent()
{
    const LogEntry e = m_viewer.currentEntry();
    m_date->setText(DateDisplay::dateTime(e.time));
    m_act->setText(e.act);
    m_code->setText(e.code);
    m_name->setText(e.name);
    m_host->setText(e.hostName);
    m_ip->setText(e.hostIp);
    m_id->setText(e.id ? QString::number(e.id) : QString());
    m_description->setPlainText(e.description);
}

void TFrmLogProperty::previous()
{
    DataGrid* grid = m_viewer.grid();
    if (grid->currentRow() > 0)
        grid->setCurrentRow(grid->currentRow() - 1);
    showCurrent();
}

void TFrmLogProperty::next()
{
    DataGrid* grid = m_viewer.grid();
    if (grid->model() && grid->model()->canFetchMore({}) && grid->currentRow() + 1 >= grid->model()->rowCount())
        grid->model()->fetchMore({});
    if (grid->model() && grid->currentRow() + 1 < grid->model()->rowCount())
        grid->setCurrentRow(grid->currentRow() + 1);
    showCurrent();
}

void TFrmLogProperty::copyToClipboard()
{
    QApplication::clipboard()->setText(LogPropertyText(m_viewer.currentEntry()));
    m_prompter.inform(this, QStringLiteral("属性已经复制到剪贴板！"), QStringLiteral("提示"));
}

} // namespace qm

#include "messaging/ui/TFrmSMSProperty.h"

#include "core/DateDisplay.h"
#include "core/Prompter.h"
#include "messaging/SendLog.h"
#include "messaging/ui/TFrmSMSSendEvent.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm {

TFrmSMSProperty::TFrmSMSProperty(TFrmSMSSendEvent& viewer, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_viewer(viewer), m_prompter(prompter)
{
    setObjectName(QStringLiteral("FrmSMSProperty"));
    setWindowTitle(QStringLiteral("短信属性"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    auto field = [page, form](const QString& caption) {
        auto* edit = new QLineEdit(page);
        edit->setReadOnly(true);
        auto* label = new QLabel(caption, page);
        label->setBuddy(edit);
        form->addRow(label, edit);
        return edit;
    };
    m_date = field(QStringLiteral("日期(&A):"));
    m_type = field(QStringLiteral("类型(&L):"));
    m_code = field(QStringLiteral("用户编号(&C):"));
    m_name = field(QStringLiteral("用户名称(&U):"));
    m_host = field(QStringLiteral("计 算 机(&O):"));
    m_ip = field(QStringLiteral("IP地址(&P):"));
    m_id = field(QStringLiteral("记录ID(&I):"));
    m_text = new QPlainTextEdit(page);
    m_text->setReadOnly(true);
    auto* textLabel = new QLabel(QStringLiteral("描述(&D):"), page);
    textLabel->setBuddy(m_text);
    form->addRow(textLabel, m_text);
    tabs->addTab(page, QStringLiteral("短信详细信息"));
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
    connect(prev, &QPushButton::clicked, this, &TFrmSMSProperty::previous);
    connect(nextButton, &QPushButton::clicked, this, &TFrmSMSProperty::next);
    connect(copy, &QPushButton::clicked, this, &TFrmSMSProperty::copyToClipboard);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { previous(); });
    new QShortcut(QKeySequence(Qt::Key_F3), this, [this] { next(); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this, [this] { copyToClipboard(); });
    resize(480, 420);
    showCurrent();
}

void TFrmSMSProperty::showCurrent()
{
    const SendLogEntry e = m_viewer.currentEntry();
    m_date->setText(e.time.isValid() ? DateDisplay::dateTime(e.time) : QString());
    m_code->setText(e.userCode);
    m_name->setText(e.user);
    m_host->setText(e.pcName);
    m_ip->setText(e.pcIp);
    m_id->setText(e.id ? QString::number(e.id) : QString());
    m_text->setPlainText(e.text);
}

void TFrmSMSProperty::previous()
{
    DataGrid* grid = m_viewer.grid();
    if (grid->currentRow() > 0)
        grid->setCurrentRow(grid->currentRow() - 1);
    showCurrent();
}

void TFrmSMSProperty::next()
{
    DataGrid* grid = m_viewer.grid();
    if (grid->model() && grid->model()->canFetchMore({}) && grid->currentRow() + 1 >= grid->model()->rowCount())
        grid->model()->fetchMore({});
    if (grid->model() && grid->currentRow() + 1 < grid->model()->rowCount())
        grid->setCurrentRow(grid->currentRow() + 1);
    showCurrent();
}

void TFrmSMSProperty::copyToClipboard()
{
    QApplication::clipboard()->setText(SendLog::propertyText(m_viewer.currentEntry()));
    m_prompter.inform(this, QStringLiteral("属性已经复制到剪贴板！"), QStringLiteral("提示"));
}

} // namespace qm

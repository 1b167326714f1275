#include "app/TFrmAbout.h"

#include "app/UpdateCheck.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace qm {

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("联系我们"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);

    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setText(QStringLiteral("<div style='font-size:26pt; font-weight:bold; color:white'>送货单管理系统</div>"
                                   "<div style='font-size:11pt; color:#e8f0ff'>开单 · 打印 · 签回 · 收款 · 统计</div>"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumSize(460, 150);
    banner->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1f4e8c, "
                                         "stop:1 #3c8dbc);"));
    layout->addWidget(banner);

    auto* version = new QLabel(QStringLiteral("Vision ") + GetFileVersion(), this);
    version->setObjectName(QStringLiteral("Label1"));
    version->setContentsMargins(16, 8, 16, 0);
    layout->addWidget(version);

    auto* contact = new QLabel(QStringLiteral("Quillmark 软件工作室　　服务邮箱：support@quillmark.example"), this);
    contact->setObjectName(QStringLiteral("Label2"));
    contact->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(contact);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label7"));
    m_status->setContentsMargins(16, 4, 16, 0);
    m_status->setStyleSheet(QStringLiteral("color: #1f4e8c;"));
    layout->addWidget(m_status);

    m_buttons = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttons);
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), m_buttons);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    row->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(m_buttons);
}

void TFrmAbout::setStatus(const QString& text)
{
    m_status->setText(text);
    m_status->repaint();
}

QString TFrmAbout::status() const
{
    return m_status->text();
}

void TFrmAbout::setSplash(bool splash)
{
    m_splash = splash;
    m_buttons->setVisible(!splash);
    setWindowFlag(Qt::FramelessWindowHint, splash);
    setWindowFlag(Qt::WindowStaysOnTopHint, splash);
    setCursor(splash ? Qt::WaitCursor : Qt::ArrowCursor);
}

void TFrmAbout::mousePressEvent(QMouseEvent* event)
{
    if (!m_splash && event->button() == Qt::LeftButton)
        accept();
    QDialog::mousePressEvent(event);
}

void PauseToNextHalfSecond()
{
    const qint64 target = QDateTime::currentMSecsSinceEpoch() / 500 + 1;
    while (QDateTime::currentMSecsSinceEpoch() / 500 < target) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace qm

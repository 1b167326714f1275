/*
 * Shows a frameless modal dialog that covers the whole screen with a shade and centres a panel
 * asking for the logged-in operator's password. The lock holds until m_open is set, either by
 * tryUnlock after OperatorPassword accepts the typed text or by release; until then reject and
 * closeEvent do nothing. showEvent sizes the dialog to the screen and emits locked() on the first
 * show only. unlocked() is emitted before accept(), so listeners run while the dialog is still
 * open.
 */
#include "security/ui/TFrmSysLock.h"

#include "security/OperatorPassword.h"
#include "security/Services.h"
#include "store/DbError.h"
#include "widgets/SafetyNet.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qm {

TFrmSysLock::TFrmSysLock(Services& services, QWidget* parent) : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("TFrmSysLock"));
    setWindowTitle(QStringLiteral("系统锁屏"));
    // Replaces all the window flags, which removes the frame and keeps the dialog above other
    // windows.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setMinimumWidth(420);

    LabelHint = new QLabel(QStringLiteral("当前系统正在使用中，并被锁定。继续使用系统，请输入您的密码。"), panel);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setWordWrap(true);
    const OperatorSession& op = services.operatorSession();
    LabelUser = new QLabel(QStringLiteral("当前用户：") + QLatin1Char(' ') + op.code + QLatin1Char('(') + op.name +
                               QLatin1Char(')'),
                           panel);
    LabelUser->setObjectName(QStringLiteral("LabelUser"));
    EditPassword = new QLineEdit(panel);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    BtnOK = new QPushButton(QStringLiteral("确定"), panel);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnTray = new QPushButton(QStringLiteral("系统托盘"), panel);
    BtnTray->setObjectName(QStringLiteral("BtnTray"));
    BtnTray->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnTray);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(24, 20, 24, 20);
    inner->setSpacing(12);
    inner->addWidget(LabelHint);
    inner->addWidget(LabelUser);
    inner->addWidget(EditPassword);
    inner->addLayout(buttons);

    // The panel sits in the middle of whatever screen the lock covers.
    auto* grid = new QGridLayout(this);
    // The panel sits in the middle cell; rows and columns 0 and 2 stretch equally around it.
    grid->addWidget(panel, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmSysLock::tryUnlock);
    connect(BtnTray, &QPushButton::clicked, this, &TFrmSysLock::trayRequested);
    EditPassword->setFocus();
}

bool TFrmSysLock::confirmLock(Services& services, QWidget* parent)
{
    return services.prompter().ask(parent, {QStringLiteral("您确定将系统进入锁屏状态吗？"), QStringLiteral("提示"),
                                            Prompter::Icon::Question, Prompter::Buttons::OkCancel,
                                            Prompter::Answer::Ok}) == Prompter::Answer::Ok;
}

QString TFrmSysLock::trayBalloonText()
{
    return QStringLiteral("服务宗旨：想客户所想，急客户所急，做客户所需。");
}

void TFrmSysLock::showEvent(QShowEvent* event)
{
    // Uses the parent's screen first, then the dialog's own, then the primary screen; with none
    // the geometry stays as it is.
    QScreen* s = parentWidget() ? parentWidget()->screen() : screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (s)
        setGeometry(s->geometry());
    QDialog::showEvent(event);
    EditPassword->setFocus();
    // m_announced limits locked() to the first show; later shows do not emit it again.
    if (!m_announced) {
        m_announced = true;
        Q_EMIT locked();
    }
}

void TFrmSysLock::paintEvent(QPaintEvent*)
{
    // Shade what the lock covers; the panel keeps the normal colours.
    QPainter(this).fillRect(rect(), QColor(24, 42, 68));
}

void TFrmSysLock::reject()
{
    // Esc does not lift the lock; only the password does.
    if (m_open)
        QDialog::reject();
}

void TFrmSysLock::closeEvent(QCloseEvent* event)
{
    if (m_open)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TFrmSysLock::tryUnlock()
{
    bool right = false;
    if (!SafetyNet::run(m_services.prompter(), this, [&] {
        // Checks the typed text against the session operator's code. If the check does not
        // complete, the lock stays and the text is kept.
        right = OperatorPassword(m_services.db(), m_services.operatorSession().code).verify(EditPassword->text());
    }))
        return;
    if (!right) {
        m_services.prompter().inform(this, QStringLiteral("密码错误，请重新输入。"), QStringLiteral("提示"));
        // A wrong password empties the box before the next try.
        EditPassword->clear();
        EditPassword->setFocus();
        return;
    }
    // m_open is set first so that isLocked() is already false for anyone reacting to unlocked().
    m_open = true;
    EditPassword->clear();
    Q_EMIT unlocked();
    accept();
}

void TFrmSysLock::release()
{
    // Same order as a correct password, but with no check.
    m_open = true;
    Q_EMIT unlocked();
    accept();
}

} // namespace qm

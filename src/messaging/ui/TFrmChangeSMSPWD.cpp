/*
 * Collects the old password and the new one twice, then asks the gateway to change the account's
 * password. confirm runs the blank and match checks; a failed check shows an error and puts the
 * focus on the box at fault. Once the checks pass, the gateway is called once, its reply and
 * m_asked are kept, and the dialog accepts whatever the reply says, so the caller reads asked()
 * and reply() after exec.
 */
#include "messaging/ui/TFrmChangeSMSPWD.h"

#include "core/Prompter.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

TFrmChangeSMSPWD::TFrmChangeSMSPWD(Prompter& prompter, SmsGateway& gateway, const QString& account, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_gateway(gateway), m_account(account)
{
    setObjectName(QStringLiteral("FrmChangeSMSPWD"));
    setWindowTitle(QStringLiteral("短信密码更改"));
    auto password = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    m_old = password("EditOldPwd");
    m_new = password("EditNewPwd");
    m_confirm = password("EditConfirmPwd");
    m_show = new QCheckBox(QStringLiteral("显示密码"), this);
    m_show->setObjectName(QStringLiteral("CheckShow"));
    // One checkbox switches all three boxes between hidden and plain text together.
    connect(m_show, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit* e : {m_old, m_new, m_confirm})
            e->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("确认密码："), m_confirm);
    form->addRow(QString(), m_show);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &TFrmChangeSMSPWD::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, 200);
}

void TFrmChangeSMSPWD::confirm()
{
    // refuse returns void, so each `return refuse(...)` both shows the error and ends confirm.
    auto refuse = [this](QLineEdit* box, const QString& text, const QString& caption) {
        m_prompter.ask(this, {text, caption, Prompter::Icon::Error});
        box->setFocus();
    };
    // Only the blank tests trim: "  " is refused, yet the match test and the gateway call use the
    // text exactly as typed.
    if (m_old->text().trimmed().isEmpty())
        return refuse(m_old, QStringLiteral("原密码不能为空！"), QStringLiteral("提示"));
    if (m_new->text().trimmed().isEmpty())
        return refuse(m_new, QStringLiteral("新密码不能为空！"), QStringLiteral("提示"));
    // An exact comparison: "abc" and "abc " count as different.
    if (m_new->text() != m_confirm->text())
        return refuse(m_confirm, QStringLiteral("您两次输入的新密码不匹配，请重新输入。"), QStringLiteral("温馨提示"));
    // The reply is not inspected here; it is stored for the caller and the dialog closes either
    // way.
    m_reply = m_gateway.Editpwd(m_account, m_old->text(), m_new->text());
    m_asked = true;
    accept();
}

} // namespace qm

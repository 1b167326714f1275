/*
 * The password-change dialog for the logged-in operator: three password boxes, a show-passwords
 * tick, and OK and Cancel buttons. An event filter on the boxes turns Enter into moving to the
 * next box, and in the confirm box into save. save passes the three texts to
 * OperatorPassword::change for the session's code and shows the message it returns. It closes with
 * accept only when the password changed; otherwise it returns the cursor to the box the outcome
 * names.
 */
#include "security/ui/TFrmChangePWD.h"

#include "security/OperatorPassword.h"
#include "security/Services.h"
#include "store/DbError.h"
#include "widgets/SafetyNet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

TFrmChangePWD::TFrmChangePWD(Services& services, QWidget* parent) : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("TFrmChangePWD"));
    setWindowTitle(QStringLiteral("密码更改"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The name is read once, when the dialog is built.
    LabelUser = new QLabel(services.operatorSession().name, this);
    LabelUser->setObjectName(QStringLiteral("LabelUser"));
    auto makeEdit = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        // The filter goes on each box so eventFilter sees its key presses before the box does;
        // `watched` tells which box it was.
        edit->installEventFilter(this);
        return edit;
    };
    EditOldPWD = makeEdit("EditOldPWD");
    EditNewPWD = makeEdit("EditNewPWD");
    EditConfirmPWD = makeEdit("EditConfirmPWD");
    CheckShowPWD = new QCheckBox(QStringLiteral("显示密码"), this);
    CheckShowPWD->setObjectName(QStringLiteral("CheckShowPWD"));
    BtnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名称："), LabelUser);
    form->addRow(QStringLiteral("原密码："), EditOldPWD);
    form->addRow(QStringLiteral("新密码："), EditNewPWD);
    form->addRow(QStringLiteral("确认密码："), EditConfirmPWD);
    form->addRow(QString(), CheckShowPWD);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);
    setMinimumWidth(320);

    connect(CheckShowPWD, &QCheckBox::toggled, this, &TFrmChangePWD::showPasswords);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmChangePWD::save);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmChangePWD::reject);
    EditOldPWD->setFocus();
}

bool TFrmChangePWD::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves on through the three boxes; in the last one it saves.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad Enter count.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == EditOldPWD) {
                EditNewPWD->setFocus();
                // Returning true consumes the key, so the default OK button does not also fire.
                return true;
            }
            if (watched == EditNewPWD) {
                EditConfirmPWD->setFocus();
                return true;
            }
            if (watched == EditConfirmPWD) {
                save();
                return true;
            }
        }
    }
    // All other events and keys go on to the base filter unchanged.
    return QDialog::eventFilter(watched, event);
}

void TFrmChangePWD::showPasswords(bool show)
{
    for (QLineEdit* edit : {EditOldPWD, EditNewPWD, EditConfirmPWD})
        edit->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
}

void TFrmChangePWD::save()
{
    OperatorPassword password(m_services.db(), m_services.operatorSession().code);
    OperatorPassword::ChangeOutcome outcome;
    // If the run reports failure, save returns and leaves the boxes and the dialog as they were.
    if (!SafetyNet::run(m_services.prompter(), this, [&] {
        outcome = password.change(EditOldPWD->text(), EditNewPWD->text(), EditConfirmPWD->text());
    }))
        return;
    // The message is shown whether or not the password changed.
    m_services.prompter().ask(this, outcome.message);
    if (outcome.changed) {
        accept();
        return;
    }
    // Any focus other than Old goes to the confirm box; its text is selected so it can be retyped.
    QLineEdit* target = outcome.focus == OperatorPassword::Field::Old ? EditOldPWD : EditConfirmPWD;
    target->setFocus();
    target->selectAll();
}

} // namespace qm

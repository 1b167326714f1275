#pragma once

#include "messaging/SmsGateway.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace qm {

class Prompter;

// "短信密码更改": the old password, the new one twice, and the provider's
// answer once the three are filled and the two new ones match.
class TFrmChangeSMSPWD : public QDialog {
    Q_OBJECT
public:
    TFrmChangeSMSPWD(Prompter& prompter, SmsGateway& gateway, const QString& account, QWidget* parent = nullptr);

    QLineEdit* oldPassword() const { return m_old; }
    QLineEdit* newPassword() const { return m_new; }
    QLineEdit* confirmation() const { return m_confirm; }
    QCheckBox* showPasswords() const { return m_show; }

    // "确定(&O)": the checks, then the call to the provider, and the dialog closes.
    void confirm();
    // Whether the provider was asked, and its reply.
    bool asked() const { return m_asked; }
    GatewayReply reply() const { return m_reply; }

private:
    Prompter& m_prompter;
    SmsGateway& m_gateway;
    QString m_account;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    QCheckBox* m_show;
    GatewayReply m_reply;
    bool m_asked = false;
};

} // namespace qm

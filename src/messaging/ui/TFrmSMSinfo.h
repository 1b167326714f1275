#pragma once

#include "messaging/SmsSettings.h"

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

namespace qm {

class Services;
class TFrmChangeSMSPWD;

// "短信设置": the messaging account, the provider's address, when notes
// trigger a message, the four note templates and the signature; it asks
// the provider for the balance and changes the account password.
class TFrmSMSinfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSMSinfo(Services& services, QWidget* parent = nullptr);

    QLineEdit* account() const { return m_account; }
    QLineEdit* password() const { return m_password; }
    QLineEdit* gatewayAddress() const { return m_gateway; }
    QComboBox* sendMode() const { return m_mode; }
    QTabWidget* templateTabs() const { return m_templateTabs; }
    QPlainTextEdit* templateText(int index) const { return m_templates[size_t(index)]; }
    QLineEdit* signature() const { return m_signature; }
    QRadioButton* atHead() const { return m_head; }
    QRadioButton* atTail() const { return m_tail; }

    // "确定(&O)": stores the settings and closes.
    bool save();
    // "查询余额(&Q)" and "修改密码(&S)".
    void queryBalance();
    void changePassword();
    // "默认内容": the default text into template one.
    void putDefaultTemplate();
    // An item of "插入变量": "[" + name + "]" at the cursor of the shown template.
    void insertVariable(const QString& name);
    void showTariff();

    // How the password dialog is run (tests); by default exec().
    void setPasswordDialogRunner(std::function<void(TFrmChangeSMSPWD&)> run) { m_runPasswordDialog = std::move(run); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void accountCall(bool balance);

    Services& m_services;
    SmsSettings m_settings;
    QLineEdit* m_account;
    QLineEdit* m_password;
    QLineEdit* m_gateway;
    QComboBox* m_mode;
    QTabWidget* m_templateTabs;
    std::array<QPlainTextEdit*, 4> m_templates{};
    QLineEdit* m_signature;
    QRadioButton* m_head;
    QRadioButton* m_tail;
    QLabel* m_status;
    std::function<void(TFrmChangeSMSPWD&)> m_runPasswordDialog;
};

} // namespace qm

#pragma once

#include "security/LoginService.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qm {

class Services;

// "登录系统": lists the operators, checks the account and password and, on
// success, fills the services' session (see LoginService). Accepted after a
// successful login; rejected by "取消", Esc or closing, after which the main
// window ends the program.
class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLogin(Services& services, QWidget* parent = nullptr);

    bool loggedIn() const { return m_loggedIn; }
    // What the main window applies after the login (valid once logged in).
    const SessionEffects& effects() const { return m_effects; }
    // True while the password box shows the remembered placeholder.
    bool showsRememberedPassword() const { return m_placeholder; }

    // List items carry the operator code under this role and the image index
    // (0 active, 1 disabled account) under the next.
    static constexpr int CodeRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillUsers();
    void selectCode(const QString& code, Qt::CaseSensitivity cs);
    void onItemChosen(QListWidgetItem* item);
    void onAccountChanged(const QString& text);
    void onPasswordEdited(const QString& text);
    void dropPlaceholder();
    void tryLogIn();

    Services& m_services;
    LoginService m_service;
    SessionEffects m_effects;
    bool m_loggedIn = false;
    bool m_placeholder = false; // the box holds the token's stand-in, not a password
    bool m_following = false;   // the list follows the account box; do not copy back

    QListWidget* ListView1;
    QLineEdit* LabeledEdit1;
    QLineEdit* LabeledEdit2;
    QCheckBox* CheckBox1;
    QPushButton* AdvGlowButton1;
    QPushButton* AdvGlowButton2;
};

} // namespace qm

#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class Services;

// "密码更改": the logged-in operator changes the own password (old, new,
// confirmation). Accepted once the new password is stored.
class TFrmChangePWD : public QDialog {
    Q_OBJECT
public:
    explicit TFrmChangePWD(Services& services, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPasswords(bool show);
    void save();

    Services& m_services;
    QLabel* LabelUser;
    QLineEdit* EditOldPWD;
    QLineEdit* EditNewPWD;
    QLineEdit* EditConfirmPWD;
    QCheckBox* CheckShowPWD;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
};

} // namespace qm

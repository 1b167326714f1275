#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class Services;

// "系统锁屏": covers the screen until the logged-in operator types the
// password. Esc and closing do nothing while locked. The main window hides
// its picture and group bar and shows its tray icon on locked(), undoes that
// on unlocked(), and minimises to the tray on trayRequested().
class TFrmSysLock : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSysLock(Services& services, QWidget* parent = nullptr);

    // "您确定将系统进入锁屏状态吗？" (OK/Cancel); true for OK.
    static bool confirmLock(Services& services, QWidget* parent);
    // The tray balloon's text while locked (its title is the application title).
    static QString trayBalloonText();

    bool isLocked() const { return !m_open; }
    // Ends the lock without a password, for when the program itself exits.
    void release();

Q_SIGNALS:
    void locked();
    void unlocked();
    void trayRequested();

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tryUnlock();

    Services& m_services;
    bool m_open = false;       // the right password was given (or released)
    bool m_announced = false;  // locked() sent

    QLabel* LabelHint;
    QLabel* LabelUser;
    QLineEdit* EditPassword;
    QPushButton* BtnOK;
    QPushButton* BtnTray;
};

} // namespace qm

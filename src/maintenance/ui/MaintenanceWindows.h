#pragma once

#include <QDialog>

#include <functional>

class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace qm {

class Services;

// "请稍后": a small note over the window while a long operation runs, with
// the busy cursor; gone when it goes out of scope.
class WaitShow {
public:
    explicit WaitShow(QWidget* over, const QString& text = QStringLiteral(" 压缩处理中，请稍后..."));
    ~WaitShow();

private:
    QWidget* m_note;
};

// "数据备份": a consistent copy of the data into a file of the operator's choice.
class TFrmBackupData : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBackupData(Services& services, QWidget* parent = nullptr);
    QString path() const;

protected:
    void done(int result) override;

private:
    void browse();
    void backUp();

    Services& m_services;
    QLineEdit* m_path;
};

// "数据恢复": a backup chosen, checked and, once the operator agreed, handed
// to `restore` — the program restores it after closing its own connections.
class TFrmDataRestore : public QDialog {
    Q_OBJECT
public:
    using RestoreRequest = std::function<void(const QString& file)>;
    TFrmDataRestore(Services& services, RestoreRequest restore, QWidget* parent = nullptr);
    QLineEdit* fileBox() const { return m_file; }

protected:
    void done(int result) override;

private:
    void browse();
    void confirm();

    Services& m_services;
    RestoreRequest m_restore;
    QLineEdit* m_file;
};

// "系统初始化": deleting the notes (and the master data) after a backup.
class TFrmSysinitialize : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSysinitialize(Services& services, QWidget* parent = nullptr);

protected:
    void done(int result) override;

private:
    void run();

    Services& m_services;
    QRadioButton* m_notes;
    QRadioButton* m_all;
    QRadioButton* m_period;
    QDateEdit* m_from;
    QDateEdit* m_to;
};

} // namespace qm

#pragma once

#include "messaging/SmsSettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qm {

class Database;
class ReceiverBox;
class Services;

// "短信发送（严禁使用本软件发送非法短信）": one text to many receivers, typed
// or taken from the customers, signed as the settings say, every accepted
// request written to the send log. The window stays open after each send.
class TFrmSMSSend : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSMSSend(Services& services, QWidget* parent = nullptr);
    ~TFrmSMSSend() override;

    ReceiverBox* receivers() const { return m_receivers; }
    QPlainTextEdit* content() const { return m_content; }
    QLineEdit* signature() const { return m_signature; }
    QCheckBox* autoSign() const { return m_autoSign; }
    QString numberCounter() const;
    QString contentCounter() const;

    // "导入客户": the mobile numbers of the customers the operator ticks.
    // Replaceable (tests); by default the multi-customer picker.
    void setCustomerPicker(std::function<QStringList(QWidget*)> picker) { m_customerPicker = std::move(picker); }
    void importCustomers();
    void filterDuplicates();
    void importPhrase();
    void savePhrase();
    // "发送(&S)"; true when the provider took the message.
    bool send();

    // The text as it goes out with the current signing.
    QString signedText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void updateCounters();

    Services& m_services;
    SmsSettings m_settings;
    ReceiverBox* m_receivers;
    QPlainTextEdit* m_content;
    QLineEdit* m_signature;
    QCheckBox* m_autoSign;
    QLabel* m_numberCounter;
    QLabel* m_contentCounter;
    std::function<QStringList(QWidget*)> m_customerPicker;
    bool m_connectionTried = false;
};

// Opens the send-log database; false after "连接数据库失败，原因：…" (or the
// `failurePrefix` given) over `parent`.
bool ConnectSendLog(Services& services, QWidget* parent, Database** db,
                    const QString& failurePrefix = QStringLiteral("连接数据库失败，原因："));

} // namespace qm

/*
 * Builds the bulk-send dialog: a receiver box, a content editor, a signature line and an auto-sign
 * box, with two counters that updateCounters refreshes whenever any of those four inputs change.
 * Settings are read once in the constructor into m_settings. They supply the starting content,
 * signature and auto-sign state, plus the head-or-tail placement and the gateway account that send
 * uses. send checks that both fields are non-empty and opens the send log through ConnectSendLog.
 * It then hands the receivers and signedText to an SmsSender over a gateway built from the stored
 * address. done writes the auto-sign state and content back on every close, whether the result is
 * accept or reject.
 */
#include "messaging/ui/TFrmSMSSend.h"

#include "core/Prompter.h"
#include "masterdata/ui/TFrmCustomerSelect.h"
#include "messaging/SmsGateway.h"
#include "messaging/SmsSender.h"
#include "messaging/SmsTexts.h"
#include "messaging/ui/GatewayBusy.h"
#include "messaging/ui/ReceiverBox.h"
#include "messaging/ui/TFrmBaseSMSAdd.h"
#include "messaging/ui/TFrmSMSPhraseFilter.h"
#include "security/Services.h"
#include "store/DataStore.h"
#include "store/DbError.h"
#include "widgets/SafetyNet.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace qm {

// Asks the store for the send-log database and catches a DbError here, showing it, so callers only
// ever see a bool. With a null db the connection is still attempted, which is how showEvent uses
// it as a probe.
bool ConnectSendLog(Services& services, QWidget* parent, Database** db, const QString& failurePrefix)
{
    try {
        Database& log = services.store().sendLog();
        // The out-pointer is written only on success, so on failure *db keeps whatever the caller
        // put there; both callers start it at nullptr.
        if (db)
            *db = &log;
        return true;
    } catch (const DbError& e) {
        // The shown text is the prefix, a newline, then the DbError's own message.
        services.prompter().error(parent, failurePrefix + QLatin1Char('\n') + e.message(), QStringLiteral("错误"));
        return false;
    }
}

TFrmSMSSend::TFrmSMSSend(Services& services, QWidget* parent) : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("FrmSMSSend"));
    setWindowTitle(QStringLiteral("短信发送（严禁使用本软件发送非法短信）"));
    // If the read throws, the assignment never happens and m_settings stays default-constructed,
    // so the widgets below start from those defaults.
    SafetyNet::run(services.prompter(), this, [&] { m_settings = SmsSettings::read(services.db()); });

    auto* layout = new QVBoxLayout(this);

    auto* receiverGroup = new QGroupBox(QStringLiteral("接受手机号码"), this);
    auto* receiverLayout = new QVBoxLayout(receiverGroup);
    m_receivers = new ReceiverBox(receiverGroup);
    m_receivers->setObjectName(QStringLiteral("MemoMobile"));
    m_receivers->setPlaceholderText(QStringLiteral("138XXXXXXXX,139XXXXXXXX"));
    receiverLayout->addWidget(m_receivers, 1);
    auto* receiverHelp = new QHBoxLayout;
    receiverHelp->addWidget(new QLabel(QStringLiteral("多个手机号码请用逗号分隔，如138XXXXXXXX,139XXXXXXXX"), receiverGroup), 1);
    m_numberCounter = new QLabel(receiverGroup);
    m_numberCounter->setObjectName(QStringLiteral("LabelMobileCount"));
    receiverHelp->addWidget(m_numberCounter);
    receiverLayout->addLayout(receiverHelp);
    auto* receiverButtons = new QHBoxLayout;
    // Shared maker for every push button here. autoDefault is off so a button never becomes the
    // default one when it gains focus, and slot can be any callable.
    auto button = [this](QLayout* into, const char* name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        into->addWidget(b);
        return b;
    };
    receiverButtons->addStretch(1);
    button(receiverButtons, "BtnImportClient", QStringLiteral("导入客户"), [this] { importCustomers(); });
    button(receiverButtons, "BtnClearMobile", QStringLiteral("清空"), [this] { m_receivers->clear(); });
    button(receiverButtons, "BtnFilter", QStringLiteral("过滤重复"), [this] { filterDuplicates(); });
    receiverLayout->addLayout(receiverButtons);
    layout->addWidget(receiverGroup, 1);

    auto* contentGroup = new QGroupBox(QStringLiteral("短信内容"), this);
    auto* contentLayout = new QVBoxLayout(contentGroup);
    m_content = new QPlainTextEdit(contentGroup);
    m_content->setObjectName(QStringLiteral("MemoContent"));
    m_content->setTabChangesFocus(true);
    // Starts from the content that done saved at the last close.
    m_content->setPlainText(m_settings.bulkContent);
    contentLayout->addWidget(m_content, 1);
    auto* contentHelp = new QHBoxLayout;
    contentHelp->addWidget(
        new QLabel(QStringLiteral("注意：一条短信不能超过67个字符，超出后将自动分隔成多条短信。"), contentGroup), 1);
    m_contentCounter = new QLabel(contentGroup);
    m_contentCounter->setObjectName(QStringLiteral("LabelContentCount"));
    contentHelp->addWidget(m_contentCounter);
    contentLayout->addLayout(contentHelp);
    auto* contentButtons = new QHBoxLayout;
    contentButtons->addStretch(1);
    button(contentButtons, "BtnImportPhrase", QStringLiteral("导入"), [this] { importPhrase(); });
    button(contentButtons, "BtnClearContent", QStringLiteral("清空"), [this] { m_content->clear(); });
    button(contentButtons, "BtnSavePhrase", QStringLiteral("保存模板"), [this] { savePhrase(); });
    contentLayout->addLayout(contentButtons);

    auto* signLine = new QHBoxLayout;
    signLine->addWidget(new QLabel(QStringLiteral("签名内容："), contentGroup));
    m_signature = new QLineEdit(m_settings.signature, contentGroup);
    m_signature->setObjectName(QStringLiteral("EditSign"));
    signLine->addWidget(m_signature, 1);
    contentLayout->addLayout(signLine);
    m_autoSign = new QCheckBox(QStringLiteral("自动签名，发送时自动在短信首部或尾部加上签名，如【") +
                                   SmsProvider::sampleSignature() + QStringLiteral("】"),
                               contentGroup);
    m_autoSign->setObjectName(QStringLiteral("CheckAutoSign"));
    m_autoSign->setChecked(m_settings.bulkAutoSign);
    contentLayout->addWidget(m_autoSign);
    layout->addWidget(contentGroup, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* sendButton = button(buttons, "BtnSend", QStringLiteral("发送(&S)"), [this] { send(); });
    button(buttons, "BtnCancel", QStringLiteral("取消(&C)"), [this] { reject(); });
    // Keeps Enter pressed in a field from triggering a send; sending goes through a click or the
    // Alt+S mnemonic.
    sendButton->setDefault(false);
    layout->addLayout(buttons);

    // Each input that changes the number count or the counted length refreshes both labels. The
    // direct call after the connects fills them for the starting text.
    connect(m_receivers, &QPlainTextEdit::textChanged, this, &TFrmSMSSend::updateCounters);
    connect(m_content, &QPlainTextEdit::textChanged, this, &TFrmSMSSend::updateCounters);
    connect(m_signature, &QLineEdit::textChanged, this, &TFrmSMSSend::updateCounters);
    connect(m_autoSign, &QCheckBox::toggled, this, &TFrmSMSSend::updateCounters);
    updateCounters();
    resize(640, 580);
}

TFrmSMSSend::~TFrmSMSSend() = default;

QString TFrmSMSSend::numberCounter() const
{
    return m_numberCounter->text();
}

QString TFrmSMSSend::contentCounter() const
{
    return m_contentCounter->text();
}

void TFrmSMSSend::updateCounters()
{
    // The number counter shows ValidNumberCount for the whole box. The content counter uses
    // CharacterCount, which takes the signature and auto-sign state into account.
    m_numberCounter->setText(QStringLiteral("有效号码数：%1").arg(ValidNumberCount(m_receivers->toPlainText())));
    m_contentCounter->setText(
        CounterText(CharacterCount(m_content->toPlainText(), m_signature->text(), m_autoSign->isChecked())));
}

QString TFrmSMSSend::signedText() const
{
    // Placement comes from the stored signAtHead, which this dialog has no widget for; only the
    // settings dialog changes it.
    return SignMessage(m_content->toPlainText(), m_signature->text(), m_autoSign->isChecked(), m_settings.signAtHead);
}

void TFrmSMSSend::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The send log is probed once, on the first show, so a connection failure is reported as the
    // window appears rather than only at the first send. Later shows skip it.
    if (!m_connectionTried) {
        m_connectionTried = true;
        ConnectSendLog(m_services, this, nullptr);
    }
}

void TFrmSMSSend::importCustomers()
{
    QStringList mobiles;
    // A picker set through setCustomerPicker replaces the dialog, and its list is used as
    // returned, even when empty.
    if (m_customerPicker) {
        mobiles = m_customerPicker(this);
    } else {
        // Cancelling the customer dialog leaves the receivers untouched; each chosen record
        // contributes its MobilPhone value.
        TFrmCustomerSelect picker(m_services, this);
        if (picker.exec() != QDialog::Accepted)
            return;
        for (const QSqlRecord& customer : picker.chosenCustomers())
            mobiles << customer.value(QStringLiteral("MobilPhone")).toString();
    }
    // The current text and the picked numbers both go through AppendReceivers, and its result
    // replaces the box contents.
    m_receivers->setPlainText(AppendReceivers(m_receivers->toPlainText(), mobiles));
}

void TFrmSMSSend::filterDuplicates()
{
    const QString text = m_receivers->toPlainText();
    // Blank receivers: nothing to filter and no message.
    if (text.trimmed().isEmpty())
        return;
    const DuplicateFilter filter = FilterDuplicates(text);
    // The box is rewritten only when the filter changed something, so an unchanged list keeps its
    // cursor and undo history. The result message is shown either way.
    if (filter.changed)
        m_receivers->setPlainText(filter.kept);
    m_services.prompter().inform(this, filter.message(), QStringLiteral("系统信息"));
}

void TFrmSMSSend::importPhrase()
{
    TFrmSMSPhraseFilter picker(m_services, this);
    // Only an accepted pick replaces the content, and it replaces it whole.
    if (picker.exec() == QDialog::Accepted)
        m_content->setPlainText(picker.chosenText());
}

void TFrmSMSSend::savePhrase()
{
    // Passes the current content to the add dialog as it stands, even if empty; the dialog's
    // result is not used here.
    TFrmBaseSMSAdd2 dialog(m_services, m_content->toPlainText(), this);
    dialog.exec();
}

bool TFrmSMSSend::send()
{
    Prompter& prompter = m_services.prompter();
    // Receivers are checked before content, and each failure moves focus to the field at fault.
    if (m_receivers->toPlainText().trimmed().isEmpty()) {
        prompter.inform(this, QStringLiteral("手机号码不能为空！"));
        m_receivers->setFocus();
        return false;
    }
    if (m_content->toPlainText().trimmed().isEmpty()) {
        prompter.inform(this, QStringLiteral("短信内容不能为空！"));
        m_content->setFocus();
        return false;
    }
    // Without the send log nothing is sent: a message that went out unlogged
    // could not be accounted for.
    Database* log = nullptr;
    if (!ConnectSendLog(m_services, this, &log))
        return false;
    // Stays false if anything inside the lambda throws, so a failure caught there is reported to
    // the caller as not sent.
    bool sent = false;
    SafetyNet::run(prompter, this, [&] {
        // Built from the saved gateway address; nothing typed in this window changes it.
        SmsGateway gateway(m_settings.gatewayAddress);
        ShowGatewayCallsOver(gateway, this);
        SmsSender sender(m_services, *log, gateway);
        const SendOutcome outcome =
            sender.send(m_settings.account, m_settings.password, m_receivers->toPlainText(), signedText());
        sent = outcome.sent();
        // The outcome carries its own message, and an empty text means there is nothing to show.
        if (!outcome.message.text.isEmpty())
            prompter.ask(this, outcome.message);
        if (outcome.kind == SendOutcome::Kind::Refused)
            m_receivers->setFocus();
    });
    // The dialog stays open after a send, successful or not.
    return sent;
}

void TFrmSMSSend::done(int result)
{
    // The save runs before QDialog::done, while the widgets still hold their final values.
    SafetyNet::run(m_services.prompter(), this, [&] {
        SmsSettings::saveBulkWindow(m_services.db(), m_autoSign->isChecked(), m_content->toPlainText());
    });
    QDialog::done(result);
}

} // namespace qm

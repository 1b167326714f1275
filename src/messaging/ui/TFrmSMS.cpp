/*
 * Sends one message about one delivery note. The constructor reads SmsSettings, then fills the
 * receiver, the four template tabs, the signature and the auto-sign box. showTemplate writes the
 * chosen template, with the note's contact, date and code, into the content. send checks the
 * number, builds a gateway for this one call and sends through SmsSender with the send log. It
 * then shows the outcome's message and decides whether to close. done stores the auto-sign choice
 * on every close. OpenNoteMessageWindow connects the send log first and then runs the window
 * modally.
 */
#include "messaging/ui/TFrmSMS.h"

#include "core/Prompter.h"
#include "messaging/SmsGateway.h"
#include "messaging/SmsSender.h"
#include "messaging/SmsTexts.h"
#include "messaging/ui/GatewayBusy.h"
#include "messaging/ui/TFrmSMSSend.h"
#include "security/Services.h"
#include "widgets/SafetyNet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QVBoxLayout>

namespace qm {

TFrmSMS::TFrmSMS(Services& services, Database& sendLog, const NoteMessage& note, QWidget* parent)
    : QDialog(parent), m_services(services), m_sendLog(sendLog), m_note(note)
{
    setObjectName(QStringLiteral("FrmSMS"));
    setWindowTitle(QStringLiteral("短信发送"));
    // If reading the settings does not finish, m_settings keeps its default value and the window
    // opens anyway.
    SafetyNet::run(services.prompter(), this, [&] { m_settings = SmsSettings::read(services.db()); });

    auto* form = new QFormLayout;
    m_receiver = new QLineEdit(note.mobile, this);
    m_receiver->setObjectName(QStringLiteral("EditMobile"));
    // Only digits and commas can be typed, but send also demands exactly 11 characters, so a list
    // such as "13800000000,13900000000" (23 characters) is refused as invalid.
    m_receiver->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), m_receiver));
    form->addRow(QStringLiteral("接收号码："), m_receiver);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabTemplates"));
    // Tab i shows m_settings.templates[i]; showTemplate rejects any index outside 0..3.
    for (const char* name : {"模板一", "模板二", "模板三", "模板四"})
        m_tabs->addTab(QString::fromUtf8(name));
    form->addRow(QStringLiteral("类    型："), m_tabs);
    m_content = new QPlainTextEdit(this);
    m_content->setObjectName(QStringLiteral("MemoContent"));
    m_content->setTabChangesFocus(true);
    form->addRow(QStringLiteral("短信内容："), m_content);
    m_signature = new QLineEdit(m_settings.signature, this);
    m_signature->setObjectName(QStringLiteral("EditSign"));
    form->addRow(QStringLiteral("签名内容："), m_signature);
    m_autoSign = new QCheckBox(QStringLiteral("自动签名"), this);
    m_autoSign->setObjectName(QStringLiteral("CheckAutoSign"));
    m_autoSign->setChecked(m_settings.noteAutoSign);
    form->addRow(QString(), m_autoSign);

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
    connect(ok, &QPushButton::clicked, this, [this] { send(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(m_tabs, &QTabBar::currentChanged, this, &TFrmSMS::showTemplate);
    // Adding the first tab already made index 0 current before currentChanged was connected, so
    // the first template must be shown by this explicit call.
    showTemplate(0);
    resize(480, 320);
}

void TFrmSMS::showTemplate(int index)
{
    // QTabBar reports -1 when it has no current tab; that index, and any index past the four
    // templates, would read outside the array.
    if (index < 0 || index > 3)
        return;
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index); // comes back here through currentChanged
    // Each switch overwrites the content, so edits to the text are lost when another tab is
    // picked.
    m_content->setPlainText(
        FillNoteTemplate(m_settings.templates[size_t(index)], m_note.contact, m_note.orderDate, m_note.code));
}

QString TFrmSMS::signedText() const
{
    // The signature is applied only at send time, from the current box, the checkbox and
    // signAtHead from the settings.
    return SignMessage(m_content->toPlainText(), m_signature->text(), m_autoSign->isChecked(), m_settings.signAtHead);
}

bool TFrmSMS::send()
{
    Prompter& prompter = m_services.prompter();
    const QString receiver = m_receiver->text();
    // The length counts every character as typed: "1380000000" (10 digits) gives "接收号码无效！", and an
    // empty or space-only box gives "手机号码不能为空！".
    if (receiver.trimmed().isEmpty() || receiver.length() != 11) {
        prompter.inform(this, receiver.trimmed().isEmpty() ? QStringLiteral("手机号码不能为空！")
                                                           : QStringLiteral("接收号码无效！"));
        m_receiver->setFocus();
        return false;
    }
    bool sent = false;
    bool close = false;
    SafetyNet::run(prompter, this, [&] {
        // A fresh gateway per send, at the address read when the window opened.
        SmsGateway gateway(m_settings.gatewayAddress);
        ShowGatewayCallsOver(gateway, this);
        SmsSender sender(m_services, m_sendLog, gateway);
        const SendOutcome outcome = sender.send(m_settings.account, m_settings.password, receiver, signedText());
        sent = outcome.sent();
        // `sent` and `close` are separate: the window closes only on an answered Sent, NoAnswer or
        // Unreadable code, and stays open for a refusal or any other answered code.
        close = outcome.kind == SendOutcome::Kind::Answered &&
                (outcome.code == SendCode::Sent || outcome.code == SendCode::NoAnswer ||
                 outcome.code == SendCode::Unreadable);
        // The outcome's message is shown before the window closes.
        if (!outcome.message.text.isEmpty())
            prompter.ask(this, outcome.message);
        if (outcome.kind == SendOutcome::Kind::Refused)
            m_receiver->setFocus();
    });
    if (close)
        accept();
    return sent;
}

void TFrmSMS::done(int result)
{
    // Runs on every close, OK or cancel, before the base class ends the dialog.
    SafetyNet::run(m_services.prompter(), this,
                   [&] { SmsSettings::saveNoteWindow(m_services.db(), m_autoSign->isChecked()); });
    QDialog::done(result);
}

void OpenNoteMessageWindow(Services& services, QWidget* parent, const NoteMessage& note)
{
    Database* log = nullptr;
    // Returns without opening anything when the send log cannot be connected.
    if (!ConnectSendLog(services, parent, &log, QStringLiteral("连接短信数据库失败，原因：")))
        return;
    // The window lives on the stack and exec blocks, so the send log only has to stay open for
    // this call.
    TFrmSMS window(services, *log, note, parent);
    window.exec();
}

void OpenNoteMessageWindow(Services& services, QWidget* parent, const QString& noteCode)
{
    std::optional<NoteMessage> note;
    // If the lookup does not finish or finds no note, `note` stays empty and the "not found"
    // message follows.
    SafetyNet::run(services.prompter(), parent, [&] { note = NoteMessage::ofNote(services.db(), noteCode); });
    if (!note) {
        // A command never ends without a word.
        services.prompter().inform(parent, QStringLiteral("没有找到单号为“%1”的送货单。").arg(noteCode));
        return;
    }
    OpenNoteMessageWindow(services, parent, *note);
}

} // namespace qm

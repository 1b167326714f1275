/*
 * Edits the SMS settings: account, password, gateway address, send mode, four message templates
 * with variables in square brackets, and the signature with its head-or-tail placement. A separate
 * tab holds a read-only notice, and a scrolling hint runs along the bottom. Values come from
 * SmsSettings::read into m_settings at construction. save copies every widget into a fresh
 * SmsSettings, vets a non-empty gateway address and stores it, and only then replaces m_settings
 * and accepts. The balance and change-password buttons share accountCall, which builds a gateway
 * from the address as typed.
 */
#include "messaging/ui/TFrmSMSinfo.h"

#include "core/Prompter.h"
#include "messaging/SmsGateway.h"
#include "messaging/SmsTexts.h"
#include "messaging/ui/GatewayBusy.h"
#include "messaging/ui/TFrmChangeSMSPWD.h"
#include "security/Services.h"
#include "widgets/EnterWalk.h"
#include "widgets/SafetyNet.h"

#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace qm {

namespace {

// Only the label's linkActivated signal is used; the "#" href is a placeholder that is never
// followed.
QLabel* linkLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

// Shown as plain text on the second tab, decoded with QString::fromUtf8.
const char* const kDisclaimer =
    "短信功能使用须知\n\n"
    "一、本软件的短信功能只用于向本单位的客户发送送货、收款等业务通知。\n\n"
    "二、严禁利用本软件发送下列内容的短信：\n"
    "    1. 违反宪法和法律、行政法规的；\n"
    "    2. 危害国家安全、泄露国家秘密、破坏民族团结的；\n"
    "    3. 散布谣言、扰乱社会秩序的；\n"
    "    4. 散布淫秽、色情、赌博、暴力、恐怖或者教唆犯罪的；\n"
    "    5. 侮辱或者诽谤他人、侵害他人合法权益的；\n"
    "    6. 诈骗信息、商业广告等未经接收人同意的骚扰短信；\n"
    "    7. 含有法律、行政法规禁止的其他内容的。\n\n"
    "三、短信内容由发送者自行编写，发送者对所发送短信的内容及其后果承担全部责任，"
    "软件供应商和短信服务商不承担任何责任。\n\n"
    "四、发送记录保存在本机的短信发送记录中，以备查询。";

} // namespace

TFrmSMSinfo::TFrmSMSinfo(Services& services, QWidget* parent) : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("FrmSMSinfo"));
    setWindowTitle(QStringLiteral("短信设置"));
    SafetyNet::run(services.prompter(), this, [&] { m_settings = SmsSettings::read(services.db()); });

    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    auto* pageLayout = new QVBoxLayout(page);

    auto* accountGroup = new QGroupBox(QStringLiteral("短信账号及密码"), page);
    auto* accountGrid = new QGridLayout(accountGroup);
    m_account = new QLineEdit(m_settings.account, accountGroup);
    m_account->setObjectName(QStringLiteral("EditAccount"));
    m_password = new QLineEdit(m_settings.password, accountGroup);
    m_password->setObjectName(QStringLiteral("EditPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_gateway = new QLineEdit(m_settings.gatewayAddress, accountGroup);
    m_gateway->setObjectName(QStringLiteral("EditGateway"));
    m_gateway->setPlaceholderText(QStringLiteral("https://"));
    auto* balance = new QPushButton(QStringLiteral("查询余额(&Q)"), accountGroup);
    balance->setObjectName(QStringLiteral("BtnBalance"));
    auto* changePwd = new QPushButton(QStringLiteral("修改密码(&S)"), accountGroup);
    changePwd->setObjectName(QStringLiteral("BtnChangePwd"));
    for (QPushButton* b : {balance, changePwd})
        b->setAutoDefault(false);
    QLabel* tariff = linkLabel(QStringLiteral("如何收费？"), accountGroup, "LabelTariff");
    m_mode = new QComboBox(accountGroup);
    m_mode->setObjectName(QStringLiteral("ComboSendMode"));
    m_mode->addItems({QStringLiteral("1、不发送。"), QStringLiteral("2、单据保存后自动发送短信通知。"),
                      QStringLiteral("3、单据打印后自动发送短信通知。")});
    // The stored mode is clamped to the three entries: 5 shows as the third, -1 as the first.
    m_mode->setCurrentIndex(qBound(0, m_settings.sendMode, 2));
    accountGrid->addWidget(new QLabel(QStringLiteral("短信账号："), accountGroup), 0, 0);
    accountGrid->addWidget(m_account, 0, 1);
    accountGrid->addWidget(balance, 0, 2);
    accountGrid->addWidget(new QLabel(QStringLiteral("账号密码："), accountGroup), 1, 0);
    accountGrid->addWidget(m_password, 1, 1);
    accountGrid->addWidget(changePwd, 1, 2);
    accountGrid->addWidget(new QLabel(QStringLiteral("短信网关地址："), accountGroup), 2, 0);
    accountGrid->addWidget(m_gateway, 2, 1);
    accountGrid->addWidget(tariff, 2, 2);
    accountGrid->addWidget(new QLabel(QStringLiteral("短信发送方式："), accountGroup), 3, 0);
    accountGrid->addWidget(m_mode, 3, 1, 1, 2);
    accountGrid->setColumnStretch(1, 1);
    pageLayout->addWidget(accountGroup);

    auto* formatGroup = new QGroupBox(QStringLiteral("短信格式自定义"), page);
    auto* formatLayout = new QVBoxLayout(formatGroup);
    m_templateTabs = new QTabWidget(formatGroup);
    m_templateTabs->setObjectName(QStringLiteral("TabTemplates"));
    const char* names[] = {"模板一", "模板二", "模板三", "模板四"};
    // Template i lives on tab i, and insertVariable relies on that match between the tab index and
    // the m_templates index.
    for (int i = 0; i < 4; ++i) {
        auto* tab = new QWidget(m_templateTabs);
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->addWidget(new QLabel(QStringLiteral("短信格式："), tab));
        m_templates[size_t(i)] = new QPlainTextEdit(m_settings.templates[size_t(i)], tab);
        m_templates[size_t(i)]->setObjectName(QStringLiteral("MemoTemplate%1").arg(i + 1));
        m_templates[size_t(i)]->setTabChangesFocus(true);
        tabLayout->addWidget(m_templates[size_t(i)]);
        m_templateTabs->addTab(tab, QString::fromUtf8(names[i]));
    }
    formatLayout->addWidget(m_templateTabs);
    formatLayout->addWidget(
        new QLabel(QStringLiteral("注意：一条短信不能超过67个字符，超过后将自动分隔成多条短信。"), formatGroup));
    auto* variableLine = new QHBoxLayout;
    variableLine->addWidget(new QLabel(QStringLiteral("[ ]括号中是系统变量，会在发送短信时自动替换成对应的内容。"),
                                       formatGroup), 1);
    QLabel* defaults = linkLabel(QStringLiteral("默认内容"), formatGroup, "LabelDefault");
    QLabel* variables = linkLabel(QStringLiteral("插入变量"), formatGroup, "LabelVariable");
    variableLine->addWidget(defaults);
    variableLine->addWidget(variables);
    formatLayout->addLayout(variableLine);
    auto* signLine = new QHBoxLayout;
    signLine->addWidget(new QLabel(QStringLiteral("签名内容："), formatGroup));
    m_signature = new QLineEdit(m_settings.signature, formatGroup);
    m_signature->setObjectName(QStringLiteral("EditSign"));
    signLine->addWidget(m_signature, 1);
    m_head = new QRadioButton(QStringLiteral("在首部添加"), formatGroup);
    m_head->setObjectName(QStringLiteral("RadioHead"));
    m_tail = new QRadioButton(QStringLiteral("在尾部添加"), formatGroup);
    m_tail->setObjectName(QStringLiteral("RadioTail"));
    (m_settings.signAtHead ? m_head : m_tail)->setChecked(true);
    signLine->addWidget(m_head);
    signLine->addWidget(m_tail);
    formatLayout->addLayout(signLine);
    formatLayout->addWidget(new QLabel(QStringLiteral("发送时自动在短信首部或尾部加上签名，如【") +
                                           SmsProvider::sampleSignature() + QStringLiteral("】"),
                                       formatGroup));
    pageLayout->addWidget(formatGroup, 1);
    pages->addTab(page, QStringLiteral("短信参数设置"));

    auto* notice = new QTextBrowser(pages);
    notice->setObjectName(QStringLiteral("MemoDisclaimer"));
    notice->setPlainText(QString::fromUtf8(kDisclaimer));
    pages->addTab(notice, QStringLiteral("免责声明"));

    // A scrolling hint along the bottom, as a status bar shows it.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setFrameShape(QFrame::StyledPanel);
    const QString hint = QStringLiteral("温馨提示：使用此功能需向软件供应商购买短信账号，并充值。");
    m_status->setText(hint);
    auto* marquee = new QTimer(this);
    // offset persists across ticks in the mutable lambda. Each tick rotates the padded hint left
    // by one character and wraps at its length: for a padded "abc  ", offset 1 shows "bc  a".
    connect(marquee, &QTimer::timeout, this, [this, hint, offset = 0]() mutable {
        const QString padded = hint + QStringLiteral("        ");
        offset = (offset + 1) % int(padded.length());
        m_status->setText(padded.mid(offset) + padded.left(offset));
    });
    // Advances one character every 400 ms.
    marquee->start(400);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    // Neither button becomes the default, so Enter in a field does not press OK.
    for (QPushButton* b : {ok, cancel})
        b->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_status);

    // OK runs save, which accepts only after a successful write.
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(balance, &QPushButton::clicked, this, &TFrmSMSinfo::queryBalance);
    connect(changePwd, &QPushButton::clicked, this, &TFrmSMSinfo::changePassword);
    connect(tariff, &QLabel::linkActivated, this, [this] { showTariff(); });
    connect(defaults, &QLabel::linkActivated, this, [this] { putDefaultTemplate(); });
    // A fresh menu of three variable names is built at the cursor on each click; picking one
    // inserts it in brackets.
    connect(variables, &QLabel::linkActivated, this, [this] {
        QMenu menu(this);
        for (const char* name : {"联系人", "送货单号", "送货日期"}) {
            const QString caption = QString::fromUtf8(name);
            menu.addAction(caption, this, [this, caption] { insertVariable(caption); });
        }
        menu.exec(QCursor::pos());
    });
    for (QWidget* box : std::initializer_list<QWidget*>{m_account, m_password, m_gateway, m_signature})
        WalkOnEnter(box);
    // Enter in the mode list goes back to the account.
    m_mode->installEventFilter(this);
    resize(600, 560);
}

bool TFrmSMSinfo::save()
{
    // Starts from a copy of m_settings, so fields this dialog does not show, such as the bulk
    // content and auto-sign, keep their values.
    SmsSettings s = m_settings;
    s.account = m_account->text();
    s.password = m_password->text();
    // Only the gateway address is trimmed; account, password and signature are stored as typed.
    s.gatewayAddress = m_gateway->text().trimmed();
    for (int i = 0; i < 4; ++i)
        s.templates[size_t(i)] = m_templates[size_t(i)]->toPlainText();
    s.signature = m_signature->text();
    // The stored mode is the combo index, 0 to 2.
    s.sendMode = m_mode->currentIndex();
    s.signAtHead = m_head->isChecked();
    // An address the calls would refuse is refused here already, where it is typed.
    if (!s.gatewayAddress.isEmpty())
        if (const auto refusal = SmsGateway::addressRefusal(s.gatewayAddress)) {
            m_services.prompter().warn(this, *refusal, QStringLiteral("提示"));
            m_gateway->setFocus();
            return false;
        }
    // Set only after the store call returns, so a throw leaves it false, the dialog open and
    // m_settings unchanged.
    bool saved = false;
    SafetyNet::run(m_services.prompter(), this, [&] {
        s.saveSettingsWindow(m_services.db(), m_services.settings());
        saved = true;
    });
    if (!saved)
        return false;
    // m_settings changes only once the write has succeeded.
    m_settings = s;
    m_services.prompter().inform(this, QStringLiteral("短信设置成功！"));
    accept();
    return true;
}

void TFrmSMSinfo::queryBalance()
{
    accountCall(true);
}

void TFrmSMSinfo::changePassword()
{
    accountCall(false);
}

// Account and password must be non-blank after trimming, but the calls receive the text untrimmed.
void TFrmSMSinfo::accountCall(bool balance)
{
    Prompter& prompter = m_services.prompter();
    if (m_account->text().trimmed().isEmpty()) {
        prompter.inform(this, QStringLiteral("短信账号不能为空！"));
        m_account->setFocus();
        return;
    }
    if (m_password->text().trimmed().isEmpty()) {
        prompter.inform(this, QStringLiteral("短信密码不能为空！"));
        m_password->setFocus();
        return;
    }
    // The address as typed: the operator may try it before saving.
    SmsGateway gateway(m_gateway->text());
    ShowGatewayCallsOver(gateway, this);
    GatewayReply reply;
    if (balance) {
        // The balance query goes straight to the gateway; the password change needs its own dialog
        // first.
        reply = gateway.Remoney(m_account->text(), m_password->text());
    } else {
        // When set, m_runPasswordDialog runs the dialog in place of exec.
        TFrmChangeSMSPWD dialog(prompter, gateway, m_account->text(), this);
        if (m_runPasswordDialog)
            m_runPasswordDialog(dialog);
        else
            dialog.exec();
        // A dialog closed without making a request ends here with no message.
        if (!dialog.asked())
            return;
        reply = dialog.reply();
    }
    // A cancelled reply ends silently, and a refused one shows the reply text as a warning.
    // Anything else is read as a balance or password answer, and its message is shown only when
    // non-empty.
    if (reply.status == GatewayReply::Status::Cancelled)
        return;
    if (reply.status == GatewayReply::Status::Refused) {
        prompter.warn(this, reply.text, QStringLiteral("提示"));
        return;
    }
    const AccountAnswer answer = balance ? ReadBalanceAnswer(reply) : ReadPasswordAnswer(reply);
    const Prompter::Message message = AccountAnswerMessage(answer);
    if (!message.text.isEmpty())
        prompter.ask(this, message);
}

bool TFrmSMSinfo::eventFilter(QObject* watched, QEvent* event)
{
    // Only Enter in the mode list is consumed; every other event goes on to QDialog.
    if (watched == m_mode && IsEnterKey(event)) {
        m_account->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSMSinfo::putDefaultTemplate()
{
    // The default always goes into template one, replacing its text, whichever tab is showing.
    m_templates[0]->setPlainText(DefaultNoteTemplate());
}

void TFrmSMSinfo::insertVariable(const QString& name)
{
    // The current tab index is clamped to 0–3, so an index of -1, with no tab current, would fall
    // back to template one. The variable goes in at the cursor.
    QPlainTextEdit* edit = m_templates[size_t(qBound(0, m_templateTabs->currentIndex(), 3))];
    edit->insertPlainText(QLatin1Char('[') + name + QLatin1Char(']'));
    edit->setFocus();
}

void TFrmSMSinfo::showTariff()
{
    // A fixed price table, shown through ask with a question icon.
    const QString text = QStringLiteral("充值金额    短信条数    短信单价\n"
                                        "200元       2000条      0.1元/条\n"
                                        "500元       6250条      0.08元/条\n"
                                        "1000元      14285条     0.07元/条\n"
                                        "2000元      30769条     0.065元/条\n"
                                        "3000元      50000条     0.06元/条\n"
                                        "5000元      94339条     0.053元/条");
    m_services.prompter().ask(this, {text, QStringLiteral("如何收费"), Prompter::Icon::Question});
}

} // namespace qm

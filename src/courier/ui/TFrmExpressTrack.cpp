#include "courier/ui/TFrmExpressTrack.h"

#include "core/DateDisplay.h"
#include "core/Prompter.h"
#include "courier/ShipmentLinks.h"
#include "security/Services.h"
#include "store/Database.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowActions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

TFrmExpressTrack::TFrmExpressTrack(Services& services, const ShipmentInfo& shipment, QWidget* parent)
    : QDialog(parent), m_services(services), m_shipment(shipment)
{
    setObjectName(QStringLiteral("TFrmExpressTrack"));
    setWindowTitle(QStringLiteral("跟踪物流状态"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto add = [this, bar](const char* name, const QString& text, QStyle::StandardPixmap icon,
                                 std::function<void()> run) {
        return AddToolBarAction(bar, this, m_services.prompter(), {name, text, {}, icon}, std::move(run));
    };
    add("Act_Refresh", QStringLiteral("刷新物流"), QStyle::SP_BrowserReload, [this] { refreshTracking(); });
    add("Act_Website", QStringLiteral("访问网站"), QStyle::SP_DriveNetIcon, [this] { visitSite(); });
    add("Act_SendSms", QStringLiteral("发送短信"), QStyle::SP_MessageBoxInformation, [this] { sendMessage(); });
    bar->addSeparator();
    QAction* back = add("Act_Close", QStringLiteral("返回(Esc)"), QStyle::SP_DialogCloseButton, [this] { close(); });
    back->setShortcut(Qt::Key_Escape);
    layout->addWidget(bar);

    auto* panel = new QGridLayout;
    panel->setHorizontalSpacing(6);
    const QString dateText = shipment.deliveryDate.isValid() ? DateDisplay::date(shipment.deliveryDate.date()) : QString();
    const struct {
        const char* name;
        const char* label;
        QString text;
        int row;
        int column;
    } boxes[] = {
        {"EdtCode", "送货单号：", shipment.noteCode, 0, 0},     {"EdtClient", "客户名称：", shipment.clientName, 0, 1},
        {"EdtCarrier", "快递物流：", shipment.carrier, 1, 0},   {"EdtBillNo", "货运单号：", shipment.billNumber, 1, 1},
        {"EdtDate", "送货日期：", dateText, 2, 0},
    };
    QPalette blue = palette();
    blue.setColor(QPalette::Text, Qt::blue);
    for (const auto& b : boxes) {
        auto* label = new QLabel(QString::fromUtf8(b.label), this);
        auto* edit = new QLineEdit(b.text, this);
        edit->setObjectName(QLatin1String(b.name));
        edit->setReadOnly(true);
        edit->setPalette(blue);
        label->setBuddy(edit);
        auto* cell = new QHBoxLayout;
        cell->addWidget(label);
        cell->addWidget(edit, 1);
        if (QLatin1String(b.name) == QLatin1String("EdtBillNo")) {
            auto* copy = new QToolButton(this);
            copy->setObjectName(QStringLiteral("BtnCopy"));
            copy->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
            copy->setToolTip(QStringLiteral("复制"));
            connect(copy, &QToolButton::clicked, this, [this] { copyBillNumber(); });
            cell->addWidget(copy);
        }
        panel->addLayout(cell, b.row, b.column);
    }
    layout->addLayout(panel);

    // The shipment is looked up in the desktop's browser; this page says how.
    m_page = new QTextBrowser(this);
    m_page->setObjectName(QStringLiteral("WebBrowser1"));
    m_page->setOpenLinks(false);
    m_page->setHtml(QStringLiteral("<h3>物流跟踪</h3>"
                                   "<p>点击“刷新物流”，在浏览器中查询货运单号 <b>%1</b> 的物流状态；"
                                   "点击“访问网站”，打开%2的官方网站。</p>"
                                   "<p>也可以点击货运单号旁的“复制”按钮，把单号粘贴到快递公司的查询页面。</p>")
                        .arg(shipment.billNumber.toHtmlEscaped(),
                             shipment.carrier.isEmpty() ? QStringLiteral("快递公司") : shipment.carrier.toHtmlEscaped()));
    layout->addWidget(m_page, 1);

    resize(700, 520);
}

TFrmExpressTrack::~TFrmExpressTrack() = default;

QLineEdit* TFrmExpressTrack::box(const QString& objectName) const
{
    return findChild<QLineEdit*>(objectName);
}

bool TFrmExpressTrack::open(const QUrl& url)
{
    const bool opened = m_openUrl ? m_openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened)
        m_services.prompter().error(this, QStringLiteral("无法打开浏览器，请检查系统的默认浏览器设置！"), kCaption);
    return opened;
}

void TFrmExpressTrack::copyBillNumber()
{
    QApplication::clipboard()->setText(box(QStringLiteral("EdtBillNo"))->text());
}

void TFrmExpressTrack::refreshTracking()
{
    const QString bill = box(QStringLiteral("EdtBillNo"))->text();
    const QString carrier = box(QStringLiteral("EdtCarrier"))->text();
    if (bill.trimmed().isEmpty()) {
        m_services.prompter().inform(this, QStringLiteral("货运单号为空，无法查询物流状态！"), kCaption);
        return;
    }
    const QString remark = ShipmentLinks::carrierRemark(m_services.db(), carrier).value_or(QString());
    const QUrl url = ShipmentLinks::trackingUrl(remark, carrier, bill);
    if (!url.isValid()) {
        m_services.prompter().error(this, QStringLiteral("快递公司的查询地址无效，无法查询物流状态！"), kCaption);
        return;
    }
    open(url);
}

void TFrmExpressTrack::visitSite()
{
    const std::optional<QString> remark =
        ShipmentLinks::carrierRemark(m_services.db(), box(QStringLiteral("EdtCarrier"))->text());
    // A carrier without an address of its own cannot be opened either: the
    // desktop's browser is only ever given a web address.
    const QUrl url = remark ? ShipmentLinks::siteUrl(*remark) : QUrl();
    if (!url.isValid()) {
        m_services.prompter().error(this, QStringLiteral("未指定官方网站，无法打开！"), kCaption);
        return;
    }
    open(url);
}

void TFrmExpressTrack::sendMessage()
{
    QSqlQuery q = m_services.db().query(QStringLiteral("SELECT MobilPhone FROM Client WHERE Code = ?"),
                                        {m_shipment.clientCode});
    PrintedNoteMessage message;
    message.mobile = q.next() ? q.value(0).toString() : QString();
    message.contact = m_shipment.contact;
    message.code = m_shipment.noteCode;
    message.orderDate = m_shipment.deliveryDate;
    if (!m_messageHook) {
        m_services.prompter().inform(this, QStringLiteral("短信发送功能尚未启用，无法发送短信！"), kCaption);
        return;
    }
    m_messageHook(this, message);
}

} // namespace qm

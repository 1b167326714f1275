#pragma once

#include "printing/ui/NotePrinting.h"

#include <QDateTime>
#include <QDialog>
#include <QUrl>

#include <functional>

class QLineEdit;
class QTextBrowser;

namespace qm {

class Services;

// The note's shipment as the tracking window shows it.
struct ShipmentInfo {
    QString noteCode;   // "送货单号："
    QString clientName; // "客户名称："
    QString carrier;    // "快递物流：" (the note's postname)
    QString billNumber; // "货运单号：" (ExpressNo)
    QDateTime deliveryDate; // "送货日期："
    QString clientCode; // whose mobile number "发送短信" uses
    QString contact;    // "[联系人]" of the message
};

// "跟踪物流状态": the note's courier data read-only, the bill number to copy,
// the carrier's web site and the shipment's lookup in the desktop's browser,
// and a text message to the customer.
class TFrmExpressTrack : public QDialog {
    Q_OBJECT
public:
    // The text-message window, lent by the messaging side.
    using MessageHook = std::function<void(QWidget* window, const PrintedNoteMessage& message)>;

    TFrmExpressTrack(Services& services, const ShipmentInfo& shipment, QWidget* parent = nullptr);
    ~TFrmExpressTrack() override;

    // Opens an address in the desktop's browser (QDesktopServices unless
    // replaced); false when nothing could open it.
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    void setMessageHook(MessageHook hook) { m_messageHook = std::move(hook); }

    // The commands.
    void refreshTracking(); // "刷新物流"
    void visitSite();       // "访问网站"
    void sendMessage();     // "发送短信"
    void copyBillNumber();  // "复制"

    QLineEdit* box(const QString& objectName) const;

private:
    bool open(const QUrl& url);

    Services& m_services;
    ShipmentInfo m_shipment;
    QTextBrowser* m_page = nullptr;
    std::function<bool(const QUrl&)> m_openUrl;
    MessageHook m_messageHook;
};

} // namespace qm

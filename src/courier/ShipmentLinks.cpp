#include "courier/ShipmentLinks.h"

#include "store/Database.h"

#include <QSqlQuery>
#include <QUrlQuery>

namespace qm::ShipmentLinks {

namespace {

const QString kBillPlaceholder = QStringLiteral("[货运单号]");

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace

std::optional<QString> carrierRemark(Database& db, const QString& carrier)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT A_Memo, A_Name FROM Options WHERE A_Type = '托运公司' AND A_Name = ?"),
                           {carrier});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

QUrl siteUrl(const QString& remark)
{
    const QString text = remark.trimmed();
    if (text.isEmpty())
        return {};
    QUrl url(text, QUrl::StrictMode);
    // An address typed without its scheme ("www.x.com") reads as a path.
    if (url.scheme().isEmpty())
        url = QUrl(QStringLiteral("http://") + text, QUrl::StrictMode);
    return isWebAddress(url) ? url : QUrl();
}

QUrl trackingUrl(const QString& remark, const QString& carrier, const QString& billNumber)
{
    const QString bill = billNumber.trimmed();
    if (bill.isEmpty())
        return {};
    if (remark.contains(kBillPlaceholder)) {
        QString text = remark.trimmed();
        text.replace(kBillPlaceholder, QString::fromLatin1(QUrl::toPercentEncoding(bill)));
        return siteUrl(text);
    }
    QUrl url(QStringLiteral("https://www.baidu.com/s"));
    QUrlQuery query;
    const QString words = carrier.trimmed().isEmpty() ? bill : carrier.trimmed() + QLatin1Char(' ') + bill;
    query.addQueryItem(QStringLiteral("wd"), QString::fromLatin1(QUrl::toPercentEncoding(words)));
    url.setQuery(query);
    return url;
}

} // namespace qm::ShipmentLinks

#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace qm {

class Database;

// The web addresses the tracking window opens in the desktop's browser. The
// carriers are the pick-list rows of type '托运公司': the name as a note's
// postname, the remark (A_Memo) the carrier's web site as the operator typed
// it. Only http and https addresses are ever handed to the browser, so a
// typed remark cannot start a program or open a local file.
namespace ShipmentLinks {

// The remark of the carrier's pick-list row; nothing when the carrier is
// not in the list. Throws DbError.
std::optional<QString> carrierRemark(Database& db, const QString& carrier);

// The web site of a remark: "www.x.com" is read as http://www.x.com. An
// empty, malformed or non-web address gives an invalid QUrl.
QUrl siteUrl(const QString& remark);

// Where the shipment's state is looked up. A remark holding "[货运单号]" is
// a lookup address of the carrier's own: the bill number goes in its
// place, percent-encoded. Otherwise the carrier's name and the bill number
// go to the web search the program uses for names, which shows the
// carriers' tracking. An empty bill number gives an invalid QUrl.
QUrl trackingUrl(const QString& remark, const QString& carrier, const QString& billNumber);

} // namespace ShipmentLinks

} // namespace qm

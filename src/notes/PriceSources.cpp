#include "notes/PriceSources.h"

#include "notes/NoteDraft.h"
#include "store/Database.h"

#include <QSqlQuery>

namespace qm {

PriceSource PriceSourceFromSetting(int value)
{
    switch (value) {
    case 1:
        return PriceSource::LastToCustomer;
    case 2:
        return PriceSource::LastToAnybody;
    case 3:
        return PriceSource::CustomerQuotation;
    default:
        return PriceSource::Unified;
    }
}

QString PriceSourceStatement(PriceSource source)
{
    switch (source) {
    case PriceSource::Unified:
        break;
    // Both read the lines of the product through the itemcode index, a few
    // thousand at most, and keep the newest. "sid + 0" keeps PostgreSQL from
    // walking the whole line table backwards by its key instead, which takes
    // seconds for a product last sold long ago.
    case PriceSource::LastToCustomer:
        // The customer's notes are few: the engines join them by hash or by the code index.
        return QStringLiteral("SELECT d.price FROM xsfh_content d INNER JOIN xsfh m ON m.code = d.mainform "
                              "WHERE d.itemcode = ? AND m.clientcode = ? ORDER BY d.sid + 0 DESC LIMIT 1");
    case PriceSource::LastToAnybody:
        // A line counts only with its note. Tested line by line through the
        // unique code index: a join would read all 200 000 notes to hash them.
        return QStringLiteral("SELECT d.price FROM xsfh_content d WHERE d.itemcode = ? AND "
                              "(SELECT m.code FROM xsfh m WHERE m.code = d.mainform) IS NOT NULL "
                              "ORDER BY d.sid + 0 DESC LIMIT 1");
    case PriceSource::CustomerQuotation:
        return QStringLiteral("SELECT fPrice FROM tQuotation WHERE fCCode = ? AND fPCode = ? "
                              "ORDER BY fID DESC LIMIT 1");
    }
    return QString();
}

double LinePriceBySource(Database& db, PriceSource source, const QString& customerCode, const QString& productCode,
                         double unifiedPrice)
{
    QVariantList params;
    switch (source) {
    case PriceSource::Unified:
        return unifiedPrice;
    case PriceSource::LastToCustomer:
        params = {productCode, customerCode};
        break;
    case PriceSource::LastToAnybody:
        params = {productCode};
        break;
    case PriceSource::CustomerQuotation:
        params = {customerCode, productCode};
        break;
    }
    QSqlQuery q = db.query(PriceSourceStatement(source), params);
    if (!q.next())
        return unifiedPrice;
    return q.value(0).isNull() ? 0.0 : q.value(0).toDouble();
}

// --- price history ------------------------------------------------------------

QString PriceHistoryCaption(const QString& productName)
{
    return QStringLiteral("历史价格选择") + QStringLiteral(" - ") + productName;
}

bool CanOpenPriceHistory(const NoteDraft& draft)
{
    const NoteLine* line = draft.currentLine();
    return draft.isEditing() && line && !line->text(QStringLiteral("itemname")).isEmpty();
}

bool CustomerOptionVisible(const QString& customerCode)
{
    return !customerCode.trimmed().isEmpty();
}

PriceHistoryQuery InitialPriceHistoryQuery(const QString& itemCode, const QString& customerCode, const QDate& today)
{
    PriceHistoryQuery q;
    q.itemCode = itemCode;
    q.from = QDate(today.year(), today.month(), 1);
    q.to = QDate(today.year(), today.month(), today.daysInMonth());
    q.customerCode = customerCode;
    q.currentCustomer = CustomerOptionVisible(customerCode);
    return q;
}

std::vector<PriceHistoryRow> PriceHistory(Database& db, const PriceHistoryQuery& query)
{
    QString sql = QStringLiteral("SELECT a.orderdate, a.clientname, b.price, b.countt FROM xsfh a "
                                 "INNER JOIN xsfh_content b ON a.code = b.mainform WHERE b.itemcode = ?");
    QVariantList params{query.itemCode};
    if (!query.wholePeriod) {
        // Whole days: a note written late on the last day still belongs to the period.
        sql += QStringLiteral(" AND a.orderdate >= ? AND a.orderdate < ?");
        params << db.dialect().toDb(query.from.startOfDay()) << db.dialect().toDb(query.to.addDays(1).startOfDay());
    }
    if (query.currentCustomer) {
        sql += QStringLiteral(" AND a.clientcode = ?");
        params << query.customerCode;
    }
    std::vector<PriceHistoryRow> rows;
    QSqlQuery q = db.query(sql, params);
    while (q.next()) {
        PriceHistoryRow row;
        row.orderDate = Dialect::toDateTime(q.value(0));
        row.clientName = q.value(1).toString();
        row.price = q.value(2);
        row.countt = q.value(3);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<double> HistoryPrice(const PriceHistoryRow& row)
{
    if (row.price.isNull() || row.price.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double price = row.price.toDouble(&ok);
    return ok ? std::optional<double>(price) : std::nullopt;
}

bool TakeHistoryPrice(NoteDraft& draft, const PriceHistoryRow& row)
{
    const std::optional<double> price = HistoryPrice(row);
    if (!draft.currentLine() || !price)
        return false;
    return draft.storeLineField(QStringLiteral("price"), *price);
}

} // namespace qm

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace qm {

class Database;
class NoteDraft;

// Where a line's unit price comes from (setting 1011).
enum class PriceSource {
    Unified = 0,          // the product's unified selling price
    LastToCustomer = 1,   // the last price this customer paid for the product
    LastToAnybody = 2,    // the last price anybody paid for the product
    CustomerQuotation = 3 // the customer's newest quotation for the product
};
// The setting's text as a source; anything unknown is the unified price.
PriceSource PriceSourceFromSetting(int value);

// The statement a source runs, with '?' for the product code and (sources 1
// and 3) the customer code in the order the statement names them; "" for
// the unified price.
QString PriceSourceStatement(PriceSource source);

// The price of the source in force. "Last" means the line entered last
// (highest line sid), whatever the note's date, status or void mark; a row
// whose price is empty gives 0; no row gives the unified price.
double LinePriceBySource(Database& db, PriceSource source, const QString& customerCode, const QString& productCode,
                         double unifiedPrice);

// --- price history ("历史价格选择") -------------------------------------------

struct PriceHistoryQuery {
    QString itemCode;           // the current line's itemcode
    bool wholePeriod = false;   // the period menu's "全  部"
    QDate from;                 // whole days from … to, both included
    QDate to;
    bool currentCustomer = false; // "按当前客户"
    QString customerCode;         // the note's customer-code box
};

struct PriceHistoryRow {
    QDateTime orderDate; // "送货日期"
    QString clientName;  // "客户名称"
    QVariant price;      // "价格" (null when the line had none)
    QVariant countt;     // "数量"
};

// The dialog's caption for a product.
QString PriceHistoryCaption(const QString& productName);
// The dialog opens only while the note is edited and the current line has a product name.
bool CanOpenPriceHistory(const NoteDraft& draft);
// The first state of the dialog: this month, and "按当前客户" (shown and
// chosen) when the trimmed customer code is not empty, else all customers.
PriceHistoryQuery InitialPriceHistoryQuery(const QString& itemCode, const QString& customerCode,
                                           const QDate& today = QDate::currentDate());
bool CustomerOptionVisible(const QString& customerCode);
// The earlier lines of the product; their order is not fixed (the grid sorts).
std::vector<PriceHistoryRow> PriceHistory(Database& db, const PriceHistoryQuery& query);
// The price a row offers; nothing when the line it comes from had none (or
// one that does not read as a number), so a price-less row is never taken as 0.
std::optional<double> HistoryPrice(const PriceHistoryRow& row);
// A row confirmed: the current line goes into edit and takes the price, so the
// amount is recalculated and the focus moves on. False without a current line
// or when the row has no price (the line keeps its own).
bool TakeHistoryPrice(NoteDraft& draft, const PriceHistoryRow& row);

} // namespace qm

#pragma once

#include <QSqlRecord>
#include <QString>
#include <optional>
#include <vector>

namespace qm {

class Database;
class NoteDraft;
struct NoteFillSettings;
struct OperatorSession;

// One customer of the note header's customer drop-down lists.
struct CustomerRow {
    QString name;
    QString code;
    QString address;
    QString contactman;
    QString tel;
    QString simple;   // settlement terms: the note's payment
    QString ywgd;     // salesman
    QString postcode; // the customer's usual carrier
    QString carNumber;
    QString memo;
    QString spell;    // mnemonic code, the pinyin initials a clerk types to find the customer

    static CustomerRow fromRecord(const QSqlRecord& record);
};

// The active customers; only the operator's own (salesman = operator name)
// when he may see only his own customers (A_LookSell).
std::vector<CustomerRow> LoadCustomerList(Database& db, const OperatorSession& session);

// The customer of the list with this code or name (whole value, without
// case); null when the box holds a customer not in the list.
const CustomerRow* FindCustomerByCode(const std::vector<CustomerRow>& list, const QString& code);
const CustomerRow* FindCustomerByName(const std::vector<CustomerRow>& list, const QString& name);

// The header fill when a customer is chosen (from either drop-down or the
// picker): code and name exactly as the customer has them, address, contact,
// telephone, payment, carrier, car number, then the salesman by setting 1091
// and the remark by setting 1092. The rules of the stored header fields are
// suspended meanwhile, so none of the values is taken into a pick list.
// False when the note is not being edited. Afterwards the window re-reads the
// product list (ProductList::load with the product scope).
bool FillCustomer(NoteDraft& draft, Database& db, const CustomerRow& customer, const NoteFillSettings& settings);

// The salesman and remark a customer fill would store; none when the remark stays as it is.
QString SalesmanBySource(Database& db, const CustomerRow& customer, int source);
std::optional<QString> RemarkBySource(Database& db, const CustomerRow& customer, int source);

} // namespace qm

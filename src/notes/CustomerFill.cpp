/*
 * Loads the active customers for the note header, finds the chosen one in that list by code or
 * name, and copies its fields into the note being edited. The salesman and remark come either from
 * the customer itself or from the last stored note in xsfh, as the two source settings choose.
 * FillCustomer ties these together and keeps the header field rules suspended while it stores.
 */
#include "notes/CustomerFill.h"

#include "notes/NoteDraft.h"
#include "notes/NoteFillSettings.h"
#include "security/OperatorSession.h"
#include "store/Database.h"

#include <QSqlQuery>

namespace qm {

namespace {

// The header column of the last note (of the customer, or of anybody): the
// row's value even when empty, none when there is no such note.
std::optional<QString> LastNoteValue(Database& db, const QString& column, const QString* customerCode)
{
    // The column name is put into the text rather than bound; the callers here pass only the fixed
    // names handman and bz.
    QString sql = QStringLiteral("SELECT %1 FROM xsfh").arg(column);
    QVariantList params;
    if (customerCode) {
        sql += QStringLiteral(" WHERE clientcode = ?");
        params << *customerCode;
    }
    // The highest sid counts as the last note. With a customer code only that customer's notes
    // count, so a customer never invoiced gives none.
    sql += QStringLiteral(" ORDER BY sid DESC LIMIT 1");
    QSqlQuery q = db.query(sql, params);
    if (!q.next())
        return std::nullopt;
    // A row whose cell is empty or NULL still yields a value (""), which callers keep instead of
    // falling back.
    return q.value(0).toString();
}

} // namespace

CustomerRow CustomerRow::fromRecord(const QSqlRecord& r)
{
    // QSqlRecord looks fields up without regard to case, so "Name" finds the query's lowercase
    // name column.
    const auto text = [&](const char* name) { return r.value(QLatin1String(name)).toString(); };
    CustomerRow c;
    c.name = text("Name");
    c.code = text("Code");
    c.address = text("Address");
    c.contactman = text("contactman");
    c.tel = text("Tel");
    c.simple = text("simple");
    c.ywgd = text("ywgd");
    c.postcode = text("postcode");
    c.carNumber = text("CarNumber");
    c.memo = text("Memo");
    c.spell = text("Spell");
    return c;
}

std::vector<CustomerRow> LoadCustomerList(Database& db, const OperatorSession& session)
{
    QString sql = QStringLiteral("SELECT name, code, address, contactman, tel, simple, ywgd, postcode, carnumber, memo, "
                                 "spell FROM client WHERE flags = -1");
    QVariantList params;
    // With lookSell on, only customers whose salesman (ywgd) equals the operator's name are
    // returned; the name is bound as a parameter.
    if (session.lookSell) {
        sql += QStringLiteral(" AND ywgd = ?");
        params << session.name;
    }
    std::vector<CustomerRow> rows;
    QSqlQuery q = db.query(sql, params);
    while (q.next())
        rows.push_back(CustomerRow::fromRecord(q.record()));
    return rows;
}

const CustomerRow* FindCustomerByCode(const std::vector<CustomerRow>& list, const QString& code)
{
    // The first match wins, so of two codes differing only in case the earlier row is found. The
    // pointer points into list and holds only while list is unchanged.
    for (const CustomerRow& c : list) {
        if (c.code.compare(code, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const CustomerRow* FindCustomerByName(const std::vector<CustomerRow>& list, const QString& name)
{
    for (const CustomerRow& c : list) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

QString SalesmanBySource(Database& db, const CustomerRow& customer, int source)
{
    std::optional<QString> found;
    // Source 1 takes the handman of this customer's last note and 2 that of anyone's last note.
    // Any other value, or no such note, falls back to the customer's ywgd; e.g. source 1 for a
    // customer with no notes gives ywgd.
    if (source == 1)
        found = LastNoteValue(db, QStringLiteral("handman"), &customer.code);
    else if (source == 2)
        found = LastNoteValue(db, QStringLiteral("handman"), nullptr);
    return found.value_or(customer.ywgd);
}

std::optional<QString> RemarkBySource(Database& db, const CustomerRow& customer, int source)
{
    switch (source) {
    case 1:
        return LastNoteValue(db, QStringLiteral("bz"), &customer.code);
    case 2:
        return LastNoteValue(db, QStringLiteral("bz"), nullptr);
    // Source 3 uses the customer's memo. Any other number returns none, so FillCustomer leaves the
    // remark as it was.
    case 3:
        return customer.memo;
    default:
        return std::nullopt;
    }
}

bool FillCustomer(NoteDraft& draft, Database& db, const CustomerRow& customer, const NoteFillSettings& settings)
{
    if (!draft.isEditing())
        return false;
    // The listed fields' rules stay off until suspension goes out of scope at return, so every
    // store below runs under it.
    NoteDraft::RuleSuspension suspension(
        draft, {QStringLiteral("clientname"), QStringLiteral("clientcode"), QStringLiteral("postname"),
                QStringLiteral("handman"), QStringLiteral("CarNumber"), QStringLiteral("Driver")});
    // Both keys exactly as the customer has them, whichever box chose it: the
    // box that chose may still hold what was typed to find the customer.
    draft.storeHeaderField(QStringLiteral("clientcode"), customer.code);
    draft.storeHeaderField(QStringLiteral("clientname"), customer.name);
    draft.storeHeaderField(QStringLiteral("address"), customer.address);
    draft.storeHeaderField(QStringLiteral("contactman"), customer.contactman);
    draft.storeHeaderField(QStringLiteral("tel"), customer.tel);
    draft.storeHeaderField(QStringLiteral("payment"), customer.simple);
    draft.storeHeaderField(QStringLiteral("postname"), customer.postcode);
    draft.storeHeaderField(QStringLiteral("CarNumber"), customer.carNumber);
    draft.storeHeaderField(QStringLiteral("handman"), SalesmanBySource(db, customer, settings.salesmanSource));
    if (const std::optional<QString> remark = RemarkBySource(db, customer, settings.remarkSource))
        draft.storeHeaderField(QStringLiteral("bz"), *remark);
    return true;
}

} // namespace qm

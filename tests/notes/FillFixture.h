/*
 * Gives the customer-fill tests helpers that insert products, customers, notes, note lines and
 * quotations straight into their tables with fixed filler columns, plus a count helper over scalar
 * queries. Active rows are stored with flags -1 and inactive ones with 0, and a void note has zf
 * -1, which the tests rely on when they check the filters.
 */
#pragma once

#include "store/Database.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qm::test {

// Small master data and notes written by hand, as the note window leaves them.
class FillTest : public EngineTest {
protected:
    // Color, unit, parent and cbj are fixed. A default unitWeight is a null QVariant, so the
    // column is left empty unless a test gives one.
    void product(const QString& code, const QString& name, double tysj, const QString& barcode = QString(),
                 bool active = true, const QString& spec = QString(), const QVariant& unitWeight = QVariant())
    {
        db->exec(QStringLiteral("INSERT INTO itemcode (code, name, spec, color, unit, parent, cbj, tysj, unitweight, "
                                "barcode, flags) VALUES (?, ?, ?, '红', '个', '五金', 2.5, ?, ?, ?, ?)"),
                 {code, name, spec, tysj, unitWeight, barcode, active ? -1 : 0});
    }
    // Address is derived from the name, for example 甲公司 gives 甲公司路1号. Contact, phone, payment,
    // carrier and car number are the same constants for every customer.
    void customer(const QString& code, const QString& name, const QString& ywgd = QString(),
                  const QString& memo = QString(), bool active = true)
    {
        db->exec(QStringLiteral("INSERT INTO client (code, name, address, contactman, tel, simple, ywgd, postcode, "
                                "carnumber, memo, flags) VALUES (?, ?, ?, '李四', '0571-1', '月结', ?, '顺丰', "
                                "'浙A1', ?, ?)"),
                 {code, name, name + QStringLiteral("路1号"), ywgd, memo, active ? -1 : 0});
    }
    // clientname is "客户" plus the code, so it differs from the client table's name. The date is
    // converted through the engine's dialect before it is stored.
    void note(const QString& code, const QString& clientCode, const QString& handman = QString(),
              const QString& bz = QString(), bool isVoid = false, const QDate& date = QDate(2026, 12, 5))
    {
        db->exec(QStringLiteral("INSERT INTO xsfh (code, clientcode, clientname, handman, bz, zf, orderdate) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {code, clientCode, QStringLiteral("客户") + clientCode, handman, bz, isVoid ? -1 : 0,
                  db->dialect().toDb(QDateTime(date, QTime(15, 30)))});
    }
    // itemname is "品" plus the code. The price is a QVariant and the quantity defaults to 1.
    void line(const QString& mainform, const QString& itemcode, const QVariant& price, double countt = 1)
    {
        db->exec(QStringLiteral("INSERT INTO xsfh_content (mainform, itemcode, itemname, price, countt) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {mainform, itemcode, QStringLiteral("品") + itemcode, price, countt});
    }
    // fCName is the placeholder 'x', so a rename carried into quotations is visible.
    void quotation(const QString& customerCode, const QString& productCode, double price)
    {
        db->exec(QStringLiteral("INSERT INTO tQuotation (fCCode, fCName, fPCode, fPrice) VALUES (?, 'x', ?, ?)"),
                 {customerCode, productCode, price});
    }
    // A null scalar converts to 0.
    int count(const QString& sql, const QVariantList& params = {})
    {
        return db->scalar(sql, params).toInt();
    }
};

} // namespace qm::test

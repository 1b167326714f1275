#include "notes/NoteMemory.h"

#include "core/PinyinInitials.h"
#include "notes/NoteDraft.h"
#include "notes/NoteFillSettings.h"
#include "notes/NoteRecord.h"
#include "store/BillNumbering.h"
#include "store/Database.h"

#include <QSqlQuery>

namespace qm {

QString PickListType(PickListField field)
{
    switch (field) {
    case PickListField::CarNumber:
        return QStringLiteral("送货车号");
    case PickListField::Salesman:
        return QStringLiteral("业务员");
    case PickListField::Payment:
        return QStringLiteral("付款方式");
    case PickListField::Carrier:
        return QStringLiteral("托运公司");
    case PickListField::Driver:
        return QStringLiteral("送货司机");
    case PickListField::Unit:
        return QStringLiteral("单位");
    case PickListField::Color:
        return QStringLiteral("颜色");
    }
    return QString();
}

QString PickListColumn(PickListField field)
{
    switch (field) {
    case PickListField::CarNumber:
        return QStringLiteral("CarNumber");
    case PickListField::Salesman:
        return QStringLiteral("handman");
    case PickListField::Payment:
        return QStringLiteral("payment");
    case PickListField::Carrier:
        return QStringLiteral("postname");
    case PickListField::Driver:
        return QStringLiteral("Driver");
    case PickListField::Unit:
        return QStringLiteral("unit");
    case PickListField::Color:
        return QStringLiteral("color");
    }
    return QString();
}

bool PickListRemembered(PickListField field, const NoteFillSettings& s)
{
    switch (field) {
    case PickListField::CarNumber:
        return s.rememberCarNumber;
    case PickListField::Salesman:
        return s.rememberSalesman;
    case PickListField::Payment:
        return s.rememberPayment;
    case PickListField::Carrier:
        return s.rememberCarrier;
    case PickListField::Driver:
        return s.rememberDriver;
    case PickListField::Unit:
        return s.rememberUnit;
    case PickListField::Color:
        return s.rememberColor;
    }
    return false;
}

bool RememberPickValue(Database& db, PickListField field, const QString& value, const NoteFillSettings& settings)
{
    if (value.trimmed().isEmpty() || !PickListRemembered(field, settings))
        return false;
    const QString type = PickListType(field);
    Transaction t(db);
    QSqlQuery q = db.query(QStringLiteral("SELECT a_name FROM options WHERE a_name = ? AND a_type = ?"), {value, type});
    if (q.next())
        return false;
    db.exec(QStringLiteral("INSERT INTO options (a_name, a_type) VALUES (?, ?)"), {value, type});
    t.commit();
    return true;
}

QString RememberProduct(Database& db, NoteDraft& draft, const NoteFillSettings& settings,
                        QHash<QString, QString>* createdByName)
{
    const NoteLine* line = draft.currentLine();
    if (!line)
        return QString();
    const QString typed = line->text(QStringLiteral("itemcode")).trimmed();
    if (!settings.rememberProduct)
        return QString();
    const QString name = line->text(QStringLiteral("itemname"));
    QString code = typed;
    if (code.isEmpty() && createdByName && createdByName->contains(name.toLower())) {
        // The same new product on an earlier line of this note: one product.
        code = createdByName->value(name.toLower());
    } else {
        if (db.query(QStringLiteral("SELECT code FROM itemcode WHERE code = ?"), {typed}).next())
            return QString();
        const auto insert = [&](const QString& newCode) {
            db.exec(QStringLiteral("INSERT INTO itemcode (code, name, spec, color, unit, tysj, cbj, flags, spell) "
                                   "VALUES (?, ?, ?, ?, ?, 0, 0, -1, ?)"),
                    {newCode, name, line->text(QStringLiteral("spec")), line->text(QStringLiteral("color")),
                     line->text(QStringLiteral("unit")), PinyinInitials(name)});
        };
        if (code.isEmpty()) {
            code = InsertWithNextCode(db, QStringLiteral("B"), numberedTableOf(QStringLiteral("B")), insert);
        } else {
            Transaction t(db);
            insert(code);
            t.commit();
        }
        if (createdByName)
            createdByName->insert(name.toLower(), code);
    }
    // The new code is not in the product list yet: storing it fills nothing.
    NoteDraft::RuleSuspension suspension(draft, {QStringLiteral("itemcode")});
    draft.storeLineField(QStringLiteral("itemcode"), code);
    return code;
}

void RememberNoteProducts(Database& db, NoteDraft& draft, const NoteFillSettings& settings)
{
    if (!settings.rememberProduct)
        return;
    QHash<QString, QString> created;
    const int current = draft.currentRow();
    for (int row = 0; row < draft.lineCount(); ++row) {
        if (draft.lines().at(size_t(row)).isEmpty(QStringLiteral("itemname")))
            continue;
        draft.moveTo(row);
        RememberProduct(db, draft, settings, &created);
        draft.postLineUnchecked(); // only a line that took a code has anything to post
    }
    draft.moveTo(current);
}

CustomerUpdate AutoUpdateCustomer(Database& db, NoteHeader& header, const NoteFillSettings& settings,
                                  const QString& operatorName)
{
    CustomerUpdate result;
    const auto text = [&](const char* column) { return header.text(QLatin1String(column)); };
    const QString typedCode = text("clientcode").trimmed();
    const QString name = text("clientname");
    QString salesman = text("handman");
    if (salesman.trimmed().isEmpty())
        salesman = operatorName;

    Transaction t(db);
    const bool exists =
        db.query(QStringLiteral("SELECT code FROM client WHERE code = ?"), {typedCode}).next();
    if (!exists) {
        // A note without any customer does not make a nameless one.
        if (!settings.rememberCustomer || (typedCode.isEmpty() && name.trimmed().isEmpty()))
            return result;
        const auto insert = [&](const QString& code) {
            db.exec(QStringLiteral("INSERT INTO client (code, name, tel, address, contactman, simple, ywgd, postcode, "
                                   "carnumber, flags, spell) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, -1, ?)"),
                    {code, name, text("tel"), text("address"), text("contactman"), text("payment"), salesman,
                     text("postname"), text("CarNumber"), PinyinInitials(name)});
        };
        if (typedCode.isEmpty()) {
            result.code = InsertWithNextCode(db, QStringLiteral("C"), numberedTableOf(QStringLiteral("C")), insert);
            header.setRaw(QStringLiteral("clientcode"), result.code);
        } else {
            insert(typedCode);
            result.code = typedCode;
        }
        result.action = CustomerUpdate::Action::Inserted;
    } else {
        if (!settings.updateCustomer)
            return result;
        db.exec(QStringLiteral("UPDATE client SET name = ?, tel = ?, address = ?, contactman = ?, simple = ?, "
                               "ywgd = ?, postcode = ?, carnumber = ? WHERE code = ?"),
                {name, text("tel"), text("address"), text("contactman"), text("payment"), salesman,
                 text("postname"), text("CarNumber"), typedCode});
        db.exec(QStringLiteral("UPDATE tQuotation SET fCName = ? WHERE fCCode = ?"), {name, typedCode});
        result.code = typedCode;
        result.action = CustomerUpdate::Action::Updated;
    }
    t.commit();
    return result;
}

} // namespace qm

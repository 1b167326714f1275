#include "masterdata/PickerQueries.h"

#include "store/Database.h"

#include <QSqlQuery>
#include <functional>

namespace qm {

namespace {

// "(a contains t or b contains t …)": the text as typed, anywhere in any of
// the columns.
void addAnyColumnContains(PickerStatement& s, const QStringList& columns, const QString& text, Engine engine)
{
    QStringList parts;
    for (const QString& column : columns) {
        const auto c = BuildFilterCondition({column, FilterOp::Contains, text}, ColumnKind::Text, engine, column);
        parts << c->sql;
        s.params << c->params;
    }
    s.sql += QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

void addContains(PickerStatement& s, const QString& column, const QString& text, Engine engine)
{
    if (text.isEmpty())
        return;
    addAnyColumnContains(s, {column}, text, engine);
}

QString text(const QSqlRecord& r, const char* field)
{
    return r.value(QString::fromLatin1(field)).toString();
}

double number(const QSqlRecord& r, const char* field)
{
    return r.value(QString::fromLatin1(field)).toDouble();
}

} // namespace

PickerStatement ProductPickerStatement(const ProductCriteria& criteria, Engine engine)
{
    PickerStatement s;
    // The bought-products list joins three tables that share column names;
    // the conditions are on the product's own.
    const bool bought = criteria.scope == ProductPickerScope::CustomerProducts;
    const QString b = bought ? QStringLiteral("B.") : QString();
    if (bought) {
        s.sql = QStringLiteral(
            "SELECT DISTINCT B.code AS code, B.name AS name, B.spec AS spec, B.color AS color, B.unit AS unit, "
            "B.parent AS parent, B.tysj AS tysj, B.cbj AS cbj, B.UnitWeight AS UnitWeight, B.Choice AS Choice, "
            "B.Spell AS Spell, B.BarCode AS BarCode "
            "FROM (Xsfh_Content A INNER JOIN ItemCode B ON A.itemcode = B.code) "
            "INNER JOIN Xsfh C ON C.code = A.mainform WHERE C.clientcode = ?");
        s.params << criteria.customerCode;
    } else {
        s.sql = QStringLiteral("SELECT code, name, spec, color, unit, parent, tysj, cbj, UnitWeight, Choice, Spell, "
                               "BarCode FROM ItemCode WHERE Flags = -1");
    }
    if (!criteria.text.isEmpty())
        addAnyColumnContains(s,
                             {b + QStringLiteral("code"), b + QStringLiteral("name"), b + QStringLiteral("spec"),
                              b + QStringLiteral("Spell"), b + QStringLiteral("BarCode")},
                             criteria.text, engine);
    addContains(s, b + QStringLiteral("parent"), criteria.category, engine);
    return s;
}

PickerStatement CustomerPickerStatement(CustomerPickerKind kind, const CustomerCriteria& criteria, Engine engine)
{
    PickerStatement s{QStringLiteral("SELECT * FROM Client WHERE Flags = -1"), {}};
    if (!criteria.salesman.isEmpty()) {
        s.sql += QStringLiteral(" AND ywgd = ?");
        s.params << criteria.salesman;
    }
    if (!criteria.text.isEmpty()) {
        const QString fourth = kind == CustomerPickerKind::NoteCustomer ? QStringLiteral("spell")
                                                                        : QStringLiteral("mobilphone");
        addAnyColumnContains(s,
                             {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("tel"), fourth,
                              QStringLiteral("address"), QStringLiteral("contactman")},
                             criteria.text, engine);
    }
    if (kind == CustomerPickerKind::NoteCustomer) {
        addContains(s, QStringLiteral("zones"), criteria.zone, engine);
        addContains(s, QStringLiteral("ctype"), criteria.type, engine);
    }
    return s;
}

QString OwnCustomersSalesman(bool lookSell, const QString& operatorName)
{
    return lookSell ? operatorName : QString();
}

QStringList ProductCategoryNames(Database& db)
{
    QStringList names;
    QSqlQuery q = db.query(QStringLiteral("SELECT A_Name FROM tProductType ORDER BY A_ID"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString CustomerMobilePhone(Database& db, const QString& customerCode)
{
    return db.scalar(QStringLiteral("SELECT MobilPhone FROM Client WHERE Code = ?"), {customerCode}).toString();
}

QList<OptionEntry> OptionEntries(Database& db, const QString& type)
{
    QList<OptionEntry> entries;
    QSqlQuery q = db.query(QStringLiteral("SELECT A_Name, A_Memo FROM Options WHERE A_Type = ? ORDER BY A_ID"), {type});
    while (q.next())
        entries.append({q.value(0).toString(), q.value(1).toString()});
    return entries;
}

QStringList OptionNames(Database& db, const QString& type)
{
    QStringList names;
    QSqlQuery q = db.query(QStringLiteral("SELECT A_Name FROM Options WHERE A_Type = ? ORDER BY A_ID"), {type});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// ---------------------------------------------------------------- ticks

bool PickerTicks::isTicked(const QString& code, const QVariant& storedChoice) const
{
    const auto it = m_ticks.constFind(code.toLower());
    if (it != m_ticks.constEnd())
        return *it;
    return storedChoice.toInt() != 0;
}

void PickerTicks::setTicked(const QString& code, bool ticked)
{
    m_ticks.insert(code.toLower(), ticked);
}

// ---------------------------------------------------------------- choosing

PickedProduct PickedProduct::fromRecord(const QSqlRecord& r)
{
    PickedProduct p;
    p.code = text(r, "code");
    p.name = text(r, "name");
    p.spec = text(r, "spec");
    p.color = text(r, "color");
    p.unit = text(r, "unit");
    p.parent = text(r, "parent");
    p.spell = text(r, "Spell");
    p.barCode = text(r, "BarCode");
    p.cbj = number(r, "cbj");
    p.tysj = number(r, "tysj");
    p.unitWeight = number(r, "UnitWeight");
    p.record = r;
    return p;
}

ProductChoice ChooseProduct(ProductPickerTarget& target, const PickedProduct& product, bool ticked, ChoiceWay way)
{
    const auto add = [&]() -> ProductChoice {
        if (std::optional<PickRefusal> refusal = target.appendProduct(product))
            return {ChoiceOutcome::Refused, refusal};
        return {ChoiceOutcome::Added, std::nullopt};
    };
    if (!target.tracksTicks())
        return add();
    if (ticked) {
        if (way == ChoiceWay::OkButton)
            return {ChoiceOutcome::Nothing, std::nullopt};
        // Unticking takes the product off the note again.
        if (target.containsProduct(product.code))
            target.removeProduct(product.code);
        return {ChoiceOutcome::Removed, std::nullopt};
    }
    if (target.containsProduct(product.code))
        return {ChoiceOutcome::AlreadyThere, std::nullopt};
    return add();
}

// ---------------------------------------------------------------- text boxes

namespace {

QString appendEntries(const QString& box, const QStringList& entries, const std::function<QString(QString)>& key)
{
    QString result = box;
    QStringList present;
    for (const QString& e : box.split(QLatin1Char(',')))
        present << key(e);
    for (const QString& entry : entries) {
        const QString k = key(entry);
        if (k.isEmpty() || present.contains(k))
            continue;
        result += QLatin1Char(',') + entry;
        present << k;
    }
    if (result.startsWith(QLatin1Char(',')))
        result.remove(0, 1);
    return result;
}

} // namespace

QString AppendReceiverNumbers(const QString& box, const QStringList& numbers)
{
    QStringList trimmed;
    for (const QString& n : numbers)
        trimmed << n.trimmed();
    return appendEntries(box, trimmed, [](const QString& e) { return e.trimmed(); });
}

QString AppendQuotedCodes(const QString& box, const QStringList& codes)
{
    QStringList quoted;
    for (const QString& c : codes)
        quoted << QLatin1Char('\'') + c + QLatin1Char('\'');
    return appendEntries(box, quoted, [](QString e) { return e.remove(QLatin1Char('\'')).trimmed(); });
}

} // namespace qm

#include "masterdata/MasterRecordStore.h"

#include "core/PinyinInitials.h"
#include "grid/GridFilter.h"
#include "store/BillNumbering.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm {

BoundStatement MasterRecordStore::listStatement(const QStringList& searchTexts, const QString& salesman) const
{
    BoundStatement s{QStringLiteral("SELECT * FROM %1 WHERE (1=1)").arg(m_kind.table), {}};
    if (!salesman.isEmpty() && !m_kind.salesmanField.isEmpty()) {
        s.sql += QStringLiteral(" AND %1 = ?").arg(m_kind.salesmanField);
        s.params << salesman;
    }
    for (int i = 0; i < m_kind.searchColumns.size() && i < searchTexts.size(); ++i) {
        if (searchTexts.at(i).isEmpty())
            continue;
        const QString& column = m_kind.searchColumns.at(i);
        const auto c = BuildFilterCondition({column, FilterOp::Contains, searchTexts.at(i)}, ColumnKind::Text,
                                            m_db.engine(), column);
        s.sql += QStringLiteral(" AND ") + c->sql;
        s.params << c->params;
    }
    s.sql += QStringLiteral(" ORDER BY code");
    return s;
}

std::optional<MasterRecord> MasterRecordStore::read(const QString& code) const
{
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT %1 FROM %2 WHERE code = ?").arg(m_kind.fields.join(QStringLiteral(", ")), m_kind.table),
        {code});
    if (!q.next())
        return std::nullopt;
    MasterRecord r;
    for (int i = 0; i < m_kind.fields.size(); ++i) {
        const QString& field = m_kind.fields.at(i);
        const QVariant v = q.value(i);
        if (field == m_kind.flagField)
            r.insert(field, v.toInt() != 0);
        else if (m_kind.isNumber(field))
            r.insert(field, v.isNull() ? QVariant() : QVariant(v.toDouble()));
        else
            r.insert(field, v.toString());
    }
    return r;
}

bool MasterRecordStore::codeTaken(const QString& code, const QString& oldCode) const
{
    return m_db
        .scalar(QStringLiteral("SELECT code FROM %1 WHERE code = ? AND code <> ?").arg(m_kind.table), {code, oldCode})
        .isValid();
}

QVariantList MasterRecordStore::boundValues(const MasterRecord& record) const
{
    QVariantList values;
    for (const QString& field : m_kind.fields) {
        const QVariant v = record.value(field);
        if (field == m_kind.flagField)
            values << (v.toBool() ? -1 : 0);
        else if (m_kind.isNumber(field))
            values << (v.isNull() || v.toString().trimmed().isEmpty()
                           ? (m_kind.zeroWhenEmpty.contains(field) ? QVariant(0.0) : QVariant(QMetaType::fromType<double>()))
                           : QVariant(v.toDouble()));
        else
            values << v.toString();
    }
    return values;
}

void MasterRecordStore::insert(const MasterRecord& record, const std::function<void()>& log)
{
    QStringList marks;
    for (int i = 0; i < m_kind.fields.size(); ++i)
        marks << QStringLiteral("?");
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(m_kind.table, m_kind.fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              boundValues(record));
    if (log)
        log();
    tx.commit();
}

QString MasterRecordStore::insertNumbered(MasterRecord record, const std::function<void(const QString&)>& log)
{
    return InsertWithNextCode(m_db, m_kind.numberingClass, m_kind.table, [&](const QString& code) {
        record.insert(QStringLiteral("code"), code);
        insert(record);
        if (log)
            log(code);
    });
}

void MasterRecordStore::update(const QString& oldCode, const MasterRecord& record, const std::function<void()>& log)
{
    auto carry = [&](const QString& table, const QList<CarriedColumn>& columns, const QString& key) {
        QStringList sets;
        QVariantList values;
        for (const CarriedColumn& c : columns) {
            sets << c.target + QStringLiteral(" = ?");
            values << record.value(c.source).toString();
        }
        values << oldCode;
        m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), key),
                  values);
    };
    QStringList sets;
    for (const QString& field : m_kind.fields)
        sets << field + QStringLiteral(" = ?");
    QVariantList values = boundValues(record);
    values << oldCode;

    Transaction tx(m_db);
    carry(m_kind.usedTable, m_kind.usedCarried, m_kind.usedColumn);
    carry(QStringLiteral("tQuotation"), m_kind.quotationCarried, m_kind.quotationKey);
    if (log)
        log();
    m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE code = ?").arg(m_kind.table, sets.join(QStringLiteral(", "))),
              values);
    tx.commit();
}

RemoveOutcome MasterRecordStore::removeUnused(const QString& code, const std::function<void()>& log)
{
    Transaction tx(m_db);
    // On the server a note written by another seat between the check and the
    // delete would otherwise keep a code that no longer exists: the notes'
    // table takes no new rows until this transaction ends (SQLite's write
    // transaction already excludes other writers).
    if (m_db.dialect().isPostgres())
        m_db.exec(QStringLiteral("LOCK TABLE %1 IN SHARE MODE").arg(m_kind.usedTable));
    if (!m_db.scalar(QStringLiteral("SELECT code FROM %1 WHERE code = ?").arg(m_kind.table), {code}).isValid())
        return RemoveOutcome::Gone;
    if (m_db.scalar(QStringLiteral("SELECT sid FROM %1 WHERE %2 = ? LIMIT 1").arg(m_kind.usedTable, m_kind.usedColumn),
                    {code})
            .isValid())
        return RemoveOutcome::Used;
    m_db.exec(QStringLiteral("DELETE FROM tQuotation WHERE %1 = ?").arg(m_kind.quotationKey), {code});
    if (log)
        log();
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE code = ?").arg(m_kind.table), {code});
    tx.commit();
    return RemoveOutcome::Removed;
}

void MasterRecordStore::setSpell(const QString& code, const QString& spell)
{
    m_db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE code = ?").arg(m_kind.table, m_kind.spellField), {spell, code});
}

int MasterRecordStore::refreshSpells(const BoundStatement& list)
{
    QList<QPair<QString, QString>> rows;
    {
        QSqlQuery q = m_db.query(list.sql, list.params);
        const int code = q.record().indexOf(QStringLiteral("code"));
        const int name = q.record().indexOf(QStringLiteral("name"));
        while (q.next())
            rows.append({q.value(code).toString(), q.value(name).toString()});
    }
    Transaction tx(m_db);
    for (const auto& [code, name] : rows)
        setSpell(code, PinyinInitials(name));
    tx.commit();
    return int(rows.size());
}

QStringList MasterRecordStore::codesOf(const BoundStatement& list) const
{
    QSqlQuery q = m_db.query(list.sql, list.params);
    const int code = q.record().indexOf(QStringLiteral("code"));
    QStringList codes;
    while (q.next())
        codes << q.value(code).toString();
    return codes;
}

void MasterRecordStore::setCategory(const QStringList& codes, const QString& category)
{
    Transaction tx(m_db);
    for (const QString& code : codes)
        m_db.exec(QStringLiteral("UPDATE ItemCode SET parent = ? WHERE code = ?"), {category, code});
    tx.commit();
}

bool AddProductCategory(Database& db, const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    Transaction tx(db);
    if (db.scalar(QStringLiteral("SELECT A_Name FROM tProductType WHERE A_Name = ?"), {text}).isValid())
        return false;
    db.exec(QStringLiteral("INSERT INTO tProductType (A_Name) VALUES (?)"), {text});
    tx.commit();
    return true;
}

} // namespace qm

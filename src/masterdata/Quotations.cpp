#include "masterdata/Quotations.h"

#include "store/Database.h"

#include <QSqlQuery>

#include <algorithm>

namespace qm {

QuotationRow QuotationRow::fromRecord(const QSqlRecord& r)
{
    QuotationRow q;
    q.id = r.value(QStringLiteral("fID")).toLongLong();
    q.customerCode = r.value(QStringLiteral("fCCode")).toString();
    q.customerName = r.value(QStringLiteral("fCName")).toString();
    q.productCode = r.value(QStringLiteral("fPCode")).toString();
    q.productName = r.value(QStringLiteral("fPName")).toString();
    q.spec = r.value(QStringLiteral("fSpec")).toString();
    q.color = r.value(QStringLiteral("fColor")).toString();
    q.type = r.value(QStringLiteral("fType")).toString();
    q.unit = r.value(QStringLiteral("fUnit")).toString();
    q.price = r.value(QStringLiteral("fPrice")).toDouble();
    q.date = Dialect::toDateTime(r.value(QStringLiteral("fQDate")));
    q.memo = r.value(QStringLiteral("fMemo")).toString();
    return q;
}

ColumnKind QuotationStore::columnKind(const QString& field)
{
    if (field.compare(QLatin1String("fQDate"), Qt::CaseInsensitive) == 0)
        return ColumnKind::Date;
    if (field.compare(QLatin1String("fPrice"), Qt::CaseInsensitive) == 0)
        return ColumnKind::Number;
    return ColumnKind::Text;
}

std::optional<SqlCondition> QuotationStore::filterCondition(const QList<GridFilter>& filters, QString* error) const
{
    static const QStringList columns = {"fID", "fCCode", "fCName", "fPCode", "fPName", "fSpec", "fColor",
                                        "fType", "fUnit", "fPrice", "fQDate", "fMemo"};
    SqlCondition all;
    for (const GridFilter& f : filters) {
        // Only the table's own columns ever reach the statement's text.
        const auto i = std::find_if(columns.begin(), columns.end(), [&](const QString& c) {
            return c.compare(f.field, Qt::CaseInsensitive) == 0;
        });
        if (i == columns.end()) {
            if (error)
                *error = QStringLiteral("没有字段“%1”。").arg(f.field);
            return std::nullopt;
        }
        const auto c = BuildFilterCondition(f, columnKind(f.field), m_db.engine(), *i, error);
        if (!c)
            return std::nullopt;
        all.sql += QStringLiteral(" AND (") + c->sql + QLatin1Char(')');
        all.params << c->params;
    }
    return all;
}

QList<QuotationRow> QuotationStore::list(const QString& code, bool newestFirst, const QList<GridFilter>& filters) const
{
    const auto condition = filterCondition(filters);
    QVariantList params{code};
    params << (condition ? condition->params : QVariantList());
    QSqlQuery q = m_db.query(QStringLiteral("SELECT fID, fCCode, fCName, fPCode, fPName, fSpec, fColor, fType, fUnit, "
                                            "fPrice, fQDate, fMemo FROM tQuotation WHERE %1 = ?%2 ORDER BY fID%3")
                                 .arg(m_key, condition ? condition->sql : QString(),
                                      newestFirst ? QStringLiteral(" DESC") : QString()),
                             params);
    QList<QuotationRow> rows;
    while (q.next())
        rows.append(QuotationRow::fromRecord(q.record()));
    return rows;
}

void QuotationStore::removeAll(const QString& code)
{
    m_db.exec(QStringLiteral("DELETE FROM tQuotation WHERE %1 = ?").arg(m_key), {code});
}

void QuotationStore::write(QList<QuotationRow>& rows, const QList<qint64>& removedIds)
{
    const Dialect& d = m_db.dialect();
    Transaction tx(m_db);
    for (qint64 id : removedIds)
        m_db.exec(QStringLiteral("DELETE FROM tQuotation WHERE fID = ?"), {id});
    QList<qint64> newIds;
    for (const QuotationRow& r : rows) {
        const QVariant date = r.date.isValid() ? d.toDb(r.date) : QVariant(QMetaType::fromType<QString>());
        if (r.id == 0) {
            // The pair's stored quotation, the newest when older seats left two.
            QSqlQuery existing = m_db.query(
                QStringLiteral("SELECT fID FROM tQuotation WHERE fCCode = ? AND fPCode = ? ORDER BY fID DESC"),
                {r.customerCode, r.productCode});
            if (existing.next()) {
                const qint64 id = existing.value(0).toLongLong();
                QList<qint64> older;
                while (existing.next())
                    older << existing.value(0).toLongLong();
                existing.finish();
                m_db.exec(QStringLiteral("UPDATE tQuotation SET fPrice = ?, fQDate = ?, fMemo = ? WHERE fID = ?"),
                          {r.price, date, r.memo, id});
                for (qint64 old : older)
                    m_db.exec(QStringLiteral("DELETE FROM tQuotation WHERE fID = ?"), {old});
                newIds << id;
                continue;
            }
            QSqlQuery q = m_db.query(
                QStringLiteral("INSERT INTO tQuotation (fCCode, fCName, fPCode, fPName, fSpec, fColor, fType, fUnit, "
                               "fPrice, fQDate, fMemo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING fID"),
                {r.customerCode, r.customerName, r.productCode, r.productName, r.spec, r.color, r.type, r.unit,
                 r.price, date, r.memo});
            newIds << (q.next() ? q.value(0).toLongLong() : 0);
        } else {
            newIds << r.id;
            if (r.changed)
            m_db.exec(QStringLiteral("UPDATE tQuotation SET fPrice = ?, fQDate = ?, fMemo = ? WHERE fID = ?"),
                      {r.price, date, r.memo, r.id});
        }
    }
    tx.commit();
    // Written rows are stored rows from now on.
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].id = newIds.at(i);
        rows[i].changed = false;
    }
}

bool QuotationEditor::hasPending() const
{
    if (!m_removedIds.isEmpty())
        return true;
    for (const QuotationRow& r : m_rows)
        if (r.id == 0 || r.changed)
            return true;
    return false;
}

void QuotationEditor::show(QList<QuotationRow> rows)
{
    m_editing = false;
    m_rows = std::move(rows);
    m_removedIds.clear();
}

void QuotationEditor::beginEdit(bool emptyFirst)
{
    if (emptyFirst) {
        m_rows.clear();
        m_removedIds.clear();
    }
    m_editing = true;
}

bool QuotationEditor::append(const QuotationRow& row)
{
    for (const QuotationRow& r : m_rows)
        if (r.customerCode.compare(row.customerCode, Qt::CaseInsensitive) == 0
            && r.productCode.compare(row.productCode, Qt::CaseInsensitive) == 0)
            return false;
    QuotationRow r = row;
    r.id = 0;
    m_rows.append(r);
    return true;
}

QList<QuotationRow> QuotationEditor::pendingAtZero() const
{
    QList<QuotationRow> rows;
    if (m_editing)
        for (const QuotationRow& r : m_rows)
            if ((r.id == 0 || r.changed) && r.price == 0)
                rows.append(r);
    return rows;
}

QuotationRow* QuotationEditor::editable(int row)
{
    if (!m_editing || row < 0 || row >= m_rows.size())
        return nullptr;
    QuotationRow* r = &m_rows[row];
    r->changed = true;
    return r;
}

void QuotationEditor::setPrice(int row, double price)
{
    if (QuotationRow* r = editable(row))
        r->price = price;
}

void QuotationEditor::setDate(int row, const QDateTime& date)
{
    if (QuotationRow* r = editable(row))
        r->date = date;
}

void QuotationEditor::setMemo(int row, const QString& memo)
{
    if (QuotationRow* r = editable(row))
        r->memo = memo;
}

void QuotationEditor::removeRow(int row)
{
    if (!m_editing || row < 0 || row >= m_rows.size())
        return;
    if (m_rows.at(row).id != 0)
        m_removedIds.append(m_rows.at(row).id);
    m_rows.removeAt(row);
}

void QuotationEditor::save(QuotationStore& store)
{
    // The list is not read again: after an add it still shows only the new rows.
    store.write(m_rows, m_removedIds);
    m_removedIds.clear();
    m_editing = false;
}

void QuotationEditor::cancel()
{
    m_rows.clear();
    m_removedIds.clear();
    m_editing = false;
}

} // namespace qm

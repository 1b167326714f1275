/*
 * Applies a bulk status change or a deletion to chosen delivery notes in Xsfh, and marks single
 * notes as signed back. Each status is a flag with its operator and time columns; stepsOf turns an
 * action into SET assignments built from four helpers. apply binds the operator/time pairs first
 * and then the codes, chunk by chunk, inside one transaction. Deletion removes a note's lines from
 * Xsfh_Content before the header rows and logs the codes that existed.
 */
#include "notes/NoteBatch.h"

#include "security/Services.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QVariant>

namespace qm {

namespace {

// One mark's three columns: the flag, who, when.
struct Mark {
    const char* flag;
    const char* man;
    const char* date;
};
const Mark kPrinted{"dy", "dyman", "dyrq"};
const Mark kSigned{"sh", "shman", "shrq"};
const Mark kPaid{"sk", "skman", "skrq"};
const Mark kVoid{"zf", "zfman", "zfrq"};

// The assignments of one step; `?` are the operator and the time, in order.
struct Assignments {
    QStringList parts;
    int stamps = 0; // how many operator/time pairs the parts take
};

QString isSet(const Mark& m)
{
    // COALESCE makes a NULL flag count as unset, so only a nonzero flag counts as set.
    return QStringLiteral("COALESCE(%1, 0) <> 0").arg(QLatin1String(m.flag));
}

void clear(Assignments& a, const Mark& m)
{
    a.parts << QStringLiteral("%1 = 0, %2 = NULL, %3 = NULL")
                   .arg(QLatin1String(m.flag), QLatin1String(m.man), QLatin1String(m.date));
}

void clearIfSet(Assignments& a, const Mark& m)
{
    // The flag is assigned after the CASE columns, so even where assignments take effect left to
    // right, each test reads the flag as it was before this statement. An unset mark keeps its man
    // and date.
    a.parts << QStringLiteral("%2 = CASE WHEN %4 THEN NULL ELSE %2 END, %3 = CASE WHEN %4 THEN NULL ELSE %3 END, %1 = 0")
                   .arg(QLatin1String(m.flag), QLatin1String(m.man), QLatin1String(m.date), isSet(m));
}

void markAlways(Assignments& a, const Mark& m)
{
    a.parts << QStringLiteral("%1 = -1, %2 = ?, %3 = ?").arg(QLatin1String(m.flag), QLatin1String(m.man), QLatin1String(m.date));
    ++a.stamps;
}

void markIfNotSet(Assignments& a, const Mark& m)
{
    // Both placeholders stay in the text even when the mark is already set, so a stamp pair is
    // bound either way, while an existing operator and date are kept.
    a.parts << QStringLiteral("%2 = CASE WHEN %4 THEN %2 ELSE ? END, %3 = CASE WHEN %4 THEN %3 ELSE ? END, %1 = -1")
                   .arg(QLatin1String(m.flag), QLatin1String(m.man), QLatin1String(m.date), isSet(m));
    ++a.stamps;
}

Assignments stepsOf(BatchAction action)
{
    Assignments a;
    switch (action) {
    case BatchAction::Printed:
        // The SET order follows the call order, and each mark step takes one operator/time pair
        // from the parameters in that same order.
        clear(a, kSigned), clear(a, kPaid), clear(a, kVoid), markIfNotSet(a, kPrinted);
        break;
    case BatchAction::NotPrinted:
        clearIfSet(a, kPaid), clearIfSet(a, kVoid), clearIfSet(a, kPrinted), clearIfSet(a, kSigned);
        break;
    case BatchAction::Signed:
        markAlways(a, kSigned), clearIfSet(a, kPaid), clearIfSet(a, kVoid), markIfNotSet(a, kPrinted);
        break;
    case BatchAction::NotSigned:
        clearIfSet(a, kSigned), clearIfSet(a, kPaid), clearIfSet(a, kVoid);
        break;
    case BatchAction::Paid:
        // Paid also marks printed and signed, keeping any earlier stamps, and clears void
        // outright.
        markIfNotSet(a, kPaid), markIfNotSet(a, kPrinted), markIfNotSet(a, kSigned), clear(a, kVoid);
        break;
    case BatchAction::NotPaid:
        clearIfSet(a, kPaid), clear(a, kVoid);
        break;
    case BatchAction::Void:
        // Void keeps an earlier void stamp but drops the printed, paid and signed marks.
        markIfNotSet(a, kVoid), clearIfSet(a, kPrinted), clearIfSet(a, kPaid), clearIfSet(a, kSigned);
        break;
    case BatchAction::NotVoid:
        clearIfSet(a, kVoid);
        break;
    // Delete yields no assignments; apply handles it on its own branch.
    case BatchAction::Delete:
        break;
    }
    return a;
}

// Bound lists of codes, a few hundred at a time.
constexpr int kChunk = 400;


} // namespace

namespace NoteBatch {

QString caption(BatchAction action)
{
    switch (action) {
    case BatchAction::Printed: return QStringLiteral("已打印");
    case BatchAction::NotPrinted: return QStringLiteral("未打印");
    case BatchAction::Signed: return QStringLiteral("已签回");
    case BatchAction::NotSigned: return QStringLiteral("未签回");
    case BatchAction::Paid: return QStringLiteral("已收款");
    case BatchAction::NotPaid: return QStringLiteral("未收款");
    case BatchAction::Void: return QStringLiteral("已作废");
    case BatchAction::NotVoid: return QStringLiteral("未作废");
    case BatchAction::Delete: return QStringLiteral("批删除");
    }
    return {};
}

QList<BatchAction> actions(bool deletionAllowed)
{
    QList<BatchAction> list = {BatchAction::Printed, BatchAction::NotPrinted, BatchAction::Signed,
                               BatchAction::NotSigned, BatchAction::Paid,     BatchAction::NotPaid,
                               BatchAction::Void,      BatchAction::NotVoid};
    if (deletionAllowed)
        list << BatchAction::Delete;
    return list;
}

QString question(BatchAction action, bool everyNote)
{
    const QString which = everyNote ? QStringLiteral("表格中的所有单据") : QStringLiteral("表格中已选择的单据");
    if (action == BatchAction::Delete)
        return QStringLiteral("您确定将%1删除？注意：删除后不可恢复！").arg(which);
    return QStringLiteral("您确定将%1设为 [%2] 状态吗？").arg(which, caption(action));
}

int apply(Services& services, BatchAction action, const QStringList& codes, const QString& windowCaption,
          const QDateTime& now)
{
    Database& db = services.db();
    const QString who = services.operatorSession().name + QLatin1String("");
    int changed = 0;
    Transaction tx(db);
    if (action == BatchAction::Delete) {
        QStringList deleted;
        // With 1000 codes the loop runs chunks of 400, 400 and 200, each with its own placeholder
        // list.
        for (qsizetype i = 0; i < codes.size(); i += kChunk) {
            const QStringList chunk = codes.mid(i, kChunk);
            const QVariantList bound(chunk.begin(), chunk.end());
            // Codes are selected before deleting, so the log lists only notes that existed.
            QSqlQuery found = db.query(
                QStringLiteral("SELECT code FROM Xsfh WHERE code IN (%1)").arg(Placeholders(int(chunk.size()))), bound);
            while (found.next())
                deleted << found.value(0).toString();
            // Lines go before their header. changed counts only the header rows.
            db.exec(QStringLiteral("DELETE FROM Xsfh_Content WHERE mainform IN (%1)").arg(Placeholders(int(chunk.size()))),
                    bound);
            changed += db.exec(
                QStringLiteral("DELETE FROM Xsfh WHERE code IN (%1)").arg(Placeholders(int(chunk.size()))), bound);
        }
        // Nothing is logged when no code matched.
        if (!deleted.isEmpty())
            services.writeLog(QStringLiteral("删除"),
                              windowCaption + QStringLiteral(" 批删除 单据编号：") + deleted.join(QLatin1Char(',')));
    } else {
        const Assignments a = stepsOf(action);
        for (qsizetype i = 0; i < codes.size(); i += kChunk) {
            const QStringList chunk = codes.mid(i, kChunk);
            QVariantList params;
            // The stamp pairs come before the codes because the SET placeholders precede the WHERE
            // list. Signed has two mark steps, so four values go first, then the codes.
            for (int s = 0; s < a.stamps; ++s)
                params << who << now;
            for (const QString& c : chunk)
                params << c;
            changed += db.exec(QStringLiteral("UPDATE Xsfh SET %1 WHERE code IN (%2)")
                                   .arg(a.parts.join(QStringLiteral(", ")), Placeholders(int(chunk.size()))),
                               params);
        }
    }
    // All chunks are committed together.
    tx.commit();
    return changed;
}

} // namespace NoteBatch

namespace BatchSignBack {

Lookup lookup(Database& db, const QString& code)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT orderdate, sh FROM Xsfh WHERE code = ?"), {code});
    if (!q.next())
        return {QStringLiteral("不存在的送货单号码！"), {}};
    // A nonzero sh means already signed. Otherwise the order date is returned with no message.
    if (q.value(1).toInt() != 0)
        return {QStringLiteral("该送货单已经签回！"), {}};
    return {std::nullopt, q.value(0).toDateTime().date()};
}

int apply(Database& db, const QList<Entry>& entries, const QString& operatorName)
{
    const QString who = operatorName + QLatin1String("");
    Transaction tx(db);
    for (const Entry& e : entries) {
        // Printed is marked before signed, each only when not yet set, so earlier stamps are kept.
        db.exec(QStringLiteral("UPDATE Xsfh SET dy = -1, dyman = ?, dyrq = ? WHERE code = ? AND COALESCE(dy, 0) = 0"),
                {who, e.signedAt, e.code});
        db.exec(QStringLiteral("UPDATE Xsfh SET sh = -1, shman = ?, shrq = ? WHERE code = ? AND COALESCE(sh, 0) = 0"),
                {who, e.signedAt, e.code});
    }
    tx.commit();
    // This counts the entries given, not the rows the updates changed.
    return int(entries.size());
}

} // namespace BatchSignBack

} // namespace qm

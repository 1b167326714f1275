/*
 * Shared fixture for the statistics query tests. FixtureNote and FixtureLine describe sales notes
 * and their lines. StatTest::store writes them into Xsfh and Xsfh_Content, and summary and detail
 * build SummaryQuery or DetailQuery for the same dialect, run them and read the rows back as maps.
 * year builds a whole-year ReportCondition, and at shortens QDateTime construction in the note
 * lists.
 */
#pragma once

#include "printing/ReportCondition.h"
#include "statistics/StatQueries.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QSqlQuery>
#include <functional>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace qm::test {

struct FixtureLine {
    QString itemcode;
    QString itemname;
    double countt;
    double money;
    double cb;
};

struct FixtureNote {
    QString code;
    QString clientcode;
    QString clientname;
    QDateTime orderdate;
    QString handman;
    QString car;
    QString username;
    // Copied into the note's dy, sh, sk and zf columns; 0 unless a test sets them.
    int dy = 0, sh = 0, sk = 0, zf = 0;
    QList<FixtureLine> lines;

    // Sums of the line money and line cost; both are 0 for a note without lines.
    double total() const
    {
        double t = 0;
        for (const FixtureLine& l : lines)
            t += l.money;
        return t;
    }
    double cost() const
    {
        double t = 0;
        for (const FixtureLine& l : lines)
            t += l.cb;
        return t;
    }
};

// A database with the notes given, their totals written as the note editor
// writes them (total, cost and profit of the lines).
class StatTest : public EngineTest {
protected:
    void store(const QList<FixtureNote>& notes)
    {
        for (const FixtureNote& n : notes) {
            // The header's profit is total minus cost. Contact and phone are derived from the
            // client code, so each client gets its own values. The order date goes through the
            // dialect so that each engine stores it in its own form.
            db->exec(QStringLiteral("INSERT INTO Xsfh (code, clientcode, clientname, orderdate, handman, CarNumber, "
                                    "username, dy, sh, sk, zf, Total, cbtotal, lrtotal, contactman, tel) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {n.code, n.clientcode, n.clientname, db->dialect().toDb(n.orderdate), n.handman, n.car,
                      n.username, n.dy, n.sh, n.sk, n.zf, n.total(), n.cost(), n.total() - n.cost(),
                      QStringLiteral("联系人") + n.clientcode, QStringLiteral("0571-") + n.clientcode});
            // Price is derived as money / count, e.g. 30 over 3 gives 10. A count of 0 gives a
            // price of 0 rather than a division by zero.
            for (const FixtureLine& l : n.lines)
                db->exec(QStringLiteral("INSERT INTO Xsfh_Content (mainform, itemcode, itemname, countt, price, "
                                        "money, cb, lr) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {n.code, l.itemcode, l.itemname, l.countt, l.countt ? l.money / l.countt : 0.0, l.money, l.cb,
                          l.money - l.cb});
        }
    }

    QList<QVariantMap> rows(const StatQuery& q)
    {
        QSqlQuery query = db->query(q.sql, q.params);
        return ReadRows(query);
    }

    // The default today is fixed, so views that depend on the current date give the same rows on
    // any run.
    QList<QVariantMap> summary(StatView view, const ReportCondition& c, const QDate& today = QDate(2026, 12, 14))
    {
        return rows(SummaryQuery(db->dialect(), view, c, today));
    }

    QList<QVariantMap> detail(StatView view, const ReportCondition& c, const QVariantMap& row)
    {
        return rows(DetailQuery(db->dialect(), view, c, row));
    }

    // Covers 1 January to 31 December of y, with the given status and own-notes filter.
    static ReportCondition year(int y, ReportStatus status = ReportStatus::Any, const QString& own = {})
    {
        ReportCondition c;
        c.from = QDate(y, 1, 1);
        c.to = QDate(y, 12, 31);
        c.status = status;
        c.ownNotesOf = own;
        return c;
    }
};

// Seconds are always zero.
inline QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace qm::test

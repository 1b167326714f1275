#include "store/SchemaManager.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "store/ShippedRows.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <vector>

namespace qm {

namespace {

using Migration = std::function<void(Database&)>;

// Steps from version 1 upwards: entry i brings a database from version i+1
// to version i+2.
const std::vector<Migration>& migrations(SchemaManager::Kind kind)
{
    static const std::vector<Migration> mainSteps = {
        // 2: tokens of "记住我的密码": AppParm.ini keeps a random token, the
        // database only its hash, so no password is ever stored on the computer.
        [](Database& db) {
            createTable(db, TableDef{"LoginToken",
                                     {
                                         {"fID", ColumnType::Counter},
                                         {"A_Code", ColumnType::Text, 50},
                                         {"A_TokenHash", ColumnType::Text, 128},
                                         {"A_Created", ColumnType::DateTime},
                                     },
                                     {
                                         {"IX_LoginToken_code", "A_Code"},
                                     }});
        },
        // 3: the daily numbering looks for notes made on the same day of the
        // month; an index on exactly that expression spares it reading every note.
        [](Database& db) {
            db.exec(QStringLiteral("CREATE INDEX IX_Xsfh_makeday ON Xsfh (%1)")
                        .arg(db.dialect().day(QStringLiteral("makedate"))));
        },
        // 4: the last price of a product reads its newest lines straight
        // from the index.
        [](Database& db) {
            db.exec(QStringLiteral("DROP INDEX IX_Xsfh_Content_itemcode"));
            db.exec(QStringLiteral("CREATE INDEX IX_Xsfh_Content_itemcode ON Xsfh_Content (itemcode, sid)"));
        },
        // 5: the list templates (customers, quotations, products, log,
        // phrases, send log), so every list prints before anyone designs one.
        [](Database& db) {
            shipListTemplates(db, QDateTime::currentDateTime(),
                              {QStringLiteral("C001"), QStringLiteral("B001"), QStringLiteral("P001"),
                               QStringLiteral("S001"), QStringLiteral("D001"), QStringLiteral("E001")});
        },
        // 6: the template chooser's developer words, unset (they hold
        // password hashes once someone sets them).
        [](Database& db) {
            for (int id = 9001; id <= 9004; ++id)
                if (!db.scalar(QStringLiteral("SELECT 1 FROM DataBaseInfo WHERE ID = ?"), {id}).isValid())
                    db.exec(QStringLiteral("INSERT INTO DataBaseInfo (ID, A_Value) VALUES (?, '')"), {id});
        },
        // 7: the numbering's highest sequence (the last n characters of the
        // code, n from the rule's width) read from an index on exactly that
        // expression, so a sequence that never restarts does not read every
        // code. One index per width the rules offer.
        [](Database& db) {
            for (const QString& table : {QStringLiteral("Xsfh"), QStringLiteral("ItemCode"), QStringLiteral("Client")})
                for (int width = 3; width <= 7; ++width)
                    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_seq%2 ON %1 (%3)")
                                .arg(table)
                                .arg(width)
                                .arg(db.dialect().right(QStringLiteral("code"), width)));
        },
        // 8: the same for the monthly sequence (the shipped mode, paid by
        // every new note): the highest sequence of a month is the last entry
        // of that month in an index on year, month and the code's last n
        // characters, instead of a read of every code of the month.
        [](Database& db) {
            const Dialect& d = db.dialect();
            for (int width = 3; width <= 7; ++width)
                db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Xsfh_month_seq%1 ON Xsfh (%2, %3, %4)")
                            .arg(width)
                            .arg(d.year(QStringLiteral("makedate")), d.month(QStringLiteral("makedate")),
                                 d.right(QStringLiteral("code"), width)));
        },
        // 9: two courier bills laid out for common pre-printed waybills, so
        // "快递单打印" has something to print before anyone designs one.
        [](Database& db) { shipCourierTemplates(db, QDateTime::currentDateTime()); },
        // 10: the delivery statistics: their table and chart templates, and
        // indexes for the details of one salesman or one vehicle.
        [](Database& db) {
            QStringList codes;
            for (int i = 1; i <= 11; ++i)
                codes << QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
            for (int i = 1; i <= 6; ++i)
                codes << QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
            shipListTemplates(db, QDateTime::currentDateTime(), codes);
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Xsfh_handman ON Xsfh (handman, orderdate)"));
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Xsfh_CarNumber ON Xsfh (CarNumber, orderdate)"));
        },
        // 11: the text-message provider's address, empty until the firm
        // buys an account.
        [](Database& db) {
            if (!db.scalar(QStringLiteral("SELECT 1 FROM DataBaseInfo WHERE ID = ?"), {1203}).isValid())
                db.exec(QStringLiteral("INSERT INTO DataBaseInfo (ID, A_Value) VALUES (?, '')"), {1203});
        },
        // 12: numbers printed on blank note forms are kept here until a note
        // is saved under them, so the numbering never hands them out again.
        [](Database& db) {
            const TableDef table = ReservedCodeTable();
            if (!db.tableExists(QString::fromLatin1(table.name)))
                createTable(db, table);
        },
        // 13: a customer's debt (the unpaid, valid notes before a note)
        // summed from an index of the unpaid notes alone, for the credit
        // check of every save and for each note a batch prints.
        [](Database& db) {
            // The two marks ride along so SQLite reads nothing but the index.
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Xsfh_debt ON Xsfh (clientcode, sid, fWSMoney, sk, zf) "
                                   "WHERE sk = 0 AND zf = 0"));
            // A file that keeps the planner's statistics gets them for this
            // index too: among measured indexes, one without figures looks
            // narrow, and a note's customer would be looked up through it.
            if (!db.dialect().isPostgres() && db.tableExists(QStringLiteral("sqlite_stat1")))
                db.exec(QStringLiteral("ANALYZE IX_Xsfh_debt"));
        },
    };
    static const std::vector<Migration> sendLogSteps = {};
    static const std::vector<Migration> templateSteps = {
        // 2: the note and statement templates under their fixed numbers.
        [](Database& db) { shipReportTemplates(db, QDateTime::currentDateTime()); },
    };
    switch (kind) {
    case SchemaManager::Kind::Main:
        return mainSteps;
    case SchemaManager::Kind::SendLog:
        return sendLogSteps;
    case SchemaManager::Kind::Templates:
        break;
    }
    return templateSteps;
}

void createVersion1(Database& db, SchemaManager::Kind kind, const QDate& today)
{
    if (db.dialect().isPostgres())
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    switch (kind) {
    case SchemaManager::Kind::Main:
        for (const TableDef& t : mainTables())
            createTable(db, t);
        // One PostgreSQL database holds the send log too.
        if (db.dialect().isPostgres())
            for (const TableDef& t : sendLogTables())
                createTable(db, t);
        shipMainRows(db, today);
        break;
    case SchemaManager::Kind::SendLog:
        for (const TableDef& t : sendLogTables())
            createTable(db, t);
        break;
    case SchemaManager::Kind::Templates:
        for (const TableDef& t : templateTables())
            createTable(db, t);
        shipTemplateRows(db);
        break;
    }
}

} // namespace

bool SchemaManager::isEmpty(Database& db)
{
    if (db.dialect().isPostgres())
        return !db.scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"))
                    .isValid();
    return !db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table'")).isValid();
}

int SchemaManager::latestVersion(Kind kind)
{
    return 1 + int(migrations(kind).size());
}

int SchemaManager::version(Database& db)
{
    if (!db.tableExists(QStringLiteral("SchemaVersion")))
        return 0;
    return db.scalar(QStringLiteral("SELECT MAX(Version) FROM SchemaVersion")).toInt();
}

void SchemaManager::ensure(Database& db, Kind kind, const QDate& today, int upTo)
{
    const int latest = upTo > 0 ? std::min(upTo, latestVersion(kind)) : latestVersion(kind);
    // A database that is up to date needs no write transaction, so one in a
    // read-only folder opens for reading.
    if (version(db) == latest)
        return;
    Transaction tx(db);
    int current = version(db);
    if (current == 0) {
        if (!isEmpty(db))
            throw DbError(QStringLiteral("数据库“%1”不是本程序的数据库").arg(db.location()));
        createVersion1(db, kind, today);
        db.exec(QStringLiteral("CREATE TABLE SchemaVersion (Version INTEGER NOT NULL)"));
        db.exec(QStringLiteral("INSERT INTO SchemaVersion (Version) VALUES (1)"));
        current = 1;
    }
    if (current > latestVersion(kind))
        throw DbError(QStringLiteral("数据库“%1”来自更新版本的程序（版本 %2），请升级本程序").arg(db.location()).arg(current));
    for (; current < latest; ++current) {
        migrations(kind).at(size_t(current - 1))(db);
        db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = ?"), {current + 1});
    }
    tx.commit();
}

} // namespace qm

// qm_numbering_worker DATA_DIR COUNT SEAT [blank]: saves COUNT notes with two
// lines each, every one in its own transaction and numbered as the editor
// numbers them; with "blank", reserves COUNT runs of three blank-form
// numbers instead. Prints nothing; exits 1 with the engine's text on a failure.
#include "store/BillNumbering.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/DbError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4 && args.size() != 5)
        return 2;
    const bool blank = args.size() == 5 && args.at(4) == QLatin1String("blank");
    try {
        auto store = qm::DataStore::open(qm::DataFolder(args.at(1)));
        qm::Database& db = store->main();
        const int count = args.at(2).toInt();
        const QString seat = args.at(3);
        for (int i = 0; blank && i < count; ++i)
            qm::ReserveBlankNoteCodes(db, 3, seat);
        for (int i = 0; !blank && i < count; ++i) {
            qm::Transaction tx(db);
            const QString code = qm::InsertWithNextCode(db, QStringLiteral("A"), QStringLiteral("xsfh"),
                                                        [&](const QString& c) {
                                                            db.exec(QStringLiteral("INSERT INTO Xsfh (code, clientname, makedate, username) VALUES (?, ?, ?, ?)"),
                                                                    {c, seat, QDateTime::currentDateTime(), seat});
                                                        });
            for (int line = 0; line < 2; ++line)
                db.exec(QStringLiteral("INSERT INTO Xsfh_Content (mainform, itemname, countt) VALUES (?, ?, ?)"),
                        {code, seat, line + 1});
            tx.commit();
        }
    } catch (const qm::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

#pragma once

#include <QDate>

namespace qm {

class Database;

// Creates the tables of an empty database with its shipped rows and brings
// an older one up to date. Each database records its schema version in
// table SchemaVersion; later versions add their steps to the migration list.
class SchemaManager {
public:
    enum class Kind { Main, SendLog, Templates };

    static int latestVersion(Kind kind);
    // 0 for an empty database.
    static int version(Database& db);
    // True when the database holds no table at all (nothing created yet).
    static bool isEmpty(Database& db);
    // Creates or upgrades; throws DbError when the database belongs to some
    // other program or is newer than this one. `upTo` stops at that version
    // (a restore builds the tables of its backup's version first).
    static void ensure(Database& db, Kind kind, const QDate& today = QDate::currentDate(), int upTo = 0);
};

} // namespace qm

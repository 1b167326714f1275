#pragma once

#include <vector>

namespace qm {

class Database;

// Column kinds of the program's tables; each engine gets its own SQL type.
enum class ColumnType {
    Text,     // bounded text; compares without case on both engines
    Memo,     // unbounded text
    Double,
    Integer,
    Counter,  // numbered on insert; the table's primary key
    YesNo,    // -1 / 0
    DateTime, // "yyyy-MM-dd HH:mm:ss" text on SQLite, timestamp on PostgreSQL
    Binary,
};

struct ColumnDef {
    const char* name;
    ColumnType type;
    int width = 0;                    // for Text
    const char* defaultSql = nullptr; // literal SQL default, the same on both engines
};

struct IndexDef {
    const char* name;
    const char* columns; // "code" or "mainform, sid"
    bool unique = false;
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    const char* primaryKey = nullptr; // when no Counter column is the key
};

// The tables of the main database (the send log lives in the main PostgreSQL
// database too, but in its own file on SQLite).
const std::vector<TableDef>& mainTables();
const std::vector<TableDef>& sendLogTables();
// The per-company template database and Report.db.
const std::vector<TableDef>& templateTables();

// Delivery-note numbers printed on blank forms and not yet used by a note:
// `code` (unique), `makedate` (when it was reserved), `username`.
TableDef ReservedCodeTable();

// Creates a table with its indexes in the engine's own types.
void createTable(Database& db, const TableDef& table);

} // namespace qm

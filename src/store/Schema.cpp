/*
 * Declares the tables of the main database, the send log and the template database as lists of
 * column and index definitions, and creates any one of them on an open Database. createTable turns
 * a TableDef into one CREATE TABLE statement, building each column through columnSql with the
 * connection's dialect, then runs one CREATE INDEX per listed index. The lists are built once on
 * first use and returned by reference, while ReservedCodeTable builds a fresh definition on every
 * call.
 */
#include "store/Schema.h"

#include "store/Database.h"

#include <QStringList>

namespace qm {

namespace {

using T = ColumnType;

// Yes/no columns that start as "yes" on a new row.
constexpr const char* kYes = "-1";

} // namespace

// The list is built on the first call, as any function-local static is, and lives until the
// program ends, so callers may keep the reference.
const std::vector<TableDef>& mainTables()
{
    // Each entry gives the table name, its columns (name and type, then optional further fields
    // such as a default), its indexes (name, column list, unique flag) and, as a fourth field, an
    // optional table-level primary key. Unique indexes make a second row with the same code fail
    // with a unique violation, which DbError::isUniqueViolation recognises. Tables with a Counter
    // column take their key from it; DataBaseInfo and BillInfo name theirs because their IDs are
    // plain integers. Employee has neither, so only its A_Code is kept unique. The Xsfh_Content
    // indexes end in sid, so a note's lines come back in entry order.
    static const std::vector<TableDef> tables = {
        {"Xsfh",
         {
             {"code", T::Text, 50},
             {"clientcode", T::Text, 50},
             {"clientname", T::Text, 50},
             {"tel", T::Text, 50},
             {"address", T::Text, 80},
             {"contactman", T::Text, 50},
             {"orderdate", T::DateTime},
             {"payment", T::Text, 50},
             {"handman", T::Text, 50},
             {"username", T::Text, 50},
             {"makedate", T::DateTime},
             {"postname", T::Text, 50},
             {"CarNumber", T::Text, 50},
             {"Driver", T::Text, 50},
             {"ExpressNo", T::Text, 50},
             {"ContractNo", T::Text, 50},
             {"bz", T::Text, 200},
             {"dy", T::YesNo},
             {"dyman", T::Text, 50},
             {"dyrq", T::DateTime},
             {"sh", T::YesNo},
             {"shman", T::Text, 255},
             {"shrq", T::DateTime},
             {"SignClient", T::Text, 50},
             {"sk", T::YesNo},
             {"skman", T::Text, 50},
             {"skrq", T::DateTime},
             {"zf", T::YesNo},
             {"zfman", T::Text, 50},
             {"zfrq", T::DateTime},
             {"Total", T::Double},
             {"cbtotal", T::Double},
             {"lrtotal", T::Double},
             {"fYHMoney", T::Double},
             {"fYFMoney", T::Double},
             {"fYSMoney", T::Double},
             {"fWSMoney", T::Double},
             {"fYSK", T::Double},
             {"fWSK", T::Double},
             {"sid", T::Counter},
         },
         {
             {"UX_Xsfh_code", "code", true},
             {"IX_Xsfh_orderdate", "orderdate"},
             {"IX_Xsfh_makedate", "makedate"},
             {"IX_Xsfh_clientcode", "clientcode"},
             {"IX_Xsfh_clientname", "clientname"},
         }},
        {"Xsfh_Content",
         {
             {"mainform", T::Text, 50},
             {"itemcode", T::Text, 50},
             {"itemname", T::Text, 50},
             {"spec", T::Text, 50},
             {"color", T::Text, 50},
             {"unit", T::Text, 50},
             {"TypeName", T::Text, 50},
             {"countt", T::Double},
             {"Countt2", T::Double},
             {"UnitWeight", T::Double},
             {"Weight", T::Double},
             {"price", T::Double},
             {"zk", T::Double},
             {"money", T::Double},
             {"cbj", T::Double},
             {"cb", T::Double},
             {"lr", T::Double},
             {"OrderNo", T::Text, 50},
             {"bz", T::Text, 200},
             {"Custom1", T::Text, 50},
             {"Custom2", T::Text, 50},
             {"Custom3", T::Text, 50},
             {"Custom4", T::Text, 50},
             {"Custom5", T::Text, 50},
             {"sid", T::Counter},
         },
         {
             {"IX_Xsfh_Content_mainform", "mainform, sid"},
             {"IX_Xsfh_Content_itemcode", "itemcode, sid"},
         }},
        {"Client",
         {
             {"code", T::Text, 50},
             {"name", T::Text, 50},
             {"simple", T::Text, 50},
             {"tel", T::Text, 50},
             {"fax", T::Text, 50},
             {"mobilphone", T::Text, 50},
             {"address", T::Text, 80},
             {"postcode", T::Text, 50},
             {"zipcode", T::Text, 50},
             {"contactman", T::Text, 50},
             {"ywgd", T::Text, 255},
             {"memo", T::Text, 50},
             {"spell", T::Text, 50},
             {"ctype", T::Text, 50},
             {"CarNumber", T::Text, 50},
             {"QQNumber", T::Text, 50},
             {"Email", T::Text, 50},
             {"Url", T::Text, 50},
             {"BankName", T::Text, 50},
             {"BankAccount", T::Text, 50},
             {"TaxNumber", T::Text, 50},
             {"zones", T::Text, 50},
             {"City", T::Text, 50},
             {"Citys", T::Text, 50},
             {"Credit", T::Double},
             {"fBeginMoney", T::Double},
             {"Flags", T::YesNo, 0, kYes},
             {"Choice", T::YesNo},
         },
         {
             {"UX_Client_code", "code", true},
             {"IX_Client_name", "name"},
             {"IX_Client_spell", "spell"},
         }},
        {"ItemCode",
         {
             {"code", T::Text, 50},
             {"name", T::Text, 100},
             {"spec", T::Text, 50},
             {"unit", T::Text, 50},
             {"color", T::Text, 50},
             {"parent", T::Text, 50},
             {"cbj", T::Double},
             {"tysj", T::Double},
             {"UnitWeight", T::Double},
             {"BarCode", T::Text, 50},
             {"Spell", T::Text, 50},
             {"PicPath", T::Text, 255},
             {"bz", T::Text, 200},
             {"Flags", T::YesNo, 0, kYes},
             {"Choice", T::YesNo},
         },
         {
             {"UX_ItemCode_code", "code", true},
             {"IX_ItemCode_name", "name"},
             {"IX_ItemCode_Spell", "Spell"},
             {"IX_ItemCode_BarCode", "BarCode"},
             {"IX_ItemCode_parent", "parent"},
         }},
        {"tQuotation",
         {
             {"fID", T::Counter},
             {"fCCode", T::Text, 50},
             {"fCName", T::Text, 50},
             {"fPCode", T::Text, 50},
             {"fPName", T::Text, 50},
             {"fSpec", T::Text, 50},
             {"fColor", T::Text, 50},
             {"fType", T::Text, 50},
             {"fUnit", T::Text, 50},
             {"fPrice", T::Double},
             {"fQDate", T::DateTime},
             {"fMemo", T::Text, 50},
         },
         {
             {"IX_tQuotation_customer", "fCCode, fPCode"},
             {"IX_tQuotation_product", "fPCode"},
         }},
        // Table order is the order of entry: A_ID keeps it on both engines.
        {"tProductType",
         {
             {"A_ID", T::Counter},
             {"A_Name", T::Text, 50},
             {"A_Memo", T::Text, 50},
         },
         {}},
        {"Options",
         {
             {"A_ID", T::Counter},
             {"A_Type", T::Text, 255},
             {"A_Name", T::Text, 255},
             {"A_Memo", T::Text, 50},
             {"A_Scheme", T::Text, 50},
             {"A_Points", T::Double},
         },
         {
             {"IX_Options_type", "A_Type, A_ID"},
         }},
        {"Employee",
         {
             {"A_ID", T::Integer},
             {"A_Code", T::Text, 50},
             {"A_Name", T::Text, 50},
             {"A_PassWord", T::Memo},
             {"A_State", T::YesNo},
             {"A_Lock", T::YesNo},
             {"A_Flag", T::YesNo},
             {"A_LookSelf", T::YesNo},
             {"A_EditSelf", T::YesNo},
             {"A_LookSell", T::YesNo},
             {"A_XTWH", T::Memo},
             {"A_JCSJ", T::Memo},
             {"A_XSGL", T::Memo},
             {"A_Memo", T::Text, 50},
         },
         {
             {"UX_Employee_code", "A_Code", true},
         }},
        {"DataBaseInfo",
         {
             {"ID", T::Integer},
             {"A_Value", T::Memo},
         },
         {},
         "ID"},
        {"BillInfo",
         {
             {"A_ID", T::Integer},
             {"A_ClassName", T::Text, 10},
             {"A_BillName", T::Text, 100},
             {"A_CodePre", T::Text, 5},
             {"A_CodeRule", T::Text, 20},
             {"A_CodeMax", T::Text, 10},
             {"A_CodeSample", T::Text, 100},
             {"A_AutoCode", T::YesNo},
             {"A_AllowEdit", T::YesNo},
         },
         {
             {"UX_BillInfo_class", "A_ClassName", true},
         },
         "A_ID"},
        {"tSysField",
         {
             {"fID", T::Counter},
             {"fCode", T::Text, 10},
             {"fNameA", T::Text, 30},
             {"fNameB", T::Text, 30},
             {"fBit", T::YesNo},
         },
         {
             {"UX_tSysField_code", "fCode", true},
         }},
        {"SysLog",
         {
             {"A_ID", T::Counter},
             {"A_Code", T::Text, 50},
             {"A_Name", T::Text, 50},
             {"A_HostName", T::Text, 50},
             {"A_HostIP", T::Text, 50},
             {"A_ActDateTime", T::DateTime, 0, "NOW"},
             {"A_Act", T::Text, 50},
             {"A_ActLog", T::Memo},
         },
         {
             {"IX_SysLog_time", "A_ActDateTime"},
         }},
        {"Company",
         {
             {"CPName", T::Text, 255},
             {"CPEName", T::Text, 255},
             {"Master", T::Text, 50},
             {"CPAddr", T::Text, 255},
             {"OTAddr", T::Text, 255},
             {"CPTel", T::Text, 50},
             {"CPFax", T::Text, 50},
             {"MobilePhone", T::Text, 50},
             {"QQNumber", T::Text, 50},
             {"EmailAddr", T::Text, 100},
             {"Homepage", T::Text, 100},
             {"CPBank", T::Text, 100},
             {"CPBankAccount", T::Text, 50},
             {"CPTaxAccount", T::Text, 50},
             {"CPLogo", T::Binary},
             {"CPSeal", T::Binary},
         },
         {}},
        {"tReportInfo",
         {
             {"A_ID", T::Counter},
             {"A_Code", T::Text, 50},
             {"A_Name", T::Text, 50},
             {"A_Report", T::Binary},
             {"A_ModifyMaker", T::Text, 50},
             {"A_ModifyDate", T::DateTime},
             {"A_Memo", T::Text, 50},
         },
         {
             {"IX_tReportInfo_code", "A_Code"},
         }},
        {"tSMSPhrase",
         {
             {"fID", T::Counter},
             {"fCode", T::Text, 50},
             {"fType", T::Text, 50},
             {"fName", T::Memo},
             {"fUserCode", T::Text, 50},
             {"fUserName", T::Text, 50},
             {"fDate", T::DateTime},
         },
         {
             {"IX_tSMSPhrase_type", "fType"},
         }},
    };
    return tables;
}

// The send log is a database of its own with one table, tSendList, indexed on its fSTime column.
const std::vector<TableDef>& sendLogTables()
{
    static const std::vector<TableDef> tables = {
        {"tSendList",
         {
             {"fID", T::Counter},
             {"fUserID", T::Text, 50},
             {"fUser", T::Text, 50},
             {"fMobNO", T::Memo},
             {"fMSB", T::Memo},
             {"fSTime", T::DateTime},
             {"fPCName", T::Text, 50},
             {"fPCIP", T::Text, 200},
         },
         {
             {"IX_tSendList_time", "fSTime"},
         }},
    };
    return tables;
}

// A fresh definition on every call, and not part of mainTables, so it is created only when a
// caller passes it to createTable.
TableDef ReservedCodeTable()
{
    // The index on code is unique even though it is named IX_, so a code can be reserved only
    // once; a second reservation raises a unique violation.
    return TableDef{"ReservedCode",
                    {
                        {"code", T::Text, 50},
                        {"makedate", T::DateTime},
                        {"username", T::Text, 50},
                    },
                    {
                        {"IX_ReservedCode_code", "code", true},
                    }};
}

// The same once-built static list as mainTables, for the template database.
const std::vector<TableDef>& templateTables()
{
    // OrderDate in Xsfh_Content1 is declared Text, not DateTime, so it gets a text column on both
    // engines and no timestamp type on PostgreSQL.
    static const std::vector<TableDef> tables = {
        {"ReportInfo",
         {
             {"A_ID", T::Counter},
             {"A_ClassName", T::Text, 50},
             {"A_ReportName", T::Text, 50},
             {"A_ReportContent", T::Binary},
             {"A_ModifyDate", T::DateTime},
             {"A_ModifyMaker", T::Text, 50},
             {"A_Default", T::Text, 50},
             {"A_Memo", T::Text, 50},
         },
         {
             {"IX_ReportInfo_class", "A_ClassName"},
         }},
        {"Xsfh_Content1",
         {
             {"Code", T::Text, 50},
             {"ItemCode", T::Text, 50},
             {"ItemName", T::Text, 50},
             {"Spec", T::Text, 50},
             {"Color", T::Text, 50},
             {"Unit", T::Text, 50},
             {"OrderDate", T::Text, 50},
             {"ClientName", T::Text, 50},
             {"Address", T::Text, 50},
             {"ContactMan", T::Text, 50},
             {"Payment", T::Text, 50},
             {"UserName", T::Text, 50},
             {"Tel", T::Text, 50},
             {"OrderNo", T::Text, 50},
             {"Custom1", T::Text, 50},
             {"ContractNo", T::Text, 50},
             {"Countt", T::Double},
             {"Price", T::Double},
             {"ZK", T::Double},
             {"Money", T::Double},
             {"CBJ", T::Double},
             {"LR", T::Double},
             {"BZ", T::Text, 200},
         },
         {}},
        // The rights tree: one row per module, naming the Employee column
        // that holds its rights string.
        {"Modules",
         {
             {"ID", T::Integer},
             {"A_Name", T::Text, 50},
             {"A_Field", T::Text, 50},
         },
         {},
         "ID"},
        {"PostCode",
         {
             {"AreaNo", T::Text, 50},
             {"Province", T::Text, 50},
             {"County", T::Text, 50},
             {"PostCode", T::Text, 50},
         },
         {
             {"IX_PostCode_code", "PostCode"},
             {"IX_PostCode_area", "AreaNo"},
         }},
        {"IDCard",
         {
             {"BM", T::Integer},
             {"DQ", T::Text, 100},
         },
         {
             {"IX_IDCard_BM", "BM"},
         }},
    };
    return tables;
}

namespace {

// Builds one column clause, "name type [DEFAULT ...]". For example, {"Flags", YesNo, 0, kYes}
// gives "Flags INTEGER NOT NULL DEFAULT -1" on both engines, and {"A_ActDateTime", DateTime, 0,
// "NOW"} gives "A_ActDateTime timestamp(0) DEFAULT LOCALTIMESTAMP(0)" on PostgreSQL.
QString columnSql(const Dialect& d, const ColumnDef& c)
{
    // Column names are plain ASCII literals, so Latin-1 decoding keeps them as written.
    const QString name = QString::fromLatin1(c.name);
    QString type;
    const bool pg = d.isPostgres();
    switch (c.type) {
    case T::Text:
    case T::Memo:
        // Text and Memo both compare without regard to case (citext on PostgreSQL, NOCASE on
        // SQLite), so a lookup such as code = ? matches either case, and a unique index treats
        // "a1" and "A1" as the same code.
        type = pg ? QStringLiteral("citext") : QStringLiteral("TEXT COLLATE NOCASE");
        break;
    case T::Double:
        type = pg ? QStringLiteral("double precision") : QStringLiteral("REAL");
        break;
    case T::Integer:
        type = QStringLiteral("INTEGER");
        break;
    case T::Counter:
        // The Counter carries its own PRIMARY KEY, so a table with one must not also name a
        // table-level primaryKey, or CREATE TABLE fails with two keys. AUTOINCREMENT stops SQLite
        // reusing deleted IDs, and BY DEFAULT lets a PostgreSQL insert supply its own ID.
        type = pg ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        break;
    case T::YesNo:
        // Yes/no values are never null; they get DEFAULT 0 below unless a default is given, and
        // Dialect::toDb binds true as -1 and false as 0.
        type = QStringLiteral("INTEGER NOT NULL");
        break;
    case T::DateTime:
        // timestamp(0) keeps whole seconds without a time zone; SQLite stores the "yyyy-MM-dd
        // HH:mm:ss" text that Dialect::toDb binds, which sorts in time order as plain text.
        type = pg ? QStringLiteral("timestamp(0)") : QStringLiteral("TEXT");
        break;
    case T::Binary:
        type = pg ? QStringLiteral("bytea") : QStringLiteral("BLOB");
        break;
    }
    QString sql = name + QLatin1Char(' ') + type;
    // "NOW" is the one symbolic default and becomes the local current time to whole seconds, in
    // the same form as bound dates. Any other default is pasted in as written, so kYes gives
    // DEFAULT -1.
    if (c.defaultSql && QLatin1String(c.defaultSql) == QLatin1String("NOW"))
        sql += pg ? QStringLiteral(" DEFAULT LOCALTIMESTAMP(0)")
                  : QStringLiteral(" DEFAULT (datetime('now', 'localtime'))");
    else if (c.defaultSql)
        sql += QStringLiteral(" DEFAULT ") + QLatin1String(c.defaultSql);
    else if (c.type == T::YesNo)
        sql += QStringLiteral(" DEFAULT 0");
    return sql;
}

} // namespace

// The table must not already exist: CREATE TABLE has no IF NOT EXISTS, and Database::exec throws
// DbError on failure. The table and each index run as separate statements, so a caller who wants
// all or nothing wraps the call in a Transaction.
void createTable(Database& db, const TableDef& table)
{
    QStringList parts;
    for (const ColumnDef& c : table.columns)
        parts << columnSql(db.dialect(), c);
    // The key text goes in unchanged after the columns, so it may list more than one column;
    // DataBaseInfo, BillInfo and Modules use it.
    if (table.primaryKey)
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(QLatin1String(table.primaryKey));
    // Names go in unquoted, so PostgreSQL stores them folded to lower case while SQLite keeps them
    // as written; statements must also leave them unquoted to find them on both engines.
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table.name), parts.join(QStringLiteral(", "))));
    // For example, {"UX_Client_code", "code", true} on Client gives "CREATE UNIQUE INDEX
    // UX_Client_code ON Client (code)"; without the flag the word UNIQUE and its space are left
    // out.
    for (const IndexDef& i : table.indexes)
        db.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), QLatin1String(i.name),
                         QLatin1String(table.name), QLatin1String(i.columns)));
}

} // namespace qm

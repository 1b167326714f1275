/*
 * Builds the program's database errors and turns an engine's raw failure into an operator message.
 * fromEngine sorts the engine's text and native code into one of a fixed set of Chinese summaries
 * that name the database's location, then appends the trimmed engine text. isUniqueViolation and
 * isBusy later test the same code and text so callers can decide to retry.
 */
#include "store/DbError.h"

namespace qm {

// The engine text starts as the whole message, so errors the program raises itself report their
// message as their engine text as well.
DbError::DbError(const QString& message, const QString& nativeCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_engineText(message), m_nativeCode(nativeCode)
{
}

namespace {

// True when any of the words appears in the text, ignoring case; an empty word list gives false.
bool mentions(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

// What went wrong, in the operator's words, from the engine's code and text.
// SQLite's codes are its (extended) result codes, PostgreSQL's its SQLSTATE.
QString summaryOf(const QString& text, const QString& code, const QString& location)
{
    // Extended SQLite codes keep the primary code in their low byte, so 2067 masks to 19; a code
    // that is not all digits, such as "57P01", gives 0 and matches no SQLite test.
    const int sqliteCode = code.toInt() & 0xff;
    // The tests run in order and the first match picks the summary, so a text that mentions both a
    // lock and corruption is reported as a lock.
    if (sqliteCode == 5 || sqliteCode == 6 || mentions(text, {"database is locked", "database table is locked"}))
        return QStringLiteral("数据库“%1”正被其他电脑或程序使用，请稍后再试。").arg(location);
    if (sqliteCode == 8 || mentions(text, {"readonly database", "read-only"}))
        return QStringLiteral("数据库文件“%1”是只读的，无法写入。").arg(location);
    if (sqliteCode == 11 || sqliteCode == 26 || mentions(text, {"malformed", "file is not a database"}))
        return QStringLiteral("数据库文件“%1”已损坏，或不是本程序的数据库。").arg(location);
    if (sqliteCode == 13 || code == QLatin1String("53100") || mentions(text, {"disk is full", "no space left"}))
        return QStringLiteral("磁盘空间不足，无法写入数据库“%1”。").arg(location);
    if (sqliteCode == 14 || mentions(text, {"unable to open database"}))
        return QStringLiteral("无法打开数据库文件“%1”。").arg(location);
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01")
        || mentions(text, {"server closed the connection", "no connection to the server", "could not connect",
                           "connection to server", "terminating connection"}))
        return QStringLiteral("与数据库服务器“%1”的连接已断开或无法建立。").arg(location);
    if (code == QLatin1String("28P01") || code == QLatin1String("28000") || mentions(text, {"authentication failed"}))
        return QStringLiteral("数据库服务器“%1”拒绝了登录。").arg(location);
    if (code == QLatin1String("23505") || code == QLatin1String("2067") || code == QLatin1String("1555")
        || mentions(text, {"UNIQUE constraint failed", "duplicate key value"}))
        return QStringLiteral("数据重复，未能保存到数据库“%1”。").arg(location);
    if (code == QLatin1String("25P02") || mentions(text, {"current transaction is aborted"}))
        return QStringLiteral("数据库“%1”中的操作已中止，未保存任何内容。").arg(location);
    return QStringLiteral("数据库“%1”操作失败。").arg(location);
}

} // namespace

DbError DbError::fromEngine(const QString& engineText, const QString& nativeCode, const QString& location)
{
    const QString detail = engineText.trimmed();
    QString message = summaryOf(detail, nativeCode, location);
    // A blank engine text adds no detail line, leaving only the summary.
    if (!detail.isEmpty())
        message += QStringLiteral("\n详细信息：") + detail;
    DbError error(message, nativeCode);
    // Replaces the whole-message default the constructor set, so engineText gives only the
    // engine's own words.
    error.m_engineText = detail;
    return error;
}

bool DbError::isUniqueViolation() const
{
    // PostgreSQL reports SQLSTATE 23505; SQLite reports SQLITE_CONSTRAINT (19)
    // or its extended form SQLITE_CONSTRAINT_UNIQUE (2067) with this text.
    return m_nativeCode == QLatin1String("23505") || m_nativeCode == QLatin1String("2067")
        || m_engineText.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
        || m_engineText.contains(QLatin1String("duplicate key value"), Qt::CaseInsensitive);
}

bool DbError::isBusy() const
{
    // The same masking as in summaryOf, so extended forms of these codes count too; the text test
    // here is case-sensitive.
    const int sqliteCode = m_nativeCode.toInt() & 0xff;
    return sqliteCode == 5 || sqliteCode == 6 || m_engineText.contains(QLatin1String("database is locked"));
}

ConversionError::ConversionError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

} // namespace qm

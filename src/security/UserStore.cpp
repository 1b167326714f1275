/*
 * Maps Employee rows to UserRow and back, with the checks that guard every save. All reads go
 * through select, which adds a WHERE clause to one fixed column list and fills UserRow by column
 * position. add and change run checkSave first and throw UserRefused with its reason before
 * writing anything; they then write inside a Transaction and hash any new password. change and
 * remove also keep LoginToken rows in step with the account's code. remove checks every id against
 * the administrator and logged-in rules before deleting any of them.
 */
#include "security/UserStore.h"

#include "security/OperatorPassword.h"
#include "security/OperatorSession.h"
#include "security/PasswordHash.h"
#include "security/RememberedLogin.h"
#include "store/Database.h"

#include <QSqlQuery>

namespace qm {

namespace {

// select reads these columns by index, q.value(0) to q.value(13), so adding or moving a column
// means changing both places.
const char* const kColumns = "A_ID, A_Code, A_Name, A_PassWord, A_Memo, A_State, A_Lock, A_Flag, A_LookSelf, "
                             "A_EditSelf, A_LookSell, A_XTWH, A_JCSJ, A_XSGL";

// Flags are written as -1 for true and 0 for false.
int yesNo(bool value)
{
    return value ? -1 : 0;
}

UserRefusal refusal(const char16_t* text, UserField field)
{
    return {QString::fromUtf16(text), field};
}

} // namespace

// The runtime_error text is the message converted to std::string, so what() carries it too; the
// windows here read message().
UserRefused::UserRefused(const UserRefusal& refusal)
    : std::runtime_error(refusal.message.toStdString()), m_refusal(refusal)
{
}

QList<UserRow> UserStore::select(const QString& where, const QVariantList& params) const
{
    QList<UserRow> rows;
    // `where` is pasted into the statement text, and every caller in this file passes a fixed
    // literal; values travel separately in params as ? bindings.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT %1 FROM Employee %2 ORDER BY A_ID")
                                 .arg(QLatin1String(kColumns), where),
                             params);
    while (q.next()) {
        UserRow r;
        r.id = q.value(0).toInt();
        r.code = q.value(1).toString();
        r.name = q.value(2).toString();
        r.password = q.value(3).toString();
        r.memo = q.value(4).toString();
        // Any nonzero value counts as true, so both -1 from yesNo and 1 read back as set.
        r.disabled = q.value(5).toInt() != 0;
        r.builtIn = q.value(6).toInt() != 0;
        r.superUser = q.value(7).toInt() != 0;
        r.lookSelf = q.value(8).toInt() != 0;
        r.editSelf = q.value(9).toInt() != 0;
        r.lookSell = q.value(10).toInt() != 0;
        r.rightsSystem = q.value(11).toString();
        r.rightsMaster = q.value(12).toString();
        r.rightsSales = q.value(13).toString();
        rows.append(r);
    }
    return rows;
}

QList<UserRow> UserStore::all() const
{
    // An empty `where` selects every row, still ordered by A_ID.
    return select({}, {});
}

QString UserStore::listStatement()
{
    return QStringLiteral("SELECT A_ID, A_Code, A_Name, A_State, A_Flag, A_LookSelf, A_EditSelf, A_LookSell, A_Memo, "
                          "A_Lock FROM Employee ORDER BY A_ID, A_Code");
}

QList<UserRow> UserStore::assignable() const
{
    // A_Flag is the super-user flag; yesNo writes it as 0 or -1, so this keeps the rows without
    // it.
    return select(QStringLiteral("WHERE A_Flag = 0"), {});
}

std::optional<UserRow> UserStore::find(const QString& code) const
{
    const QList<UserRow> rows = select(QStringLiteral("WHERE A_Code = ?"), {code});
    if (rows.isEmpty())
        return std::nullopt;
    // If several rows shared a code, the lowest A_ID would win through the ORDER BY in select.
    return rows.first();
}

std::optional<UserRow> UserStore::findId(int id) const
{
    const QList<UserRow> rows = select(QStringLiteral("WHERE A_ID = ?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

bool UserStore::codeTaken(const QString& code, int exceptId) const
{
    // The code is trimmed because add and change store it trimmed. Rows added here get ids from 1
    // up, so the default exceptId of 0 excludes no row.
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Employee WHERE A_Code = ? AND A_ID <> ?"),
                       {code.trimmed(), exceptId})
               .toInt()
        > 0;
}

std::optional<UserRefusal> UserStore::checkSave(const UserRow& row, const std::optional<QString>& newPassword) const
{
    // Checks run in this order and stop at the first failure; for example, a blank code with a
    // blank name reports only the code.
    if (row.code.trimmed().isEmpty())
        return refusal(u"代码不能为空！", UserField::Code);
    if (codeTaken(row.code, row.id))
        return refusal(u"重复的用户编号，请重新输入！", UserField::Code);
    if (row.name.trimmed().isEmpty())
        return refusal(u"名称不能为空！", UserField::Name);

    std::optional<UserRow> stored;
    // id 0 means a new row with nothing stored, so only a typed password can pass the password
    // check.
    if (row.id != 0)
        stored = findId(row.id);
    // With nullopt, any nonempty stored value passes; a typed password of only spaces fails even
    // when a hash is stored.
    const bool hasPassword =
        newPassword ? !newPassword->trimmed().isEmpty() : (stored && !stored->password.isEmpty());
    if (!hasPassword)
        return refusal(u"密码不能为空！", UserField::Password);

    // Uses the stored builtIn, not the one on the row passed in, so these rules hold whatever the
    // caller sets; a new row never reaches this branch.
    if (stored && stored->builtIn) {
        if (row.disabled)
            return refusal(u"系统管理员用户，不能将该用户停用！", UserField::State);
        if (!row.superUser)
            return refusal(u"系统管理员用户，不能取消超级用户权限！", UserField::Flag);
    }
    return std::nullopt;
}

UserRow UserStore::add(const UserRow& row, const QString& password)
{
    UserRow fresh = row;
    // Forcing id 0 makes checkSave treat the row as new and compare the code against every stored
    // row.
    fresh.id = 0;
    if (auto refused = checkSave(fresh, password))
        throw UserRefused(*refused);
    fresh.code = row.code.trimmed();
    fresh.name = row.name.trimmed();
    fresh.builtIn = false;
    // Hashing runs before the transaction opens.
    fresh.password = PasswordHash::make(password);

    Transaction tx(m_db);
    // The next id is computed inside the same transaction as the insert; on an empty table it is
    // 1. A_Lock is written as the literal 0, so rows added here are never the administrator.
    fresh.id = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(A_ID), 0) + 1 FROM Employee")).toInt();
    m_db.exec(QStringLiteral("INSERT INTO Employee (A_ID, A_Code, A_Name, A_PassWord, A_Memo, A_State, A_Lock, "
                             "A_Flag, A_LookSelf, A_EditSelf, A_LookSell, A_XTWH, A_JCSJ, A_XSGL) "
                             "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"),
              {fresh.id, fresh.code, fresh.name, fresh.password, fresh.memo, yesNo(fresh.disabled),
               yesNo(fresh.superUser), yesNo(fresh.lookSelf), yesNo(fresh.editSelf), yesNo(fresh.lookSell),
               fresh.rightsSystem, fresh.rightsMaster, fresh.rightsSales});
    tx.commit();
    return fresh;
}

void UserStore::change(const UserRow& row, const std::optional<QString>& newPassword)
{
    // Tested before checkSave: for a vanished id with no new password, checkSave would otherwise
    // report a missing password instead of the missing row.
    if (!findId(row.id))
        throw UserRefused(refusal(u"该用户已不存在，请刷新后再试！", UserField::None));
    if (auto refused = checkSave(row, newPassword))
        throw UserRefused(*refused);

    QString sql = QStringLiteral("UPDATE Employee SET A_Code = ?, A_Name = ?, A_Memo = ?, A_State = ?, A_Flag = ?, "
                                 "A_LookSelf = ?, A_EditSelf = ?, A_LookSell = ?");
    QVariantList params{row.code.trimmed(), row.name.trimmed(), row.memo,           yesNo(row.disabled),
                        yesNo(row.superUser), yesNo(row.lookSelf), yesNo(row.editSelf), yesNo(row.lookSell)};
    // Without a new password, A_PassWord is left out of the SET list and keeps its stored hash;
    // A_Lock is never in the list.
    if (newPassword) {
        sql += QStringLiteral(", A_PassWord = ?");
        params << PasswordHash::make(*newPassword);
    }
    sql += QStringLiteral(" WHERE A_ID = ?");
    params << row.id;
    Transaction tx(m_db);
    // The old code must be read before the Employee UPDATE below changes it, because both
    // LoginToken branches need it.
    const QString oldCode =
        m_db.scalar(QStringLiteral("SELECT A_Code FROM Employee WHERE A_ID = ?"), {row.id}).toString();
    // A new password ends the logins remembered with the old one; a new code
    // takes them along, so "记住我的密码" still opens the renamed account.
    if (newPassword)
        OperatorPassword::forgetRememberedLogins(m_db, oldCode);
    else if (oldCode != row.code.trimmed())
        m_db.exec(QStringLiteral("UPDATE LoginToken SET A_Code = ? WHERE A_Code = ?"), {row.code.trimmed(), oldCode});
    // The Employee row is written last, after the old code has been used for LoginToken.
    m_db.exec(sql, params);
    tx.commit();
}

void UserStore::remove(const QList<int>& ids, const QString& loggedInCode)
{
    Transaction tx(m_db);
    // Three separate passes: all checks finish before the first delete, so a refusal on any id
    // deletes none of them.
    for (int id : ids) {
        if (m_db.scalar(QStringLiteral("SELECT A_Lock FROM Employee WHERE A_ID = ?"), {id}).toInt() != 0)
            throw UserRefused(refusal(u"系统管理员用户，不允许删除！", UserField::None));
    }
    for (int id : ids) {
        const QString code = m_db.scalar(QStringLiteral("SELECT A_Code FROM Employee WHERE A_ID = ?"), {id}).toString();
        // Compared without case through isLoggedIn, as the login compares codes.
        if (isLoggedIn(code, loggedInCode))
            throw UserRefused(refusal(kLoggedInRefusal, UserField::None));
    }
    for (int id : ids) {
        // Each code's remembered logins are forgotten before its row is deleted, while the code
        // can still be read from Employee.
        OperatorPassword::forgetRememberedLogins(
            m_db, m_db.scalar(QStringLiteral("SELECT A_Code FROM Employee WHERE A_ID = ?"), {id}).toString());
        m_db.exec(QStringLiteral("DELETE FROM Employee WHERE A_ID = ?"), {id});
    }
    tx.commit();
}

// All three updates run in one transaction and match by code; a code with no row changes nothing.
void UserStore::saveRights(const QString& code, const QString& system, const QString& master, const QString& sales)
{
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("UPDATE Employee SET A_XTWH = ? WHERE A_Code = ?"), {system, code});
    m_db.exec(QStringLiteral("UPDATE Employee SET A_JCSJ = ? WHERE A_Code = ?"), {master, code});
    m_db.exec(QStringLiteral("UPDATE Employee SET A_XSGL = ? WHERE A_Code = ?"), {sales, code});
    tx.commit();
}

// An empty loggedInCode never matches, so with no one logged in every code passes.
bool UserStore::isLoggedIn(const QString& code, const QString& loggedInCode)
{
    // Codes compare without case, as the login finds them.
    return !loggedInCode.isEmpty() && code.compare(loggedInCode, Qt::CaseInsensitive) == 0;
}

// The session follows whenever the old code is the logged-in one, even if only the name changed;
// the remembered login is rewritten only when the code itself changed. For example, old "admin"
// with session "ADMIN" saved as "root" sets the session code to "root".
void FollowOwnRename(OperatorSession& session, const QString& appParmIni, const QString& oldCode,
                     const UserRow& saved)
{
    const QString code = saved.code.trimmed();
    if (UserStore::isLoggedIn(oldCode, session.code)) {
        session.code = code;
        session.name = saved.name.trimmed();
    }
    // The login this computer remembers names the account by its code.
    RememberedLogin remembered = RememberedLogin::read(appParmIni);
    if (oldCode != code && UserStore::isLoggedIn(oldCode, remembered.userCode)) {
        remembered.userCode = code;
        remembered.write(appParmIni);
    }
}

// builtIn is tested before superUser, and checkSave keeps the administrator a super-user, so the
// administrator always gets the first message.
QString UserStore::rightsRefusal(const UserRow& row)
{
    if (row.builtIn)
        return QStringLiteral("系统管理员用户，无须分配权限！");
    if (row.superUser)
        return QStringLiteral("该用户分配了“超级用户”属性，\r\n\r\n请取消“超级用户”属性后，再进行操作！");
    return {};
}

} // namespace qm

/*
 * Checks and changes one operator's password in Employee, found by the code given at construction.
 * change() checks the confirmation, then the old password through verify(). It then writes the new
 * hash and deletes the operator's login tokens inside one transaction.
 */
#include "security/OperatorPassword.h"

#include "security/PasswordHash.h"
#include "store/Database.h"

namespace qm {

OperatorPassword::OperatorPassword(Database& db, const QString& operatorCode) : m_db(db), m_code(operatorCode) {}

bool OperatorPassword::verify(const QString& plain) const
{
    // Without a row for the code, verify fails whatever is typed.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT A_PassWord FROM Employee WHERE A_Code = ?"), {m_code});
    if (!q.next())
        return false;
    return PasswordHash::matches(q.value(0).toString(), plain);
}

OperatorPassword::ChangeOutcome OperatorPassword::change(const QString& oldPlain, const QString& newPlain,
                                                         const QString& confirmPlain)
{
    using P = Prompter;
    // The confirmation is compared first, so a mismatch refuses without reading the database.
    if (newPlain != confirmPlain)
        return {false,
                {QStringLiteral("您两次输入的新密码不匹配，请重新输入。"), QStringLiteral("温馨提示"), P::Icon::Information},
                Field::Confirm};
    if (!verify(oldPlain))
        return {false, {QStringLiteral("原始密码验证错误，请重新输入。"), QStringLiteral("警告"), P::Icon::Error},
                Field::Old};

    // The hash is computed before the transaction opens, so the slow hashing does not hold it
    // open.
    const QString stored = PasswordHash::make(newPlain);
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("UPDATE Employee SET A_PassWord = ? WHERE A_Code = ?"), {stored, m_code});
    // The token delete shares the transaction with the update, so both are committed together.
    forgetRememberedLogins(m_db, m_code);
    tx.commit();
    return {true, {QStringLiteral("成功修改密码，请牢记！"), QStringLiteral("温馨提示"), P::Icon::Information}, Field::None};
}

void OperatorPassword::forgetRememberedLogins(Database& db, const QString& operatorCode)
{
    db.exec(QStringLiteral("DELETE FROM LoginToken WHERE A_Code = ?"), {operatorCode});
}

} // namespace qm

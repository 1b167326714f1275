/*
 * Window-test fixture that starts every test with an empty operator session and provides helpers
 * to add operators with known passwords, read the program's ini file and run scalar queries on the
 * main store.
 */
#pragma once

#include "security/PasswordHash.h"
#include "support/WindowTest.h"

#include <QSettings>

namespace qm::test {

// Window tests with a few operators of known passwords; the session starts
// empty, as it is before anyone has logged in.
class LoginFixture : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Resets to a default-constructed session, so dialogs behave as before any login.
        services->operatorSession() = {};
    }

    void addOperator(const QString& code, const QString& name, const QString& password, bool disabled = false,
                     bool superUser = false)
    {
        // The next id is one more than the current maximum, or 1 on an empty table thanks to
        // COALESCE.
        const int id = store->main().scalar("SELECT COALESCE(MAX(A_ID), 0) + 1 FROM Employee").toInt();
        store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_PassWord, A_State, A_Lock, A_Flag, "
                           "A_LookSelf, A_EditSelf, A_LookSell, A_XTWH, A_JCSJ, A_XSGL, A_Memo) "
                           "VALUES (?, ?, ?, ?, ?, 0, ?, -1, 0, -1, '101', '0011', '1', '')",
                           {id, code, name, PasswordHash::make(password), disabled ? -1 : 0, superUser ? -1 : 0});
    }

    QString iniPath() const { return store->folder().appParmIni(); }
    QString ini(const QString& key) const
    {
        // Keys live under the LogParam group; a missing key reads as an empty string.
        return QSettings(iniPath(), QSettings::IniFormat).value("LogParam/" + key).toString();
    }
    int count(const char* sql, const QVariantList& params = {})
    {
        return store->main().scalar(QString::fromUtf8(sql), params).toInt();
    }
};

} // namespace qm::test

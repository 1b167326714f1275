/*
 * Runs UserStore against a real test database on each engine, covering listing and lookup, the
 * refusals that checkSave reports and that add and change throw as UserRefused, password hashing
 * and replacement, removal guarded around the administrator and the logged-in operator, and the
 * carrying of remembered logins. The fixture writes Employee rows directly, so tests can set up
 * super-users and other states that UserStore would not create. Each database starts with the
 * built-in administrator at A_ID 1, so seeded operators and added rows follow it.
 */
#include "security/PasswordHash.h"
#include "security/UserStore.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Helpers that build unsaved rows, seed stored operators and reread the administrator, so
// assertions always see what the table holds.
class UserStoreTest : public test::EngineTest {
protected:
    // The id is left at its default; the refusal loop below treats id 0 as a new row and calls add
    // rather than change.
    UserRow user(const QString& code, const QString& name = QStringLiteral("张三"))
    {
        UserRow u;
        u.code = code;
        u.name = name;
        return u;
    }
    // An operator row straight into the table, with a stored password of "pw".
    int insert(const QString& code, bool superUser = false)
    {
        // MAX(A_ID) + 1 needs at least one row, which the administrator provides; the first seeded
        // operator therefore gets 2.
        const int id = db->scalar("SELECT MAX(A_ID) + 1 FROM Employee").toInt();
        db->exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_PassWord, A_State, A_Lock, A_Flag, A_LookSelf, "
                 "A_EditSelf, A_LookSell, A_XTWH, A_JCSJ, A_XSGL) VALUES (?, ?, ?, ?, 0, 0, ?, 0, 0, 0, '', '', '')",
                 {id, code, code + "名", PasswordHash::make("pw"), superUser ? -1 : 0});
        return id;
    }
    int count() { return db->scalar("SELECT COUNT(*) FROM Employee").toInt(); }
    // Dereferenced without a check because the administrator row is present from the start.
    UserRow admin() { return *UserStore(*db).find("admin"); }
};

TEST_P(UserStoreTest, ListsInOrderAndKnowsTheAdministrator)
{
    insert("b");
    insert("a", true);
    UserStore store(*db);
    const QList<UserRow> all = store.all();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].code, QStringLiteral("admin"));
    EXPECT_TRUE(all[0].builtIn);
    EXPECT_TRUE(all[0].superUser);
    // "b" comes before "a" because the list follows the order of the ids, not the codes.
    EXPECT_EQ(all[1].code, QStringLiteral("b"));
    EXPECT_EQ(all[2].code, QStringLiteral("a"));
    // Super-users need no rights and are not offered for them.
    const QList<UserRow> assignable = store.assignable();
    // Both the built-in administrator and the seeded super-user "a" are left out, so only "b"
    // remains.
    ASSERT_EQ(assignable.size(), 1);
    EXPECT_EQ(assignable[0].code, QStringLiteral("b"));
    // Lookup by code ignores letter case.
    EXPECT_EQ(store.find("ADMIN")->code, QStringLiteral("admin"));
}

TEST_P(UserStoreTest, AddStoresTrimmedCodeAndHashedPasswordAndNeverTheAdministratorMark)
{
    UserStore store(*db);
    UserRow u = user("  clerk ", " 李四 ");
    u.builtIn = true; // a window cannot make a second administrator
    u.lookSell = true;
    const UserRow added = store.add(u, "s3cret");
    // The next id after the administrator's 1.
    EXPECT_EQ(added.id, 2);
    const UserRow stored = *store.find("clerk");
    // Code and name are stored trimmed, which is why find("clerk") succeeds.
    EXPECT_EQ(stored.name, QStringLiteral("李四"));
    EXPECT_FALSE(stored.builtIn);
    EXPECT_TRUE(stored.lookSell);
    EXPECT_NE(stored.password, QStringLiteral("s3cret"));
    EXPECT_TRUE(PasswordHash::matches(stored.password, "s3cret"));
    // A new operator starts with no system rights.
    EXPECT_EQ(stored.rightsSystem, QString());
}

TEST_P(UserStoreTest, RefusalsNameTheFieldAndChangeNothing)
{
    UserStore store(*db);
    const int bob = insert("bob");
    struct Case {
        UserRow row;
        std::optional<QString> password;
        const char* message;
        UserField field;
    };
    UserRow adminDisabled = admin();
    adminDisabled.disabled = true;
    UserRow adminPlain = admin();
    adminPlain.superUser = false;
    // "Admin" differs from "admin" only in case and still counts as a duplicate of another
    // operator's code.
    UserRow bobRenamed = *store.findId(bob);
    bobRenamed.code = "Admin";
    UserRow bobNoName = *store.findId(bob);
    bobNoName.name = " ";
    const QList<Case> cases = {
        {user("  "), QString("pw"), "代码不能为空！", UserField::Code},
        {user("ADMIN"), QString("pw"), "重复的用户编号，请重新输入！", UserField::Code},
        {bobRenamed, std::nullopt, "重复的用户编号，请重新输入！", UserField::Code},
        {user("new", "  "), QString("pw"), "名称不能为空！", UserField::Name},
        {bobNoName, std::nullopt, "名称不能为空！", UserField::Name},
        {user("new"), QString("   "), "密码不能为空！", UserField::Password},
        {*store.findId(bob), QString(""), "密码不能为空！", UserField::Password},
        // The administrator ships without a password: saving it needs one.
        {admin(), std::nullopt, "密码不能为空！", UserField::Password},
        {adminDisabled, QString("pw"), "系统管理员用户，不能将该用户停用！", UserField::State},
        {adminPlain, QString("pw"), "系统管理员用户，不能取消超级用户权限！", UserField::Flag},
    };
    // Each case is checked twice: checkSave must report the refusal without writing anything, and
    // then add or change must throw the same message.
    for (const Case& c : cases) {
        const std::optional<UserRefusal> refusal = store.checkSave(c.row, c.password);
        ASSERT_TRUE(refusal) << c.message;
        EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
        EXPECT_EQ(refusal->field, c.field) << c.message;
        try {
            // add takes a plain string, so a missing password is passed as an empty one.
            if (c.row.id == 0)
                store.add(c.row, c.password.value_or(QString()));
            else
                store.change(c.row, c.password);
            ADD_FAILURE() << "saved: " << c.message;
        } catch (const UserRefused& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // Only the administrator and bob remain, so no refused add slipped through.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(store.findId(bob)->code, QStringLiteral("bob"));
    EXPECT_EQ(store.findId(bob)->name, QStringLiteral("bob名"));
    EXPECT_FALSE(admin().disabled);
    EXPECT_TRUE(admin().superUser);
}

TEST_P(UserStoreTest, ChangeKeepsOrReplacesThePassword)
{
    UserStore store(*db);
    const int bob = insert("bob");
    UserRow row = *store.findId(bob);
    row.code = "BOB"; // its own code in other letters is no duplicate
    row.memo = "仓库";
    row.editSelf = true;
    // std::nullopt keeps the stored hash, so "pw" still matches below.
    store.change(row, std::nullopt);
    UserRow stored = *store.findId(bob);
    EXPECT_EQ(stored.code, QStringLiteral("BOB"));
    EXPECT_EQ(stored.memo, QStringLiteral("仓库"));
    EXPECT_TRUE(stored.editSelf);
    EXPECT_TRUE(PasswordHash::matches(stored.password, "pw"));

    // A remembered login survives other changes but not a new password.
    db->exec("INSERT INTO LoginToken (A_Code, A_TokenHash) VALUES ('BOB', 'x')");
    store.change(stored, std::nullopt);
    // The token was stored under the new code "BOB", and a save without a new password leaves it
    // in place.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM LoginToken").toInt(), 1);
    store.change(stored, QString("new pw"));
    EXPECT_TRUE(PasswordHash::matches(store.findId(bob)->password, "new pw"));
    // Setting a new password deletes the remembered logins under that code.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM LoginToken").toInt(), 0);

    // The administrator may get a password and a new name, and stays the administrator.
    UserRow a = admin();
    a.name = "老板";
    store.change(a, QString("boss"));
    EXPECT_EQ(admin().name, QStringLiteral("老板"));
    EXPECT_TRUE(admin().builtIn);
    EXPECT_TRUE(PasswordHash::matches(admin().password, "boss"));

    db->exec("DELETE FROM Employee WHERE A_ID = ?", {bob});
    // Changing a row whose id is no longer in the table is refused.
    EXPECT_THROW(store.change(stored, std::nullopt), UserRefused);
}

TEST_P(UserStoreTest, RemoveIsAllOrNothingAroundTheAdministrator)
{
    UserStore store(*db);
    const int b = insert("b");
    const int c = insert("c");
    const int d = insert("d");
    try {
        // Id 1 is the administrator. The whole call is refused, so b and c are kept as well.
        store.remove({b, 1, c}, "admin");
        ADD_FAILURE() << "the administrator was deleted";
    } catch (const UserRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("系统管理员用户，不允许删除！"));
    }
    EXPECT_EQ(count(), 4);
    store.remove({b, d}, "admin");
    QStringList left;
    for (const UserRow& u : store.all())
        left << u.code;
    EXPECT_EQ(left, (QStringList{"admin", "c"}));

    // Nor the operator logged in now, whatever the letters' case.
    try {
        // The second argument is the logged-in code, and it is compared without regard to case.
        store.remove({c}, "C");
        ADD_FAILURE() << "the logged-in operator was deleted";
    } catch (const UserRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("当前登录的用户，不允许删除！"));
    }
    EXPECT_EQ(count(), 2);
}

TEST_P(UserStoreTest, RenameTakesTheRememberedLoginsAlong)
{
    UserStore store(*db);
    const int bob = insert("bob");
    insert("amy");
    db->exec("INSERT INTO LoginToken (A_Code, A_TokenHash) VALUES ('bob', 'b'), ('amy', 'a')");
    UserRow row = *store.findId(bob);
    row.code = " robert ";
    store.change(row, std::nullopt);
    // The token follows the trimmed new code, and amy's token is left as it was.
    EXPECT_EQ(db->scalar("SELECT A_Code FROM LoginToken WHERE A_TokenHash = 'b'").toString(), QStringLiteral("robert"));
    EXPECT_EQ(db->scalar("SELECT A_Code FROM LoginToken WHERE A_TokenHash = 'a'").toString(), QStringLiteral("amy"));
}

TEST_P(UserStoreTest, SaveRightsAndWhoMayReceiveThem)
{
    UserStore store(*db);
    insert("b");
    // The code is looked up without regard to case, so "B" reaches the operator stored as "b".
    store.saveRights("B", "1", "10", "111");
    const UserRow b = *store.find("b");
    EXPECT_EQ(b.rightsSystem, QStringLiteral("1"));
    EXPECT_EQ(b.rightsMaster, QStringLiteral("10"));
    EXPECT_EQ(b.rightsSales, QStringLiteral("111"));

    // The administrator is also a super-user, yet it gets its own message, so the built-in check
    // comes before the super-user check. An empty string means rights may be assigned.
    EXPECT_EQ(UserStore::rightsRefusal(admin()), QStringLiteral("系统管理员用户，无须分配权限！"));
    UserRow super = b;
    super.superUser = true;
    EXPECT_EQ(UserStore::rightsRefusal(super),
              QStringLiteral("该用户分配了“超级用户”属性，\r\n\r\n请取消“超级用户”属性后，再进行操作！"));
    EXPECT_EQ(UserStore::rightsRefusal(b), QString());
}

// TEST_P cases run only once the suite is instantiated, and this macro does that.
QM_ON_BOTH_ENGINES(UserStoreTest);

} // namespace

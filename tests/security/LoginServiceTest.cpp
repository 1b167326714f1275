/*
 * Drives LoginService against a fixture store that holds two extra operators, zhang (enabled, with
 * a password) and li (disabled), and checks both what each login attempt returns and what it
 * leaves behind. For refusals the tests check the message, caption, icon and focused field, and
 * that nothing changed in the session, SysLog, LoginToken or the ini file. For successes they
 * check the filled OperatorSession, the loaded settings, the log row, the remembered account and
 * the SessionEffects handed back to the window. The remembered-token test chains logins in order,
 * and each step relies on the ini and LoginToken state left by the one before it. A second fixture
 * checks how tSysField words rewrite command captions.
 */
#include "LoginFixture.h"

#include "security/FieldWords.h"
#include "security/LoginService.h"
#include "security/OperatorPassword.h"
#include "store/Settings.h"

#include <QFile>

using namespace qm;

namespace {

class LoginServiceTest : public test::LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        // A skipped or fatally failed base setup leaves no usable store, so adding operators would
        // only pile further failures on top.
        if (IsSkipped() || HasFatalFailure())
            return;
        addOperator("zhang", "张三", "s3cret");
        addOperator("li", "李四", "pw-li", /*disabled=*/true);
    }

    // Builds a fresh LoginService over the shared services for each attempt. The third field false
    // marks a typed password rather than the remembered token, and keep is the remember-password
    // box.
    LoginOutcome logIn(const QString& account, const QString& password, bool keep = false)
    {
        return LoginService(*services).logIn({account, password, false, keep});
    }
    // Logs in the way the untouched placeholder would: an empty password with the token flag set.
    // keep defaults to true, so a success trades the token for a new one.
    LoginOutcome logInWithToken(const QString& account, bool keep = true)
    {
        return LoginService(*services).logIn({account, QString(), true, keep});
    }
};

TEST_P(LoginServiceTest, RefusalsSayWhyAndChangeNothing)
{
    struct Case {
        const char* account;
        const char* password;
        const char* text;
        const char* caption;
        Prompter::Icon icon;
        LoginField focus;
    };
    // The cases are an empty account, an unknown one, and a quoted SQL fragment that must match no
    // account rather than every row. Then come the disabled li (error icon, no field to focus), a
    // password that differs only in case, an empty password for a protected account, and admin,
    // which opens only with the empty password.
    const Case cases[] = {
        {"", "s3cret", "请输入用户帐号！", "提示", Prompter::Icon::Information, LoginField::Account},
        {"nobody", "", "没有该用户帐号！", "提示", Prompter::Icon::Information, LoginField::Account},
        {"zhang' OR '1'='1", "", "没有该用户帐号！", "提示", Prompter::Icon::Information, LoginField::Account},
        {"li", "pw-li", "该用户已被停用！", "警告", Prompter::Icon::Error, LoginField::None},
        {"zhang", "S3CRET", "密码不正确，请重新输入。", "提示", Prompter::Icon::Information, LoginField::Password},
        {"zhang", "", "密码不正确，请重新输入。", "提示", Prompter::Icon::Information, LoginField::Password},
        {"admin", "anything", "密码不正确，请重新输入。", "提示", Prompter::Icon::Information, LoginField::Password},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        // Every refusal is attempted with keep set. Any case that slipped through to the
        // remembering step would write the ini file or a LoginToken row, and the checks after the
        // loop would catch it.
        const LoginOutcome out = logIn(QString::fromUtf8(c.account), QString::fromUtf8(c.password), true);
        EXPECT_FALSE(out.loggedIn);
        EXPECT_EQ(out.refusal.text, QString::fromUtf8(c.text));
        EXPECT_EQ(out.refusal.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(out.refusal.icon, c.icon);
        EXPECT_EQ(out.focus, c.focus);
    }
    // After all seven refusals nothing may exist: no session code, no log line, no token and no
    // ini file.
    EXPECT_TRUE(services->operatorSession().code.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LoginToken"), 0);
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_P(LoginServiceTest, SuccessFillsTheSessionLogsAndRemembersTheAccount)
{
    // Settings are stored before login so the test can see login load them into services and build
    // effects from them. 1138 to 1142 feed the five command switches in order, and 1024 supplies
    // the first report variable's text.
    Settings(store->main()).setMany({{1031, "500"}, {1024, "货物当面点清"}, {1138, "Y"}, {1139, "N"}, {1140, "y"}, {1141, "N"}, {1142, ""}});
    // The word on the lowest-coded tSysField row is customised; after login it reads back as
    // customWord(1) and renames the sales captions.
    store->main().exec("UPDATE tSysField SET fNameB = ? WHERE fCode = (SELECT MIN(fCode) FROM tSysField)",
                       {QStringLiteral("发货")});

    // The account compares without case; the session keeps it as typed.
    const LoginOutcome out = logIn("ZHANG", "s3cret");
    // An ASSERT rather than an EXPECT, because every check below reads state that only a success
    // writes; the refusal text is printed to show why the login failed.
    ASSERT_TRUE(out.loggedIn) << out.refusal.text.toStdString();

    const OperatorSession& op = services->operatorSession();
    EXPECT_EQ(op.code, QStringLiteral("ZHANG"));
    EXPECT_EQ(op.name, QStringLiteral("张三"));
    // The rights strings keep the fixture's stored form, "101" being far shorter than the 32-node
    // system tree.
    EXPECT_EQ(op.rightsSystem, QStringLiteral("101"));
    EXPECT_EQ(op.rightsMaster, QStringLiteral("0011"));
    EXPECT_EQ(op.rightsSales, QStringLiteral("1"));
    EXPECT_TRUE(op.lookSelf);
    EXPECT_FALSE(op.editSelf);
    EXPECT_TRUE(op.lookSell);
    EXPECT_FALSE(op.lock);
    EXPECT_FALSE(op.superUser);

    EXPECT_EQ(services->settings().value(1031), QStringLiteral("500"));
    EXPECT_EQ(services->words().customWord(1), QStringLiteral("发货"));

    // Exactly one log line is expected: the entering act, with the code as typed, the operator's
    // name and the application title.
    QSqlQuery log = store->main().query("SELECT A_Code, A_Name, A_Act, A_ActLog FROM SysLog");
    ASSERT_TRUE(log.next());
    EXPECT_EQ(log.value(0).toString(), QStringLiteral("ZHANG"));
    EXPECT_EQ(log.value(1).toString(), QStringLiteral("张三"));
    EXPECT_EQ(log.value(2).toString(), QStringLiteral("进入"));
    EXPECT_EQ(log.value(3).toString(), Services::appTitle());
    EXPECT_FALSE(log.next());

    // The account is remembered as typed. With keep false, KeepPassword is 0 and UserPassWord
    // holds nothing.
    EXPECT_EQ(ini("UserCode"), QStringLiteral("ZHANG"));
    EXPECT_EQ(ini("KeepPassword"), QStringLiteral("0"));
    EXPECT_EQ(ini("UserPassWord"), QString());

    const SessionEffects& e = out.effects;
    EXPECT_TRUE(e.applyMenuRights);
    // 1138 Y is the only switch that enables; 1139 N, 1140 y, 1141 N and the empty 1142 all leave
    // their commands off.
    const QMap<QString, bool> switches = {{"Act_BatchBack", true},
                                          {"Act_SysInit", false},
                                          {"Act_SysLog", false}, // "y" is not "Y"
                                          {"Act_PrintStyle", false},
                                          {"Act_Compression", false}};
    EXPECT_EQ(e.commandsEnabled, switches);
    EXPECT_EQ(e.reportVariables.value(0), qMakePair(QStringLiteral("送货备注"), QStringLiteral("货物当面点清")));
    // Act_Sales and the menu title carry the word written into tSysField before login.
    EXPECT_EQ(e.captions.caption("Act_Sales"), QStringLiteral("发货开单"));
    EXPECT_EQ(e.captions.salesMenuTitle, QStringLiteral("发货管理(&X)"));
}

TEST_P(LoginServiceTest, AFullLogWithAnUnreadableModeStillLetsTheOperatorIn)
{
    // The log is full and how to prune it is no value: the login's log line
    // prunes by the shipped default and the operator is in.
    test::StoreSettingAsIs(store->main(), 1031, "1");
    test::StoreSettingAsIs(store->main(), 1033, "abc");
    // One row forty days old is already in SysLog, so the login's own line lands in a full log.
    store->main().exec("INSERT INTO SysLog (A_Code, A_Act, A_ActLog, A_ActDateTime) VALUES ('old', '进入', 'old', ?)",
                       {QDateTime::currentDateTime().addDays(-40)});
    // The services keep their own loaded settings, so they are reloaded to see the raw writes.
    services->settings().load(Settings(store->main()));

    const LoginOutcome out = logIn("zhang", "s3cret");
    ASSERT_TRUE(out.loggedIn) << out.refusal.text.toStdString();
    // Only the login's own row for zhang is counted; what pruning did to the old row is not
    // asserted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog WHERE A_Code = 'zhang'"), 1);
}

TEST_P(LoginServiceTest, EmptyPasswordColumnAcceptsTheEmptyPassword)
{
    // admin's password column is empty, so the empty password opens it; a non-empty one is
    // refused, as in the refusal cases.
    const LoginOutcome out = logIn("admin", "");
    ASSERT_TRUE(out.loggedIn);
    EXPECT_TRUE(services->operatorSession().superUser);
    // A super-user's commands are left as they are.
    EXPECT_FALSE(out.effects.applyMenuRights);
    EXPECT_TRUE(out.effects.commandsEnabled.isEmpty());
}

TEST_P(LoginServiceTest, BackgroundPictureFallsBackToTheDataFolder)
{
    // Recomputed on every call, so each check sees the files created just before it.
    auto picture = [&] { return LoginService::sessionEffects(*services).backgroundPicture; };
    const QString chosen = scratch->dataFolder() + "/chosen.jpg";
    const QString fallback = store->folder().file("Background.jpg");
    Settings(store->main()).setMany({{1129, chosen}, {1130, "Y"}, {1131, "Y"}});
    // Neither picture file exists yet, so there is no picture at all.
    EXPECT_EQ(picture(), QString());
    // Creating Background.jpg in the store folder makes it the answer while the chosen file is
    // still missing.
    QFile(fallback).open(QIODevice::WriteOnly);
    EXPECT_EQ(picture(), fallback);
    // Once the chosen file exists it wins over the fallback.
    QFile(chosen).open(QIODevice::WriteOnly);
    EXPECT_EQ(picture(), chosen);
    // The two Y settings surface as keeping the picture's proportion and opening the calendar.
    const SessionEffects e = LoginService::sessionEffects(*services);
    EXPECT_TRUE(e.pictureKeepsProportion);
    EXPECT_TRUE(e.openCalendar);
}

TEST_P(LoginServiceTest, RememberedTokenRoundTrip)
{
    // keep=true writes a 64-character token to the ini file, and the password itself is not stored
    // there.
    ASSERT_TRUE(logIn("zhang", "s3cret", /*keep=*/true).loggedIn);
    const QString token = ini("UserPassWord");
    EXPECT_EQ(ini("KeepPassword"), QStringLiteral("1"));
    EXPECT_EQ(token.size(), 64);
    EXPECT_FALSE(token.contains("s3cret"));
    // The database keeps only the token's digest.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LoginToken WHERE A_TokenHash = ?", {PasswordHash::tokenHash(token)}), 1);
    // Looking up the raw token finds nothing, so the plain token never reaches the table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LoginToken WHERE A_TokenHash = ?", {token}), 0);

    // The next login with the untouched placeholder opens with the token and
    // trades it for a fresh one.
    EXPECT_TRUE(LoginService(*services).remembered().hasToken());
    ASSERT_TRUE(logInWithToken("zhang").loggedIn);
    const QString second = ini("UserPassWord");
    // The used token is replaced: the ini holds a new value and there is still one row, so the old
    // digest was deleted.
    EXPECT_NE(second, token);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LoginToken"), 1);

    // The token opens only its own account.
    addOperator("wang", "王五", "");
    // wang's password is empty, yet the token login is refused, so the token path neither falls
    // back to the empty password nor opens another account.
    EXPECT_EQ(logInWithToken("wang").refusal.text, QStringLiteral("密码不正确，请重新输入。"));

    // Changing the password ends the remembered login.
    ASSERT_TRUE(OperatorPassword(store->main(), "Zhang").change("s3cret", "new-one", "new-one").changed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LoginToken"), 0);
    EXPECT_EQ(logInWithToken("zhang").refusal.text, QStringLiteral("密码不正确，请重新输入。"));
    // A fresh keep=true login creates a token again, which the next step must remove.
    ASSERT_TRUE(logIn("zhang", "new-one", true).loggedIn);

    // Logging in with the box cleared forgets the token everywhere.
    ASSERT_TRUE(logIn("zhang", "new-one", false).loggedIn);
    EXPECT_EQ(ini("KeepPassword"), QStringLiteral("0"));
    EXPECT_EQ(ini("UserPassWord"), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM LoginToken"), 0);
    EXPECT_FALSE(LoginService(*services).remembered().hasToken());
}

TEST_P(LoginServiceTest, DamagedTokenFailsLikeAWrongPassword)
{
    ASSERT_TRUE(logIn("zhang", "s3cret", true).loggedIn);
    // Overwrites the token under the LogParam group through QSettings, so its digest matches no
    // LoginToken row.
    QSettings(iniPath(), QSettings::IniFormat).setValue("LogParam/UserPassWord", "0123abcd");
    // The refusal text is the same as for a wrong password, so nothing tells a damaged token
    // apart.
    EXPECT_EQ(logInWithToken("zhang").refusal.text, QStringLiteral("密码不正确，请重新输入。"));
}

QM_ON_BOTH_ENGINES(LoginServiceTest);

// The words customised in tSysField rename the commands.
class LoginCaptionsTest : public test::EngineTest {};

TEST_P(LoginCaptionsTest, CustomWordsRenameTheCommands)
{
    // The shipped words are the default ones: the captions stay as they are.
    FieldWords words;
    words.load(*db);
    // With the shipped words, both builders keep the default captions.
    EXPECT_EQ(LoadSysFieldNames(words).caption("Act_SalesParam"), QStringLiteral("送货单参数设置"));
    EXPECT_EQ(RebuildSysFieldNames(words).caption("Act_Class"), QStringLiteral("产品类别"));
    EXPECT_EQ(RebuildSysFieldNames(words).salesMenuTitle, QStringLiteral("送货管理(&X)"));
    // Blank words rename nothing.
    db->exec("UPDATE tSysField SET fNameB = ' '");
    words.load(*db);
    EXPECT_TRUE(LoadSysFieldNames(words).isEmpty());
    EXPECT_TRUE(RebuildSysFieldNames(words).isEmpty());

    // Codes are collected in order so the first, third and eleventh rows can be addressed; at
    // least eleven must exist.
    QSqlQuery codes = db->query("SELECT fCode FROM tSysField ORDER BY fCode");
    QStringList code;
    while (codes.next())
        code << codes.value(0).toString();
    ASSERT_GE(code.size(), 11);
    // The first word keeps an inner space. It survives into the menu title built at login but not
    // into the command captions.
    db->exec("UPDATE tSysField SET fNameB = ? WHERE fCode = ?", {QStringLiteral("发 货"), code[0]});
    db->exec("UPDATE tSysField SET fNameB = ? WHERE fCode = ?", {QStringLiteral("客商"), code[2]});
    db->exec("UPDATE tSysField SET fNameB = ? WHERE fCode = ?", {QStringLiteral("商品"), code[10]});
    words.load(*db);

    // At login the word replaces the default inside the current caption.
    const CommandCaptions login =
        LoadSysFieldNames(words, {{"Act_Client", QStringLiteral("客户 资料")}, {"Act_Sales", QStringLiteral("送货开单")}});
    EXPECT_EQ(login.caption("Act_Client"), QStringLiteral("客商资料"));
    EXPECT_EQ(login.caption("Act_Product"), QStringLiteral("商品资料"));
    EXPECT_EQ(login.caption("Act_Class"), QStringLiteral("商品类别"));
    EXPECT_EQ(login.caption("Act_Sales"), QStringLiteral("发货开单"));
    EXPECT_EQ(login.caption("Act_SaleReport"), QStringLiteral("发货报表"));
    EXPECT_EQ(login.caption("Act_SalesParam"), QStringLiteral("发货单参数设置"));
    EXPECT_EQ(login.salesMenuTitle, QStringLiteral("发 货管理(&X)"));

    // After the parameters window saved, the captions are rebuilt.
    const CommandCaptions rebuilt = RebuildSysFieldNames(words);
    EXPECT_EQ(rebuilt.caption("Act_Client"), QStringLiteral("客商资料"));
    EXPECT_EQ(rebuilt.caption("Act_Class"), QStringLiteral("商品类别"));
    EXPECT_EQ(rebuilt.caption("Act_Sales"), QStringLiteral("发货开单"));
    EXPECT_EQ(rebuilt.caption("Act_SaleReport"), QStringLiteral("发货报表"));
    EXPECT_EQ(rebuilt.caption("Act_SalesParam"), QStringLiteral("发货单参数设置"));
    EXPECT_EQ(rebuilt.salesMenuTitle, QStringLiteral("发货管理(&X)"));
}

QM_ON_BOTH_ENGINES(LoginCaptionsTest);

} // namespace

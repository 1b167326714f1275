/*
 * Logs an operator in against Employee and works out what the main window changes afterwards.
 * logIn checks the account, the disabled flag and the password or remembered token, in that order.
 * On success it replaces the stored token, rewrites the ini, fills the shared Services, and then
 * derives SessionEffects from them. LoadSysFieldNames and RebuildSysFieldNames turn the custom
 * words 1, 3 and 11 into action captions: the first edits existing captions, the second builds new
 * ones from the words alone.
 */
#include "security/LoginService.h"

#include "security/FieldWords.h"
#include "security/MenuRights.h"
#include "security/OperatorSession.h"
#include "security/PasswordHash.h"
#include "security/Services.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/SettingValue.h"
#include "store/NoteRemarks.h"
#include "store/Settings.h"

#include <QDateTime>
#include <QFileInfo>

namespace qm {

namespace {

// Every whitespace character is removed, inner ones too: "出 库开单" becomes "出库开单".
QString withoutBlanks(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// A word of only blanks counts as no word; the null result lets callers test isEmpty() alone.
QString customWord(const FieldWords& words, int i)
{
    const QString w = words.customWord(i);
    return w.trimmed().isEmpty() ? QString() : w;
}

Prompter::Message refusal(const char16_t* text, const char16_t* caption, Prompter::Icon icon)
{
    return {QString::fromUtf16(text), QString::fromUtf16(caption), icon};
}

} // namespace

// Linear search where the first pair with that objectName wins; an action without an entry gets
// "".
QString CommandCaptions::caption(const QString& action) const
{
    for (const auto& [name, text] : actions)
        if (name == action)
            return text;
    return QString();
}

// A fresh hash is built on each call; these are the captions that the renames below start from
// when `current` lacks an action.
QHash<QString, QString> defaultCommandCaptions()
{
    return {
        {QStringLiteral("Act_Client"), QStringLiteral("客户资料")},
        {QStringLiteral("Act_Product"), QStringLiteral("产品资料")},
        {QStringLiteral("Act_Class"), QStringLiteral("产品类别")},
        {QStringLiteral("Act_Sales"), QStringLiteral("送货开单")},
        {QStringLiteral("Act_SaleReport"), QStringLiteral("送货报表")},
        {QStringLiteral("Act_SalesParam"), QStringLiteral("送货单参数设置")},
    };
}

// With custom word 1 = "出库" and no current captions, Act_Sales "送货开单" becomes "出库开单" and the menu
// title becomes "出库管理(&X)". Actions whose word is blank get no entry and keep their caption.
CommandCaptions LoadSysFieldNames(const FieldWords& words, const QHash<QString, QString>& current)
{
    const QHash<QString, QString> defaults = defaultCommandCaptions();
    CommandCaptions result;
    auto rename = [&](const char* action, const QString& from, const QString& to) {
        const QString name = QLatin1String(action);
        // The caption shown now is preferred, so a caption the firm has already renamed is edited
        // in place instead of being rebuilt from the default.
        QString text = current.value(name, defaults.value(name));
        // If the caption no longer holds `from`, for example "出库开单" looking for "送货", it is left
        // unchanged apart from blank removal.
        text.replace(from, to, Qt::CaseInsensitive);
        result.actions.append({name, withoutBlanks(text)});
    };
    if (const QString w = customWord(words, 3); !w.isEmpty())
        rename("Act_Client", QStringLiteral("客户"), w);
    // Word 11 renames both product commands, since "产品" appears in each default caption.
    if (const QString w = customWord(words, 11); !w.isEmpty()) {
        rename("Act_Product", QStringLiteral("产品"), w);
        rename("Act_Class", QStringLiteral("产品"), w);
    }
    if (const QString w = customWord(words, 1); !w.isEmpty()) {
        result.salesMenuTitle = w + QStringLiteral("管理(&X)");
        for (const char* action : {"Act_Sales", "Act_SaleReport", "Act_SalesParam"})
            rename(action, QStringLiteral("送货"), w);
    }
    return result;
}

// Unlike LoadSysFieldNames, this ignores the current captions and builds each one from the word
// plus a fixed suffix. For example, word 3 = "会员" gives Act_Client "会员资料". Blank words add no
// entry.
CommandCaptions RebuildSysFieldNames(const FieldWords& words)
{
    CommandCaptions result;
    auto set = [&](const char* action, const QString& text) {
        result.actions.append({QLatin1String(action), withoutBlanks(text)});
    };
    if (const QString w = customWord(words, 3); !w.isEmpty())
        set("Act_Client", w + QStringLiteral("资料"));
    if (const QString w = customWord(words, 11); !w.isEmpty()) {
        set("Act_Product", w + QStringLiteral("资料"));
        set("Act_Class", w + QStringLiteral("类别"));
    }
    if (const QString w = customWord(words, 1); !w.isEmpty()) {
        set("Act_Sales", w + QStringLiteral("开单"));
        result.salesMenuTitle = withoutBlanks(w + QStringLiteral("管理(&X)"));
        set("Act_SaleReport", w + QStringLiteral("报表"));
        set("Act_SalesParam", w + QStringLiteral("单参数设置"));
    }
    return result;
}

// m_iniPath is declared before m_remembered, so it is already set when RememberedLogin::read uses
// it here.
LoginService::LoginService(Services& services)
    : m_services(services), m_iniPath(services.store().folder().appParmIni()),
      m_remembered(RememberedLogin::read(m_iniPath))
{
}

// A_State other than 0 marks the user disabled; rows come in A_ID order.
QList<LoginUser> LoginService::users() const
{
    QList<LoginUser> result;
    QSqlQuery q = m_services.db().query(QStringLiteral("SELECT A_Code, A_Name, A_State FROM Employee ORDER BY A_ID"));
    while (q.next())
        result.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0});
    return result;
}

// Only the hash of the remembered token is looked up, and only under this operator's code, so a
// token saved for another code does not open this one.
bool LoginService::tokenOpens(const QString& code) const
{
    if (!m_remembered.hasToken())
        return false;
    return m_services.db()
        .scalar(QStringLiteral("SELECT 1 FROM LoginToken WHERE A_Code = ? AND A_TokenHash = ?"),
                {code, PasswordHash::tokenHash(m_remembered.token)})
        .isValid();
}

LoginOutcome LoginService::logIn(const LoginRequest& request)
{
    using Icon = Prompter::Icon;
    LoginOutcome out;
    // Each refusal returns before anything is written, and the disabled-account refusal leaves
    // focus at None.
    if (request.account.isEmpty()) {
        out.refusal = refusal(u"请输入用户帐号！", u"提示", Icon::Information);
        out.focus = LoginField::Account;
        return out;
    }

    Database& db = m_services.db();
    // Codes compare without case on both engines, so "ADMIN" finds "admin".
    QSqlQuery q = db.query(QStringLiteral("SELECT A_Code, A_Name, A_PassWord, A_State, A_XTWH, A_JCSJ, A_XSGL, "
                                          "A_LookSelf, A_EditSelf, A_LookSell, A_Lock, A_Flag "
                                          "FROM Employee WHERE A_Code = ?"),
                           {request.account});
    if (!q.next()) {
        out.refusal = refusal(u"没有该用户帐号！", u"提示", Icon::Information);
        out.focus = LoginField::Account;
        return out;
    }
    const QString storedCode = q.value(0).toString();
    // The disabled check comes before the password check, so a disabled operator is refused even
    // with a correct password.
    if (q.value(3).toInt() != 0) {
        out.refusal = refusal(u"该用户已被停用！", u"警告", Icon::Error);
        return out;
    }
    // The token is checked under the stored code, because that is the code the token row is
    // inserted under below.
    const bool passes = request.useRememberedToken ? tokenOpens(storedCode)
                                                    : PasswordHash::matches(q.value(2).toString(), request.password);
    if (!passes) {
        out.refusal = refusal(u"密码不正确，请重新输入。", u"提示", Icon::Information);
        out.focus = LoginField::Password;
        return out;
    }

    OperatorSession op;
    op.code = request.account; // as typed: the log and the lock use this text
    op.name = q.value(1).toString();
    op.rightsSystem = q.value(4).toString();
    op.rightsMaster = q.value(5).toString();
    op.rightsSales = q.value(6).toString();
    op.lookSelf = q.value(7).toInt() != 0;
    op.editSelf = q.value(8).toInt() != 0;
    op.lookSell = q.value(9).toInt() != 0;
    op.lock = q.value(10).toInt() != 0;
    op.superUser = q.value(11).toInt() != 0;
    // Releases the Employee result before the transaction below runs further statements on the
    // same database.
    q.finish();

    // The ini holds at most one token; the one it held is spent either way,
    // and a ticked box gets a fresh one.
    RememberedLogin next;
    next.userCode = request.account;
    next.keepPassword = request.keepPassword;
    {
        Transaction tx(db);
        // The old token's row is deleted even when the box is unticked, so a remembered login
        // works at most once.
        if (!m_remembered.token.isEmpty())
            db.exec(QStringLiteral("DELETE FROM LoginToken WHERE A_TokenHash = ?"),
                    {PasswordHash::tokenHash(m_remembered.token)});
        if (request.keepPassword) {
            next.token = PasswordHash::newToken();
            db.exec(QStringLiteral("INSERT INTO LoginToken (A_Code, A_TokenHash, A_Created) VALUES (?, ?, ?)"),
                    {storedCode, PasswordHash::tokenHash(next.token), QDateTime::currentDateTime()});
        }
        // Both the delete and the insert are committed together; if either exec throws, the ini
        // write and m_remembered below are skipped.
        tx.commit();
    }
    // The ini is written only after the commit, so it never names a token that the database lacks.
    next.write(m_iniPath);
    m_remembered = next;

    // The session and words must be in place before sessionEffects, which reads superUser and the
    // words from Services.
    m_services.operatorSession() = op;
    m_services.settings().load(Settings(db));
    m_services.words().load(db);
    out.effects = sessionEffects(m_services);
    m_services.writeLog(QStringLiteral("进入"), Services::appTitle());
    out.loggedIn = true;
    return out;
}

// Settings are read again from the database instead of the snapshot. The result depends on the
// operator session and the field words already held by `services`.
SessionEffects LoginService::sessionEffects(Services& services)
{
    // These IDs are not in the snapshot: they matter only once, here.
    const QMap<int, QString> values = Settings(services.db()).all();
    SessionEffects e;
    e.reportVariables = NoteRemarks::fromRows(values).variables();
    const QString picture = values.value(1129);
    const QString fallback = services.store().folder().file(QStringLiteral("Background.jpg"));
    // For example, if 1129 names a file that no longer exists, the data folder's Background.jpg is
    // used when present; otherwise the picture stays "".
    if (!picture.isEmpty() && QFileInfo(picture).isFile())
        e.backgroundPicture = picture;
    else if (QFileInfo(fallback).isFile())
        e.backgroundPicture = fallback;
    e.pictureKeepsProportion = SettingValue::isOn(values.value(1130));
    e.openCalendar = SettingValue::isOn(values.value(1131));
    e.applyMenuRights = !services.operatorSession().superUser;
    e.commandsEnabled = LoginCommandSwitches(services.operatorSession(), Settings(services.db()));
    // No current captions are passed, so the renames start from defaultCommandCaptions().
    e.captions = LoadSysFieldNames(services.words());
    return e;
}

} // namespace qm

#pragma once

#include "security/RememberedLogin.h"
#include "core/Prompter.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace qm {

class FieldWords;
class Services;

// New captions for the commands whose words the firm customised in
// tSysField. The main window applies them to its actions (by objectName)
// and to its third top-level menu.
struct CommandCaptions {
    QList<QPair<QString, QString>> actions; // objectName, new caption
    QString salesMenuTitle;                 // "" leaves the menu's title as it is

    bool isEmpty() const { return actions.isEmpty() && salesMenuTitle.isEmpty(); }
    // The new caption of one action, or "" when it keeps its own.
    QString caption(const QString& action) const;
};

// The captions the commands are created with.
QHash<QString, QString> defaultCommandCaptions();

// At login: the custom word 3 replaces "客户" in Act_Client, word 11 "产品"
// in Act_Product and Act_Class, word 1 "送货" in Act_Sales, Act_SaleReport
// and Act_SalesParam and names the menu word 1 + "管理(&X)"; blanks are then
// removed from the action captions. `current` holds the actions' captions
// now (missing ones are taken from defaultCommandCaptions()).
CommandCaptions LoadSysFieldNames(const FieldWords& words, const QHash<QString, QString>& current = {});

// After the system parameters window saved the words: the captions are
// rebuilt from the words ("资料", "类别", "开单", "管理(&X)", "报表",
// "单参数设置"), without blanks.
CommandCaptions RebuildSysFieldNames(const FieldWords& words);

// What the main window does with the settings right after a login.
struct SessionEffects {
    // Report-engine variables: the remarks of NoteRemarks.
    QList<QPair<QString, QString>> reportVariables;
    // Background picture: the file named by 1129 when it exists, else
    // Background.jpg of the data folder when it exists, else "".
    QString backgroundPicture;
    bool pictureKeepsProportion = false; // 1130 = "Y"; otherwise stretched
    bool openCalendar = false;           // 1131 = "Y"
    // True for operators who are not super-users: run ApplyMenuRights.
    bool applyMenuRights = false;
    // Only for those operators: Act_BatchBack, Act_SysInit, Act_SysLog,
    // Act_PrintStyle, Act_Compression enabled by 1138..1142 = "Y"
    // (LoginCommandSwitches). Empty for a super-user, whose commands stay
    // as they are.
    QMap<QString, bool> commandsEnabled;
    // The customised words applied to the commands (LoadSysFieldNames).
    CommandCaptions captions;
};

// One row of the login dialog's user list.
struct LoginUser {
    QString code;
    QString name;
    bool disabled = false; // A_State
};

struct LoginRequest {
    QString account;              // as typed
    QString password;             // as typed; ignored with useRememberedToken
    bool useRememberedToken = false; // the remembered placeholder was left untouched
    bool keepPassword = false;    // "记住我的密码(&R)"
};

enum class LoginField { None, Account, Password };

struct LoginOutcome {
    bool loggedIn = false;
    Prompter::Message refusal; // when not logged in
    LoginField focus = LoginField::None;
    SessionEffects effects;    // when logged in
};

// The login without its dialog: checks an account and password against
// Employee and, on success, fills the services' operator session, settings
// snapshot and field words, remembers the login in AppParm.ini and writes
// the "进入" log line.
class LoginService {
public:
    explicit LoginService(Services& services);

    // What AppParm.ini remembered when the service was created (updated by
    // a successful login).
    const RememberedLogin& remembered() const { return m_remembered; }
    QString iniPath() const { return m_iniPath; }

    // "Select A_Code, A_Name, A_State From Employee Order By A_ID".
    QList<LoginUser> users() const;

    // Refusals leave everything unchanged; database errors reach the caller.
    LoginOutcome logIn(const LoginRequest& request);

    // The login-time effects of the settings and words now in `services`.
    static SessionEffects sessionEffects(Services& services);

private:
    bool tokenOpens(const QString& code) const;

    Services& m_services;
    QString m_iniPath;
    RememberedLogin m_remembered;
};

} // namespace qm

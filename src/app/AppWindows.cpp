#include "app/AppWindows.h"

#include "app/TFMain.h"
#include "app/TFrmAbout.h"
#include "security/Services.h"
#include "security/TFrmChangePWD.h"
#include "security/TFrmLogin.h"
#include "security/TFrmSysEvent.h"
#include "security/TFrmUser.h"
#include "security/TFrmUserRight.h"

namespace qm {

void RegisterAppWindows(TFMain& main)
{
    main.setWindowFactory(QStringLiteral("Action20"), [](Services&, QWidget* parent) -> QWidget* {
        return new TFrmAbout(parent);
    });
    main.setWindowFactory(QStringLiteral("Act_SysLog"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmSysEvent(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_ChangePWD"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmChangePWD(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_User"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmUser(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_UserRight"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmUserRight(s, parent);
    });
    // The user window opens the rights window too ("权限分配").
    main.setWindowFinder(QStringLiteral("Act_User"), [](QWidget* owner) -> QWidget* { return TFrmUser::find(owner); });
    main.setWindowFinder(QStringLiteral("Act_UserRight"),
                         [](QWidget* owner) -> QWidget* { return TFrmUserRight::find(owner); });
}

bool RunLogin(TFMain& main, Services& services)
{
    TFrmLogin login(services, &main);
    if (login.exec() != QDialog::Accepted || !login.loggedIn())
        return false;
    main.applyLogin(login.effects());
    return true;
}

void OpenNoteWindowAtStart(TFMain& main, bool newNote)
{
    // The note window is not part of the program yet.
    Q_UNUSED(main);
    Q_UNUSED(newNote);
}

} // namespace qm

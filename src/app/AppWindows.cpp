#include "app/AppWindows.h"

#include "app/TFMain.h"
#include "app/TFrmAbout.h"
#include "notes/TFSaleXSD.h"
#include "notes/TFrmGoodsOrderInfo.h"
#include "security/Services.h"
#include "security/TFrmChangePWD.h"
#include "security/TFrmLogin.h"
#include "security/TFrmSysEvent.h"
#include "security/TFrmUser.h"
#include "security/TFrmUserRight.h"

#include <QTimer>

namespace qm {

namespace {
// Set on the main window while the note window it opens next starts a new note.
const char* const kNewNoteAtStart = "quillmarkNewNoteAtStart";
} // namespace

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
    main.setWindowFactory(QStringLiteral("Act_Sales"), [](Services& s, QWidget* parent) -> QWidget* {
        auto* window = new TFSaleXSD(s, parent);
        // Opened at start with a new note (setting 1071 = "1").
        if (parent && parent->property(kNewNoteAtStart).toBool()) {
            parent->setProperty(kNewNoteAtStart, false);
            QTimer::singleShot(0, window, [window] { window->newNote(); });
        }
        return window;
    });
    main.setWindowFactory(QStringLiteral("Act_SalesParam"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmGoodsOrderInfo(s, parent);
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
    main.setProperty(kNewNoteAtStart, newNote);
    main.runCommand(QStringLiteral("Act_Sales"));
}

} // namespace qm

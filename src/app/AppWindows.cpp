#include "app/AppWindows.h"

#include "app/TFMain.h"
#include "app/TFrmAbout.h"
#include "security/Services.h"

namespace qm {

void RegisterAppWindows(TFMain& main)
{
    main.setWindowFactory(QStringLiteral("Action20"), [](Services&, QWidget* parent) -> QWidget* {
        return new TFrmAbout(parent);
    });
}

bool RunLogin(TFMain& main, Services& services)
{
    Q_UNUSED(services);
    main.applyLogin();
    return true;
}

void OpenNoteWindowAtStart(TFMain& main, bool newNote)
{
    // The note window is not part of the program yet.
    Q_UNUSED(main);
    Q_UNUSED(newNote);
}

} // namespace qm

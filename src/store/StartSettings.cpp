#include "store/StartSettings.h"

#include "store/SessionSettings.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

namespace qm {

UpdateCheckSettings UpdateCheckSettings::load(const Settings& settings)
{
    UpdateCheckSettings s;
    s.enabled = SettingValue::isOn(settings.text(1128));
    s.server = settings.text(1146);
    s.port = settings.text(1147);
    s.defaultServer = settings.text(1200);
    s.firstReachHost = settings.text(1201);
    s.secondReachHost = settings.text(1202);
    return s;
}

AfterLoginSettings AfterLoginSettings::fromSession(const SessionSettings& session)
{
    AfterLoginSettings s;
    s.syncClock = session.isOn(1124);
    s.timeServer = session.value(1125);
    const QString window = session.value(1071);
    if (window == QLatin1String("1"))
        s.noteWindow = NoteWindow::WithNewNote;
    else if (window == QLatin1String("2"))
        s.noteWindow = NoteWindow::Open;
    return s;
}

} // namespace qm

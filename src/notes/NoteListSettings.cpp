#include "notes/NoteListSettings.h"

#include "store/SessionSettings.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

namespace qm {

NoteListSettings NoteListSettings::fromSession(const SessionSettings& session)
{
    NoteListSettings s;
    s.period = DefaultListPeriod(session.value(1159));
    s.hidePaid = session.isOn(1083);
    s.hideSigned = session.isOn(1084);
    s.hidePrinted = session.isOn(1085);
    return s;
}

namespace {

QColor colorOf(const Settings& settings, int id)
{
    try {
        const SettingValue::ColorParts parts = SettingValue::colorParts(SettingValue::toColor(settings.text(id)));
        // A system colour is whatever the grid draws with anyway.
        if (parts.system)
            return {};
        return QColor(parts.red, parts.green, parts.blue);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

NoteListColors NoteListColors::load(const Settings& settings)
{
    NoteListColors c;
    c.enabled = SettingValue::isOn(settings.text(1101));
    c.printed = {colorOf(settings, 1093), colorOf(settings, 1097)};
    c.signedBack = {colorOf(settings, 1094), colorOf(settings, 1098)};
    c.paid = {colorOf(settings, 1095), colorOf(settings, 1099)};
    c.voided = {colorOf(settings, 1096), colorOf(settings, 1100)};
    return c;
}

} // namespace qm

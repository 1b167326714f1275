/*
 * Copies the number masks and the required-label style out of the session's settings, by setting
 * ID.
 */
#include "store/DisplaySettings.h"

#include "store/DbError.h"
#include "store/SessionSettings.h"

namespace qm {

DisplayFormats DisplayFormats::fromSession(const SessionSettings& session)
{
    DisplayFormats f;
    f.quantity = session.value(1161);
    f.price = session.value(1162);
    f.money = session.value(1163);
    f.unitWeight = session.value(1164);
    f.weight = session.value(1165);
    return f;
}

KeyFieldStyle KeyFieldStyle::fromSession(const SessionSettings& session)
{
    KeyFieldStyle s;
    s.font = SettingValue::toFontStyle(session.value(1126));
    // A colour text that does not convert leaves color empty, and the label keeps its own colour;
    // the load does not fail.
    try {
        s.color = SettingValue::toColor(session.value(1127));
    } catch (const ConversionError&) {
    }
    return s;
}

} // namespace qm

#include "store/SessionSettings.h"

#include "store/SettingValue.h"
#include "store/Settings.h"

namespace qm {

const QList<int>& SessionSettings::heldIds()
{
    static const QList<int> ids = {1011, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1041, 1068, 1069, 1070,
                                   1071, 1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080, 1082, 1083, 1084, 1085,
                                   1124, 1125, 1126, 1127, 1156, 1157, 1158, 1159, 1161, 1162, 1163, 1164, 1165,
                                   1189};
    return ids;
}

bool SessionSettings::holds(int id)
{
    return heldIds().contains(id);
}

void SessionSettings::load(const Settings& settings)
{
    const QMap<int, QString> rows = settings.all();
    m_values.clear();
    for (int id : heldIds())
        m_values.insert(id, rows.value(id));
}

QString SessionSettings::value(int id) const
{
    return m_values.value(id);
}

bool SessionSettings::isOn(int id) const
{
    return SettingValue::isOn(value(id));
}

int SessionSettings::integer(int id, int fallback) const
{
    return SettingValue::toInt(value(id), fallback);
}

void SessionSettings::refresh(int id, const QString& text)
{
    if (holds(id))
        m_values.insert(id, text);
}

} // namespace qm

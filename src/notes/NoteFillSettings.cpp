#include "notes/NoteFillSettings.h"

#include "store/SessionSettings.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

#include <QMap>

namespace qm {

NoteFillSettings NoteFillSettings::load(const Settings& settings, const SessionSettings& session)
{
    const QMap<int, QString> rows = settings.all();
    const auto on = [&](int id) { return SettingValue::isOn(rows.value(id)); };

    NoteFillSettings s;
    s.priceSource = session.integer(1011, 0);
    s.salesmanSource = SettingValue::toInt(rows.value(1091), 0);
    s.remarkSource = SettingValue::toInt(rows.value(1092), 0);
    s.productScope = SettingValue::toInt(rows.value(1160), 1);
    s.defaultQuantity = rows.value(1072);

    s.rememberCarNumber = on(1102);
    s.rememberSalesman = on(1103);
    s.rememberCustomer = on(1104);
    s.rememberProduct = on(1105);
    s.rememberColor = on(1106);
    s.rememberPayment = on(1107);
    s.rememberCarrier = on(1108);
    s.rememberUnit = on(1109);
    s.rememberDriver = on(1176);
    s.updateCustomer = on(1065);
    return s;
}

} // namespace qm

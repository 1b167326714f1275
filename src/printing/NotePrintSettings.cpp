#include "printing/NotePrintSettings.h"

#include "store/SessionSettings.h"
#include "store/SettingValue.h"

namespace qm {

NotePrintSettings NotePrintSettings::fromSession(const SessionSettings& session)
{
    NotePrintSettings s;
    s.choosePrinter = session.isOn(1068);
    s.fixedPrinter = session.isOn(1069);
    s.printerPosition = session.integer(1070, 0);
    s.markPrinted = session.isOn(1189);
    s.messageAfterPrint = session.value(1041) == QLatin1String("2");
    s.hidePrices = session.isOn(1080);
    s.hideMaker = session.isOn(1158);
    switch (SettingValue::toInt(session.value(1026).trimmed(), 2)) {
    case 0: s.legendAlignment = LegendAlignment::Centred; break;
    case 1: s.legendAlignment = LegendAlignment::Spread; break;
    default: break;
    }
    return s;
}

} // namespace qm

#pragma once

#include <QString>

namespace qm {

class Settings;
class SessionSettings;

// The options that decide how a note is filled from the master data and
// which typed values become master data.
struct NoteFillSettings {
    int priceSource = 0;     // 1011: 0 unified price, 1 customer's last, 2 anybody's last, 3 quotation
    int salesmanSource = 0;  // 1091: 0 customer's ywgd, 1 customer's last note, 2 last note
    int remarkSource = 0;    // 1092: 0 unchanged, 1 customer's last note, 2 last note, 3 customer's Memo
    int productScope = 1;    // 1160: 0 customer's products, 1 all, 2 customer's latest note
    QString defaultQuantity; // 1072: the default-quantity box starts with it

    bool rememberCarNumber = false; // 1102
    bool rememberSalesman = false;  // 1103
    bool rememberCustomer = false;  // 1104
    bool rememberProduct = false;   // 1105
    bool rememberColor = false;     // 1106
    bool rememberPayment = false;   // 1107
    bool rememberCarrier = false;   // 1108
    bool rememberUnit = false;      // 1109
    bool rememberDriver = false;    // 1176
    bool updateCustomer = false;    // 1065

    // The price source from the login snapshot, everything else from the
    // settings table as it is now (the editor reads them each time it is shown).
    static NoteFillSettings load(const Settings& settings, const SessionSettings& session);
};

} // namespace qm

#pragma once

#include <QString>
#include <QStringList>

namespace qm {

class Settings;
class SessionSettings;

// The options the note arithmetic and the line checks read.
struct NoteSettings {
    int quantityMode = 0; // 1177: 0 none, 1 weight ÷ unit weight, 2 Countt2 + unit weight × weight
    int weightMode = 0;   // 1178: 0 none, 1 spec, 2 unit weight × qty, 3 spec × qty, 4 spec × qty × unit weight
    int totalMode = 0;    // 1179: see TotalModeCaptions()
    bool roundMoney = false;  // 1183
    bool roundWeight = false; // 1184

    // The masks of DisplayFormats.
    QString quantityFormat;
    QString priceFormat;
    QString moneyFormat;
    QString unitWeightFormat;
    QString weightFormat;

    int maxLines = 0; // 1074; 0 or less: no limit

    // The line checks refuse only on exactly "N".
    bool allowEmptyPrice = true;    // 1167
    bool allowEmptyQuantity = true; // 1168
    bool allowEmptyItemName = true; // 1169

    bool sumQuantity = false;   // 1170
    bool sumUnitWeight = false; // 1171
    bool sumWeight = false;     // 1172
    bool sumMoney = false;      // 1173
    bool sumCost = false;       // 1174
    bool sumProfit = false;     // 1175

    // Modes, rounding, checks and footers from the settings table as they are
    // now (the editor reads them each time it is shown); the formats and the
    // line maximum from the login snapshot.
    static NoteSettings load(const Settings& settings, const SessionSettings& session);

    // The display format of a header or line column ("" for columns shown as they are):
    // money for Total, fYFMoney, fYHMoney, fYSMoney, fWSMoney, money, cb, lr; unit price
    // for price and cbj; quantity for countt; UnitWeight and Weight their own.
    QString displayFormat(const QString& column) const;
};

// The captions of the total modes 0 … 12, in mode order.
const QStringList& TotalModeCaptions();

} // namespace qm

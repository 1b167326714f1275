/*
 * Builds NoteSettings from the settings table and the login session snapshot, maps a column name
 * to its display mask, and holds the captions of the total modes. load reads every row of the
 * table once and then looks each option up by its id.
 */
#include "notes/NoteSettings.h"

#include "store/DisplaySettings.h"
#include "store/SessionSettings.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

#include <QMap>

namespace qm {

NoteSettings NoteSettings::load(const Settings& settings, const SessionSettings& session)
{
    // One read of the whole table; an id with no row gives an empty string through QMap::value,
    // and each reader below sees it as such.
    const QMap<int, QString> rows = settings.all();
    const auto on = [&](int id) { return SettingValue::isOn(rows.value(id)); };
    // Only the exact text "N" refuses. A missing row, "n" or any other text leaves the option on:
    // with no row 1167, "" != "N", so allowEmptyPrice is true.
    const auto notNo = [&](int id) { return rows.value(id) != QLatin1String("N"); };

    NoteSettings s;
    s.quantityMode = SettingValue::toInt(rows.value(1177), 0);
    s.weightMode = SettingValue::toInt(rows.value(1178), 0);
    s.totalMode = SettingValue::toInt(rows.value(1179), 0);
    s.roundMoney = on(1183);
    s.roundWeight = on(1184);

    const DisplayFormats formats = DisplayFormats::fromSession(session);
    s.quantityFormat = formats.quantity;
    s.priceFormat = formats.price;
    s.moneyFormat = formats.money;
    s.unitWeightFormat = formats.unitWeight;
    s.weightFormat = formats.weight;
    // The line maximum comes from the session snapshot, like the formats, not from the table.
    s.maxLines = session.integer(1074, 0);

    s.allowEmptyPrice = notNo(1167);
    s.allowEmptyQuantity = notNo(1168);
    s.allowEmptyItemName = notNo(1169);

    s.sumQuantity = on(1170);
    s.sumUnitWeight = on(1171);
    s.sumWeight = on(1172);
    s.sumMoney = on(1173);
    s.sumCost = on(1174);
    s.sumProfit = on(1175);
    return s;
}

QString NoteSettings::displayFormat(const QString& column) const
{
    // Compares whole names without case, so "TOTAL" takes the money mask and "UnitWeight" never
    // matches "Weight".
    const auto in = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    if (in({"Total", "fYFMoney", "fYHMoney", "fYSMoney", "fWSMoney", "money", "cb", "lr"}))
        return moneyFormat;
    if (in({"price", "cbj"}))
        return priceFormat;
    if (in({"countt"}))
        return quantityFormat;
    if (in({"UnitWeight"}))
        return unitWeightFormat;
    if (in({"Weight"}))
        return weightFormat;
    return QString();
}

const QStringList& TotalModeCaptions()
{
    // Built once on first call; a caption's index is its mode number, so
    // TotalModeCaptions()[totalMode] is the caption of that mode for 0 … 12.
    static const QStringList captions = {
        QStringLiteral("0.不进行自动计算"),
        QStringLiteral("1.数量×单价×折扣"),
        QStringLiteral("2.重量×单价×折扣"),
        QStringLiteral("3.重量×单价×折扣×单重"),
        QStringLiteral("4.数量×重量×单价×折扣"),
        QStringLiteral("5.数量×单价＋折扣"),
        QStringLiteral("6.数量×单价－折扣"),
        QStringLiteral("7.重量×单价＋折扣"),
        QStringLiteral("8.重量×单价－折扣"),
        QStringLiteral("9.重量×单价×单重＋折扣"),
        QStringLiteral("10.重量×单价×单重－折扣"),
        QStringLiteral("11.数量×重量×单价＋折扣"),
        QStringLiteral("12.数量×重量×单价－折扣"),
    };
    return captions;
}

} // namespace qm

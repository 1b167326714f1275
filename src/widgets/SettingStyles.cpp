/*
 * Turns stored settings into widget appearance: colour values into QColor, key-field label fonts,
 * and display and footer masks on grid columns. Colours go from text to a 32-bit value and through
 * colorOf, which sends system colours to the application palette and the rest to plain RGB.
 * ApplyGridFormats matches columns by fixed field names and leaves the columns a grid lacks alone.
 */
#include "widgets/SettingStyles.h"

#include "store/DisplaySettings.h"
#include "store/SessionSettings.h"
#include "store/SettingValue.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace qm {

namespace {

// The few system colour indexes the settings use, by their palette role.
QColor systemColor(int index)
{
    // The palette is read at each call, so a later palette change shows on the next lookup.
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 5: return palette.color(QPalette::Base);        // window background
    case 8: return palette.color(QPalette::Text);        // window text
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);
    case 18: return palette.color(QPalette::ButtonText);
    // Any index not listed falls back to the window text colour.
    default: return palette.color(QPalette::WindowText);
    }
}

QColor colorOf(quint32 value)
{
    const SettingValue::ColorParts parts = SettingValue::colorParts(value);
    if (parts.system)
        return systemColor(parts.systemIndex);
    return QColor(parts.red, parts.green, parts.blue);
}

} // namespace

QColor ColorFromSetting(const QString& text, const QColor& fallback)
{
    const QString t = text.trimmed();
    quint32 value = 0;
    // A text starting with '$' goes to SettingValue::toColor; any exception it throws means the
    // text is not a colour, and the fallback is returned.
    if (t.startsWith(QLatin1Char('$'))) {
        try {
            value = SettingValue::toColor(t);
        } catch (...) {
            return fallback;
        }
    } else {
        bool ok = false;
        // Decimal text is read as 64-bit and cut to 32 bits, so a stored -1 becomes 0xFFFFFFFF
        // with its bit pattern kept.
        const qint64 n = t.toLongLong(&ok);
        if (!ok)
            return fallback;
        value = static_cast<quint32>(n);
    }
    return colorOf(value);
}

void ApplyKeyFieldStyle(QLabel& label, const SessionSettings& settings)
{
    const KeyFieldStyle style = KeyFieldStyle::fromSession(settings);
    QFont font = label.font();
    font.setBold(style.font.bold);
    font.setItalic(style.font.italic);
    font.setUnderline(style.font.underline);
    label.setFont(font);
    // With no colour set, the invalid QColor leaves the label's palette untouched; the font flags
    // are applied in every case.
    const QColor color = style.color ? colorOf(*style.color) : QColor();
    if (color.isValid()) {
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, color);
        label.setPalette(palette);
    }
}

void ApplyGridFormats(DataGrid& grid, const SessionSettings& settings)
{
    struct Format {
        QString mask;
        bool footer;
        QStringList fields;
    };
    const DisplayFormats masks = DisplayFormats::fromSession(settings);
    // Each entry gives one mask to a list of field names; footer is true for the money, quantity
    // and weight kinds, whose footers take the same mask, while prices and unit weights only
    // format their cells.
    const QList<Format> formats = {
        {masks.price, false, {QStringLiteral("cbj"), QStringLiteral("price"), QStringLiteral("tysj"), QStringLiteral("fprice")}},
        {masks.money, true, {QStringLiteral("total"), QStringLiteral("cbtotal"), QStringLiteral("lrtotal"), QStringLiteral("money"),
                      QStringLiteral("cb"), QStringLiteral("lr"), QStringLiteral("zje"), QStringLiteral("zcb"),
                      QStringLiteral("zlr"), QStringLiteral("销售额"), QStringLiteral("成本额"), QStringLiteral("毛利润"),
                      QStringLiteral("salemoney"), QStringLiteral("总金额"), QStringLiteral("一月"), QStringLiteral("二月"),
                      QStringLiteral("三月"), QStringLiteral("四月"), QStringLiteral("五月"), QStringLiteral("六月"),
                      QStringLiteral("七月"), QStringLiteral("八月"), QStringLiteral("九月"), QStringLiteral("十月"),
                      QStringLiteral("十一月"), QStringLiteral("十二月"), QStringLiteral("fYSK"), QStringLiteral("fWSK"),
                      QStringLiteral("fYHMoney"), QStringLiteral("fYSMoney"), QStringLiteral("fYFMoney"),
                      QStringLiteral("fWSMoney")}},
        {masks.quantity, true, {QStringLiteral("countt"), QStringLiteral("zddsl"), QStringLiteral("数量")}},
        {masks.unitWeight, false, {QStringLiteral("UnitWeight")}},
        {masks.weight, true, {QStringLiteral("Weight")}},
    };
    for (const Format& f : formats) {
        for (const QString& field : f.fields) {
            // A name the grid has no column for is skipped, so one list serves every grid.
            if (!grid.hasColumn(field))
                continue;
            grid.setDisplayMask(field, f.mask);
            if (f.footer)
                grid.setFooterMask(field, f.mask);
        }
    }
}

} // namespace qm

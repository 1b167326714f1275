#include "store/SettingValue.h"

#include "store/DbError.h"

namespace qm::SettingValue {

bool isOn(const QString& text)
{
    return text == QLatin1String("Y");
}

QString fromSwitch(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

int toInt(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("“%1”不是有效的整数值").arg(text));
    return value;
}

int toInt(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool toBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("“%1”不是有效的布尔值").arg(text));
    return number != 0;
}

QString fromBool(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

quint32 toColor(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    quint32 value = 0;
    if (t.startsWith(QLatin1Char('$')) && t.size() > 1 && t.size() <= 9)
        value = t.mid(1).toUInt(&ok, 16);
    if (!ok)
        throw ConversionError(QStringLiteral("“%1”不是有效的颜色值").arg(text));
    return value;
}

QString fromColor(quint32 value)
{
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

ColorParts colorParts(quint32 value)
{
    ColorParts parts;
    if ((value >> 24) == 0xFF) {
        parts.system = true;
        parts.systemIndex = int(value & 0xFF);
        return parts;
    }
    parts.red = int(value & 0xFF);
    parts.green = int((value >> 8) & 0xFF);
    parts.blue = int((value >> 16) & 0xFF);
    return parts;
}

quint32 colorFromRgb(int red, int green, int blue)
{
    return quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16);
}

FontStyle toFontStyle(const QString& text)
{
    FontStyle style;
    style.bold = text.size() > 0 && text.at(0) == QLatin1Char('1');
    style.italic = text.size() > 1 && text.at(1) == QLatin1Char('1');
    style.underline = text.size() > 2 && text.at(2) == QLatin1Char('1');
    return style;
}

QString fromFontStyle(const FontStyle& style)
{
    QString text;
    text += style.bold ? QLatin1Char('1') : QLatin1Char('0');
    text += style.italic ? QLatin1Char('1') : QLatin1Char('0');
    text += style.underline ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

} // namespace qm::SettingValue

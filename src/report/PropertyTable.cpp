#include "report/PropertyTable.h"

#include "report/ReportElement.h"

#include <QJsonArray>

#include <cmath>

namespace qm::report {

namespace {

// Lengths are kept to the micrometre in files: finer digits are noise from
// unit conversions and would only make files differ without a visible change.
double RoundLength(double mm)
{
    return std::round(mm * 1000.0) / 1000.0;
}

QString ColorText(const QColor& c)
{
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

bool ToDouble(const QVariant& v, double* out)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

// An enumerator passed in a QVariant (QVariant::fromValue(HAlign::Spread)).
bool EnumeratorIndex(const QVariant& v, int* out)
{
    const QMetaType type = v.metaType();
    if (!type.flags().testFlag(QMetaType::IsEnumeration))
        return false;
    switch (type.sizeOf()) {
    case 1: *out = *static_cast<const qint8*>(v.constData()); return true;
    case 2: *out = *static_cast<const qint16*>(v.constData()); return true;
    case 4: *out = *static_cast<const qint32*>(v.constData()); return true;
    case 8: *out = int(*static_cast<const qint64*>(v.constData())); return true;
    default: return false;
    }
}

} // namespace

bool PropertySpec::coerce(const QVariant& value, QVariant* canonical) const
{
    switch (type) {
    case PropertyType::Length:
    case PropertyType::Number: {
        double d = 0;
        if (!ToDouble(value, &d))
            return false;
        *canonical = d;
        return true;
    }
    case PropertyType::Integer: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || d != std::floor(d) || std::abs(d) > 2147483647.0)
            return false;
        *canonical = int(d);
        return true;
    }
    case PropertyType::Boolean:
        if (value.typeId() == QMetaType::Bool) {
            *canonical = value.toBool();
            return true;
        }
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            if (t == u"true" || t == u"1" || t == u"y") {
                *canonical = true;
                return true;
            }
            if (t == u"false" || t == u"0" || t == u"n" || t.isEmpty()) {
                *canonical = false;
                return true;
            }
            return false;
        }
        if (value.canConvert<int>()) {
            *canonical = value.toInt() != 0;
            return true;
        }
        return false;
    case PropertyType::Text:
        if (!value.isNull() && !value.canConvert<QString>())
            return false;
        *canonical = value.toString();
        return true;
    case PropertyType::Color: {
        QColor c;
        if (value.typeId() == QMetaType::QColor)
            c = value.value<QColor>();
        else if (value.typeId() == QMetaType::QString)
            c = QColor(value.toString());
        if (!c.isValid())
            return false;
        *canonical = c;
        return true;
    }
    case PropertyType::Bytes:
        if (!value.isNull() && !value.canConvert<QByteArray>())
            return false;
        *canonical = value.toByteArray();
        return true;
    case PropertyType::StringList:
        if (!value.isNull() && !value.canConvert<QStringList>())
            return false;
        *canonical = value.toStringList();
        return true;
    case PropertyType::Enum: {
        int index = -1;
        if (value.typeId() == QMetaType::QString)
            index = int(enumWords.indexOf(value.toString()));
        else if (!EnumeratorIndex(value, &index) && value.canConvert<int>())
            index = value.toInt();
        if (index < 0 || index >= enumWords.size())
            return false;
        *canonical = index;
        return true;
    }
    }
    return false;
}

QVariant PropertySpec::read(const ReportElement& element) const
{
    const QVariant raw = getRaw(element);
    if (type == PropertyType::Enum)
        return enumWords.value(raw.toInt());
    return raw;
}

bool PropertySpec::write(ReportElement& element, const QVariant& value) const
{
    QVariant canonical;
    if (readOnly)
        return false;
    if (!coerce(value, &canonical))
        return false;
    setRaw(element, canonical);
    return true;
}

bool PropertySpec::isDefault(const ReportElement& element) const
{
    const QVariant raw = getRaw(element);
    switch (type) {
    case PropertyType::Length:
        return RoundLength(raw.toDouble()) == RoundLength(defaultValue.toDouble());
    case PropertyType::Number:
        return raw.toDouble() == defaultValue.toDouble();
    case PropertyType::Color:
        return raw.value<QColor>().rgba() == defaultValue.value<QColor>().rgba();
    default:
        return raw == defaultValue;
    }
}

QJsonValue PropertySpec::toJson(const ReportElement& element) const
{
    const QVariant raw = getRaw(element);
    switch (type) {
    case PropertyType::Length:
        return RoundLength(raw.toDouble());
    case PropertyType::Number:
        return raw.toDouble();
    case PropertyType::Integer:
        return raw.toInt();
    case PropertyType::Boolean:
        return raw.toBool();
    case PropertyType::Text:
        return raw.toString();
    case PropertyType::Color:
        return ColorText(raw.value<QColor>());
    case PropertyType::Bytes:
        return QString::fromLatin1(raw.toByteArray().toBase64());
    case PropertyType::StringList:
        return QJsonArray::fromStringList(raw.toStringList());
    case PropertyType::Enum:
        return enumWords.value(raw.toInt());
    }
    return {};
}

bool PropertySpec::fromJson(ReportElement& element, const QJsonValue& json) const
{
    switch (type) {
    case PropertyType::Length:
    case PropertyType::Number:
    case PropertyType::Integer:
        if (!json.isDouble())
            return false;
        break;
    case PropertyType::Boolean:
        if (!json.isBool())
            return false;
        break;
    case PropertyType::Text:
    case PropertyType::Color:
    case PropertyType::Enum:
        if (!json.isString())
            return false;
        break;
    case PropertyType::Bytes: {
        if (!json.isString())
            return false;
        auto decoded = QByteArray::fromBase64Encoding(json.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        setRaw(element, *decoded);
        return true;
    }
    case PropertyType::StringList: {
        if (!json.isArray())
            return false;
        QStringList list;
        for (const QJsonValue& item : json.toArray()) {
            if (!item.isString())
                return false;
            list.append(item.toString());
        }
        setRaw(element, list);
        return true;
    }
    }
    QVariant canonical;
    if (!coerce(json.toVariant(), &canonical))
        return false;
    setRaw(element, canonical);
    return true;
}

void PropertyTable::append(PropertySpec spec)
{
    m_index.insert(spec.name, m_specs.size());
    m_specs.append(std::move(spec));
}

const PropertySpec* PropertyTable::find(const QString& name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.cend() ? nullptr : &m_specs[*it];
}

QStringList PropertyTable::names() const
{
    QStringList result;
    for (const PropertySpec& spec : m_specs)
        result.append(spec.name);
    return result;
}

} // namespace qm::report

#include "report/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qm::report {

namespace {

QString Quoted(const QString& text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': result += QLatin1String("\\\""); break;
        case '\\': result += QLatin1String("\\\\"); break;
        case '\n': result += QLatin1String("\\n"); break;
        case '\r': result += QLatin1String("\\r"); break;
        case '\t': result += QLatin1String("\\t"); break;
        case '\b': result += QLatin1String("\\b"); break;
        case '\f': result += QLatin1String("\\f"); break;
        default:
            if (c.unicode() < 0x20)
                result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                result += c;
        }
    }
    result += u'"';
    return result;
}

QString NumberText(double d)
{
    if (!std::isfinite(d))
        return QStringLiteral("null");
    if (d == std::floor(d) && std::abs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

bool IsPlain(const QJsonValue& v)
{
    return !v.isArray() && !v.isObject();
}

QString PlainText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return NumberText(v.toDouble());
    case QJsonValue::String: return Quoted(v.toString());
    default: return QStringLiteral("null");
    }
}

} // namespace

void JsonWriter::newLine()
{
    m_out += u'\n';
    m_out += QString(m_levels.size() * 2, u' ');
}

void JsonWriter::startValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.isEmpty())
        return;
    Level& level = m_levels.last();
    if (level.count++ > 0)
        m_out += u',';
    newLine();
}

void JsonWriter::beginObject()
{
    startValue();
    m_out += u'{';
    m_levels.append({true, 0});
}

void JsonWriter::endObject()
{
    const Level level = m_levels.takeLast();
    if (level.count > 0)
        newLine();
    m_out += u'}';
}

void JsonWriter::beginArray()
{
    startValue();
    m_out += u'[';
    m_levels.append({false, 0});
}

void JsonWriter::endArray()
{
    endObject(); // same layout
    m_out.back() = u']';
}

void JsonWriter::key(const QString& name)
{
    Level& level = m_levels.last();
    if (level.count++ > 0)
        m_out += u',';
    newLine();
    m_out += Quoted(name);
    m_out += QLatin1String(": ");
    m_afterKey = true;
}

void JsonWriter::value(const QJsonValue& v)
{
    if (v.isObject()) {
        const QJsonObject object = v.toObject();
        beginObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            key(it.key());
            value(it.value());
        }
        endObject();
        return;
    }
    if (v.isArray()) {
        const QJsonArray array = v.toArray();
        if (std::all_of(array.begin(), array.end(), [](const QJsonValue& item) { return IsPlain(item); })) {
            startValue();
            QStringList items;
            for (const QJsonValue& item : array)
                items.append(PlainText(item));
            m_out += u'[' + items.join(QLatin1String(", ")) + u']';
            return;
        }
        beginArray();
        for (const QJsonValue& item : array)
            value(item);
        endArray();
        return;
    }
    startValue();
    m_out += PlainText(v);
}

QByteArray JsonWriter::data() const
{
    return (m_out + u'\n').toUtf8();
}

} // namespace qm::report

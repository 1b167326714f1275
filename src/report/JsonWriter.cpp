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
    out_ += u'\n';
    out_ += QString(levels_.size() * 2, u' ');
}

void JsonWriter::startValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.isEmpty())
        return;
    Level& level = levels_.last();
    if (level.count++ > 0)
        out_ += u',';
    newLine();
}

void JsonWriter::beginObject()
{
    startValue();
    out_ += u'{';
    levels_.append({true, 0});
}

void JsonWriter::endObject()
{
    const Level level = levels_.takeLast();
    if (level.count > 0)
        newLine();
    out_ += u'}';
}

void JsonWriter::beginArray()
{
    startValue();
    out_ += u'[';
    levels_.append({false, 0});
}

void JsonWriter::endArray()
{
    endObject(); // same layout
    out_.back() = u']';
}

void JsonWriter::key(const QString& name)
{
    Level& level = levels_.last();
    if (level.count++ > 0)
        out_ += u',';
    newLine();
    out_ += Quoted(name);
    out_ += QLatin1String(": ");
    afterKey_ = true;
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
            out_ += u'[' + items.join(QLatin1String(", ")) + u']';
            return;
        }
        beginArray();
        for (const QJsonValue& item : array)
            value(item);
        endArray();
        return;
    }
    startValue();
    out_ += PlainText(v);
}

QByteArray JsonWriter::data() const
{
    return (out_ + u'\n').toUtf8();
}

} // namespace qm::report

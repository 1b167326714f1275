#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace qm::report {

// Writes JSON with keys in the order they are given (QJsonDocument sorts
// them), two-space indentation, one key per line, arrays of plain values on
// one line and text as UTF-8 rather than \u escapes, so template files diff
// line by line and Chinese stays readable.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(const QString& name);
    // Any JSON value; nested objects are written with their keys sorted.
    void value(const QJsonValue& value);

    // The text written so far, ending in a line feed.
    QByteArray data() const;

private:
    void startValue();
    void newLine();

    struct Level {
        bool isObject = false;
        int count = 0;
    };
    QList<Level> m_levels;
    QString m_out;
    bool m_afterKey = false;
};

} // namespace qm::report

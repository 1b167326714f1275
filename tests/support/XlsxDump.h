#pragma once

#include <QHash>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qm::test {

// The first sheet of a workbook as an independent reader (Python's zipfile
// and XML, support/xlsx_dump.py) sees it.
struct XlsxDump {
    struct Cell {
        QString type; // "n" number, "s" text, "b" boolean, "blank"
        QString value;
        QString align; // "center" or empty
        QString format; // "" General, an own format's code, "builtin:N"
    };
    QString error; // set when the file could not be read
    QStringList sheets;
    QHash<QString, Cell> cells; // by reference, "A1"
    QStringList merges;         // "A1:D1"
    QMap<int, double> widths;   // by column number from 1

    Cell cell(const QString& ref) const { return cells.value(ref); }
    QString text(const QString& ref) const { return cells.value(ref).value; }
    // The rows that hold a cell, as "A1" references' numbers.
    int lastRow() const
    {
        int last = 0;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            QString digits = it.key();
            digits.remove(QRegularExpression(QStringLiteral("^[A-Z]+")));
            last = qMax(last, digits.toInt());
        }
        return last;
    }
};

inline XlsxDump ReadXlsx(const QString& path)
{
    XlsxDump dump;
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(QM_XLSX_DUMP), path});
    p.waitForFinished(120000);
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitCode() != 0) {
        dump.error = QString::fromUtf8(p.readAllStandardError());
        return dump;
    }
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    for (const auto& s : o.value(QStringLiteral("sheets")).toArray())
        dump.sheets << s.toString();
    const QJsonObject cells = o.value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        dump.cells.insert(it.key(), {c.value(QStringLiteral("type")).toString(), c.value(QStringLiteral("value")).toString(),
                                     c.value(QStringLiteral("align")).toString(),
                                     c.value(QStringLiteral("format")).toString()});
    }
    for (const auto& m : o.value(QStringLiteral("merges")).toArray())
        dump.merges << m.toString();
    const QJsonObject widths = o.value(QStringLiteral("widths")).toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        dump.widths.insert(it.key().toInt(), it.value().toDouble());
    return dump;
}

} // namespace qm::test

#include "core/CsvField.h"

namespace qm {

namespace {

bool LooksLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first != u'=' && first != u'+' && first != u'-' && first != u'@' && first != u'\t' && first != u'\r')
        return false;
    // "-12.5" and "+3" are figures, written as they are.
    bool number = false;
    text.toDouble(&number);
    return !number;
}

} // namespace

QString CsvField(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (LooksLikeFormula(t))
        t.prepend(u'\'');
    if (t.contains(u',') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r') || t.startsWith(u' ')
        || t.endsWith(u' ')) {
        t.replace(QLatin1String("\""), QLatin1String("\"\""));
        return u'"' + t + u'"';
    }
    return t;
}

} // namespace qm

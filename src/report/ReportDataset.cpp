#include "report/ReportDataset.h"

namespace qm::report {

bool ReportDataset::seek(int row)
{
    const int count = rowCount();
    if (row < 0) {
        m_position = -1;
        return false;
    }
    if (row >= count) {
        m_position = count;
        return false;
    }
    m_position = row;
    return true;
}

int ReportDataset::fieldIndex(const QString& field) const
{
    const QString key = field.toCaseFolded();
    auto it = m_index.constFind(key);
    if (it != m_index.cend())
        return *it;
    const QStringList fields = fieldNames();
    int found = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    // Drivers name a joined column "bz" where the select list said "B.bz";
    // a template asking for the alias finds the plain name when only one
    // column has it (two "bz" columns cannot tell which is meant).
    if (found < 0) {
        const int dot = field.lastIndexOf(u'.');
        if (dot > 0) {
            const QString bare = field.mid(dot + 1);
            for (int i = 0; i < fields.size(); ++i) {
                if (fields[i].compare(bare, Qt::CaseInsensitive) != 0)
                    continue;
                if (found >= 0) {
                    found = -1;
                    break;
                }
                found = i;
            }
        }
    }
    m_index.insert(key, found);
    return found;
}

QVariant ReportDataset::value(const QString& field) const
{
    if (atEnd())
        return {};
    const int index = fieldIndex(field);
    return index < 0 ? QVariant() : valueAt(m_position, index);
}

QByteArray ReportDataset::blob(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return {};
    return v.toByteArray();
}

MemoryDataset::MemoryDataset(const QString& name, const QStringList& fields, const QList<QVariantList>& rows)
    : ReportDataset(name), m_fields(fields), m_rows(rows)
{
}

MemoryDataset MemoryDataset::fromMaps(const QString& name, const QList<QVariantMap>& rows)
{
    QStringList fields;
    for (const QVariantMap& row : rows)
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (!fields.contains(it.key()))
                fields.append(it.key());
    MemoryDataset result(name, fields);
    for (const QVariantMap& row : rows) {
        QVariantList values;
        values.reserve(fields.size());
        for (const QString& f : fields)
            values.append(row.value(f));
        result.appendRow(values);
    }
    return result;
}

void MemoryDataset::appendRow(const QVariantList& row)
{
    m_rows.append(row);
}

QVariant MemoryDataset::valueAt(int row, int fieldIndex) const
{
    const QVariantList& values = m_rows[row];
    return fieldIndex < values.size() ? values[fieldIndex] : QVariant();
}

} // namespace qm::report

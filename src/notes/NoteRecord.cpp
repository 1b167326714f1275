#include "notes/NoteRecord.h"

namespace qm {

NoteRecord::NoteRecord(const QStringList* columns, const QStringList* numericColumns)
    : m_columns(columns), m_numeric(numericColumns), m_values(columns->size())
{
}

namespace {

// Column names are ASCII: names of another length never match, and checking
// that first spares the case-insensitive comparison of nearly every column
// (every field read or written looks its column up by name).
bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

int NoteRecord::indexOf(const QString& column) const
{
    for (int i = 0; i < m_columns->size(); ++i) {
        if (sameName(m_columns->at(i), column))
            return i;
    }
    return -1;
}

bool NoteRecord::isNumeric(const QString& column) const
{
    for (const QString& name : *m_numeric) {
        if (sameName(name, column))
            return true;
    }
    return false;
}

QString NoteRecord::columnName(const QString& column) const
{
    const int i = indexOf(column);
    return i < 0 ? QString() : m_columns->at(i);
}

QVariant NoteRecord::value(const QString& column) const
{
    const int i = indexOf(column);
    return i < 0 ? QVariant() : m_values.at(i);
}

double NoteRecord::number(const QString& column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

QString NoteRecord::text(const QString& column) const
{
    return value(column).toString();
}

bool NoteRecord::isEmpty(const QString& column) const
{
    const QVariant v = value(column);
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool NoteRecord::setRaw(const QString& column, const QVariant& value)
{
    const int i = indexOf(column);
    if (i < 0)
        return false;
    if (!isNumeric(column) || value.isNull()) {
        m_values[i] = value;
        return true;
    }
    if (value.typeId() == QMetaType::QString) {
        // What a cell editor hands over: blank means empty, anything else must read as a number.
        const QString typed = value.toString().trimmed();
        if (typed.isEmpty()) {
            m_values[i] = QVariant();
            return true;
        }
        bool ok = false;
        const double d = typed.toDouble(&ok);
        if (!ok)
            return false;
        m_values[i] = d;
        return true;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return false;
    // The counter stays a whole number; everything else is an 8-byte float.
    if (m_columns->at(i) == QLatin1String("sid"))
        m_values[i] = value.toLongLong();
    else
        m_values[i] = d;
    return true;
}

NoteHeader::NoteHeader() : NoteRecord(&columnNames(), &numericColumnNames()) {}

const QStringList& NoteHeader::columnNames()
{
    static const QStringList names = {
        QStringLiteral("code"),       QStringLiteral("clientcode"), QStringLiteral("clientname"),
        QStringLiteral("tel"),        QStringLiteral("address"),    QStringLiteral("contactman"),
        QStringLiteral("orderdate"),  QStringLiteral("payment"),    QStringLiteral("handman"),
        QStringLiteral("username"),   QStringLiteral("makedate"),   QStringLiteral("postname"),
        QStringLiteral("CarNumber"),  QStringLiteral("Driver"),     QStringLiteral("ExpressNo"),
        QStringLiteral("ContractNo"), QStringLiteral("bz"),         QStringLiteral("dy"),
        QStringLiteral("dyman"),      QStringLiteral("dyrq"),       QStringLiteral("sh"),
        QStringLiteral("shman"),      QStringLiteral("shrq"),       QStringLiteral("SignClient"),
        QStringLiteral("sk"),         QStringLiteral("skman"),      QStringLiteral("skrq"),
        QStringLiteral("zf"),         QStringLiteral("zfman"),      QStringLiteral("zfrq"),
        QStringLiteral("Total"),      QStringLiteral("cbtotal"),    QStringLiteral("lrtotal"),
        QStringLiteral("fYHMoney"),   QStringLiteral("fYFMoney"),   QStringLiteral("fYSMoney"),
        QStringLiteral("fWSMoney"),   QStringLiteral("fYSK"),       QStringLiteral("fWSK"),
        QStringLiteral("sid"),
    };
    return names;
}

const QStringList& NoteHeader::numericColumnNames()
{
    static const QStringList names = {
        QStringLiteral("Total"),    QStringLiteral("cbtotal"),  QStringLiteral("lrtotal"),
        QStringLiteral("fYHMoney"), QStringLiteral("fYFMoney"), QStringLiteral("fYSMoney"),
        QStringLiteral("fWSMoney"), QStringLiteral("fYSK"),     QStringLiteral("fWSK"),
        QStringLiteral("sid"),
    };
    return names;
}

NoteLine::NoteLine() : NoteRecord(&columnNames(), &numericColumnNames()) {}

const QStringList& NoteLine::columnNames()
{
    static const QStringList names = {
        QStringLiteral("mainform"), QStringLiteral("itemcode"),   QStringLiteral("itemname"),
        QStringLiteral("spec"),     QStringLiteral("color"),      QStringLiteral("unit"),
        QStringLiteral("TypeName"), QStringLiteral("countt"),     QStringLiteral("Countt2"),
        QStringLiteral("UnitWeight"), QStringLiteral("Weight"),   QStringLiteral("price"),
        QStringLiteral("zk"),       QStringLiteral("money"),      QStringLiteral("cbj"),
        QStringLiteral("cb"),       QStringLiteral("lr"),         QStringLiteral("OrderNo"),
        QStringLiteral("bz"),       QStringLiteral("Custom1"),    QStringLiteral("Custom2"),
        QStringLiteral("Custom3"),  QStringLiteral("Custom4"),    QStringLiteral("Custom5"),
        QStringLiteral("sid"),
    };
    return names;
}

const QStringList& NoteLine::numericColumnNames()
{
    static const QStringList names = {
        QStringLiteral("countt"), QStringLiteral("Countt2"), QStringLiteral("UnitWeight"),
        QStringLiteral("Weight"), QStringLiteral("price"),   QStringLiteral("zk"),
        QStringLiteral("money"),  QStringLiteral("cbj"),     QStringLiteral("cb"),
        QStringLiteral("lr"),     QStringLiteral("sid"),
    };
    return names;
}

const QStringList& LineGridColumns()
{
    static const QStringList order = {
        QStringLiteral("itemcode"), QStringLiteral("itemname"), QStringLiteral("spec"),     QStringLiteral("color"),
        QStringLiteral("unit"),     QStringLiteral("countt"),   QStringLiteral("price"),    QStringLiteral("zk"),
        QStringLiteral("money"),    QStringLiteral("bz"),       QStringLiteral("OrderNo"),  QStringLiteral("cbj"),
        QStringLiteral("cb"),       QStringLiteral("lr"),       QStringLiteral("TypeName"), QStringLiteral("Custom1"),
        QStringLiteral("Custom2"),  QStringLiteral("Custom3"),  QStringLiteral("Custom4"),  QStringLiteral("Custom5"),
        QStringLiteral("UnitWeight"), QStringLiteral("Weight"), QStringLiteral("Countt2"),
    };
    return order;
}

} // namespace qm

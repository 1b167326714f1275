#pragma once

#include "report/ReportEnums.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace qm::report {

class ReportElement;

enum class PropertyType {
    Length,     // millimetres, written to 0.001 mm
    Number,     // any other real number (font size in points)
    Integer,
    Boolean,
    Text,
    Color,      // "#rrggbb", "#aarrggbb" when not opaque
    Bytes,      // base64 in files
    StringList,
    Enum,       // a word of the enum's list
};

// One named property of an element: its type, its default (never written to
// files) and how to reach the value in the element.
class PropertySpec {
public:
    QString name;
    PropertyType type = PropertyType::Text;
    QVariant defaultValue;      // canonical form (int index for enums)
    QStringList enumWords;      // for PropertyType::Enum
    bool alwaysWritten = false; // names and band heights belong in every file
    bool readOnly = false;      // set by name refuses it; files still carry it

    // Canonical values: double, int, bool, QString, QColor, QByteArray,
    // QStringList, or the enum's int index.
    std::function<QVariant(const ReportElement&)> getRaw;
    std::function<void(ReportElement&, const QVariant&)> setRaw;

    // The value as callers see it: enums as their word, everything else canonical.
    QVariant read(const ReportElement& element) const;
    // Converts a caller's value (an enum may be given as word, index or
    // enumerator) and stores it; false leaves the element unchanged.
    bool write(ReportElement& element, const QVariant& value) const;

    bool isDefault(const ReportElement& element) const;
    QJsonValue toJson(const ReportElement& element) const;
    bool fromJson(ReportElement& element, const QJsonValue& json) const;

    // The canonical form of a caller's value; false when it does not convert.
    bool coerce(const QVariant& value, QVariant* canonical) const;
};

// The ordered list of an element class's properties; the order is the order
// of keys in files.
class PropertyTable {
public:
    void append(PropertySpec spec);
    const PropertySpec* find(const QString& name) const;
    const QList<PropertySpec>& specs() const { return m_specs; }
    QStringList names() const;
    void markLastAlwaysWritten() { m_specs.last().alwaysWritten = true; }
    void markLastReadOnly() { m_specs.last().readOnly = true; }

private:
    QList<PropertySpec> m_specs;
    QHash<QString, qsizetype> m_index;
};

// Builds the table of one element class from pointers to its members.
// Members of a base class may be given: they convert to members of Owner.
template <class Owner> class PropertyTableBuilder {
public:
    PropertyTableBuilder& length(const char* name, double Owner::*m, double def = 0)
    {
        return member(name, PropertyType::Length, m, def);
    }
    PropertyTableBuilder& number(const char* name, double Owner::*m, double def)
    {
        return member(name, PropertyType::Number, m, def);
    }
    PropertyTableBuilder& integer(const char* name, int Owner::*m, int def = 0)
    {
        return member(name, PropertyType::Integer, m, def);
    }
    PropertyTableBuilder& boolean(const char* name, bool Owner::*m, bool def = false)
    {
        return member(name, PropertyType::Boolean, m, def);
    }
    PropertyTableBuilder& text(const char* name, QString Owner::*m, const QString& def = {})
    {
        return member(name, PropertyType::Text, m, def);
    }
    PropertyTableBuilder& color(const char* name, QColor Owner::*m, const QColor& def)
    {
        return member(name, PropertyType::Color, m, def);
    }
    PropertyTableBuilder& bytes(const char* name, QByteArray Owner::*m)
    {
        return member(name, PropertyType::Bytes, m, QByteArray());
    }
    PropertyTableBuilder& stringList(const char* name, QStringList Owner::*m)
    {
        return member(name, PropertyType::StringList, m, QStringList());
    }
    template <class E> PropertyTableBuilder& enumeration(const char* name, E Owner::*m, E def)
    {
        PropertySpec spec;
        spec.name = QString::fromLatin1(name);
        spec.type = PropertyType::Enum;
        spec.defaultValue = static_cast<int>(def);
        spec.enumWords = EnumWords<E>::list();
        spec.getRaw = [m](const ReportElement& e) {
            return QVariant(static_cast<int>(static_cast<const Owner&>(e).*m));
        };
        spec.setRaw = [m](ReportElement& e, const QVariant& v) {
            static_cast<Owner&>(e).*m = static_cast<E>(v.toInt());
        };
        m_table.append(std::move(spec));
        return *this;
    }
    // Marks the property added last as written even at its default.
    PropertyTableBuilder& always()
    {
        m_table.markLastAlwaysWritten();
        return *this;
    }

    PropertyTableBuilder& readOnly()
    {
        m_table.markLastReadOnly();
        return *this;
    }

    PropertyTable build() { return std::move(m_table); }

private:
    template <class T, class D>
    PropertyTableBuilder& member(const char* name, PropertyType type, T Owner::*m, const D& def)
    {
        PropertySpec spec;
        spec.name = QString::fromLatin1(name);
        spec.type = type;
        spec.defaultValue = QVariant::fromValue(T(def));
        spec.getRaw = [m](const ReportElement& e) {
            return QVariant::fromValue(static_cast<const Owner&>(e).*m);
        };
        spec.setRaw = [m](ReportElement& e, const QVariant& v) {
            static_cast<Owner&>(e).*m = v.value<T>();
        };
        m_table.append(std::move(spec));
        return *this;
    }

    PropertyTable m_table;
};

} // namespace qm::report

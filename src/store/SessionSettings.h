#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace qm {

class Settings;

// The session's copy of the options that the program consults over and over.
// Filled once after login and refreshed value by value when a parameters
// window saves; another seat's changes show at the next login.
class SessionSettings {
public:
    // The IDs the snapshot holds.
    static const QList<int>& heldIds();
    static bool holds(int id);

    // Reads all held options with one statement; a missing row gives "".
    void load(const Settings& settings);

    // The text of a held option; "" for a missing row or an ID not held.
    QString value(int id) const;
    bool isOn(int id) const;
    int integer(int id, int fallback) const;

    // Keeps a saved value; IDs not held are ignored.
    void refresh(int id, const QString& text);

private:
    QHash<int, QString> m_values;
};

} // namespace qm

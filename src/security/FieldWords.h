#pragma once

#include <QStringList>

namespace qm {

class Database;

// The customisable words of tSysField, by row number from 1 in code order:
// each has its default word, the firm's own word, and whether the field it
// names must be filled in.
class FieldWords {
public:
    // Reads "Select * From tSysField Order By fCode".
    void load(Database& db);

    int count() const { return int(m_defaults.size()); }
    QString defaultWord(int i) const { return m_defaults.value(i - 1); }
    QString customWord(int i) const { return m_customs.value(i - 1); }
    // The firm's word, or the default word while the firm has none.
    QString word(int i) const;
    bool required(int i) const { return m_required.value(i - 1, false); }

private:
    QStringList m_defaults;
    QStringList m_customs;
    QList<bool> m_required;
};

} // namespace qm

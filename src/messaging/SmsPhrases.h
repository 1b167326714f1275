#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qm {

class Database;

// One statement with its bound values.
struct PhraseQuery {
    QString sql;
    QVariantList params;
};

// The phrase library (tSMSPhrase): ready message texts grouped by a free
// type name. Types have no table of their own.
class SmsPhrases {
public:
    explicit SmsPhrases(Database& db) : m_db(db) {}

    // The types in order, for the tree.
    QStringList types();
    bool hasType(const QString& type);

    // The list of the library and the picker: every phrase (type empty), one
    // type's, or those containing `text` (any type). The text column is cut
    // at 500 characters; fID gives the whole text (text()).
    static PhraseQuery listQuery(const QString& type = {});
    static PhraseQuery searchQuery(const QString& text);

    // A new phrase; returns its fID.
    int add(const QString& type, const QString& text, const QString& userCode, const QString& userName,
            const QDateTime& now);
    // Changes a phrase's type and text, with who and when.
    void update(int id, const QString& type, const QString& text, const QString& userCode, const QString& userName,
                const QDateTime& now);
    void remove(int id);
    // Every phrase of `oldName` takes `newName`; returns how many.
    int renameType(const QString& oldName, const QString& newName);

    QString text(int id);
    QString type(int id);

private:
    Database& m_db;
};

} // namespace qm

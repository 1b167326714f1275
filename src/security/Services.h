#pragma once

#include "security/FieldWords.h"
#include "security/OperatorSession.h"
#include "security/Rights.h"
#include "store/SessionSettings.h"

#include <QString>

namespace qm {

class Database;
class DataStore;
class Prompter;

// What the main window offers every window it opens: the databases, the
// operator, the settings snapshot, the field words, the prompter, the log
// and the rights test. Windows receive it; nothing of it is global.
class Services {
public:
    Services(DataStore& store, Prompter& prompter);

    // The application title: the "进入"/"退出" text of the whole system and
    // the desktop shortcut's name.
    static QString appTitle() { return QStringLiteral("Quillmark v2017"); }

    DataStore& store() { return m_store; }
    Database& db();
    Prompter& prompter() { return m_prompter; }

    OperatorSession& operatorSession() { return m_operator; }
    const OperatorSession& operatorSession() const { return m_operator; }
    SessionSettings& settings() { return m_settings; }
    FieldWords& words() { return m_words; }

    // Appends a log line for the operator (SysLog, pruned by its settings).
    void writeLog(const QString& act, const QString& description);

    // Whether the operator holds a right; shows nothing. Windows that refuse
    // a command tell the operator through RequireRight.
    bool HasRight(Right right) const;

private:
    DataStore& m_store;
    Prompter& m_prompter;
    OperatorSession m_operator;
    SessionSettings m_settings;
    FieldWords m_words;
};

} // namespace qm

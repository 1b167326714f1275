#pragma once

#include "core/Prompter.h"

#include <QString>

namespace qm {

class Database;

// The password of one operator, by the code used at login: what the screen
// lock checks and what "密码更改" changes.
class OperatorPassword {
public:
    OperatorPassword(Database& db, const QString& operatorCode);

    // True when `plain` is the password stored now for the operator (an
    // empty column accepts only the empty password; a missing row nothing).
    bool verify(const QString& plain) const;

    enum class Field { None, Old, New, Confirm };
    struct ChangeOutcome {
        bool changed = false;
        Prompter::Message message; // the refusal, or the success message
        Field focus = Field::None; // where the operator continues after a refusal
    };
    // Checks the confirmation, then the old password; on success stores the
    // new one (empty means no password) and ends every remembered login of
    // the operator, so a token saved before the change no longer opens it.
    ChangeOutcome change(const QString& oldPlain, const QString& newPlain, const QString& confirmPlain);

    // Deletes the remembered-login tokens of an operator code.
    static void forgetRememberedLogins(Database& db, const QString& operatorCode);

private:
    Database& m_db;
    QString m_code;
};

} // namespace qm

#pragma once

#include <QString>

namespace qm {

// Operators' passwords are kept as argon2id hashes in Employee.A_PassWord;
// an empty column means the operator has no password. The tokens of
// "记住我的密码" are long random values, so a fast plain digest is enough
// for them.
class PasswordHash {
public:
    // The text to store for a password: "" for an empty password, otherwise
    // an argon2id hash (libsodium's own string form, salt included).
    static QString make(const QString& plain);

    // Whether `plain` is the password that `stored` keeps: an empty or null
    // column accepts exactly the empty password; a column that is not a hash
    // accepts nothing, so a password never compares in the clear.
    static bool matches(const QString& stored, const QString& plain);

    // A fresh remembered-login token: 32 random bytes as 64 hex digits.
    static QString newToken();
    // The hex BLAKE2b digest the database keeps for a token.
    static QString tokenHash(const QString& token);
};

} // namespace qm

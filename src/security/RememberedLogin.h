#pragma once

#include <QString>

namespace qm {

// What AppParm.ini remembers of the last successful login, section
// "LogParam": the account, whether "记住我的密码(&R)" was ticked, and in
// "UserPassWord" a remembered-login token (never the password itself).
struct RememberedLogin {
    QString userCode;
    bool keepPassword = false;
    QString token; // "" when nothing is remembered

    // Reads the file; a missing file or key gives the defaults.
    static RememberedLogin read(const QString& iniPath);
    // Writes the three keys ("KeepPassword" as "1"/"0"); the file is readable
    // by its owner only, since the token opens the account on this computer.
    void write(const QString& iniPath) const;

    // The token counts only while the box was ticked at that login.
    bool hasToken() const { return keepPassword && !token.isEmpty(); }
};

} // namespace qm

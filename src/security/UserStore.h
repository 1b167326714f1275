#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace qm {

class Database;
struct OperatorSession;

// One operator, a row of Employee.
struct UserRow {
    int id = 0; // A_ID, the list order
    QString code;
    QString name;
    QString password; // A_PassWord as stored: an argon2id hash or "" for none
    QString memo;
    bool disabled = false;  // A_State, "帐户已停用"
    bool builtIn = false;   // A_Lock, the system administrator; never written by a window
    bool superUser = false; // A_Flag
    bool lookSelf = false;
    bool editSelf = false;
    bool lookSell = false;
    QString rightsSystem; // A_XTWH
    QString rightsMaster; // A_JCSJ
    QString rightsSales;  // A_XSGL
};

// The field a refusal is about, so a window can put the cursor there.
enum class UserField { None, Code, Name, Password, State, Flag };

struct UserRefusal {
    QString message;
    UserField field = UserField::None;
};

// A change the user rules do not allow; nothing was written.
class UserRefused : public std::runtime_error {
public:
    explicit UserRefused(const UserRefusal& refusal);
    const UserRefusal& refusal() const { return m_refusal; }
    QString message() const { return m_refusal.message; }

private:
    UserRefusal m_refusal;
};

// Reads and writes Employee for the user and rights windows, keeping the
// built-in administrator usable: it cannot be deleted, disabled or lose
// the super-user flag, and codes stay unique.
class UserStore {
public:
    explicit UserStore(Database& db) : m_db(db) {}

    // "Select * From Employee Order By A_ID".
    QList<UserRow> all() const;
    // The operators rights can be given to: not super-users.
    QList<UserRow> assignable() const;
    // The operators' list of the window: ordered by A_ID as the firm
    // arranged its operators, the code making the order total, as reading
    // in chunks needs.
    static QString listStatement();
    std::optional<UserRow> find(const QString& code) const;
    std::optional<UserRow> findId(int id) const;

    // Whether a row other than `exceptId` has this code (without case).
    bool codeTaken(const QString& code, int exceptId = 0) const;

    // The first reason a save would be refused, in the order the window
    // asks for the fields: code, duplicate code, name, password, then the
    // administrator's flags. `newPassword` is the password typed, or nullopt
    // to keep the stored one.
    std::optional<UserRefusal> checkSave(const UserRow& row, const std::optional<QString>& newPassword) const;

    // Appends an operator (next A_ID, not the administrator, no rights yet
    // unless given) with the password hashed; returns the row as stored.
    UserRow add(const UserRow& row, const QString& password);
    // Changes the row `row.id`: code and name trimmed, the password only
    // when a new one is given. The administrator mark is never touched.
    void change(const UserRow& row, const std::optional<QString>& newPassword);
    // Deletes the rows together; refused, deleting none, when one of them
    // is the administrator or the operator logged in now (`loggedInCode`),
    // who would be locked out of the screen lock and the password change.
    void remove(const QList<int>& ids, const QString& loggedInCode);

    // Whether `code` names the operator logged in as `loggedInCode`.
    static bool isLoggedIn(const QString& code, const QString& loggedInCode);

    // Stores the three rights strings of the operator `code`.
    void saveRights(const QString& code, const QString& system, const QString& master, const QString& sales);

    // Why rights cannot be assigned to the row ("" when they can): the
    // administrator needs none, a super-user must lose the flag first.
    static QString rightsRefusal(const UserRow& row);

private:
    QList<UserRow> select(const QString& where, const QVariantList& params) const;

    Database& m_db;
};

// Why the operator logged in now cannot be deleted.
inline constexpr char16_t kLoggedInRefusal[] = u"当前登录的用户，不允许删除！";

// After a row stored as `oldCode` was saved as `saved`: when it is the
// logged-in operator the session takes the new code and name, and the login
// this computer remembers (AppParm.ini) follows a new code.
void FollowOwnRename(OperatorSession& session, const QString& appParmIni, const QString& oldCode,
                     const UserRow& saved);

} // namespace qm

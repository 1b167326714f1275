/*
 * Drives the operators' window on top of UserStore. It holds the current row set by the window, a
 * copy of the row as stored when editing starts, and the id to return to. The window supplies the
 * form and the chosen ids through callbacks; saveRecord calls the form callback, so setForm must
 * come before any save. A save first runs checkSave to show the reason and remember the field,
 * then calls add or change. The delete and rights commands check the right and the administrator
 * and logged-in rules before acting.
 */
#include "security/UserWindowController.h"

#include "security/Services.h"
#include "store/DataStore.h"
#include "store/DbError.h"

namespace qm {

namespace {
const QString kCaption = QStringLiteral("系统信息");
}

UserWindowController::UserWindowController(Services& services)
    : RecordWindowController(services, {QStringLiteral("用户管理"), kCaption}), m_store(services.db())
{
    // These map each command to its right, which checkRight in the prepare and remove methods then
    // tests.
    setRight(Command::Add, Rights::UserAdd);
    setRight(Command::Edit, Rights::UserEdit);
    setRight(Command::Remove, Rights::UserDelete);
}

bool UserWindowController::prepareAdd(QWidget* window)
{
    if (!checkRight(Command::Add, window))
        return false;
    // When adding, the return id is the row that was current before, so a cancel goes back there;
    // it is 0 when there was no current row.
    m_returnId = m_current ? m_current->id : 0;
    m_edited = UserRow{};
    return true;
}

bool UserWindowController::prepareEdit(QWidget* window)
{
    if (!m_current || !checkRight(Command::Edit, window))
        return false;
    m_edited = *m_current;
    m_returnId = m_current->id;
    return true;
}

bool UserWindowController::saveRecord(QWidget* window)
{
    const Form form = m_form();
    UserRow user = form.row;
    // id and builtIn come from the stored copy, not the form, so the form cannot point the save at
    // another row or change the administrator mark.
    user.id = m_edited.id;
    user.builtIn = m_edited.builtIn;
    m_refusedField = UserField::None;
    try {
        // Checked here so the field can be reported through refusedField; add and change check
        // again and throw UserRefused.
        if (const std::optional<UserRefusal> refused = m_store.checkSave(user, form.password)) {
            prompter().inform(window, refused->message, kCaption);
            m_refusedField = refused->field;
            return false;
        }
        if (isAdding()) {
            // A nullopt password never reaches this line when adding, because the check above
            // refuses a row with id 0 and no typed password.
            m_returnId = m_store.add(user, form.password.value_or(QString())).id;
        } else {
            m_store.change(user, form.password);
            // Renaming oneself: the lock and the password change go on
            // asking for the account by its new code.
            FollowOwnRename(m_services.operatorSession(), m_services.store().folder().appParmIni(), m_edited.code,
                            user);
            m_returnId = user.id;
        }
        return true;
    } catch (const UserRefused& e) {
        prompter().inform(window, e.message(), kCaption);
    } catch (const DbError&) {
        // Database errors are rethrown before the std::exception handler below can catch them, so
        // they do not reach the error box here.
        throw; // the window's safety net shows it
    } catch (const std::exception& e) {
        // Hashing the password can fail for want of memory.
        prompter().error(window, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

std::optional<Prompter::Message> UserWindowController::cancelQuestion() const
{
    return Prompter::Message{QStringLiteral("您确定要取消修改吗？"), kCaption, Prompter::Icon::Question,
                             Prompter::Buttons::OkCancel, Prompter::Answer::Ok};
}

bool UserWindowController::removeRecords(QWidget* window)
{
    if (!m_current || !checkRight(Command::Remove, window))
        return false;
    // These two tests look only at the current row and run before the question is asked; remove
    // still checks every chosen id.
    if (m_current->builtIn) {
        prompter().inform(window, QStringLiteral("系统管理员用户，不允许删除！"), kCaption);
        return false;
    }
    if (UserStore::isLoggedIn(m_current->code, m_services.operatorSession().code)) {
        prompter().inform(window, QString::fromUtf16(kLoggedInRefusal), kCaption);
        return false;
    }
    const QList<int> chosen = m_chosenIds ? m_chosenIds() : QList<int>();
    QList<int> ids;
    // With none or one row chosen, the current row is deleted with its own question. With two or
    // more chosen, exactly those rows are deleted, and they need not include the current one.
    if (chosen.size() < 2) {
        if (!prompter().confirm(window, QStringLiteral("你确定要删除当前记录吗？"), kCaption, Prompter::Answer::No))
            return false;
        ids << m_current->id;
    } else {
        if (!prompter().confirm(window, QStringLiteral("您确定将所选择的数据删除? 注意：删除后不可恢复！"), kCaption,
                                Prompter::Answer::No))
            return false;
        ids = chosen;
    }
    try {
        m_store.remove(ids, m_services.operatorSession().code);
    } catch (const UserRefused& e) {
        prompter().inform(window, e.message(), kCaption);
        return false;
    }
    return true;
}

bool UserWindowController::mayAssignRights(QWidget* window)
{
    // Refused while editing or when there is no current row.
    if (isEditing() || !m_current || !requireRight(Rights::UserRights, window))
        return false;
    const QString refused = UserStore::rightsRefusal(*m_current);
    if (!refused.isEmpty()) {
        prompter().inform(window, refused, kCaption);
        return false;
    }
    return true;
}

} // namespace qm

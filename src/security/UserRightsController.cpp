/*
 * Backs the rights window: it reads the operators without the super-user flag, shows one
 * operator's three rights strings as three tick sets, and writes them back by code. showUser
 * clamps the row, passes the row count and current row to the base class, and rereads that
 * operator by code. It then loads each tick set, or an empty string when no operator is shown, and
 * returns to browse mode. Saving writes the three strings for the current code, and discarding an
 * edit simply shows the same row again.
 */
#include "security/UserRightsController.h"

#include "security/Services.h"

namespace qm {

// The tick sets are built in the order system, master data, sales; showUser and saveRecord index
// them 0, 1, 2 in that order, matching A_XTWH, A_JCSJ and A_XSGL.
UserRightsController::UserRightsController(Services& services)
    : RecordWindowController(services, {QStringLiteral("用户授权"), QStringLiteral("系统信息")}),
      m_store(services.db()),
      m_ticks{{RightsTicks(RightsTree::of(RightsModule::System)), RightsTicks(RightsTree::of(RightsModule::Master)),
               RightsTicks(RightsTree::of(RightsModule::Sales))}}
{
}

void UserRightsController::readUsers()
{
    m_users = m_store.assignable();
}

void UserRightsController::showUser(int row)
{
    std::optional<UserRow> user;
    // An out-of-range row, for example 5 with 3 users, becomes -1, so currentCode returns "" and
    // saveRecord writes nothing.
    m_row = row >= 0 && row < m_users.size() ? row : -1;
    setRows(int(m_users.size()), m_row);
    if (m_row >= 0)
        user = m_store.find(m_users.at(m_row).code);
    m_ticks[0].load(user ? user->rightsSystem : QString());
    m_ticks[1].load(user ? user->rightsMaster : QString());
    m_ticks[2].load(user ? user->rightsSales : QString());
    setMode(Mode::Browse);
}

QString UserRightsController::currentCode() const
{
    return m_row >= 0 && m_row < m_users.size() ? m_users.at(m_row).code : QString();
}

bool UserRightsController::saveRecord(QWidget*)
{
    const QString code = currentCode();
    if (!code.isEmpty())
        m_store.saveRights(code, m_ticks[0].rights(), m_ticks[1].rights(), m_ticks[2].rights());
    // Returns true even when no operator is shown and nothing was written.
    return true;
}

void UserRightsController::discardEdit()
{
    // Showing the same row reloads the stored ticks and sets browse mode, which drops the unsaved
    // ticks.
    showUser(m_row);
}

std::optional<Prompter::Message> UserRightsController::cancelQuestion() const
{
    return Prompter::Message{QStringLiteral("您确定要取消变更吗？"), texts().messageCaption, Prompter::Icon::Question,
                             Prompter::Buttons::YesNo, Prompter::Answer::Yes};
}

} // namespace qm

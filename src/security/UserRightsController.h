#pragma once

#include "security/RecordWindowController.h"
#include "security/RightsTree.h"
#include "security/UserStore.h"

#include <QList>

#include <array>

namespace qm {

// The edit cycle of the rights window ("用户授权"): the operators who get
// rights, the ticks of the one shown in the three module trees, saving them
// as his rights strings. A change of a tick starts editing; moving to
// another operator waits for the save or the cancel.
class UserRightsController : public RecordWindowController {
public:
    explicit UserRightsController(Services& services);

    // Reads the operators again (not the super-users); false after the message when unreadable.
    void readUsers();
    const QList<UserRow>& users() const { return m_users; }

    // Shows the operator of `row` (-1: none): his rights read afresh, as
    // another seat may have changed them; leaves editing.
    void showUser(int row);
    QString currentCode() const;

    // The ticks of a module, 0 system, 1 master data, 2 sales.
    RightsTicks& ticks(int slot) { return m_ticks.at(slot); }
    const RightsTicks& ticks(int slot) const { return m_ticks.at(slot); }

protected:
    bool saveRecord(QWidget* window) override;
    void discardEdit() override;
    std::optional<Prompter::Message> cancelQuestion() const override;

private:
    UserStore m_store;
    QList<UserRow> m_users;
    int m_row = -1;
    std::array<RightsTicks, 3> m_ticks;
};

} // namespace qm

#pragma once

#include "security/RecordWindowController.h"
#include "security/UserStore.h"

#include <QList>

namespace qm {

// The edit cycle of the operators' window ("用户管理"): new, edit, save
// with its checks, cancel, delete one or several, the rights command.
class UserWindowController : public RecordWindowController {
public:
    explicit UserWindowController(Services& services);

    UserStore& store() { return m_store; }

    // The operator of the list's current row, read afresh by the window.
    void setCurrentUser(const std::optional<UserRow>& user) { m_current = user; }
    const std::optional<UserRow>& currentUser() const { return m_current; }
    // The row being edited as it was stored (id 0 when new).
    const UserRow& edited() const { return m_edited; }
    // The row the window goes back to after a cancel, and to after a save.
    int returnId() const { return m_returnId; }

    // What the boxes hold when saving: the row, and the password typed
    // (nothing keeps the stored one).
    struct Form {
        UserRow row;
        std::optional<QString> password;
    };
    void setForm(std::function<Form()> form) { m_form = std::move(form); }
    // The box the last refused save points at.
    UserField refusedField() const { return m_refusedField; }
    // The rows a delete takes: the chosen ones (several) or the current one.
    void setChosenIds(std::function<QList<int>()> ids) { m_chosenIds = std::move(ids); }

    // Whether the rights of the current operator may be assigned; says why not.
    bool mayAssignRights(QWidget* window);

protected:
    bool prepareAdd(QWidget* window) override;
    bool prepareEdit(QWidget* window) override;
    bool saveRecord(QWidget* window) override;
    std::optional<Prompter::Message> cancelQuestion() const override;
    bool removeRecords(QWidget* window) override;

private:
    UserStore m_store;
    std::optional<UserRow> m_current;
    UserRow m_edited;
    int m_returnId = 0;
    std::function<Form()> m_form;
    std::function<QList<int>()> m_chosenIds;
    UserField m_refusedField = UserField::None;
};

} // namespace qm

#pragma once

#include "security/RightsTree.h"
#include "security/UserRightsController.h"

#include <QWidget>
#include <array>

class QAction;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;

namespace qm {

class Services;

// "用户权限设置": ticks the rights of one operator at a time in the three
// module trees and stores them as the operator's rights strings. Only
// operators who are not super-users are listed. One instance per owner,
// freed when closed.
class TFrmUserRight : public QWidget {
    Q_OBJECT
public:
    explicit TFrmUserRight(Services& services, QWidget* parent = nullptr);

    // The open rights window of `owner`, or nullptr.
    static TFrmUserRight* find(QWidget* owner);
    // Opens the rights window of `owner` (or refreshes the open one), brings
    // it to the front and moves to the operator `code` when it is listed.
    static TFrmUserRight* showFor(Services& services, QWidget* owner, const QString& code = {});

    // Reads the operators again, keeping the current one when still listed.
    // Does nothing while changes are unsaved.
    void refresh();
    // Moves to the operator `code`; false when it is not listed or changes
    // are unsaved (then it says so).
    bool locateUser(const QString& code);

    QString currentCode() const;
    bool isModified() const { return m_controller.isEditing(); }
    // The ticks shown for one module.
    const RightsTicks& ticks(RightsModule module) const { return m_controller.ticks(slot(module)); }
    QTreeWidget* tree(RightsModule module) const { return m_trees.at(slot(module)); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static int slot(RightsModule module) { return int(module) - 1; }

    void buildUi();
    QTreeWidget* buildTree(RightsModule module);
    void loadModules();
    void loadUser(int row);
    void showTicks(int slot);
    void tickChanged(QTreeWidgetItem* item);
    void modeChanged();
    void updateActions();
    RightsModule currentModule() const;

    void tickAll();
    void clearAll();
    bool save();
    void undo();

    Services& m_services;
    UserRightsController m_controller;
    std::array<QTreeWidget*, 3> m_trees{};
    bool m_showing = false; // trees are being filled: no rules, no change

    QToolBar* ToolBar1;
    QAction* Act_SelectAll;
    QAction* Act_Clear;
    QAction* Act_Save;
    QAction* Act_Cancel;
    QAction* Act_Refresh;
    QAction* Act_First;
    QAction* Act_Prior;
    QAction* Act_Next;
    QAction* Act_Last;
    QAction* Act_Close;
    QAction* Act_ExpandAll;
    QAction* Act_CollapseAll;
    QTableWidget* GridModule;
    QTableWidget* GridUser;
    QTabWidget* PageControl1;
    QLabel* LabelIndex;
};

} // namespace qm

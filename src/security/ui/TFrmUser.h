#pragma once

#include "security/UserWindowController.h"

#include <QWidget>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace qm {

class DataGrid;
class GridLayoutStore;
class LazySqlModel;
class Services;

// "用户管理": the operators of Employee, one row at a time in browse or
// edit mode. The built-in administrator stays a usable super-user; the
// rights window is reached through "权限分配". One instance per owner,
// freed when closed.
class TFrmUser : public QWidget {
    Q_OBJECT
public:
    // `parent` is the owner (the main window): the window stays a window of
    // its own above it.
    explicit TFrmUser(Services& services, QWidget* parent = nullptr);
    ~TFrmUser() override;

    // The open user window of `owner`, or nullptr.
    static TFrmUser* find(QWidget* owner);

    bool isEditing() const { return m_controller.isEditing(); }
    // Reads the list again, keeping the current operator when it is still there.
    void refresh();
    // The operator of the current row; nullopt on an empty list.
    std::optional<UserRow> currentUser();

    // The window that rights windows opened from here belong to.
    QWidget* owner();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    int rowCount() const;
    std::optional<UserRow> userAt(int row);
    void showRow(int row);
    void showUser(const UserRow& user);
    void modeChanged();
    void updateActions();
    UserRow editedUser() const;
    QWidget* fieldWidget(UserField field) const;
    void locate(int id);

    void add();
    void edit();
    bool save();
    void cancel();
    void remove();
    void assignRights();
    bool checkCode(bool repeatMessage);
    void go(RecordWindowController::Step step);
    void move(int to);

    Services& m_services;
    UserWindowController m_controller;
    std::unique_ptr<GridLayoutStore> m_layouts;
    LazySqlModel* m_model;
    bool m_passwordTyped = false;
    QString m_checkedCode; // the last code the duplicate check accepted or refused

    QToolBar* ToolBar1;
    QAction* Act_Add;
    QAction* Act_Edit;
    QAction* Act_Delete;
    QAction* Act_Save;
    QAction* Act_Cancel;
    QAction* Act_Refresh;
    QAction* Act_Find;
    QAction* Act_Filter;
    QAction* Act_Right;
    QAction* Act_Close;
    QAction* Act_First;
    QAction* Act_Prior;
    QAction* Act_Next;
    QAction* Act_Last;
    QAction* Act_SelectAll;
    DataGrid* GridUser;
    QLabel* LabelCode;
    QLabel* LabelName;
    QLabel* LabelPassWord;
    QLineEdit* A_Code;
    QLineEdit* A_Name;
    QLineEdit* A_PassWord;
    QLineEdit* A_Memo;
    QCheckBox* A_State;
    QCheckBox* A_Flag;
    QCheckBox* A_LookSelf;
    QCheckBox* A_EditSelf;
    QCheckBox* A_LookSell;
};

} // namespace qm

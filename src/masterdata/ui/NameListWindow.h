#pragma once

#include "masterdata/NameList.h"

#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace qm {

class DataGrid;
class GridLayoutStore;
class LazySqlModel;
class Services;

// A window keeping one name list: the grid of its names above, the boxes of
// the current one below, new/edit/save/cancel/delete and the usual list
// commands. The product categories ("产品类别") and the pick lists
// ("常用选项设置", one type at a time, with the extra boxes of salesmen,
// shipping companies and special symbols) are both this window.
class NameListWindow : public QWidget {
    Q_OBJECT
public:
    NameListWindow(Services& services, NameListKind kind, QWidget* parent = nullptr);
    ~NameListWindow() override;

    bool isEditing() const { return m_controller.isEditing(); }
    NameListController& controller() { return m_controller; }
    // Reads the list again, keeping the current row when it is still there.
    void refresh();
    // Pick lists: shows the list of `type` (nothing while editing).
    void chooseType(const QString& type);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void buildTypeBoxes(QWidget* parent);
    int rowCount() const;
    std::optional<qint64> idAt(int row) const;
    void showRow(int row);
    void showValues(const NameListRow& row);
    NameListRow formRow() const;
    void showExtras();
    void modeChanged();
    void updateActions();
    void locate(qint64 id);

    void add();
    void edit();
    bool save();
    void cancel();
    void remove();
    void find(bool filter);

    Services& m_services;
    NameListKind m_kind;
    NameListController m_controller;
    QString m_layoutSection;
    std::unique_ptr<GridLayoutStore> m_layouts;
    LazySqlModel* m_model;

    QToolBar* ToolBar1;
    QAction* Act_Add;
    QAction* Act_Edit;
    QAction* Act_Delete;
    QAction* Act_Save;
    QAction* Act_Cancel;
    QAction* Act_Refresh;
    QAction* Act_Find;
    QAction* Act_Filter;
    QAction* Act_Close;
    QAction* Act_SelectAll;
    DataGrid* Grid;
    QLabel* LabelName;
    QLineEdit* A_Name;
    QLineEdit* A_Memo;
    // Pick lists only.
    QComboBox* TypeList = nullptr;
    QLabel* LabelType = nullptr;
    QLabel* LabelExtra = nullptr;
    QComboBox* A_Scheme = nullptr;
    QLabel* LabelPoints = nullptr;
    QLineEdit* A_Points = nullptr;
    QLabel* LabelPointsNote = nullptr;
};

// "产品类别": the product categories.
class TFrmProductType : public NameListWindow {
    Q_OBJECT
public:
    explicit TFrmProductType(Services& services, QWidget* parent = nullptr);
};

// "常用选项设置": the pick lists of units, colours, salesmen and the rest.
class TFrmOptions : public NameListWindow {
    Q_OBJECT
public:
    explicit TFrmOptions(Services& services, QWidget* parent = nullptr);
};

} // namespace qm

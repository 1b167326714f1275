#pragma once

#include "maintenance/CompanyInfoController.h"

#include <QDialog>
#include <QHash>
#include <QTemporaryDir>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace qm {

class Services;

// "公司信息设置": the firm's own record — names, addresses, telephone
// numbers, bank data, logo and seal — shown read-only and edited after
// "编辑". A saved company name goes into the main window's caption at once
// (companyNameSaved) and its print templates go with it.
class TFrmCompanyInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCompanyInfo(Services& services, QWidget* parent = nullptr);
    ~TFrmCompanyInfo() override;

    CompanyInfoController& controller() { return m_controller; }
    QLineEdit* box(const QString& column) const { return m_boxes.value(column); }
    QLabel* pictureBox(CompanyPicture which) const { return which == CompanyPicture::Logo ? CPLogo : CPSeal; }

    // How the window asks for a file ("选择图片", "保存图片"): a file dialog
    // unless replaced (tests answer them). Empty: nothing chosen.
    struct FileQuestion {
        bool save = false;
        QString title;
        QString proposed;
    };
    void setFileChooser(std::function<QString(const FileQuestion&)> chooser) { m_chooser = std::move(chooser); }
    // How it runs the picture viewer: exec() unless replaced.
    void setDialogRunner(std::function<int(QDialog&)> runner) { m_dialogRunner = std::move(runner); }

    // The commands, as the buttons and menus run them.
    void edit();
    bool save();
    void cancel();
    void choosePicture(CompanyPicture which);
    void deletePicture(CompanyPicture which);
    void savePictureAs(CompanyPicture which);
    void pictureDoubleClicked(CompanyPicture which);

Q_SIGNALS:
    // The company name just saved (changed or not).
    void companyNameSaved(const QString& name);

protected:
    void done(int result) override;

private:
    void buildUi();
    QLabel* makePictureBox(const char* name, int side, CompanyPicture which);
    QToolButton* makeMenuButton(const char* name, const QString& text, QList<QAction*> entries);
    void showRecord();
    void showPictures();
    void modeChanged();
    QString ask(const FileQuestion& question);

    Services& m_services;
    CompanyInfoController m_controller;
    QHash<QString, QLineEdit*> m_boxes;
    std::function<QString(const FileQuestion&)> m_chooser;
    std::function<int(QDialog&)> m_dialogRunner;
    QTemporaryDir m_temp; // Logo.jpg and Seal.jpg for the picture viewer

    QToolBar* ToolBar1;
    QAction* Act_Edit;
    QAction* Act_Save;
    QAction* Act_Cancel;
    QToolButton* BtnSelectPicture;
    QToolButton* BtnDeletePicture;
    QToolButton* BtnSavePicture;
    QAction* Act_SelectLogo;
    QAction* Act_SelectSeal;
    QAction* Act_DeleteLogo;
    QAction* Act_DeleteSeal;
    QAction* Act_SaveLogo;
    QAction* Act_SaveSeal;
    QLabel* CPLogo;
    QLabel* CPSeal;
};

} // namespace qm

/*
 * A dialog shows the firm's record and its two pictures and lets the operator change them through
 * a CompanyInfoController, which holds the record, its edit mode and the picture bytes. The
 * constructor builds the widgets, hands the controller a function that reads every text box keyed
 * by its column, subscribes to mode changes, then loads and draws the record. Text boxes, the save
 * and cancel actions and the picture menus follow the controller's edit mode. Picture commands
 * change the controller's bytes and then redraw from them. File questions and the picture viewer
 * go through replaceable functions, and done() lets CloseRecordWindow refuse the close.
 */
#include "maintenance/ui/TFrmCompanyInfo.h"
#include "widgets/DoubleClick.h"

#include "masterdata/ui/TFrmShowPicture.h"
#include "security/Services.h"
#include "security/ui/RecordWindowUi.h"
#include "widgets/EnterWalk.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowActions.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Filter of both the picture open and save-as dialogs; only .jpg and .jpeg files are listed.
const QString kPictureFilter = QStringLiteral("图片文件 (*.jpg *.jpeg)");

// What the menus and questions call each picture.
QString pictureCaption(CompanyPicture which)
{
    // Anything other than the logo is named as the seal.
    return which == CompanyPicture::Logo ? QStringLiteral("公司LOGO") : QStringLiteral("企业公章");
}


} // namespace

TFrmCompanyInfo::TFrmCompanyInfo(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services), m_controller(services)
{
    setObjectName(QStringLiteral("TFrmCompanyInfo"));
    setWindowTitle(QStringLiteral("公司信息设置"));
    buildUi();
    // The controller asks for the typed texts through this function whenever it needs them; each
    // call builds a fresh map from column name to the box's current text.
    m_controller.setTexts([this] {
        QHash<QString, QString> texts;
        for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
            texts.insert(it.key(), it.value()->text());
        return texts;
    });
    // Every mode change, whatever the new mode, re-applies the read-only state and the enablement
    // of actions and buttons.
    m_controller.setModeListener([this](RecordWindowController::Mode) { modeChanged(); });
    // A load that SafetyNet stops still lets the window open: showRecord and modeChanged run after
    // it either way.
    SafetyNet::run(m_services.prompter(), this, [this] { m_controller.load(); });
    showRecord();
    modeChanged();
}

TFrmCompanyInfo::~TFrmCompanyInfo() = default;

void TFrmCompanyInfo::buildUi()
{
    Prompter& prompter = m_services.prompter();
    // Edit, Save and Cancel are toolbar actions; only Save has a shortcut, Ctrl+S.
    Act_Edit = AddWindowAction(this, prompter, {"Act_Edit", QStringLiteral("编辑"), {}, QStyle::SP_FileDialogContentsView},
                               [this] { edit(); });
    Act_Save = AddWindowAction(this, prompter,
                               {"Act_Save", QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S),
                                QStyle::SP_DialogSaveButton},
                               [this] { save(); });
    Act_Cancel = AddWindowAction(this, prompter, {"Act_Cancel", QStringLiteral("取消"), {}, QStyle::SP_DialogCancelButton},
                                 [this] { cancel(); });
    // Menu entries carry a name and caption only, with no shortcut or icon.
    auto entry = [&](const char* name, const QString& text, std::function<void()> run) {
        return AddWindowAction(this, prompter, {name, text}, std::move(run));
    };
    using P = CompanyPicture;
    Act_SelectLogo = entry("Act_SelectLogo", QStringLiteral("公司LOGO(尺寸100*100)(&1)"), [this] { choosePicture(P::Logo); });
    Act_SelectSeal = entry("Act_SelectSeal", QStringLiteral("企业公章(尺寸150*150)(&2)"), [this] { choosePicture(P::Seal); });
    Act_DeleteLogo = entry("Act_DeleteLogo", QStringLiteral("公司LOGO(&1)"), [this] { deletePicture(P::Logo); });
    Act_DeleteSeal = entry("Act_DeleteSeal", QStringLiteral("企业公章(&2)"), [this] { deletePicture(P::Seal); });
    Act_SaveLogo = entry("Act_SaveLogo", QStringLiteral("公司LOGO(&1)"), [this] { savePictureAs(P::Logo); });
    Act_SaveSeal = entry("Act_SaveSeal", QStringLiteral("企业公章(&2)"), [this] { savePictureAs(P::Seal); });

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each picture command is a toolbar button popping up a menu with one entry per picture.
    BtnSelectPicture = makeMenuButton("BtnSelectPicture", QStringLiteral("选择图标(&S)"), {Act_SelectLogo, Act_SelectSeal});
    BtnDeletePicture = makeMenuButton("BtnDeletePicture", QStringLiteral("删除图标(&D)"), {Act_DeleteLogo, Act_DeleteSeal});
    BtnSavePicture = makeMenuButton("BtnSavePicture", QStringLiteral("图标另存(&O)"), {Act_SaveLogo, Act_SaveSeal});
    ToolBar1->addActions({Act_Edit, Act_Save, Act_Cancel});
    ToolBar1->addSeparator();
    for (QToolButton* b : {BtnSelectPicture, BtnDeletePicture, BtnSavePicture})
        ToolBar1->addWidget(b);

    auto* form = new QGridLayout;
    // Boxes follow CompanyTextFields' order; each entry gives the column, label and maximum
    // length.
    const QList<CompanyField>& fields = CompanyTextFields();
    QList<QWidget*> order;
    for (int i = 0; i < fields.size(); ++i) {
        const CompanyField& f = fields.at(i);
        auto* edit = new QLineEdit(this);
        // The object name is the column, the same key used in m_boxes, in box() and in the texts
        // handed to the controller.
        edit->setObjectName(f.column);
        edit->setMaxLength(f.maxLength);
        auto* label = new QLabel(f.label, this);
        label->setBuddy(edit);
        // The names and addresses take a whole row, the rest go two by two.
        const bool wide = i < 4;
        // Fields 0 to 3 get rows 0 to 3, their box spanning columns 1 to 3. From field 4 on they
        // go two per row: field 4 to row 4, column 0; field 5 to row 4, column 2; field 6 to row
        // 5, column 0. Each box sits one column right of its label.
        const int row = wide ? i : 4 + (i - 4) / 2;
        const int column = wide ? 0 : ((i - 4) % 2) * 2;
        form->addWidget(label, row, column);
        form->addWidget(edit, row, column + 1, 1, wide ? 3 : 1);
        m_boxes.insert(f.column, edit);
        order << edit;
    }
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    // Tab moves in field order, which is not grid order once fields pair up.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    for (QWidget* box : order)
        WalkOnEnter(box);

    // Frames sized for the 100×100 logo and the 150×150 seal that the menu captions ask for.
    CPLogo = makePictureBox("CPLogo", 100, P::Logo);
    CPSeal = makePictureBox("CPSeal", 150, P::Seal);
    auto* pictures = new QGridLayout;
    pictures->addWidget(new QLabel(QStringLiteral("公司LOGO："), this), 0, 0, Qt::AlignTop);
    pictures->addWidget(CPLogo, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    pictures->addWidget(new QLabel(QStringLiteral("企业公章："), this), 0, 2, Qt::AlignTop);
    pictures->addWidget(CPSeal, 0, 3, Qt::AlignLeft | Qt::AlignTop);
    pictures->setColumnStretch(4, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 4, 6, 8);
    root->addWidget(ToolBar1);
    root->addLayout(form);
    root->addLayout(pictures);
    root->addStretch(1);
    resize(660, 540);
}

QToolButton* TFrmCompanyInfo::makeMenuButton(const char* name, const QString& text, QList<QAction*> entries)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->addActions(entries);
    button->setMenu(menu);
    return button;
}

QLabel* TFrmCompanyInfo::makePictureBox(const char* name, int side, CompanyPicture which)
{
    auto* box = new QLabel(this);
    box->setObjectName(QLatin1String(name));
    // Two extra pixels for the one-pixel box frame on each side: side 100 gives a 102×102 label
    // with 100×100 contents, the room showPictures scales into.
    box->setFixedSize(side + 2, side + 2);
    box->setFrameShape(QFrame::Box);
    box->setAlignment(Qt::AlignCenter);
    // A double-click runs through SafetyNet::guarded, like the constructor's load.
    OnDoubleClick(box, SafetyNet::guarded(m_services.prompter(), this, [this, which] {
        pictureDoubleClicked(which);
    }));
    return box;
}

void TFrmCompanyInfo::showRecord()
{
    // Texts come from the controller's stored record, not from what was typed, so this also
    // discards unsaved typing.
    const CompanyRecord& record = m_controller.stored();
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setText(record.text(it.key()));
    showPictures();
}

void TFrmCompanyInfo::showPictures()
{
    for (CompanyPicture which : {CompanyPicture::Logo, CompanyPicture::Seal}) {
        QLabel* box = pictureBox(which);
        QPixmap picture;
        // Bytes that do not decode leave a null pixmap and are drawn as an empty box, though Save
        // As still counts them as a picture.
        picture.loadFromData(m_controller.picture(which));
        if (picture.isNull()) {
            box->clear();
            box->setToolTip(QStringLiteral("双击导入图片"));
        } else {
            // Only a picture larger than the contents is scaled, keeping its shape: 300×150 into
            // 100×100 gives 100×50. A smaller one is shown at its own size.
            const QSize room = box->contentsRect().size();
            box->setPixmap(picture.width() > room.width() || picture.height() > room.height()
                               ? picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               : picture);
            box->setToolTip(QStringLiteral("双击查看大图"));
        }
    }
    // Save As follows whether any bytes are held, whether or not they decode.
    Act_SaveLogo->setEnabled(!m_controller.picture(CompanyPicture::Logo).isEmpty());
    Act_SaveSeal->setEnabled(!m_controller.picture(CompanyPicture::Seal).isEmpty());
}

void TFrmCompanyInfo::modeChanged()
{
    // Outside edit mode the boxes are read-only and the three picture buttons are disabled; Edit
    // and Save/Cancel swap their enablement.
    const bool editing = m_controller.isEditing();
    for (QLineEdit* box : std::as_const(m_boxes))
        box->setReadOnly(!editing);
    Act_Edit->setEnabled(!editing);
    Act_Save->setEnabled(editing);
    Act_Cancel->setEnabled(editing);
    for (QToolButton* b : {BtnSelectPicture, BtnDeletePicture, BtnSavePicture})
        b->setEnabled(editing);
}

void TFrmCompanyInfo::edit()
{
    // Read afresh: another seat may have changed the row.
    if (!m_controller.edit(this, [this] {
            m_controller.load();
            showRecord();
        }))
        return;
    // Editing starts in the company-name box.
    box(QStringLiteral("CPName"))->setFocus();
}

bool TFrmCompanyInfo::save()
{
    // Outside edit mode there is nothing to save, which counts as success.
    if (!m_controller.isEditing())
        return true;
    // A refused save leaves the window in edit mode and reports false to the caller.
    if (!m_controller.save(this))
        return false;
    showRecord();
    // Emitted after every successful save, whether or not the name changed.
    Q_EMIT companyNameSaved(m_controller.stored().name());
    const QString setAside = m_controller.lastSaved().setAside;
    // A non-empty setAside names the spare template library that was kept when the templates
    // followed the new company name.
    if (!setAside.isEmpty())
        m_services.prompter().inform(
            this, QStringLiteral("打印样式库已随公司名称改名，原有的同名打印样式库保留为：\n%1").arg(setAside));
    return true;
}

void TFrmCompanyInfo::cancel()
{
    // Only a cancel the controller accepts redraws the stored record over the typed texts.
    if (m_controller.cancelEdit(this))
        showRecord();
}

QString TFrmCompanyInfo::ask(const FileQuestion& question)
{
    // A chooser, when set, replaces both file dialogs; otherwise the question's save flag picks
    // between the save and open dialogs.
    if (m_chooser)
        return m_chooser(question);
    return question.save ? QFileDialog::getSaveFileName(this, question.title, question.proposed, kPictureFilter)
                         : QFileDialog::getOpenFileName(this, question.title, question.proposed, kPictureFilter);
}

void TFrmCompanyInfo::choosePicture(CompanyPicture which)
{
    // Also reached by double-click, so the edit mode is checked here too.
    if (!m_controller.isEditing())
        return;
    const QString file = ask({false, QStringLiteral("选择图片"), {}});
    if (file.isEmpty())
        return;
    QString error;
    // Failure shows the controller's error as a warning; the pictures are redrawn either way.
    if (!m_controller.choosePicture(which, file, &error))
        m_services.prompter().warn(this, error, QStringLiteral("系统信息"));
    showPictures();
}

void TFrmCompanyInfo::deletePicture(CompanyPicture which)
{
    // With no picture held, no question is asked.
    if (!m_controller.isEditing() || m_controller.picture(which).isEmpty())
        return;
    const Prompter::Answer answer = m_services.prompter().ask(
        this, {QStringLiteral("您确定要删除“") + pictureCaption(which) + QStringLiteral("”图标吗？"),
               QStringLiteral("系统信息"), Prompter::Icon::Question, Prompter::Buttons::OkCancel, Prompter::Answer::Ok});
    // Only OK, which is also the preset answer, deletes.
    if (answer != Prompter::Answer::Ok)
        return;
    m_controller.clearPicture(which);
    showPictures();
}

void TFrmCompanyInfo::savePictureAs(CompanyPicture which)
{
    // Save As works in any mode as long as bytes are held; the proposed name depends on the
    // picture.
    if (m_controller.picture(which).isEmpty())
        return;
    const QString file = ask({true, QStringLiteral("保存图片"),
                              which == CompanyPicture::Logo ? QStringLiteral("LOGO.jpg") : QStringLiteral("Seal.jpg")});
    if (file.isEmpty())
        return;
    QString error;
    if (!m_controller.savePictureAs(which, file, &error))
        m_services.prompter().error(this, error);
}

void TFrmCompanyInfo::pictureDoubleClicked(CompanyPicture which)
{
    const QByteArray& bytes = m_controller.picture(which);
    // No picture: a double-click chooses one in edit mode and does nothing otherwise.
    if (bytes.isEmpty()) {
        if (m_controller.isEditing())
            choosePicture(which);
        return;
    }
    // The viewer shows a file: the picture goes into this window's own
    // temporary folder first.
    const QString file = m_temp.filePath(which == CompanyPicture::Logo ? QStringLiteral("Logo.jpg") : QStringLiteral("Seal.jpg"));
    QFile out(file);
    // A failed open or a short write both count as failure.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        m_services.prompter().error(this, QStringLiteral("不能写入临时文件“%1”：%2").arg(file, out.errorString()));
        return;
    }
    // Closed, and so flushed, before the viewer reads the file.
    out.close();
    TFrmShowPicture viewer(file, this);
    // The runner, when set, replaces exec().
    if (m_dialogRunner)
        m_dialogRunner(viewer);
    else
        viewer.exec();
}

void TFrmCompanyInfo::done(int result)
{
    // CloseRecordWindow may refuse the close; the window then stays open.
    if (!CloseRecordWindow(this, m_controller))
        return;
    QDialog::done(result);
}

} // namespace qm

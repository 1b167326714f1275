// "公司信息设置" driven headless: modes and right, pictures, the questions
// of cancel and close, the save and its caption.
#include "maintenance/CompanyInfo.h"
#include "maintenance/ui/TFrmCompanyInfo.h"
#include "masterdata/ui/TFrmShowPicture.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace qm;

namespace {

// Fixture that opens the company window with its file dialogs and picture viewer replaced by
// recorders. No modal dialog ever blocks a headless run.
class CompanyInfoWindowTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Stop when the base setup skipped or failed, so no picture is written for a test that
        // will not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A 120×80 red JPEG in the temporary folder is the picture that tests import. ASSERT stops
        // the test if it cannot be written.
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(jpeg(), "JPG"));
    }
    QString jpeg() const { return files.filePath("logo.jpg"); }
    QByteArray jpegBytes() const
    {
        QFile f(jpeg());
        // Returns an empty array when the file cannot be read, so a comparison against it fails
        // instead of crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A window whose file dialogs answer from `chosen` and note what they asked.
    std::unique_ptr<TFrmCompanyInfo> open()
    {
        auto window = std::make_unique<TFrmCompanyInfo>(*services);
        // Each question is recorded as "title|proposed", and the answer is whatever `chosen` holds
        // at that moment. Tests set `chosen` before triggering an action.
        window->setFileChooser([this](const TFrmCompanyInfo::FileQuestion& q) {
            asked << q.title + QLatin1Char('|') + q.proposed;
            return chosen;
        });
        // Records the class name of each dialog the window would show and returns 0 without
        // showing it.
        window->setDialogRunner([this](QDialog& d) {
            viewed << QString::fromLatin1(d.metaObject()->className());
            return 0;
        });
        window->show();
        return window;
    }
    QString stored(const char* column)
    {
        // The column name is placed into the SQL text with arg. Tests pass only fixed column
        // names.
        return store->main().scalar(QStringLiteral("SELECT %1 FROM Company").arg(QLatin1String(column))).toString();
    }
    int exitLines()
    {
        // Counts the exit lines this window writes to SysLog. The close test uses it to show the
        // line is written only when the window really closes.
        return store->main().scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = '退出' AND A_ActLog = '公司信息'").toInt();
    }

    QTemporaryDir files;
    QString chosen;
    QStringList asked;
    QStringList viewed;
};

TEST_P(CompanyInfoWindowTest, EditNeedsRightFourAndBrowseIsReadOnly)
{
    // The two employees differ only in A_XTWH. The test expects 'reader' to be refused editing and
    // 'keeper' to be allowed.
    store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_XTWH) VALUES (2, 'reader', '李四', '001'), "
                       "(3, 'keeper', '王五', '0011')");
    loginAs("reader");
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("公司信息设置"));
    EXPECT_EQ(window->box("CPName")->text(), QStringLiteral("我的公司"));
    EXPECT_TRUE(window->box("CPName")->isReadOnly());
    EXPECT_FALSE(window->findChild<QToolButton*>("BtnSelectPicture")->isEnabled());
    test::ClickCommand(window.get(), "Act_Edit");
    // A refused edit shows exactly this one prompt and leaves the window browsing.
    EXPECT_EQ(prompter.texts(), QStringList{"您没有该操作权限！"});
    EXPECT_FALSE(window->controller().isEditing());

    // The login changes while the same window stays open, so the right is checked when the command
    // is clicked, not when the window opens.
    loginAs("keeper");
    test::ClickCommand(window.get(), "Act_Edit");
    EXPECT_TRUE(window->controller().isEditing());
    EXPECT_FALSE(window->box("CPName")->isReadOnly());
    EXPECT_TRUE(window->findChild<QToolButton*>("BtnSelectPicture")->isEnabled());
}

TEST_P(CompanyInfoWindowTest, SavingStoresTextsAndTheChosenPictureAndTellsTheName)
{
    auto window = open();
    // The spy checks that a save emits companyNameSaved exactly once, carrying the new name.
    QSignalSpy saved(window.get(), &TFrmCompanyInfo::companyNameSaved);
    test::ClickCommand(window.get(), "Act_Edit");
    window->box("CPName")->clear();
    test::TypeInto(window->box("CPName"), "新星贸易");
    // Enter walks on to the next box.
    QTest::keyClick(window->box("CPName"), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), window->box("CPEName"));
    test::TypeInto(window->box("CPTel"), "0571-88886666");

    // The tooltip tells an empty picture box (import) from a filled one (view). Importing switches
    // it, and the chooser is asked once with no proposed name.
    EXPECT_EQ(window->pictureBox(CompanyPicture::Logo)->toolTip(), QStringLiteral("双击导入图片"));
    chosen = jpeg();
    QTest::mouseDClick(window->pictureBox(CompanyPicture::Logo), Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{"选择图片|"});
    EXPECT_EQ(window->pictureBox(CompanyPicture::Logo)->toolTip(), QStringLiteral("双击查看大图"));
    // Only the logo now has a picture, so only its save action is enabled.
    EXPECT_TRUE(window->findChild<QAction*>("Act_SaveLogo")->isEnabled());
    EXPECT_FALSE(window->findChild<QAction*>("Act_SaveSeal")->isEnabled());

    test::ClickCommand(window.get(), "Act_Save");
    EXPECT_FALSE(window->controller().isEditing());
    EXPECT_EQ(stored("CPName"), QStringLiteral("新星贸易"));
    EXPECT_EQ(stored("CPTel"), QStringLiteral("0571-88886666"));
    EXPECT_EQ(store->main().scalar("SELECT CPLogo FROM Company").toByteArray(), jpegBytes());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), QStringLiteral("新星贸易"));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();

    // A picture that is there opens in the viewer on a double click, and
    // "图标另存" writes its own bytes.
    QTest::mouseDClick(window->pictureBox(CompanyPicture::Logo), Qt::LeftButton);
    // With a picture present, the double click opens the viewer through the dialog runner instead
    // of asking for a file.
    EXPECT_EQ(viewed, QStringList{"qm::TFrmShowPicture"});
    test::ClickCommand(window.get(), "Act_Edit");
    chosen = files.filePath("copy.jpg");
    window->findChild<QAction*>("Act_SaveLogo")->trigger();
    // The proposed name is LOGO.jpg. The written file must equal the imported bytes, so the
    // picture is saved as stored, not re-encoded.
    EXPECT_EQ(asked.last(), QStringLiteral("保存图片|LOGO.jpg"));
    QFile copy(chosen);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), jpegBytes());
}

TEST_P(CompanyInfoWindowTest, DeletingThePictureAsksAndTheSaveLeavesItEmpty)
{
    // The logo is stored before the window opens, so the window starts with a filled picture box.
    CompanyInfo info(*store);
    CompanyRecord record = info.load();
    record.logo = jpegBytes();
    info.save(record);
    auto window = open();
    EXPECT_EQ(window->pictureBox(CompanyPicture::Logo)->toolTip(), QStringLiteral("双击查看大图"));
    test::ClickCommand(window.get(), "Act_Edit");

    // Answering Cancel to the delete question leaves the picture in place.
    prompter.answers = {Prompter::Answer::Cancel};
    window->findChild<QAction*>("Act_DeleteLogo")->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您确定要删除“公司LOGO”图标吗？"));
    EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("系统信息"));
    EXPECT_FALSE(window->pictureBox(CompanyPicture::Logo)->pixmap().isNull());
    // Nothing to delete: no question.
    prompter.clear();
    // The seal is empty, so deleting it asks nothing.
    window->findChild<QAction*>("Act_DeleteSeal")->trigger();
    EXPECT_TRUE(prompter.shown.isEmpty());

    // This time the logo goes. Saving stores NULL, and a window opened afresh shows an empty box
    // with the import tooltip.
    window->findChild<QAction*>("Act_DeleteLogo")->trigger();
    EXPECT_TRUE(window->pictureBox(CompanyPicture::Logo)->pixmap().isNull());
    test::ClickCommand(window.get(), "Act_Save");
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM Company WHERE CPLogo IS NULL").toInt(), 1);
    window.reset();
    window = open();
    EXPECT_TRUE(window->pictureBox(CompanyPicture::Logo)->pixmap().isNull());
    EXPECT_EQ(window->pictureBox(CompanyPicture::Logo)->toolTip(), QStringLiteral("双击导入图片"));
}

TEST_P(CompanyInfoWindowTest, CancelAndCloseAskOnlyWhenSomethingChanged)
{
    auto window = open();
    test::ClickCommand(window.get(), "Act_Edit");
    // Cancelling an edit that changed nothing asks no question.
    test::ClickCommand(window.get(), "Act_Cancel");
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_FALSE(window->controller().isEditing());

    test::ClickCommand(window.get(), "Act_Edit");
    test::TypeInto(window->box("Master"), "张总");
    // Answering Cancel to the OkCancel question keeps the edit going. The next cancel ends it and
    // puts Master back to its stored empty value.
    prompter.answers = {Prompter::Answer::Cancel};
    test::ClickCommand(window.get(), "Act_Cancel");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("信息已发生变化，您确定要取消修改吗？"));
    EXPECT_EQ(prompter.shown.last().message.buttons, Prompter::Buttons::OkCancel);
    EXPECT_TRUE(window->controller().isEditing());
    test::ClickCommand(window.get(), "Act_Cancel");
    EXPECT_FALSE(window->controller().isEditing());
    EXPECT_EQ(window->box("Master")->text(), QString());

    // Closing: Cancel stays, Yes saves, and the exit line is written once.
    test::ClickCommand(window.get(), "Act_Edit");
    test::TypeInto(window->box("Master"), "张总");
    prompter.clear();
    // On close, Cancel keeps the window visible and writes no exit line. Yes saves Master, closes
    // the window and writes exactly one exit line.
    prompter.answers = {Prompter::Answer::Cancel};
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("信息已发生变化，是否保存当前修改？"));
    EXPECT_EQ(prompter.shown.last().message.buttons, Prompter::Buttons::YesNoCancel);
    EXPECT_EQ(exitLines(), 0);
    prompter.answers = {Prompter::Answer::Yes};
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored("Master"), QStringLiteral("张总"));
    EXPECT_EQ(exitLines(), 1);

    // Unchanged: closes without a question.
    window = open();
    // Edit mode with nothing typed closes without any question.
    test::ClickCommand(window.get(), "Act_Edit");
    prompter.clear();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(prompter.shown.isEmpty());
}

} // namespace

QM_ON_BOTH_ENGINES(CompanyInfoWindowTest);

/*
 * Exercises RecordWindowController's edit cycle through a subclass that counts saves and discards
 * and can be told to refuse a save. Each test starts in browse mode on row 1 of 3, with a listener
 * recording every mode change. The tests cover how rights gate the commands, how the close and
 * cancel questions route to save or discard, which row each navigation step picks, and the exit
 * log line.
 */
#include "security/RecordWindowController.h"
#include "security/Services.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// A record that saves when `storable` and counts what the cycle asked of it.
class CountingController : public RecordWindowController {
public:
    using RecordWindowController::RecordWindowController;

    // What saveRecord reports; false makes the controller treat the save as refused.
    bool storable = true;
    int saves = 0;
    int discards = 0;

protected:
    // Counts every save attempt, refused ones included.
    bool saveRecord(QWidget*) override
    {
        ++saves;
        return storable;
    }
    void discardEdit() override { ++discards; }
    // The question cancel asks: an Ok answer discards the edit, while Cancel keeps editing.
    std::optional<Prompter::Message> cancelQuestion() const override
    {
        return Prompter::Message{QStringLiteral("您确定要取消修改吗？"), QStringLiteral("系统信息"),
                                 Prompter::Icon::Question, Prompter::Buttons::OkCancel, Prompter::Answer::Ok};
    }
};

using Mode = RecordWindowController::Mode;
using Step = RecordWindowController::Step;

class RecordWindowControllerTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The second text is the caption that the close question shows.
        controller = std::make_unique<CountingController>(
            *services, RecordWindowController::Texts{QStringLiteral("用户管理"), QStringLiteral("系统信息")});
        controller->setModeListener([this](Mode mode) { modes << mode; });
        controller->setRows(3, 1);
    }

    std::unique_ptr<CountingController> controller;
    QList<Mode> modes;
};

TEST_P(RecordWindowControllerTest, RightsGuardTheCommandsAndTheModeFollows)
{
    OperatorSession& op = services->operatorSession();
    op.superUser = false;
    // Thirty zeros with superUser off, so the Add right is really looked up and refused.
    op.rightsSystem = QString(30, QLatin1Char('0'));
    controller->setRight(RecordWindowController::Command::Add, Rights::UserAdd);
    EXPECT_FALSE(controller->add(nullptr));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您没有该操作权限！"));
    EXPECT_EQ(controller->mode(), Mode::Browse);

    // Right positions are 1-based, so the character at position minus one grants the right.
    op.rightsSystem[Rights::UserAdd.position - 1] = QLatin1Char('1');
    EXPECT_TRUE(controller->add(nullptr));
    EXPECT_TRUE(controller->isAdding());
    EXPECT_FALSE(controller->edit(nullptr)) << "one edit at a time";
    EXPECT_TRUE(controller->save(nullptr));
    // The refused add emitted no mode; only entering Adding and returning to Browse were heard.
    EXPECT_EQ(modes, (QList<Mode>{Mode::Adding, Mode::Browse}));

    // A command without a right of its own is open; a refused save keeps editing.
    EXPECT_TRUE(controller->edit(nullptr));
    controller->storable = false;
    // The refused save returns false and the controller stays in Editing.
    EXPECT_FALSE(controller->save(nullptr));
    EXPECT_EQ(controller->mode(), Mode::Editing);
}

TEST_P(RecordWindowControllerTest, TheCloseAndCancelQuestions)
{
    struct Case {
        const char* what;
        QList<Prompter::Answer> answers;
        bool storable;
        bool closes;
        Mode after;
        int saves;
    };
    // Each case answers the save question once. Yes closes only if the save succeeds, No discards
    // without saving, and Cancel keeps editing.
    const Case cases[] = {
        {"yes saves and closes", {Prompter::Answer::Yes}, true, true, Mode::Browse, 1},
        {"a refused save stays", {Prompter::Answer::Yes}, false, false, Mode::Editing, 1},
        {"no gives the changes up", {Prompter::Answer::No}, true, true, Mode::Browse, 0},
        {"cancel stays editing", {Prompter::Answer::Cancel}, true, false, Mode::Editing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Discarding returns to browse, so each case starts a fresh edit with its own save count.
        controller->discard();
        controller->saves = 0;
        controller->storable = c.storable;
        ASSERT_TRUE(controller->edit(nullptr));
        // Cleared before mayClose, so shown.first() is the question this case raises.
        prompter.clear();
        prompter.answers = c.answers;
        EXPECT_EQ(controller->mayClose(nullptr), c.closes);
        EXPECT_EQ(prompter.shown.first().message.text, QStringLiteral("是否保存当前修改？"));
        EXPECT_EQ(prompter.shown.first().message.caption, QStringLiteral("系统信息"));
        EXPECT_EQ(controller->mode(), c.after);
        EXPECT_EQ(controller->saves, c.saves);
    }
    controller->discard();
    prompter.clear();
    EXPECT_TRUE(controller->mayClose(nullptr));
    EXPECT_TRUE(prompter.shown.isEmpty()) << "nothing to save, nothing asked";

    ASSERT_TRUE(controller->edit(nullptr));
    const int discards = controller->discards;
    prompter.answers = {Prompter::Answer::Cancel};
    // A Cancel answer to the cancel question keeps editing and discards nothing.
    EXPECT_FALSE(controller->cancel(nullptr));
    EXPECT_TRUE(controller->isEditing());
    prompter.answers = {Prompter::Answer::Ok};
    EXPECT_TRUE(controller->cancel(nullptr));
    EXPECT_EQ(controller->mode(), Mode::Browse);
    EXPECT_EQ(controller->discards, discards + 1);
}

TEST_P(RecordWindowControllerTest, NavigationMovesWithinTheRowsOnlyWhileBrowsing)
{
    struct Case {
        int count, current;
        Step step;
        std::optional<int> row;
    };
    // From row 1 of 3, each step lands within 0 to 2. Prior at the first row, Next at the last row
    // and any step with no rows give no row.
    const Case cases[] = {
        {3, 1, Step::First, 0}, {3, 1, Step::Prior, 0}, {3, 1, Step::Next, 2}, {3, 1, Step::Last, 2},
        {3, 0, Step::Prior, std::nullopt}, {3, 2, Step::Next, std::nullopt}, {0, -1, Step::First, std::nullopt},
    };
    for (const Case& c : cases) {
        controller->setRows(c.count, c.current);
        EXPECT_EQ(controller->rowFor(c.step), c.row) << c.count << " rows, at " << c.current;
    }
    controller->setRows(3, 1);
    // While editing, no step gives a row.
    ASSERT_TRUE(controller->edit(nullptr));
    EXPECT_EQ(controller->rowFor(Step::First), std::nullopt);
}

TEST_P(RecordWindowControllerTest, TheExitLineNamesTheWindow)
{
    // The exit line is the act 退出 followed by the caption set here, and it is the only row
    // written.
    controller->setLogCaption(QStringLiteral("用户授权"));
    controller->writeExitLog();
    QSqlQuery q = store->main().query("SELECT A_Act, A_ActLog FROM SysLog ORDER BY A_ID");
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString() + q.value(1).toString();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("退出用户授权")}));
}

} // namespace

QM_ON_BOTH_ENGINES(RecordWindowControllerTest);

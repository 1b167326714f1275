#include "notes/NoteFinder.h"
#include "notes/ui/TFrmSaleFindSelect.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

using namespace qm;

namespace {

// The find over the field texts of a list, without a window.
TEST(NoteFinderTest, FindFirstAndNextFollowTheThreeKinds)
{
    struct Case {
        const char* name;
        QStringList texts;
        FindQuery query;
        std::optional<int> row;
        QString message;
    };
    const QStringList names = {QStringLiteral("甲"), QStringLiteral("xAbY"), QStringLiteral("ab")};
    const QList<Case> cases = {
        {"contains ignores case", names, {QStringLiteral("ab"), true, FindKind::Contains}, 1, {}},
        {"contains with an empty value", names, {QString(), true, FindKind::Contains}, 2, kFindNothingMessage},
        {"contains without case compares as typed", names, {QStringLiteral("ab"), false, FindKind::Contains}, 2, {}},
        {"starts with", names, {QStringLiteral("x"), true, FindKind::StartsWith}, 1, {}},
        {"nothing starts so", names, {QStringLiteral("q"), true, FindKind::StartsWith}, std::nullopt,
         kFindNothingMessage},
        // The locate finds "ab" but no text equals the upper-cased "AB".
        {"exact passes the end", names, {QStringLiteral("ab"), true, FindKind::Exact}, 2, kFindNoNextMessage},
        {"exact as typed", names, {QStringLiteral("ab"), false, FindKind::Exact}, 2, {}},
        {"empty list", {}, {QStringLiteral("a"), true, FindKind::Contains}, std::nullopt, kFindNothingMessage},
    };
    for (const Case& c : cases) {
        const FindOutcome outcome = FindFirstNote(c.texts, c.query);
        EXPECT_EQ(outcome.row, c.row) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
    }

    const QStringList codes = {QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("A2")};
    const FindQuery a{QStringLiteral("a"), true, FindKind::StartsWith};
    EXPECT_EQ(FindNextNote(codes, 0, a).row, 2);
    // The last row matches, yet there is no next one.
    const FindOutcome last = FindNextNote(codes, 2, a);
    EXPECT_EQ(last.row, 2);
    EXPECT_EQ(last.message, kFindNoNextMessage);
}

TEST(NoteFinderTest, ChosenNumbersAreQuotedOnceEach)
{
    EXPECT_EQ(AppendChosenNoteNumber(QString(), QStringLiteral("A1")), QStringLiteral("'A1'"));
    EXPECT_EQ(AppendChosenNoteNumber(QStringLiteral("'A1'"), QStringLiteral("A2")), QStringLiteral("'A1','A2'"));
    EXPECT_EQ(AppendChosenNoteNumber(QStringLiteral("'A1','A2'"), QStringLiteral("a2")), std::nullopt);
    EXPECT_EQ(ChosenNoteNumbers(QStringLiteral(" 'A1', 'A2' A3,,")),
              (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}));
}

class NoteFinderWindowTest : public test::WindowTest {
protected:
    void addNote(const QString& code, const QDate& date, bool isVoid = false)
    {
        store->main().exec("INSERT INTO Xsfh (code, clientname, username, orderdate, payment, zf) "
                           "VALUES (?, '华联五金', '王五', ?, '现金', ?)",
                           {code, store->main().dialect().toDb(QDateTime(date, QTime(10, 0))), isVoid ? -1 : 0});
    }
    QStringList listed(const TFrmSaleFindSelect& finder)
    {
        QStringList codes;
        for (int r = 0; r < finder.grid()->rowCount(); ++r)
            codes << finder.grid()->item(r, 0)->text();
        return codes;
    }
};

TEST_P(NoteFinderWindowTest, ListsTheYearAndHandsTheChoiceToItsBox)
{
    const QDate today = QDate::currentDate();
    const QDate lastWeek = today.addDays(-7);
    addNote(QStringLiteral("XS-1"), today);
    addNote(QStringLiteral("XS-2"), today, true);
    addNote(QStringLiteral("XS-0"), lastWeek);
    addNote(QStringLiteral("XS-OLD"), QDate(today.year() - 1, 6, 1));

    QLineEdit box;
    TFrmSaleFindSelect finder(*services, 3, &box);
    EXPECT_EQ(finder.windowTitle(), QStringLiteral("查找选择"));
    QStringList thisYear = {QStringLiteral("XS-1"), QStringLiteral("XS-2")};
    if (lastWeek.year() == today.year())
        thisYear.prepend(QStringLiteral("XS-0"));
    EXPECT_EQ(listed(finder), thisYear); // void notes too

    // A period item reads the list at once.
    for (QAction* a : finder.findChild<QToolButton*>(QStringLiteral("btnPeriod"))->menu()->actions())
        if (a->text() == QStringLiteral("上  周"))
            a->trigger();
    EXPECT_EQ(listed(finder), QStringList{QStringLiteral("XS-0")});

    finder.choose();
    EXPECT_EQ(box.text(), QStringLiteral("'XS-0'"));
    finder.choose();
    EXPECT_EQ(prompter.lastText(), kAlreadyChosenMessage);
    EXPECT_EQ(box.text(), QStringLiteral("'XS-0'"));

    // The range boxes take the number and the finder closes.
    QLineEdit start;
    TFrmSaleFindSelect first(*services, 1, &start);
    first.valueBox()->setText(QStringLiteral("xs-2"));
    first.findFirst();
    first.choose();
    EXPECT_EQ(start.text(), QStringLiteral("XS-2"));
    EXPECT_EQ(first.result(), QDialog::Accepted);

    // Nothing to choose in an empty period.
    QLineEdit none;
    TFrmSaleFindSelect empty(*services, 2, &none);
    empty.fromDate()->setDate(QDate(2000, 1, 1));
    empty.toDate()->setDate(QDate(2000, 1, 2));
    empty.reload();
    empty.choose();
    EXPECT_TRUE(none.text().isEmpty());
}

QM_ON_BOTH_ENGINES(NoteFinderWindowTest);

} // namespace

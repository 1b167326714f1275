#include "KeyInput.h"
#include "widgets/LookupCombo.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

class LookupComboTest : public ::testing::Test {
protected:
    LookupComboTest()
    {
        combo.setRows({"code", "name", "spell"}, {
                                                    {"A01", "张三", "ZS"},
                                                    {"A02", "李四", "LS"},
                                                    {"B01", "张小三", "ZXS"},
                                                    {"C07", "王五", "WW"},
                                                    {"S01", "孙七", "SQ"},
                                                });
        combo.setColumns({{"code", "编号"}, {"name", "名称"}, {"spell", "助记码"}});
        combo.setDisplayField("name");
        combo.show();
        edit = combo.lineEdit();
    }

    void type(const QString& text)
    {
        edit->clear();
        keyClicks(edit, text);
    }
    void leave() // focus moves elsewhere (not to the pop-up)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }

    LookupCombo combo;
    QLineEdit* edit = nullptr;
};

TEST_F(LookupComboTest, TypingFiltersByCodeNameOrMnemonicWithoutCase)
{
    struct Case {
        const char* typed;
        QStringList codes; // in pop-up order
    };
    const Case cases[] = {
        {"zs", {"A01"}},
        {"Z", {"A01", "B01"}},
        {"三", {"A01", "B01"}},
        {"01", {"A01", "B01", "S01"}},
        {"c0", {"C07"}},
        // Rows where a field starts with the text come first.
        {"s", {"S01", "A01", "A02", "B01"}},
        {"xyz", {}},
    };
    for (const Case& c : cases) {
        type(QString::fromUtf8(c.typed));
        QStringList codes;
        for (int row = 0; row < combo.popupRowCount(); ++row)
            codes << combo.popupView()->model()->index(row, 0).data().toString();
        EXPECT_EQ(codes, c.codes) << c.typed;
        EXPECT_EQ(combo.isPopupVisible(), !c.codes.isEmpty()) << c.typed;
    }
}

TEST_F(LookupComboTest, KeyboardChoosesTheHighlightedRow)
{
    QSignalSpy chosen(&combo, &LookupCombo::chosen);
    type("三");
    EXPECT_EQ(combo.highlightedRecord().value("code").toString(), QStringLiteral("A01"));
    // While the list is open the keyboard goes to it: keys still reach the box.
    QWidget* popup = combo.popupView();
    keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(combo.highlightedRecord().value("code").toString(), QStringLiteral("B01"));
    keyClick(popup, Qt::Key_Down); // stays on the last row
    EXPECT_EQ(combo.highlightedRecord().value("code").toString(), QStringLiteral("B01"));
    keyClick(popup, Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().at(0).value<QSqlRecord>().value("code").toString(), QStringLiteral("B01"));
    EXPECT_EQ(combo.text(), QStringLiteral("张小三"));
    EXPECT_FALSE(combo.isPopupVisible());
    EXPECT_EQ(combo.chosenValue("spell").toString(), QStringLiteral("ZXS"));

    type("张");
    keyClicks(combo.popupView(), "小");
    EXPECT_EQ(combo.text(), QStringLiteral("张小"));
    EXPECT_EQ(combo.popupRowCount(), 1);

    type("ww");
    keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(combo.chosenValue("code").toString(), QStringLiteral("C07"));

    // Esc closes the list and chooses nothing.
    type("ls");
    EXPECT_TRUE(combo.isPopupVisible());
    keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(combo.isPopupVisible());
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_FALSE(combo.hasChosen());

    // Down with the list closed opens it on every row.
    edit->clear();
    combo.showPopup();
    EXPECT_EQ(combo.popupRowCount(), 5);
}

TEST_F(LookupComboTest, TextMatchingNoRowIsKeptOnlyWhenAsked)
{
    QSignalSpy kept(&combo, &LookupCombo::textKept);
    type("ww");
    keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(combo.hasChosen());

    type("赵六");
    EXPECT_FALSE(combo.isPopupVisible());
    leave();
    EXPECT_EQ(combo.text(), QStringLiteral("王五")); // back to the chosen row
    EXPECT_TRUE(kept.isEmpty());

    combo.setKeepTypedText(true);
    type("赵六");
    keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(combo.text(), QStringLiteral("赵六"));
    EXPECT_FALSE(combo.hasChosen());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().at(0).toString(), QStringLiteral("赵六"));

    // Text typed out in full chooses its row when the box is left.
    QSignalSpy chosen(&combo, &LookupCombo::chosen);
    combo.hidePopup();
    edit->setText("a02");
    leave();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(combo.text(), QStringLiteral("李四"));
}

TEST_F(LookupComboTest, WithoutLookUpTypingLeavesTheListClosedButStillChooses)
{
    combo.setOpenOnTyping(false);
    QSignalSpy chosen(&combo, &LookupCombo::chosen);
    type("zxs");
    EXPECT_FALSE(combo.isPopupVisible());
    leave(); // a mnemonic typed out in full chooses its row
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(combo.text(), QStringLiteral("张小三"));

    // Down opens the list on what was typed; typing then filters it as it stays open.
    type("z");
    EXPECT_FALSE(combo.isPopupVisible());
    keyClick(edit, Qt::Key_Down);
    EXPECT_TRUE(combo.isPopupVisible());
    EXPECT_EQ(combo.popupRowCount(), 2);
    keyClicks(edit, "x");
    EXPECT_EQ(combo.popupRowCount(), 1);
}

TEST_F(LookupComboTest, CompletionAddsTheRestOfTheFirstMatchingEntry)
{
    combo.setCompleteOnTyping(true);
    QSignalSpy chosen(&combo, &LookupCombo::chosen);
    type("张");
    EXPECT_EQ(combo.text(), QStringLiteral("张三"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("三")); // the next key replaces the added part
    EXPECT_EQ(combo.highlightedRecord().value("code").toString(), QStringLiteral("A01"));
    keyClicks(edit, "小");
    EXPECT_EQ(combo.text(), QStringLiteral("张小三"));
    EXPECT_EQ(combo.highlightedRecord().value("code").toString(), QStringLiteral("B01"));
    // Backspace takes the completion away and does not bring it back.
    keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(combo.text(), QStringLiteral("张小"));
    keyClicks(edit, "三");
    EXPECT_EQ(combo.text(), QStringLiteral("张小三"));
    EXPECT_TRUE(edit->selectedText().isEmpty());

    // Nothing starts with a mnemonic's letters, so nothing is added to them.
    type("ww");
    EXPECT_EQ(combo.text(), QStringLiteral("ww"));

    // Completed with the list closed: leaving the box chooses the entry.
    combo.setOpenOnTyping(false);
    combo.hidePopup();
    chosen.clear();
    type("王");
    EXPECT_EQ(combo.text(), QStringLiteral("王五"));
    EXPECT_FALSE(combo.isPopupVisible());
    keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(combo.chosenValue("code").toString(), QStringLiteral("C07"));
}

TEST(LookupPopupGeometry, StaysInsideTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        const char* what;
        QRect anchor;
        QSize wanted;
        QRect expected;
    };
    const Case cases[] = {
        {"room below", {100, 100, 200, 24}, {300, 200}, {100, 124, 300, 200}},
        {"near the right edge", {900, 100, 80, 24}, {300, 200}, {700, 124, 300, 200}},
        {"wider than the screen", {900, 100, 80, 24}, {1400, 200}, {0, 124, 1000, 200}},
        {"only fits above", {100, 700, 200, 24}, {300, 200}, {100, 500, 300, 200}},
        {"fits neither way: cut on the roomier side", {100, 300, 200, 24}, {300, 900}, {100, 324, 300, 476}},
        {"fits neither way, more room above", {100, 600, 200, 24}, {300, 900}, {100, 0, 300, 600}},
    };
    for (const Case& c : cases) {
        const QRect r = PopupGeometry(c.anchor, c.wanted, screen);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_TRUE(screen.contains(r)) << c.what;
    }
}

} // namespace
} // namespace qm::test

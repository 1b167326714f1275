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

} // namespace
} // namespace qm::test

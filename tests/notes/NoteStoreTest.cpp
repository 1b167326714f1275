#include "notes/NoteDraft.h"
#include "notes/NoteLineStore.h"
#include "notes/NoteSettings.h"
#include "store/SessionSettings.h"
#include "store/Settings.h"

#include "support/TestDatabase.h"

namespace qm {
namespace {

class NoteStoreTest : public test::EngineTest {};

TEST_P(NoteStoreTest, SettingsComeFromTheTableAndTheLoginSnapshot)
{
    Settings settings(*db);
    settings.setMany({{1177, "2"}, {1179, "12"}, {1183, "N"}, {1169, "N"}, {1173, "Y"},
                      {1163, "#,##0.000"}, {1074, "25"}});
    // Stored so by an older version or by hand (setting them so is refused).
    db->exec("UPDATE DataBaseInfo SET A_Value = '' WHERE ID = 1178");
    db->exec("UPDATE DataBaseInfo SET A_Value = 'y' WHERE ID = 1174");
    SessionSettings session;
    session.load(settings);
    settings.setMany({{1163, "###0"}, {1074, "3"}}); // after login: the snapshot keeps the old ones

    const NoteSettings s = NoteSettings::load(settings, session);
    EXPECT_EQ(s.quantityMode, 2);
    EXPECT_EQ(s.weightMode, 0); // unset reads as 0
    EXPECT_EQ(s.totalMode, 12);
    EXPECT_FALSE(s.roundMoney);
    EXPECT_TRUE(s.roundWeight); // shipped "Y"
    EXPECT_FALSE(s.allowEmptyItemName);
    EXPECT_TRUE(s.allowEmptyQuantity);
    EXPECT_TRUE(s.sumMoney);
    EXPECT_FALSE(s.sumCost); // only exactly "Y" switches on
    EXPECT_EQ(s.moneyFormat, QStringLiteral("#,##0.000"));
    EXPECT_EQ(s.maxLines, 25);
    EXPECT_EQ(s.displayFormat(QStringLiteral("FWSMONEY")), s.moneyFormat);
    EXPECT_EQ(s.displayFormat(QStringLiteral("cbj")), s.priceFormat);
    EXPECT_EQ(s.displayFormat(QStringLiteral("Countt2")), QString());
}

TEST_P(NoteStoreTest, PendingLineChangesAreWrittenInOneBatch)
{
    NoteSettings settings;
    settings.totalMode = 1;
    NoteDraft draft(settings);
    draft.setEditing(true);
    for (const char* name : {"钢管", "", "角铁"}) {
        ASSERT_FALSE(draft.appendLine());
        draft.storeLineField(QStringLiteral("itemname"), QString::fromUtf8(name));
        draft.storeLineField(QStringLiteral("spec"), QStringLiteral("it's 10x20"));
        draft.storeLineField(QStringLiteral("countt"), 2);
        draft.storeLineField(QStringLiteral("price"), 1.25);
    }
    ASSERT_FALSE(draft.prepareLinesForSave(QStringLiteral("A001")));
    NoteLineStore store(*db);
    store.write(draft.pendingLineChanges());

    std::vector<NoteLine> lines = store.read(QStringLiteral("a001")); // codes compare without case
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text(QStringLiteral("itemname")), QStringLiteral("钢管"));
    EXPECT_EQ(lines[1].text(QStringLiteral("itemname")), QStringLiteral("角铁"));
    EXPECT_LT(lines[0].sid(), lines[1].sid());
    EXPECT_DOUBLE_EQ(lines[1].number(QStringLiteral("money")), 2.5);
    EXPECT_DOUBLE_EQ(lines[1].number(QStringLiteral("zk")), 100);
    EXPECT_EQ(lines[1].text(QStringLiteral("spec")), QStringLiteral("it's 10x20"));
    EXPECT_TRUE(lines[1].isEmpty(QStringLiteral("Countt2")));

    // Editing the stored note: change the first line, delete the second, add one.
    draft.loadLines(lines);
    draft.storeLineField(QStringLiteral("countt"), 4);
    ASSERT_FALSE(draft.moveTo(1).refusal);
    draft.deleteLine();
    ASSERT_FALSE(draft.appendLine());
    draft.storeLineField(QStringLiteral("itemname"), QStringLiteral("螺丝"));
    ASSERT_FALSE(draft.prepareLinesForSave(QStringLiteral("A001")));
    store.write(draft.pendingLineChanges());

    lines = store.read(QStringLiteral("A001"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text(QStringLiteral("itemname")), QStringLiteral("钢管"));
    EXPECT_DOUBLE_EQ(lines[0].number(QStringLiteral("money")), 5);
    EXPECT_EQ(lines[1].text(QStringLiteral("itemname")), QStringLiteral("螺丝"));
}

// New lines go in many to a statement on a server: a long note spans full
// statements and a shorter last one, and every line must come back in its
// place with its own values, empty fields left empty.
TEST_P(NoteStoreTest, ALongNoteKeepsTheOrderAndValuesOfEveryLine)
{
    NoteSettings settings;
    settings.totalMode = 1;
    NoteDraft draft(settings);
    draft.setEditing(true);
    constexpr int kLines = 100;
    for (int i = 0; i < kLines; ++i) {
        ASSERT_FALSE(draft.appendLine());
        draft.storeLineField(QStringLiteral("itemname"), QStringLiteral("产品%1").arg(i));
        draft.storeLineField(QStringLiteral("countt"), i + 1);
        if (i % 3 == 0)
            draft.storeLineField(QStringLiteral("spec"), QStringLiteral("规格%1").arg(i));
        if (i % 5 == 0)
            draft.storeLineField(QStringLiteral("price"), 0.5 * i);
    }
    ASSERT_FALSE(draft.prepareLinesForSave(QStringLiteral("L100")));
    NoteLineStore store(*db);
    store.write(draft.pendingLineChanges());

    const std::vector<NoteLine> lines = store.read(QStringLiteral("L100"));
    ASSERT_EQ(int(lines.size()), kLines);
    for (int i = 0; i < kLines; ++i) {
        SCOPED_TRACE(i);
        const NoteLine& line = lines[size_t(i)];
        EXPECT_EQ(line.text(QStringLiteral("itemname")), QStringLiteral("产品%1").arg(i));
        EXPECT_DOUBLE_EQ(line.number(QStringLiteral("countt")), i + 1);
        EXPECT_EQ(line.isEmpty(QStringLiteral("spec")), i % 3 != 0);
        EXPECT_EQ(line.isEmpty(QStringLiteral("price")), i % 5 != 0);
        EXPECT_EQ(line.text(QStringLiteral("mainform")), QStringLiteral("L100"));
        if (i > 0)
            EXPECT_LT(lines[size_t(i - 1)].sid(), line.sid());
    }
}

} // namespace

QM_ON_BOTH_ENGINES(NoteStoreTest);

} // namespace qm

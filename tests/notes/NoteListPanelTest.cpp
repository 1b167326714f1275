#include "notes/ui/NoteListPanel.h"

#include "store/Settings.h"
#include "support/WindowTest.h"
#include "widgets/DataGrid.h"
#include "widgets/LazySqlModel.h"
#include "widgets/LookupCombo.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlField>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace qm {
namespace {

class NoteListPanelTest : public test::WindowTest {
protected:
    void note(const QString& code, int dy = 0, int sh = 0, int sk = 0, int zf = 0, double total = 10,
              const QString& username = QStringLiteral("系统管理员"), const QDate& date = QDate::currentDate())
    {
        Database& db = store->main();
        db.exec(QStringLiteral("INSERT INTO xsfh (code, clientcode, clientname, username, orderdate, makedate, dy, sh, "
                               "sk, zf, Total, fYSMoney) VALUES (?, 'K1', '甲公司', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {code, username, db.dialect().toDb(date.startOfDay()),
                 db.dialect().toDb(QDateTime(date, QTime(9, 30))), dy, sh, sk, zf, total, total});
    }
    void setting(int id, const QString& value)
    {
        Settings(store->main()).set(id, value);
        services->settings().load(Settings(store->main()));
    }
    std::unique_ptr<NoteListPanel> panel()
    {
        auto p = std::make_unique<NoteListPanel>(*services);
        p->resize(1000, 600);
        return p;
    }
    static QStringList listed(NoteListPanel& p)
    {
        p.grid()->gridModel()->fetchAll();
        QStringList codes;
        for (int r = 0; r < p.grid()->gridModel()->rowCount(); ++r)
            codes << p.grid()->rowValue(r, QStringLiteral("code")).toString();
        return codes;
    }
    template <typename T>
    static T* child(NoteListPanel& p, const char* name)
    {
        T* w = p.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
};

TEST_P(NoteListPanelTest, StatusBoxesAreMutuallyExclusive)
{
    auto p = panel();
    p->show();
    auto* paid = child<QCheckBox>(*p, "chkPaid");
    auto* signedBack = child<QCheckBox>(*p, "chkSigned");
    auto* voided = child<QCheckBox>(*p, "chkVoid");
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_TRUE(paid->isChecked());
    QTest::mouseClick(signedBack, Qt::LeftButton);
    EXPECT_TRUE(signedBack->isChecked());
    EXPECT_FALSE(paid->isChecked());
    QTest::mouseClick(voided, Qt::LeftButton);
    EXPECT_EQ(p->conditions().voided, true);
    EXPECT_EQ(p->conditions().signedBack, false);
    QTest::mouseClick(voided, Qt::LeftButton); // clicking the chosen one drops it
    EXPECT_FALSE(p->conditions().voided);
}

TEST_P(NoteListPanelTest, ClearConditionsKeepsDatesAndPeriods)
{
    auto p = panel();
    p->choosePeriod(true, NotePeriod::LastMonth, QDate(2026, 3, 31));
    p->choosePeriod(false, NotePeriod::All);
    child<QLineEdit>(*p, "edtCode")->setText(QStringLiteral("A1"));
    child<QLineEdit>(*p, "edtColor")->setText(QStringLiteral("红"));
    child<LookupCombo>(*p, "cbxClientName")->setText(QStringLiteral("甲"));
    child<LookupCombo>(*p, "cbxItemName")->setText(QStringLiteral("螺丝"));
    child<QCheckBox>(*p, "chkPrinted")->setChecked(true);

    QTest::mouseClick(child<QWidget>(*p, "btnClear"), Qt::LeftButton);
    const NoteListConditions c = p->conditions();
    EXPECT_TRUE(c.code.isEmpty() && c.color.isEmpty() && c.clientName.isEmpty() && c.itemName.isEmpty());
    EXPECT_FALSE(c.printed || c.signedBack || c.paid || c.voided);
    EXPECT_EQ(c.orderPeriod, NotePeriod::LastMonth);
    EXPECT_EQ(c.orderFrom, QDate(2026, 2, 1));
    EXPECT_EQ(c.orderTo, QDate(2026, 2, 28));
    EXPECT_EQ(c.makePeriod, NotePeriod::All);
}

TEST_P(NoteListPanelTest, PeriodMenuSetsTheDatesWithoutQuerying)
{
    note(QStringLiteral("A1"));
    auto p = panel();
    p->runQuery();
    ASSERT_EQ(listed(*p), QStringList{QStringLiteral("A1")});
    auto* menu = child<QMenu>(*p, "pmOrderPeriod");
    QStringList items;
    for (QAction* a : menu->actions())
        items << a->text();
    EXPECT_EQ(items.size(), 9);
    EXPECT_EQ(child<QToolButton>(*p, "btnOrderPeriod")->text(), QStringLiteral("时段选择"));

    const DateRange week = PeriodRange(NotePeriod::ThisWeek);
    menu->actions().at(2)->trigger(); // "本  周"
    EXPECT_TRUE(menu->actions().at(2)->isChecked());
    EXPECT_EQ(child<QDateEdit>(*p, "dtpOrderFrom")->date(), week.from);
    EXPECT_EQ(child<QDateEdit>(*p, "dtpOrderTo")->date(), week.to);
    EXPECT_TRUE(child<QDateEdit>(*p, "dtpOrderFrom")->isEnabled());

    menu->actions().at(1)->trigger(); // "昨  天": nothing of today, but the list waits for the query
    EXPECT_FALSE(menu->actions().at(2)->isChecked());
    EXPECT_EQ(listed(*p), QStringList{QStringLiteral("A1")});
    p->runQuery();
    EXPECT_TRUE(listed(*p).isEmpty());

    menu->actions().at(8)->trigger(); // "全  部"
    EXPECT_FALSE(child<QDateEdit>(*p, "dtpOrderFrom")->isEnabled());
    EXPECT_FALSE(child<QDateEdit>(*p, "dtpOrderTo")->isEnabled());
    EXPECT_EQ(p->period(true), NotePeriod::All);
    p->runQuery();
    EXPECT_EQ(listed(*p), QStringList{QStringLiteral("A1")});
}

TEST_P(NoteListPanelTest, FirstQueryUsesThePeriodSettingAndFiltersOnce)
{
    setting(1159, QStringLiteral("2"));
    setting(1083, QStringLiteral("Y"));
    note(QStringLiteral("A1"));
    note(QStringLiteral("A2"), 0, 0, -1); // paid
    note(QStringLiteral("A3"), 0, 0, 0, 0, 10, QStringLiteral("系统管理员"), QDate::currentDate().addMonths(-1));
    auto p = panel();
    p->runFirstQuery();
    EXPECT_EQ(p->period(true), NotePeriod::ThisMonth);
    EXPECT_EQ(p->period(false), NotePeriod::ThisMonth);
    EXPECT_EQ(listed(*p), QStringList{QStringLiteral("A1")});
    p->runQuery();
    EXPECT_EQ(listed(*p), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    // A refresh repeats the last query, not the first-list filter.
    p->refreshKeepingCurrent(QStringLiteral("A2"));
    EXPECT_EQ(p->currentCode(), QStringLiteral("A2"));
    EXPECT_EQ(listed(*p).size(), 2);
}

TEST_P(NoteListPanelTest, ARefreshOfTheFirstListSumsOnlyTheNotesItShows)
{
    setting(1083, QStringLiteral("Y"));
    setting(1084, QStringLiteral("Y"));
    note(QStringLiteral("A1"), 0, 0, 0, 0, 10);
    note(QStringLiteral("A2"), 0, 0, -1, 0, 200); // paid
    note(QStringLiteral("A3"), 0, -1, 0, 0, 3000); // signed back
    auto p = panel();
    p->runFirstQuery();
    ASSERT_EQ(listed(*p), QStringList{QStringLiteral("A1")});
    // A save, mark, receipt or delete refreshes the list as it stands.
    p->refreshKeepingCurrent(QStringLiteral("A1"));
    EXPECT_EQ(listed(*p), QStringList{QStringLiteral("A1")});
    EXPECT_EQ(p->grid()->footerText(QStringLiteral("code")), QStringLiteral("1"));
    EXPECT_EQ(p->grid()->footerText(QStringLiteral("Total")), QStringLiteral("10.00"));
    // "查询(F1)" shows every note again, and its footers count them all.
    p->runQuery();
    EXPECT_EQ(listed(*p).size(), 3);
    EXPECT_EQ(p->grid()->footerText(QStringLiteral("code")), QStringLiteral("3"));
    EXPECT_EQ(p->grid()->footerText(QStringLiteral("Total")), QStringLiteral("3210.00"));
}

TEST_P(NoteListPanelTest, ColoursByTheFirstMarkThatApplies)
{
    NoteListColors colors;
    colors.enabled = true;
    colors.printed = {Qt::cyan, Qt::blue};
    colors.signedBack = {Qt::green, Qt::darkGreen};
    colors.paid = {Qt::yellow, Qt::magenta};
    colors.voided = {Qt::gray, Qt::red};
    auto row = [](int dy, int sh, int sk, int zf) {
        QSqlRecord r;
        const char* names[] = {"DY", "sh", "sk", "zf"};
        const int values[] = {dy, sh, sk, zf};
        for (int i = 0; i < 4; ++i) {
            QSqlField f(QString::fromLatin1(names[i]));
            f.setValue(values[i]);
            r.append(f);
        }
        return r;
    };
    EXPECT_EQ(NoteStatusColors(row(-1, -1, -1, 0), colors)->text, QColor(Qt::magenta)); // paid and signed: paid
    EXPECT_EQ(NoteStatusColors(row(-1, -1, -1, -1), colors)->background, QColor(Qt::gray));
    EXPECT_EQ(NoteStatusColors(row(-1, -1, 0, 0), colors)->text, QColor(Qt::darkGreen));
    EXPECT_EQ(NoteStatusColors(row(-1, 0, 0, 0), colors)->background, QColor(Qt::cyan));
    EXPECT_FALSE(NoteStatusColors(row(0, 0, 0, 0), colors));
    colors.enabled = false;
    EXPECT_FALSE(NoteStatusColors(row(-1, -1, -1, -1), colors));

    // The settings' colour numbers are $00BBGGRR; 1101 switches the rule.
    setting(1099, QStringLiteral("$000000FF"));
    setting(1095, QStringLiteral("$00C0FFFF"));
    note(QStringLiteral("A1"));
    note(QStringLiteral("A2"), -1, -1, -1);
    auto p = panel();
    p->runQuery();
    const QModelIndex paid = p->grid()->model()->index(1, p->grid()->columnOf(QStringLiteral("code")));
    EXPECT_EQ(paid.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(paid.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 192));
    EXPECT_FALSE(p->grid()->model()->index(0, 0).data(Qt::BackgroundRole).isValid());

    setting(1101, QStringLiteral("N"));
    auto plain = panel();
    plain->runQuery();
    EXPECT_FALSE(plain->grid()->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
}

TEST_P(NoteListPanelTest, NavigationAndSelection)
{
    for (const char* code : {"A1", "A2", "A3", "A4", "A5"})
        note(QString::fromLatin1(code));
    auto p = panel();
    p->grid()->sqlModel()->setChunkSize(2); // the list reads in chunks: the last note is not read yet
    QSignalSpy changes(p.get(), &NoteListPanel::currentNoteChanged);
    p->runQuery();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.takeFirst().at(0).toString(), QStringLiteral("A1"));
    EXPECT_TRUE(p->atFirst());
    EXPECT_FALSE(p->atLast());
    EXPECT_FALSE(p->isEmpty());

    p->goNext();
    p->goNext();
    EXPECT_EQ(p->currentCode(), QStringLiteral("A3"));
    p->goLast();
    EXPECT_EQ(p->currentCode(), QStringLiteral("A5"));
    EXPECT_TRUE(p->atLast());
    EXPECT_FALSE(p->atFirst());
    p->goNext(); // stays
    EXPECT_EQ(p->currentCode(), QStringLiteral("A5"));
    p->goPrevious();
    EXPECT_EQ(p->currentRecord().value(QStringLiteral("code")).toString(), QStringLiteral("A4"));
    p->goFirst();
    p->goPrevious();
    EXPECT_EQ(p->currentCode(), QStringLiteral("A1"));
    EXPECT_EQ(changes.size(), 5);

    // Multi-row selection for the batch commands.
    p->grid()->selectionModel()->select(p->grid()->model()->index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(p->selectedCodes(), (QStringList{QStringLiteral("A1"), QStringLiteral("A3")}));
    p->clearSelection();
    EXPECT_EQ(p->selectedCodes(), QStringList{QStringLiteral("A1")});
    EXPECT_EQ(p->currentCode(), QStringLiteral("A1"));

    // After a delete the list lands on the note that took its place; after
    // a save on the saved note, however far down the list it is.
    p->goNext();
    p->goNext();
    store->main().exec(QStringLiteral("DELETE FROM xsfh WHERE code = 'A3'"));
    changes.clear();
    p->refreshKeepingCurrent(QStringLiteral("A3"));
    EXPECT_EQ(p->currentCode(), QStringLiteral("A4"));
    EXPECT_EQ(changes.size(), 1);
    note(QStringLiteral("A6"));
    p->refreshKeepingCurrent(QStringLiteral("A6"));
    EXPECT_EQ(p->currentCode(), QStringLiteral("A6"));
    EXPECT_EQ(p->grid()->footerText(QStringLiteral("code")), QStringLiteral("5"));

    store->main().exec(QStringLiteral("DELETE FROM xsfh"));
    p->runQuery();
    EXPECT_TRUE(p->isEmpty());
    EXPECT_TRUE(p->currentCode().isEmpty());
    EXPECT_TRUE(p->atFirst() && p->atLast());
    EXPECT_EQ(p->grid()->footerText(QStringLiteral("code")), QStringLiteral("0"));
}

TEST_P(NoteListPanelTest, EnterInTheQueryPanelQueriesWhileBrowsing)
{
    note(QStringLiteral("A1"));
    note(QStringLiteral("B2"));
    auto p = panel();
    p->show();
    p->runQuery();
    auto* code = child<QLineEdit>(*p, "edtCode");
    code->setText(QStringLiteral("B"));
    p->setBrowsing(false);
    EXPECT_FALSE(p->grid()->isEnabled());
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(listed(*p).size(), 2);
    p->setBrowsing(true);
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(listed(*p), QStringList{QStringLiteral("B2")});
    auto* client = child<LookupCombo>(*p, "cbxClientCode");
    client->setText(QStringLiteral("nobody"));
    QTest::keyClick(client->lineEdit(), Qt::Key_Enter);
    EXPECT_TRUE(listed(*p).isEmpty());
}

TEST_P(NoteListPanelTest, ColumnsFootersAndSorting)
{
    note(QStringLiteral("A1"), 0, 0, 0, 0, 30);
    note(QStringLiteral("A2"), 0, 0, 0, 0, 12.5);
    note(QStringLiteral("A3"), 0, 0, 0, -1, 100); // void: not listed, not summed
    auto p = panel();
    p->runQuery();
    DataGrid* g = p->grid();
    EXPECT_EQ(g->objectName(), QStringLiteral("DBGridEh1"));
    EXPECT_EQ(g->columnTitle(g->columnOf(QStringLiteral("sk"))), QStringLiteral("状态|收款"));
    EXPECT_TRUE(g->isColumnHidden(g->columnOf(QStringLiteral("clientcode"))));
    EXPECT_FALSE(g->isColumnHidden(g->columnOf(QStringLiteral("clientname"))));
    EXPECT_EQ(g->footerText(QStringLiteral("clientname")), QStringLiteral("合计："));
    EXPECT_EQ(g->footerText(QStringLiteral("code")), QStringLiteral("2"));
    EXPECT_EQ(g->footerText(QStringLiteral("Total")), QStringLiteral("42.50"));
    EXPECT_EQ(g->footerText(QStringLiteral("fYSMoney")), QStringLiteral("42.50"));
    EXPECT_EQ(g->model()->index(1, g->columnOf(QStringLiteral("Total"))).data().toString(), QStringLiteral("12.50"));

    QSignalSpy changes(p.get(), &NoteListPanel::currentNoteChanged);
    const int total = g->columnOf(QStringLiteral("Total"));
    Q_EMIT g->horizontalHeader()->sectionClicked(total);
    EXPECT_EQ(listed(*p), (QStringList{QStringLiteral("A2"), QStringLiteral("A1")}));
    EXPECT_EQ(p->currentCode(), QStringLiteral("A1")); // the current note stays current
    Q_EMIT g->horizontalHeader()->sectionClicked(total);
    EXPECT_EQ(listed(*p), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    p->runQuery(); // a new query lists in entry order again
    EXPECT_EQ(listed(*p), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_FALSE(changes.isEmpty());
}

TEST_P(NoteListPanelTest, TheFirstTwoShownColumnsStayInPlace)
{
    note(QStringLiteral("A1"));
    auto p = panel();
    p->show();
    p->runQuery();
    QCoreApplication::processEvents();
    auto* frozen = p->grid()->findChild<QTableView*>(QStringLiteral("FrozenColumns"));
    ASSERT_TRUE(frozen);
    auto shownFields = [&] {
        QStringList fields;
        for (int v = 0; v < frozen->horizontalHeader()->count(); ++v) {
            const int c = frozen->horizontalHeader()->logicalIndex(v);
            if (!frozen->isColumnHidden(c))
                fields << p->grid()->fieldOf(c);
        }
        return fields;
    };
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(shownFields(), (QStringList{QStringLiteral("clientname"), QStringLiteral("code")}));
    EXPECT_EQ(frozen->selectionModel(), p->grid()->selectionModel());
    p->grid()->setColumnHidden(QStringLiteral("clientname"), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownFields(), (QStringList{QStringLiteral("code"), QStringLiteral("orderdate")}));
    // The grid keeps its current row when its rows are read again.
    QSignalSpy changes(p.get(), &NoteListPanel::currentNoteChanged);
    ASSERT_TRUE(p->grid()->applyFilters({GridFilter{QStringLiteral("code"), FilterOp::Contains, QStringLiteral("A")}}));
    EXPECT_EQ(p->grid()->currentRow(), 0);
    EXPECT_EQ(p->currentCode(), QStringLiteral("A1"));
}

TEST_P(NoteListPanelTest, OwnNotesAndOwnCustomers)
{
    note(QStringLiteral("A1"), 0, 0, 0, 0, 10, QStringLiteral("张三"));
    note(QStringLiteral("A2"), 0, 0, 0, 0, 10, QStringLiteral("李四"));
    Database& db = store->main();
    db.exec(QStringLiteral("INSERT INTO client (code, name, ywgd, flags) VALUES ('K1', '甲公司', '张三', -1), "
                           "('K2', '乙公司', '李四', -1), ('K3', '丙公司', '张三', 0)"));
    services->operatorSession().name = QStringLiteral("张三");
    services->operatorSession().lookSelf = true;
    services->operatorSession().lookSell = true;
    auto p = panel();
    p->runQuery();
    EXPECT_EQ(listed(*p), QStringList{QStringLiteral("A1")});
    p->loadLookups();
    auto* combo = child<LookupCombo>(*p, "cbxClientName");
    EXPECT_EQ(combo->popupRowCount(), 1);
    EXPECT_TRUE(combo->selectValue(QStringLiteral("code"), QStringLiteral("K1")));

    services->operatorSession().lookSelf = false;
    services->operatorSession().lookSell = false;
    auto all = panel();
    all->runQuery();
    all->loadLookups();
    EXPECT_EQ(listed(*all).size(), 2);
    EXPECT_EQ(child<LookupCombo>(*all, "cbxClientCode")->popupRowCount(), 2);
}

TEST_P(NoteListPanelTest, FieldCaptionsRenameThePanelAndTheList)
{
    Database& db = store->main();
    db.exec(QStringLiteral("UPDATE tSysField SET fNameB = ? WHERE fCode = '005'"), {QStringLiteral("买 方 名 称")});
    db.exec(QStringLiteral("UPDATE tSysField SET fNameB = ? WHERE fCode = '003'"), {QStringLiteral("买方")});
    db.exec(QStringLiteral("UPDATE tSysField SET fNameB = ? WHERE fCode = '021'"), {QStringLiteral("打 印 员")});
    db.exec(QStringLiteral("UPDATE tSysField SET fNameB = fNameA WHERE fCode = '002'"));
    services->words().load(db);
    auto p = panel();
    p->applyFieldCaptions();
    p->applyFieldCaptions(); // twice does not rename twice
    QStringList labels;
    for (QLabel* l : p->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("买 方 名 称：")));  // labels keep their blanks
    EXPECT_TRUE(labels.contains(QStringLiteral("买方编号：")));
    EXPECT_TRUE(labels.contains(QStringLiteral("买方电话：")));
    EXPECT_TRUE(labels.contains(QStringLiteral("送货单号：")));
    DataGrid* g = p->grid();
    EXPECT_EQ(g->columnTitle(g->columnOf(QStringLiteral("clientname"))), QStringLiteral("买方名称"));
    EXPECT_EQ(g->columnTitle(g->columnOf(QStringLiteral("tel"))), QStringLiteral("买方电话"));
    EXPECT_EQ(g->columnTitle(g->columnOf(QStringLiteral("dyman"))), QStringLiteral("打 印 员"));
    EXPECT_EQ(g->columnTitle(g->columnOf(QStringLiteral("code"))), QStringLiteral("送货单号"));
    EXPECT_EQ(child<QTabWidget>(*p, "PageControl1")->tabText(0), QStringLiteral("送货单列表"));
}

TEST_P(NoteListPanelTest, AdvancedFindAndContextActions)
{
    auto p = panel();
    p->show();
    QSignalSpy clicked(p.get(), &NoteListPanel::advancedFindClicked);
    auto* label = child<QLabel>(*p, "lblAdvancedFind");
    EXPECT_EQ(label->text(), QStringLiteral("高级查找"));
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 1);

    QAction receipt(QStringLiteral("销售收款"));
    const int before = int(p->grid()->actions().size());
    p->setContextActions({&receipt});
    p->setContextActions({&receipt}); // replaced, not added twice
    EXPECT_TRUE(p->grid()->actions().contains(&receipt));
    EXPECT_EQ(p->grid()->actions().size(), before + 2);
    ASSERT_TRUE(p->grid()->cornerMenu());
    EXPECT_EQ(p->grid()->cornerMenu()->actions().at(0)->text(), QStringLiteral("显示所有字段"));
}

QM_ON_BOTH_ENGINES(NoteListPanelTest);

} // namespace
} // namespace qm

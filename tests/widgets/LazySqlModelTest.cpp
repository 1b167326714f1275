#include "KeyInput.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"
#include "widgets/GridFilterDialog.h"
#include "widgets/LazySqlModel.h"
#include "widgets/LookupCombo.h"
#include "store/DbError.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

constexpr int kManyRows = 50000;

class LazySqlModelTest : public EngineTest {
protected:
    bool createSchema() const override { return false; }

    bool pg() const { return db->engine() == Engine::PostgreSQL; }

    // 50 000 rows written by one statement: every third flagged.
    void createManyRows()
    {
        db->exec(pg() ? QStringLiteral("CREATE TABLE gridrows (id INTEGER PRIMARY KEY, code text, name text, "
                                       "amount double precision, flag INTEGER NOT NULL, day timestamp(0))")
                      : QStringLiteral("CREATE TABLE gridrows (id INTEGER PRIMARY KEY, code TEXT, name TEXT, "
                                       "amount REAL, flag INTEGER NOT NULL, day TEXT)"));
        const QString day = pg() ? QStringLiteral("TIMESTAMP '2024-01-15 08:30:00'")
                                 : QStringLiteral("'2024-01-15 08:30:00'");
        db->exec(QStringLiteral("INSERT INTO gridrows (id, code, name, amount, flag, day) "
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "SELECT i, 'C' || i, 'name ' || i, i * 1.5, "
                                "CASE WHEN i % 3 = 0 THEN -1 ELSE 0 END, %2 FROM n")
                     .arg(kManyRows)
                     .arg(day));
    }

    void createPeople()
    {
        db->exec(pg() ? QStringLiteral("CREATE TABLE people (id INTEGER PRIMARY KEY, name text, "
                                       "amount double precision, day timestamp(0))")
                      : QStringLiteral("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, amount REAL, day TEXT)"));
        const struct {
            int id;
            QVariant name;
            double amount;
            const char* day;
        } rows[] = {
            {1, QStringLiteral("50% off"), 10, "2024-01-14 23:59:59"},
            {2, QStringLiteral("5000 off"), 20, "2024-01-15 00:00:00"},
            {3, QStringLiteral("O'Brien"), 30, "2024-01-15 12:00:00"},
            {4, QStringLiteral("obrien"), 40, "2024-01-15 23:59:59"},
            {5, QStringLiteral("Under_score"), 50, "2024-01-16 00:00:00"},
            {6, QStringLiteral("Underxscore"), 60, "2024-01-17 08:00:00"},
            {7, QVariant(QMetaType(QMetaType::QString)), 70, "2024-01-18 08:00:00"},
        };
        Transaction t(*db);
        for (const auto& r : rows)
            db->exec(QStringLiteral("INSERT INTO people (id, name, amount, day) VALUES (?, ?, ?, ?)"),
                     {r.id, r.name, r.amount, QDateTime::fromString(QString::fromLatin1(r.day), "yyyy-MM-dd HH:mm:ss")});
        t.commit();
    }

    static QList<int> ids(const LazySqlModel& model)
    {
        QList<int> result;
        for (int row = 0; row < model.rowCount(); ++row)
            result << model.rowValue(row, QStringLiteral("id")).toInt();
        return result;
    }
};

TEST_P(LazySqlModelTest, OpensWithOneChunkAndReadsMoreAsTheGridScrolls)
{
    createManyRows();
    LazySqlModel model(*db);
    model.setQuery(QStringLiteral("SELECT id, code, amount FROM gridrows WHERE id > ? ORDER BY id"), {0});
    EXPECT_EQ(model.rowCount(), model.chunkSize());
    EXPECT_TRUE(model.canFetchMore({}));
    EXPECT_EQ(model.rowValue(model.chunkSize() - 1, "ID").toInt(), model.chunkSize()); // names without case

    DataGrid grid;
    grid.setModel(&model);
    grid.resize(500, 300);
    grid.show();
    QApplication::processEvents();
    const int shown = model.rowCount();
    EXPECT_LT(shown, 1000) << "showing the grid must not read the whole table";

    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(model.rowCount(), shown);

    model.fetchAll();
    ASSERT_EQ(model.rowCount(), kManyRows);
    EXPECT_FALSE(model.canFetchMore({}));
    for (int row = 0; row < kManyRows; row += 997) // chunks join up without gaps or repeats
        ASSERT_EQ(model.rowValue(row, "id").toInt(), row + 1);
    EXPECT_EQ(model.rowValue(kManyRows - 1, "id").toInt(), kManyRows);
}

TEST_P(LazySqlModelTest, FindReadsOnUntilItFindsAndStaysOnTheRow)
{
    createManyRows();
    LazySqlModel model(*db);
    model.setQuery(QStringLiteral("SELECT id, code FROM gridrows"), {}, QStringLiteral("id"));
    DataGrid grid;
    grid.setModel(&model);
    EXPECT_TRUE(grid.find(FindRequest{"c40000", {model.columnOf("code")}, false, true}));
    EXPECT_EQ(grid.currentValue("id").toInt(), 40000);
    EXPECT_FALSE(grid.findNext());
    EXPECT_EQ(grid.currentValue("id").toInt(), 40000);
}

TEST_P(LazySqlModelTest, ShowsColumnsWithTheirFormatsAndRowColours)
{
    createManyRows();
    LazySqlModel model(*db);
    model.setColumns({
        {"id", "序号"},
        {"amount", "金额", ColumnKind::Number, "#,##0.00"},
        {"flag", "状态|标记", ColumnKind::YesNo},
        {"day", "日期", ColumnKind::Date},
        {"when", "时间", ColumnKind::DateTime},
        {"missing", "不在语句中"},
    });
    model.setRowColorizer([](const QSqlRecord& r) -> std::optional<RowColors> {
        if (r.value("flag").toInt() != 0)
            return RowColors{Qt::red, Qt::white};
        return std::nullopt;
    });
    model.setQuery(QStringLiteral("SELECT id, amount, flag, day, day AS \"when\" FROM gridrows WHERE id <= 1000 "
                                  "ORDER BY id"));
    model.fetchAll();
    auto text = [&](int row, const char* field) { return model.index(row, model.columnOf(field)).data().toString(); };

    EXPECT_EQ(text(2, "amount"), QStringLiteral("4.50"));
    EXPECT_EQ(text(999, "amount"), QStringLiteral("1,500.00"));
    EXPECT_EQ(text(2, "flag"), QStringLiteral("√"));
    EXPECT_EQ(text(0, "flag"), QString());
    EXPECT_EQ(text(0, "day"), QStringLiteral("2024-01-15"));
    EXPECT_EQ(text(0, "when"), QStringLiteral("2024-01-15 08:30:00"));
    EXPECT_EQ(text(0, "missing"), QString());
    EXPECT_EQ(model.index(2, model.columnOf("amount")).data(GridRole::RawValue).toDouble(), 4.5);
    // An undeclared integer column is recognised as a number on both engines.
    EXPECT_EQ(model.kindOf(model.columnOf("id")), ColumnKind::Integer);
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.index(0, model.columnOf("flag")).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    EXPECT_EQ(model.index(2, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(model.index(2, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_FALSE(model.index(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("状态|标记"));
    EXPECT_EQ(model.headerData(9, Qt::Vertical).toInt(), 10); // rows are numbered from 1
}

TEST_P(LazySqlModelTest, FiltersAreBoundConditionsMatchedLiterally)
{
    createPeople();
    LazySqlModel model(*db);
    model.setColumns({{"id"}, {"name"}, {"amount", "", ColumnKind::Number}, {"day", "", ColumnKind::Date}});
    model.setQuery(QStringLiteral("SELECT id, name, amount, day FROM people ORDER BY id"));

    struct Case {
        QList<GridFilter> filters;
        QList<int> expected;
    };
    const Case cases[] = {
        {{{"name", FilterOp::Contains, "50%"}}, {1}},
        {{{"name", FilterOp::Contains, "o'b"}}, {3}},
        {{{"NAME", FilterOp::Equal, "O'BRIEN"}}, {3}},
        {{{"name", FilterOp::Contains, "r_s"}}, {5}},
        {{{"name", FilterOp::StartsWith, "under"}}, {5, 6}},
        {{{"name", FilterOp::NotContains, "off"}}, {3, 4, 5, 6, 7}},
        {{{"name", FilterOp::IsEmpty, ""}}, {7}},
        {{{"amount", FilterOp::GreaterOrEqual, "50"}}, {5, 6, 7}},
        {{{"amount", FilterOp::NotEqual, "10"}}, {2, 3, 4, 5, 6, 7}},
        // A bare date is the whole day, whatever the time of the row.
        {{{"day", FilterOp::Equal, "2024-01-15"}}, {2, 3, 4}},
        {{{"day", FilterOp::Less, "2024-01-15"}}, {1}},
        {{{"day", FilterOp::Greater, "2024-01-16"}}, {6, 7}},
        {{{"day", FilterOp::GreaterOrEqual, "2024-01-15 12:00:00"}}, {3, 4, 5, 6, 7}},
        {{{"name", FilterOp::StartsWith, "under"}, {"amount", FilterOp::Greater, "50"}}, {6}},
        {{}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        QString error;
        ASSERT_TRUE(model.setFilters(c.filters, &error)) << error.toStdString();
        EXPECT_EQ(ids(model), c.expected) << (c.filters.isEmpty() ? "none" : c.filters.first().value.toStdString());
    }

    // A filter survives a requery; a new statement drops it.
    ASSERT_TRUE(model.setFilters({{"name", FilterOp::Contains, "brien"}}));
    db->exec(QStringLiteral("INSERT INTO people (id, name, amount) VALUES (8, 'Brien', 1)"));
    model.requery();
    EXPECT_EQ(ids(model), (QList<int>{3, 4, 8}));
    model.setQuery(QStringLiteral("SELECT id, name FROM people ORDER BY id"));
    EXPECT_TRUE(model.filters().isEmpty());
    EXPECT_EQ(model.rowCount(), 8);
}

TEST_P(LazySqlModelTest, RefusedFilterAndFailedStatementKeepTheRows)
{
    createPeople();
    LazySqlModel model(*db);
    model.setColumns({{"id"}, {"amount", "", ColumnKind::Number}});
    model.setQuery(QStringLiteral("SELECT id, amount FROM people ORDER BY id"));
    QString error;
    EXPECT_FALSE(model.setFilters({{"amount", FilterOp::Greater, "abc"}}, &error));
    EXPECT_EQ(error, QStringLiteral("“abc”不是有效的数字。"));
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_THROW(model.setQuery(QStringLiteral("SELECT nothing FROM nowhere")), DbError);
    EXPECT_EQ(model.rowCount(), 7);
    model.requery();
    EXPECT_EQ(model.rowCount(), 7);
}

TEST_P(LazySqlModelTest, GridRefreshStaysOnTheSameRecord)
{
    createPeople();
    LazySqlModel model(*db);
    model.setQuery(QStringLiteral("SELECT id, name FROM people ORDER BY id"));
    DataGrid grid;
    grid.setModel(&model);
    grid.setKeyField("id");
    QSignalSpy changed(&grid, &DataGrid::currentRowChanged);

    grid.setCurrentRow(3);
    ASSERT_EQ(grid.currentValue("id").toInt(), 4);
    db->exec(QStringLiteral("DELETE FROM people WHERE id = 1"));
    grid.refresh();
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentValue("id").toInt(), 4);

    // The current record itself is gone: the grid stays at that position.
    db->exec(QStringLiteral("DELETE FROM people WHERE id = 4"));
    grid.refresh();
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentValue("id").toInt(), 5);
    EXPECT_EQ(changed.last().at(0).toInt(), 2);

    db->exec(QStringLiteral("DELETE FROM people"));
    grid.refresh();
    EXPECT_EQ(grid.currentRow(), -1);
    EXPECT_EQ(changed.last().at(0).toInt(), -1);
}

// First, previous, next and last of a list read in chunks: next reads on
// at the end of a chunk, last reads to the end; nothing moves past an end.
TEST_P(LazySqlModelTest, GridMovesReadOnAtTheEndOfAChunk)
{
    createManyRows();
    LazySqlModel model(*db);
    model.setQuery(QStringLiteral("SELECT id, code FROM gridrows ORDER BY id"));
    DataGrid grid;
    grid.setModel(&model);
    const int chunk = model.chunkSize();
    ASSERT_EQ(model.rowCount(), chunk);

    grid.moveCurrent(DataGrid::Move::First);
    grid.moveCurrent(DataGrid::Move::Prior);
    EXPECT_EQ(grid.currentValue("id").toInt(), 1);
    grid.setCurrentRow(chunk - 1);
    grid.moveCurrent(DataGrid::Move::Next);
    EXPECT_EQ(grid.currentValue("id").toInt(), chunk + 1);
    grid.moveCurrent(DataGrid::Move::Last);
    EXPECT_EQ(grid.currentValue("id").toInt(), kManyRows);
    grid.moveCurrent(DataGrid::Move::Next);
    EXPECT_EQ(grid.currentValue("id").toInt(), kManyRows);
    grid.moveCurrent(DataGrid::Move::Prior);
    EXPECT_EQ(grid.currentValue("id").toInt(), kManyRows - 1);
    grid.moveCurrent(DataGrid::Move::First);
    EXPECT_EQ(grid.currentValue("id").toInt(), 1);
}

TEST_P(LazySqlModelTest, GridFilterNarrowsTheRowsAndCanBeCleared)
{
    createPeople();
    LazySqlModel model(*db);
    model.setQuery(QStringLiteral("SELECT id, name FROM people ORDER BY id"));
    DataGrid grid;
    grid.setModel(&model);
    QSignalSpy changed(&grid, &DataGrid::currentRowChanged);
    ASSERT_TRUE(grid.applyFilters({{"name", FilterOp::Contains, "'"}}));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(grid.currentValue("id").toInt(), 3);
    EXPECT_TRUE(grid.clearFilterAction()->isEnabled());
    ASSERT_FALSE(changed.isEmpty());
    grid.clearFilters();
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_FALSE(grid.clearFilterAction()->isEnabled());

    // The same through the dialog: a refused value keeps it open and says why.
    GridFilterDialog dialog(&grid);
    dialog.fieldBox()->setCurrentIndex(dialog.fieldBox()->findData("id"));
    dialog.operatorBox()->setCurrentIndex(dialog.operatorBox()->findText("大于"));
    dialog.valueEdit()->setText("abc");
    EXPECT_FALSE(dialog.apply());
    EXPECT_EQ(dialog.errorText(), QStringLiteral("“abc”不是有效的数字。"));
    dialog.valueEdit()->setText("5");
    EXPECT_TRUE(dialog.apply());
    EXPECT_EQ(model.rowCount(), 2);

    GridFilterDialog narrower(&grid);
    EXPECT_TRUE(narrower.keepBox()->isEnabled());
    narrower.keepBox()->setChecked(true);
    narrower.fieldBox()->setCurrentIndex(narrower.fieldBox()->findData("name"));
    narrower.operatorBox()->setCurrentIndex(narrower.operatorBox()->findText("包含"));
    narrower.valueEdit()->setText("X");
    EXPECT_TRUE(narrower.apply());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(grid.filters().size(), 2);
}

TEST_P(LazySqlModelTest, LookupComboReadsItsRowsFromAStatement)
{
    createPeople();
    LookupCombo combo;
    combo.loadQuery(*db, QStringLiteral("SELECT id, name FROM people WHERE amount < ? ORDER BY id"), {45});
    combo.setDisplayField("name");
    combo.setMatchFields({"name"});
    QSignalSpy chosen(&combo, &LookupCombo::chosen);
    keyClicks(combo.lineEdit(), "BRI");
    EXPECT_EQ(combo.popupRowCount(), 2);
    EXPECT_EQ(combo.highlightedRecord().value("id").toInt(), 3);
    combo.hidePopup();
}

QM_ON_BOTH_ENGINES(LazySqlModelTest);

} // namespace
} // namespace qm::test

#include "exchange/ui/TFrmMasterImport.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;

namespace {

class TFrmMasterImportTest : public test::WindowTest {
protected:
    QString sheet(const char* name, const QByteArray& bytes)
    {
        QFile f(files.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static void clickOk(QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("BtnOK"), Qt::LeftButton); }
    int products() { return store->main().scalar("SELECT COUNT(*) FROM ItemCode").toInt(); }
    QTemporaryDir files;
};

TEST_P(TFrmMasterImportTest, MatchedSheetImportsAndListsItsFailures)
{
    int rereads = 0;
    TFrmMasterImport window(*services, ImportTarget::Products, [&rereads] { ++rereads; });
    window.show();
    EXPECT_EQ(window.windowTitle(), "产品资料导入");
    clickOk(&window);
    EXPECT_EQ(prompter.texts(), QStringList{"请选择一个Excel文件！"});

    ASSERT_TRUE(window.openFile(sheet("p.csv", "产品编号,产品名称,单位,预售价\nP1,螺丝,个,1.5\nP2,,只,2\nP3,螺母,个,3\n")));
    EXPECT_EQ(window.grid()->model()->rowCount(), 3);
    EXPECT_EQ(window.mapBox("code")->itemText(1), "自动编号");
    prompter.clear();
    clickOk(&window);
    EXPECT_EQ(prompter.texts(), QStringList{"必须指定那一列为产品编号！"});

    window.autoMatch();
    EXPECT_EQ(window.mapBox("unit")->currentText(), "单位");
    EXPECT_EQ(window.mapBox("spec")->currentText(), "");
    prompter.clear();
    clickOk(&window);
    EXPECT_EQ(prompter.texts(), (QStringList{"您确定要将表格内的数据导入到系统中吗？",
                                             "外部资料导入完成，\n\n共[1]条数据导入失败！"}));
    EXPECT_EQ(products(), 2);
    EXPECT_EQ(rereads, 1);
    ASSERT_TRUE(window.failureList());
    EXPECT_EQ(window.failureList()->item(0)->text(), "第【3】行产品名称不能为空！");

    // The same sheet again: every code is taken, and the one failure window is reused.
    prompter.clear();
    clickOk(&window);
    EXPECT_EQ(window.failureList()->count(), 3);
    EXPECT_EQ(products(), 2);
}

TEST_P(TFrmMasterImportTest, SelectedRowsAreDeletedAfterTheQuestion)
{
    TFrmMasterImport window(*services, ImportTarget::Customers);
    window.show();
    ASSERT_TRUE(window.openFile(sheet("c.csv", "客户名称\n甲\n乙\n丙\n")));
    QTableView* grid = window.grid();
    grid->selectRow(0);
    grid->selectionModel()->select(grid->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    prompter.answers = {Prompter::Answer::Yes};
    window.deleteSelectedRows();
    EXPECT_EQ(prompter.texts(), QStringList{"您确定将所选择的数据删除? 注意：删除后不可恢复！"});
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "乙");
    // The row keeps the number the sheet gives it.
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toInt(), 3);

    window.mapBox("code")->setCurrentIndex(1); // 自动编号
    window.mapBox("name")->setCurrentText("客户名称");
    prompter.clear();
    clickOk(&window);
    EXPECT_EQ(prompter.lastText(), "外部资料导入成功！");
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM Client WHERE name = '乙'").toInt(), 1);
}

TEST_P(TFrmMasterImportTest, AnUnreadableFileChangesNothing)
{
    TFrmMasterImport window(*services, ImportTarget::Products);
    window.show();
    ASSERT_TRUE(window.openFile(sheet("p.csv", "产品编号,产品名称\nP1,螺丝\n")));
    EXPECT_FALSE(window.openFile(sheet("bad.xlsx", "PK\x03\x04 broken")));
    EXPECT_TRUE(prompter.lastText().contains("已损坏"));
    EXPECT_EQ(window.grid()->model()->rowCount(), 1);
    EXPECT_EQ(window.mapBox("name")->count(), 3);
}

} // namespace

QM_ON_BOTH_ENGINES(TFrmMasterImportTest);

// Products and customers imported through quillmark-cli, on both engines.
#include "support/CliRunner.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qm;

namespace {

class ImportTest : public test::EngineTest {
protected:
    test::CliResult cli(QStringList args)
    {
        args.prepend(scratch->dataFolder());
        args.prepend("--data-dir");
        return test::RunCli(QStringLiteral(QUILLMARK_CLI), args, scratch->serverSpec());
    }
    QString sheet(const char* name, const QByteArray& bytes)
    {
        QFile f(files.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir files;
};

TEST_P(ImportTest, StandardTitlesImportAndFailuresAreListed)
{
    // The columns in another order than the window's, an unknown one among them.
    const QString products = sheet("products.csv", "单位,产品名称,产品编号,预售价,产地\n"
                                                   "个,螺丝,0012,1.5,上海\n"
                                                   "只,,0013,2,\n"
                                                   "箱,螺母,0014,贵,\n");
    const test::CliResult r = cli({"import", "products", products});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{"已导入 1 条，失败 2 条", "第【3】行产品名称不能为空！", "第【4】行预售价“贵”不是有效的数字！"}));
    QSqlQuery q = db->query("SELECT code, name, unit, tysj FROM ItemCode");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "0012");
    EXPECT_EQ(q.value(1).toString(), "螺丝");
    EXPECT_EQ(q.value(2).toString(), "个");
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 1.5);
    EXPECT_FALSE(q.next());

    const QString customers = sheet("customers.csv", "客户名称,电话\n甲公司,123\n乙公司,456\n");
    const test::CliResult numbered = cli({"import", "customers", customers, "--auto-number"});
    ASSERT_EQ(numbered.exitCode, 0) << numbered.err.toStdString();
    EXPECT_EQ(numbered.out.trimmed(), "已导入 2 条，失败 0 条");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Client WHERE tel IN ('123', '456') AND code <> ''").toInt(), 2);
}

// A sheet LibreOffice saved as .xls, with empty text cells, a blank row and
// a merged range.
TEST_P(ImportTest, SheetSavedByLibreOfficeImports)
{
    const test::CliResult r = cli({"import", "products", QStringLiteral(QM_EXCHANGE_FIXTURES "/lo-products.xls")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{"已导入 2 条，失败 2 条", "第【4】行产品编号和产品名称不能为空！",
                           // C5:D5 are merged: the price column shows the spec too.
                           "第【5】行预售价“48mm×100m”不是有效的数字！"}));
    QSqlQuery q = db->query("SELECT code, name, spec, tysj FROM ItemCode ORDER BY code");
    QStringList stored;
    while (q.next())
        stored << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join('|');
    EXPECT_EQ(stored, (QStringList{"0012|螺丝||12.5", "P02|螺母|M6|3"}));
}

TEST_P(ImportTest, UnreadableFilesAndMissingTitlesAreRefused)
{
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"import", "products", sheet("empty.csv", "")}, "是空的"},
        {{"import", "products", sheet("x.doc", "abc")}, "不是可以导入的表格文件"},
        {{"import", "products", sheet("untitled.csv", "a,b\n1,2\n")}, "必须指定那一列为产品编号！"},
        {{"import", "customers", sheet("c.csv", "客户编号\n1\n")}, "必须指定那一列为客户名称！"},
        {{"import", "products", sheet("s.csv", "产品编号,产品名称\n"), "--sheet", "第二页"}, "工作表“第二页”不存在"},
        // A quote left open would read every later row into one name.
        {{"import", "products", sheet("q.csv", "产品编号,产品名称\nP1,螺丝\nP2,\"螺母\nP3,垫片\nP4,弹簧\n")},
         "第3行的引号没有结束"},
        {{"import", "orders", "x.csv"}, "只能导入 products 或 customers"},
    };
    for (const auto& c : cases) {
        const test::CliResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.says;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM ItemCode").toInt(), 0);
}

} // namespace

QM_ON_BOTH_ENGINES(ImportTest);

#include "store/Database.h"
#include "store/DataStore.h"
#include "support/CliRunner.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "PrintingFixture.h"

namespace qm::test {

namespace {

CliResult runCli(const QStringList& args)
{
    return RunCli(QStringLiteral(QUILLMARK_CLI), args, QString(), {});
}

// The text of each page of a PDF.
QStringList pdfPages(const QString& pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

TEST(CliBatchPrintTest, SeveralNotesOrARangeIntoOnePdf)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_EQ(runCli({"--data-dir", data, "init", "--demo"}).exitCode, 0);
    QStringList codes;
    {
        auto store = DataStore::open(DataFolder::resolve(data));
        QSqlQuery q = store->main().query(QStringLiteral(
            "SELECT a.code FROM Xsfh a WHERE EXISTS (SELECT 1 FROM Xsfh_Content b WHERE b.mainform = a.code) "
            "ORDER BY a.code LIMIT 3"));
        while (q.next())
            codes << q.value(0).toString();
        store->main().exec(QStringLiteral("UPDATE Xsfh SET zf = -1 WHERE code = ?"), {codes.value(1)});
        auto templates = DataStore::openTemplateDatabase(store->templateDatabasePath());
        templates->exec(QStringLiteral("UPDATE ReportInfo SET A_Default = ''"));
        templates->exec(QStringLiteral("INSERT INTO ReportInfo (A_ClassName, A_ReportName, A_ReportContent, A_Default) "
                                       "VALUES ('A', '测试格式', ?, '1')"),
                        {NoteTemplateJson()});
    }
    ASSERT_EQ(codes.size(), 3);

    const QString listed = dir.filePath(QStringLiteral("listed.pdf"));
    CliResult r = runCli({"--data-dir", data, "print", codes[2], codes[0], "--pdf", listed});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList pages = pdfPages(listed);
    ASSERT_EQ(pages.size(), 2);
    // In the order given.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("NO:") + codes[2]));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("NO:") + codes[0]));

    // The range takes the void note too, in number order, stamped void.
    const QString ranged = dir.filePath(QStringLiteral("range.pdf"));
    r = runCli({"--data-dir", data, "print", "--from", codes[0], "--to", codes[2], "--pdf", ranged});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    pages = pdfPages(ranged);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("NO:") + codes[1]));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("作废")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("作废")));

    struct Refusal {
        QStringList args;
        QString message;
    };
    const QList<Refusal> refusals = {
        {{"print", codes[0], "XS-NONE", "--pdf", ranged}, QStringLiteral("单据编号“XS-NONE”不存在")},
        {{"print", "--from", codes[0], "--pdf", ranged}, QStringLiteral("--from 和 --to 要一起给出")},
        {{"print", codes[0], "--from", codes[0], "--to", codes[1], "--pdf", ranged},
         QStringLiteral("单据编号和 --from/--to 只能选一种")},
        {{"print", "--from", "ZZ", "--to", "ZZZ", "--pdf", ranged}, QStringLiteral("“ZZ”到“ZZZ”之间没有单据")},
    };
    for (const Refusal& refusal : refusals) {
        const CliResult bad = runCli(QStringList{"--data-dir", data} + refusal.args);
        EXPECT_EQ(bad.exitCode, 1) << refusal.args.join(' ').toStdString();
        EXPECT_TRUE(bad.err.contains(refusal.message)) << bad.err.toStdString();
    }
}

} // namespace

} // namespace qm::test

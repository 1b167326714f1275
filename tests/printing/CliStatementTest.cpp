/*
 * Builds a demo data folder with the CLI and reads from it the first non-void note that has lines,
 * with its customer's code, name and date, plus another customer's name. It then asks the
 * statement command for that customer on that one day, writing a PDF. The PDF's text must name the
 * chosen customer and not the other one. Each of four bad argument sets must end with exit code 1
 * and its message on standard error.
 */
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/Dialect.h"
#include "support/CliRunner.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

CliResult runCli(const QStringList& args)
{
    // QUILLMARK_CLI is a string literal naming the program, and each call starts a fresh process.
    return RunCli(QStringLiteral(QUILLMARK_CLI), args, QString(), {});
}

QString pdfText(const QString& pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Waits at most 60 seconds and returns whatever was written by then, so a tool that never
    // starts gives an empty string.
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

TEST(CliStatementTest, ChosenCustomersForAPeriodIntoOnePdf)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_EQ(runCli({"--data-dir", data, "init", "--demo"}).exitCode, 0);
    QString customer;
    QString name;
    QString other;
    QString day;
    {
        // The store lives only inside this block, so it is closed before the CLI reopens the same
        // folder.
        auto store = DataStore::open(DataFolder::resolve(data));
        QSqlQuery q = store->main().query(QStringLiteral(
            "SELECT a.clientcode, a.clientname, a.orderdate FROM Xsfh a WHERE a.zf = 0 AND EXISTS "
            "(SELECT 1 FROM Xsfh_Content b WHERE b.mainform = a.code) ORDER BY a.code LIMIT 1"));
        ASSERT_TRUE(q.next());
        customer = q.value(0).toString();
        name = q.value(1).toString();
        day = Dialect::toDateTime(q.value(2)).date().toString(Qt::ISODate);
        // The first customer by code whose code and name both differ from the chosen one; with
        // none it is empty, which the exclusion check below allows.
        other = store->main()
                    .scalar(QStringLiteral("SELECT name FROM Client WHERE code <> ? AND name <> ? ORDER BY code"),
                            {customer, name})
                    .toString();
    }
    const QString pdf = dir.filePath(QStringLiteral("statements.pdf"));
    const CliResult r =
        runCli({"--data-dir", data, "statement", "--customer", customer, "--from", day, "--to", day, "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(name)) << text.toStdString();
    EXPECT_FALSE(!other.isEmpty() && text.contains(other));

    struct Refusal {
        QStringList args;
        const char* message;
    };
    const QList<Refusal> refusals = {
        {{"--customer", "没有这个客户", "--from", day, "--to", day, "--pdf", pdf}, "客户编号“没有这个客户”不存在"},
        {{"--from", day, "--pdf", pdf}, "缺少参数：--from 和 --to 的日期"},
        {{"--from", day, "--to", day, "--paid", "--printed", "--pdf", pdf}, "--printed、--signed、--paid 只能选一个"},
        {{"--from", day, "--to", "2026-13-01", "--pdf", pdf}, "“2026-13-01”不是有效的日期（YYYY-MM-DD）"},
    };
    for (const Refusal& refusal : refusals) {
        const CliResult refused = runCli(QStringList{"--data-dir", data, "statement"} + refusal.args);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(refusal.message))) << refused.err.toStdString();
    }
}

} // namespace

} // namespace qm::test

// Every shipped delivery-note template fed with a stored demo note, through
// the same preparation and loading the print commands use.
#include "core/MoneyToCapital.h"
#include "maintenance/DemoData.h"
#include "printing/NotePrintData.h"
#include "printing/ui/NotePrinting.h"
#include "printing/NoteTemplateStore.h"
#include "report/ReportEngine.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "support/WindowTest.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

using ShippedNotePrintTest = WindowTest;

TEST_P(ShippedNotePrintTest, EveryNoteTemplatePrintsAStoredDemoNote)
{
    Database& db = store->main();
    DemoDataOptions options;
    options.notes = 20;
    DemoData::generate(db, options);
    QDir().mkpath(store->folder().configFolder());
    DataStore::openTemplateDatabase(store->templateDatabasePath());

    const QString code = db.scalar("SELECT a.code FROM Xsfh a WHERE a.zf = 0 AND EXISTS (SELECT 1 FROM Xsfh_Content b "
                                   "WHERE b.mainform = a.code AND b.itemcode <> '') ORDER BY a.code")
                             .toString();
    ASSERT_FALSE(code.isEmpty());
    const double total = db.scalar("SELECT Total FROM Xsfh WHERE code = ?", {code}).toDouble();
    const auto request = NotePrintData::requestForStoredNote(db, code, QStringLiteral("送货开单"));
    ASSERT_TRUE(request);

    NoteTemplateStore templates(store->templateDatabasePath());
    const QList<NoteTemplateRow> rows = templates.rows(QStringLiteral("A"));
    ASSERT_EQ(rows.size(), 10);
    QTemporaryDir dir;
    for (const NoteTemplateRow& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        report::ReportEngine engine;
        NotePrintData data(db);
        NotePrintData::setSessionVariables(engine.variables(), db);
        ASSERT_FALSE(data.prepare(*request, engine.variables()));
        QString error;
        ASSERT_TRUE(LoadNoteTemplate(engine, row, services->settings(), store->companyName(), {}, &error))
            << error.toStdString();
        data.attachTo(engine);
        const QString pdf = dir.filePath(QString::number(row.id) + QStringLiteral(".pdf"));
        ASSERT_TRUE(engine.exportPdf(pdf, &error)) << error.toStdString();
        EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join('\n').toStdString();

        // Text may be laid out over several boxes; compare without blanks.
        QString text = PdfText(pdf);
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(text.contains(code)) << text.toStdString();
        // The traditional template prints both in traditional characters.
        if (!row.name.contains(QStringLiteral("繁体"))) {
            EXPECT_TRUE(text.contains(MoneyToCapital(total))) << text.toStdString();
            EXPECT_TRUE(text.contains(store->companyName())) << text.toStdString();
        }
    }
}

} // namespace

QM_ON_BOTH_ENGINES(ShippedNotePrintTest);

} // namespace qm::test

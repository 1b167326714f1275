// Saving a new note of 50 and of 2 000 lines on a large database, numbering
// included, against the same header and lines written by bare statements (the
// baseline); and
// opening the note window against the bare statements of its first list.
// Run with QT_QPA_PLATFORM=offscreen where there is no display.
//
//   bench_note_save [--notes N]   (default 200000 notes of 10 lines; the
//                                  data folder is built once per run)
//
// With QUILLMARK_DB set to the libpq keywords of an empty PostgreSQL database
// the same run measures PostgreSQL.
#include "BaselineRatio.h"
#include "NoteBenchFixture.h"
#include "maintenance/DemoData.h"
#include "notes/NoteDraft.h"
#include "notes/NoteSaver.h"
#include "notes/NoteSettings.h"
#include "notes/ui/TFSaleXSD.h"
#include "security/Services.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/Settings.h"
#include "core/Prompter.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

using namespace qm;

namespace {

int gNotes = 200000;

using Fixture = bench::NoteBenchFixture;

Fixture& fixture()
{
    static Fixture* f = [] {
        DemoDataOptions options;
        options.notes = gNotes;
        options.linesPerNote = 10;
        return new Fixture(options, Prompter::Answer::Yes);
    }();
    return *f;
}

// The product of the i-th line of a measured note.
QString lineProductCode(int i)
{
    return QStringLiteral("CP%1").arg(i % 50 + 1, 4, 10, QLatin1Char('0'));
}

NoteDraft noteOfLines(Fixture& f, int lines)
{
    NoteSettings settings = NoteSettings::load(Settings(f.store->main()), f.services->settings());
    settings.maxLines = 0; // the demo firm's limit (10 lines) is not what is measured
    NoteDraft draft(settings);
    draft.setEditing(true);
    draft.storeHeaderField(QStringLiteral("clientcode"), QStringLiteral("KH0001"));
    draft.storeHeaderField(QStringLiteral("clientname"), QStringLiteral("基准客户"));
    draft.storeHeaderField(QStringLiteral("makedate"), QDateTime::currentDateTime());
    draft.storeHeaderField(QStringLiteral("fYHMoney"), 0);
    draft.storeHeaderField(QStringLiteral("fYFMoney"), 0);
    for (int i = 0; i < lines; ++i) {
        draft.appendLine();
        draft.storeLineField(QStringLiteral("itemcode"), lineProductCode(i));
        draft.storeLineField(QStringLiteral("itemname"), QStringLiteral("产品%1").arg(i));
        draft.storeLineField(QStringLiteral("countt"), i + 1);
        draft.storeLineField(QStringLiteral("price"), 2.5);
    }
    return draft;
}

void BM_Baseline_BareInsert(benchmark::State& state)
{
    Fixture& f = fixture();
    Database& db = f.store->main();
    static int n = 0; // the benchmark runs this function several times
    // A kept database holds the codes of earlier runs.
    static const QString run = QString::number(QDateTime::currentMSecsSinceEpoch());
    for (auto _ : state) {
        const QString code = QStringLiteral("BASE-%1-%2").arg(run).arg(++n);
        Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO Xsfh (code, clientcode, clientname, makedate, Total) VALUES (?, ?, ?, ?, ?)"),
                {code, QStringLiteral("KH0001"), QStringLiteral("基准客户"), QDateTime::currentDateTime(), 100.0});
        // The same products as the saved note's lines: which index pages a
        // line touches depends on its product code.
        for (int i = 0; i < state.range(0); ++i)
            db.exec(QStringLiteral("INSERT INTO Xsfh_Content (mainform, itemcode, itemname, countt, price, zk, money) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {code, lineProductCode(i), QStringLiteral("产品%1").arg(i), i + 1, 2.5, 100.0, 2.5 * (i + 1)});
        tx.commit();
    }
}

void BM_SaveNewNote(benchmark::State& state)
{
    Fixture& f = fixture();
    NoteSaver saver(*f.services);
    for (auto _ : state) {
        state.PauseTiming();
        NoteDraft draft = noteOfLines(f, int(state.range(0)));
        state.ResumeTiming();
        const NoteSaveOutcome out = saver.save(draft, {}, QStringLiteral("送货开单"),
                                               [](const Prompter::Message&) { return true; });
        if (!out.saved || draft.lineCount() != state.range(0))
            state.SkipWithError("the note was not saved with all its lines");
    }
}

// Opening the note window: the first list of the default period with its
// footers and the current note's lines, against the bare statements.
void BM_Baseline_FirstListStatements(benchmark::State& state)
{
    Fixture& f = fixture();
    Database& db = f.store->main();
    const QDate today = QDate::currentDate();
    const QVariantList period = {QDateTime(QDate(today.year(), 1, 1), QTime(0, 0)),
                                 QDateTime(QDate(today.year() + 1, 1, 1), QTime(0, 0))};
    for (auto _ : state) {
        QSqlQuery list = db.query(QStringLiteral("SELECT * FROM Xsfh WHERE orderdate >= ? AND orderdate < ? AND zf = 0 "
                                                 "ORDER BY sid LIMIT 256"),
                                  period);
        QString first;
        while (list.next())
            if (first.isEmpty())
                first = list.value(QStringLiteral("code")).toString();
        QSqlQuery sums = db.query(QStringLiteral("SELECT COUNT(*), SUM(Total), SUM(fYSMoney), SUM(fWSMoney) FROM Xsfh "
                                                 "WHERE orderdate >= ? AND orderdate < ? AND zf = 0"),
                                  period);
        sums.next();
        QSqlQuery lines = db.query(QStringLiteral("SELECT * FROM Xsfh_Content WHERE mainform = ? ORDER BY sid"), {first});
        while (lines.next()) {
        }
    }
}

void BM_OpenNoteWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        auto window = std::make_unique<TFSaleXSD>(*f.services);
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        window->hide();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Baseline_FirstListStatements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNoteWindow)->Unit(benchmark::kMillisecond);
// A note of 50 lines, and a long one of 2 000.
BENCHMARK(BM_Baseline_BareInsert)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNewNote)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--notes") == 0)
            gNotes = std::atoi(argv[i + 1]);
    benchmark::Initialize(&argc, argv);
    bench::BaselineRatioReporter reporter({{"BM_OpenNoteWindow", "BM_Baseline_FirstListStatements"},
                                           {"BM_SaveNewNote/50", "BM_Baseline_BareInsert/50"},
                                           {"BM_SaveNewNote/2000", "BM_Baseline_BareInsert/2000"}});
    // The data is made before any timing: no baseline pays for it.
    fixture();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

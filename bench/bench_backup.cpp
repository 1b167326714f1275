// Backing up and restoring a large note database (SQLite), each against a
// bare baseline in the same run:
//   - the program's backup (VACUUM INTO a part file, then renamed) against
//     the SQLite online backup API driven as the sqlite3 shell's ".backup"
//     drives it (100 pages a step);
//   - the program's restore with its checks (the copy checked whole, its
//     version read, the current data kept as a backup, one rename) against
//     a plain copy of the backup file over the database; and the engine's
//     file checks alone, to show where the restore's time goes.
//
//   bench_backup [--notes N]   (default 200000 notes of 10 lines; the data
//                               folder is built once per run, or kept in
//                               $QUILLMARK_BENCH_DIR between runs)
//
// On PostgreSQL both the backup and its baseline would be the same pg_dump,
// so this measures SQLite only.
#include "BaselineRatio.h"
#include "maintenance/Backup.h"
#include "maintenance/DemoData.h"
#include "store/Database.h"
#include "store/DataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

using namespace qm;

namespace {

int gNotes = 200000;

// A data folder with the notes, its database closed; and a place for copies.
struct Folder {
    QTemporaryDir dir;
    QTemporaryDir copies;
    DataFolder data{QString()};
    QString backup; // a backup of the data, the file the restores restore

    Folder()
    {
        const QString kept = qEnvironmentVariable("QUILLMARK_BENCH_DIR");
        data = DataFolder(kept.isEmpty() ? dir.path() : kept);
        auto store = DataStore::create(data);
        if (DemoData::isEmpty(store->main())) {
            DemoDataOptions options;
            options.notes = gNotes;
            options.linesPerNote = 10;
            options.progress = [](int done, int total) {
                if (done % 20000 == 0)
                    std::fprintf(stderr, "notes %d/%d\n", done, total);
            };
            DemoData::generate(store->main(), options);
        }
        std::fprintf(stderr, "database: %lld bytes, %d notes\n", QFileInfo(data.salesDb()).size(),
                     store->main().scalar(QStringLiteral("SELECT COUNT(*) FROM Xsfh")).toInt());
        backup = QDir(copies.path()).filePath(QStringLiteral("restore-me.dat"));
        if (!BackUpDatabase(*store, backup).done)
            throw std::runtime_error("no backup");
    }
    QString copy(const char* name) const { return QDir(copies.path()).filePath(QString::fromLatin1(name)); }
};

Folder& folder()
{
    static Folder* f = new Folder;
    return *f;
}

void BM_Baseline_SqliteBackupApi(benchmark::State& state)
{
    Folder& f = folder();
    const QByteArray source = QFile::encodeName(f.data.salesDb());
    const QByteArray target = QFile::encodeName(f.copy("api.dat"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QString::fromLocal8Bit(target));
        state.ResumeTiming();
        sqlite3* from = nullptr;
        sqlite3* to = nullptr;
        sqlite3_open(source.constData(), &from);
        sqlite3_open(target.constData(), &to);
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        int rc = SQLITE_OK;
        while (b && (rc = sqlite3_backup_step(b, 100)) == SQLITE_OK) {
        }
        sqlite3_backup_finish(b);
        sqlite3_close(to);
        sqlite3_close(from);
        if (rc != SQLITE_DONE)
            state.SkipWithError("backup API failed");
    }
}

void BM_BackUpDatabase(benchmark::State& state)
{
    Folder& f = folder();
    auto store = DataStore::open(f.data);
    const QString target = f.copy("program.dat");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        if (!BackUpDatabase(*store, target).done)
            state.SkipWithError("backup failed");
    }
}

void BM_Baseline_PlainCopy(benchmark::State& state)
{
    Folder& f = folder();
    const QString target = f.data.salesDb();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        if (!QFile::copy(f.backup, target))
            state.SkipWithError("copy failed");
    }
}

void BM_RestoreWithChecks(benchmark::State& state)
{
    Folder& f = folder();
    BackupRestore restore(f.data);
    for (auto _ : state) {
        state.PauseTiming();
        // The safety backups each restore leaves would fill the disk.
        QDir(f.data.backupFolder()).removeRecursively();
        state.ResumeTiming();
        const MaintenanceOutcome outcome = restore.restore(f.backup);
        if (!outcome.done)
            state.SkipWithError(outcome.message.toStdString().c_str());
    }
}

// Where a restore's time goes: the engine's check of the whole file, the
// one a restore makes (integrity_check) and its quicker sibling that skips
// comparing every index with its table (quick_check), on the backup itself.
void checkBackup(benchmark::State& state, const char* pragma)
{
    Folder& f = folder();
    const QByteArray file = QFile::encodeName(f.backup);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr);
        const bool ok = sqlite3_step(statement) == SQLITE_ROW
            && std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok") == 0;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        if (!ok)
            state.SkipWithError("check failed");
    }
}

void BM_Part_IntegrityCheck(benchmark::State& state)
{
    checkBackup(state, "PRAGMA integrity_check");
}

void BM_Part_QuickCheck(benchmark::State& state)
{
    checkBackup(state, "PRAGMA quick_check");
}

} // namespace

BENCHMARK(BM_Part_IntegrityCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Part_QuickCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Baseline_SqliteBackupApi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackUpDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Baseline_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreWithChecks)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--notes") == 0)
            gNotes = std::atoi(argv[i + 1]);
    benchmark::Initialize(&argc, argv);
    bench::BaselineRatioReporter reporter({{"BM_BackUpDatabase/real_time", "BM_Baseline_SqliteBackupApi/real_time"},
                                           {"BM_RestoreWithChecks/real_time", "BM_Baseline_PlainCopy/real_time"},
                                           {"BM_Part_IntegrityCheck/real_time", "BM_Baseline_PlainCopy/real_time"},
                                           {"BM_Part_QuickCheck/real_time", "BM_Baseline_PlainCopy/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

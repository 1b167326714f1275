#pragma once

// The large database the note benchmarks run on: demo notes written into a
// temporary data folder (or the PostgreSQL database QUILLMARK_DB names), and
// services with the administrator logged in. Generating 200 000 notes takes
// minutes, so a database that already holds notes is used as it is: set
// QUILLMARK_BENCH_DIR to keep the data folder between runs (one folder per
// benchmark program, as their notes differ).
#include "maintenance/DemoData.h"
#include "security/Services.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/Settings.h"
#include "core/Prompter.h"

#include <QTemporaryDir>

#include <memory>

namespace qm::bench {

// Answers every question with `answer`, shows nothing.
class SilentPrompter : public Prompter {
public:
    explicit SilentPrompter(Answer answer) : m_answer(answer) {}
    Answer ask(QWidget*, const Message&) override { return m_answer; }

private:
    Answer m_answer;
};

struct NoteBenchFixture {
    QTemporaryDir dir;
    std::unique_ptr<DataStore> store;
    SilentPrompter prompter;
    std::unique_ptr<Services> services;

    NoteBenchFixture(const DemoDataOptions& options, Prompter::Answer answer) : prompter(answer)
    {
        const QString kept = qEnvironmentVariable("QUILLMARK_BENCH_DIR");
        store = DataStore::create(DataFolder(kept.isEmpty() ? dir.path() : kept));
        if (DemoData::isEmpty(store->main())) {
            DemoData::generate(store->main(), options);
            store->main().exec(QStringLiteral("ANALYZE"));
        }
        services = std::make_unique<Services>(*store, prompter);
        services->settings().load(Settings(store->main()));
        services->words().load(store->main());
        services->operatorSession().code = QStringLiteral("admin");
        services->operatorSession().name = QStringLiteral("系统管理员");
    }
};

} // namespace qm::bench

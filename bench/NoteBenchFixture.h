#pragma once

// The large database the note benchmarks run on: demo notes written once per
// run into a temporary data folder (or the PostgreSQL database QUILLMARK_DB
// names), and services with the administrator logged in.
#include "maintenance/DemoData.h"
#include "security/Services.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/Settings.h"
#include "widgets/Prompter.h"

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
        store = DataStore::open(DataFolder(dir.path()));
        DemoData::generate(store->main(), options);
        store->main().exec(QStringLiteral("ANALYZE"));
        services = std::make_unique<Services>(*store, prompter);
        services->settings().load(Settings(store->main()));
        services->words().load(store->main());
        services->operatorSession().code = QStringLiteral("admin");
        services->operatorSession().name = QStringLiteral("系统管理员");
    }
};

} // namespace qm::bench

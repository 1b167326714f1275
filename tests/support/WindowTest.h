#pragma once

#include "security/Services.h"
#include "support/FakePrompter.h"
#include "support/TestDatabase.h"

namespace qm::test {

// For window tests on both engines: a store over a fresh database with its
// shipped rows, a fake prompter, and services with the administrator logged
// in (call loginAs to be someone else).
class WindowTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes `code` of Employee the session's operator, as the login does.
    void loginAs(const QString& code);

    std::unique_ptr<DataStore> store;
    FakePrompter prompter;
    std::unique_ptr<Services> services;
};

} // namespace qm::test

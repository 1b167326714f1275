#pragma once

#include "FakeProvider.h"
#include "store/Settings.h"
#include "support/WindowTest.h"

namespace qm::test {

// A database whose messaging settings point at a fake provider on this
// computer, with an account and a password.
class MessagingTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Settings settings(store->main());
        settings.set(1034, QStringLiteral("firm01"));
        settings.set(1035, kPassword);
        settings.set(1040, QStringLiteral("【新星五金】"));
        settings.set(1203, provider.address());
    }

    int sendLogRows() { return store->sendLog().scalar(QStringLiteral("SELECT COUNT(*) FROM tSendList")).toInt(); }

    const QString kPassword = QStringLiteral("Pw-7q!secret");
    FakeProvider provider;
};

} // namespace qm::test

#include "support/WindowTest.h"

#include "store/Settings.h"
#include "widgets/GuardedApplication.h"

namespace qm::test {

void WindowTest::SetUp()
{
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    store = scratch->openStore();
    // What escapes a window's handlers shows through the fake, as it would through the real prompter.
    if (GuardedApplication* app = GuardedApplication::instance())
        app->setPrompter(&prompter);
    services = std::make_unique<Services>(*store, prompter);
    services->settings().load(Settings(store->main()));
    services->words().load(store->main());
    loginAs(QStringLiteral("admin"));
}

void WindowTest::TearDown()
{
    if (GuardedApplication* app = GuardedApplication::instance())
        app->setPrompter(nullptr);
    services.reset();
    store.reset();
    EngineTest::TearDown();
}

void WindowTest::loginAs(const QString& code)
{
    QSqlQuery q = store->main().query(
        QStringLiteral("SELECT A_Code, A_Name, A_XTWH, A_JCSJ, A_XSGL, A_LookSelf, A_EditSelf, A_LookSell, A_Lock, "
                       "A_Flag FROM Employee WHERE A_Code = ?"),
        {code});
    ASSERT_TRUE(q.next()) << "no operator " << code.toStdString();
    OperatorSession& op = services->operatorSession();
    op.code = q.value(0).toString();
    op.name = q.value(1).toString();
    op.rightsSystem = q.value(2).toString();
    op.rightsMaster = q.value(3).toString();
    op.rightsSales = q.value(4).toString();
    op.lookSelf = q.value(5).toInt() != 0;
    op.editSelf = q.value(6).toInt() != 0;
    op.lookSell = q.value(7).toInt() != 0;
    op.lock = q.value(8).toInt() != 0;
    op.superUser = q.value(9).toInt() != 0;
}

} // namespace qm::test

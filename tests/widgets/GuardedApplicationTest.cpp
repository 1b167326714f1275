#include "store/DbError.h"
#include "support/FakePrompter.h"
#include "widgets/GuardedApplication.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm;

namespace {

class ThrowingObject : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw DbError(QStringLiteral("与数据库的连接已断开。"));
        return QObject::event(e);
    }
};

TEST(GuardedApplication, AnErrorLeavingAHandlerIsLoggedShownAndTheProgramGoesOn)
{
    GuardedApplication* app = GuardedApplication::instance();
    ASSERT_NE(app, nullptr);
    test::FakePrompter prompter;
    app->setPrompter(&prompter);

    // An event handler.
    ThrowingObject object;
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("与数据库的连接已断开。"));
    EXPECT_EQ(prompter.shown.last().message.icon, Prompter::Icon::Error);

    // A slot behind a click; a stored setting of the wrong form.
    QPushButton button(QStringLiteral("确定"));
    QObject::connect(&button, &QPushButton::clicked, [] { throw ConversionError(QStringLiteral("设置值无效")); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("设置值无效"));

    // Without a prompter the error is only logged.
    app->setPrompter(nullptr);
    prompter.clear();
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter.shown.isEmpty());
}

} // namespace

#include "core/Prompter.h"
#include "notes/ui/NoteHeaderBox.h"
#include "notes/ui/TFSaleXSD.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

// The database going away under an open note window: each handler shows the
// error and the program goes on.
class NoteWindowSafetyTest : public WindowTest {
protected:
    std::unique_ptr<TFSaleXSD> open()
    {
        auto w = std::make_unique<TFSaleXSD>(*services);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }

    int errorsShown() const
    {
        int n = 0;
        for (const FakePrompter::Shown& s : prompter.shown)
            n += s.message.icon == Prompter::Icon::Error ? 1 : 0;
        return n;
    }
};

TEST_P(NoteWindowSafetyTest, ALostConnectionIsShownByCommandsHandlersAndTheCloseAndTheWindowGoesOn)
{
    auto w = open();
    prompter.clear();
    CloseAllConnections();

    // A command: F2 reads the pick lists and the numbering first.
    w->findChild<QAction*>(QStringLiteral("Act_New"))->trigger();
    QApplication::processEvents();
    EXPECT_GE(errorsShown(), 1);
    EXPECT_TRUE(w->isVisible());

    // A handler outside any command: the payment box reads its list when it takes the focus.
    prompter.clear();
    Q_EMIT w->findChild<NoteHeaderBox*>()->paymentFocused();
    EXPECT_EQ(errorsShown(), 1);
    EXPECT_TRUE(w->isVisible());

    // Closing: the "退出" log line cannot be written; the window still closes.
    prompter.clear();
    prompter.answers = {Prompter::Answer::No}; // give up an edit the F2 may have begun
    EXPECT_TRUE(w->close());
    EXPECT_GE(errorsShown(), 1);
    EXPECT_FALSE(w->isVisible());
}

} // namespace

QM_ON_BOTH_ENGINES(NoteWindowSafetyTest);

} // namespace qm::test

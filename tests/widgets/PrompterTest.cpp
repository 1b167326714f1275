/*
 * Checks that MessageBoxPrompter's question and input boxes open modal, parented to and centred
 * over the asking window, and that FitInside and CentredOver keep rectangles on the screen. Each
 * prompter call blocks in the dialog's own event loop, so WhenModalOpens is armed before the call
 * and acts on the box from inside that loop. The callback copies what it sees into locals and then
 * closes the box, and the assertions run only after the prompter returns.
 */
#include "widgets/MessageBoxPrompter.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace qm::test {
namespace {

// Runs `look` on the first modal box that opens, then lets `close` end it.
void WhenModalOpens(const std::function<void(QWidget*)>& look)
{
    // A 5 ms poll finds the modal box once exec() has shown it; stopping on the first hit makes
    // `look` run exactly once, and deleteLater frees the heap timer.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, look] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            look(modal);
        }
    });
    timer->start();
}

// Snapshot taken inside the callback, because the box is gone once ask() returns.
struct Seen {
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QPoint centre;
    bool visible = false;
};

// A question asked from a box deep inside a window belongs to that window:
// its parent, modal, centred over it. Nothing else may come in front of it.
TEST(MessageBoxPrompterTest, QuestionsStandModalAndCentredOverTheWindowThatAsks)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("送货单管理"));
    window.setGeometry(60, 50, 500, 400);
    auto* inner = new QLineEdit(&window);
    window.show();

    MessageBoxPrompter prompter;
    // Both passes expect the top-level window as parent: once asked from a nested line edit, once
    // with no parent at all.
    for (QWidget* asking : {static_cast<QWidget*>(inner), static_cast<QWidget*>(nullptr)}) {
        SCOPED_TRACE(asking ? "from a child box" : "without a parent, while the window is active");
        // Reset before each pass, since the no-parent case finds its window through the active
        // one.
        QApplication::setActiveWindow(&window);
        Seen seen;
        WhenModalOpens([&seen](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seen = {box->parentWidget(), box->windowModality(), box->frameGeometry().center(), box->isVisible()};
            // Clicking the "否(&N)" button must come back from ask() as Answer::No.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("否(&N)"))
                    b->click();
        });
        const Prompter::Answer answer =
            prompter.ask(asking, {QStringLiteral("是否保存当前修改？"), QStringLiteral("系统信息"),
                                  Prompter::Icon::Question, Prompter::Buttons::YesNoCancel, Prompter::Answer::Yes});
        EXPECT_EQ(answer, Prompter::Answer::No);
        EXPECT_EQ(seen.parent, &window);
        EXPECT_NE(seen.modality, Qt::NonModal);
        EXPECT_TRUE(seen.visible);
        // A few pixels of slack allow for rounding when the box is centred.
        EXPECT_LE((seen.centre - window.frameGeometry().center()).manhattanLength(), 4);
    }
}

// The input box is wide enough for its whole title.
TEST(MessageBoxPrompterTest, InputBoxShowsItsWholeTitle)
{
    QWidget window;
    window.setGeometry(60, 50, 500, 400);
    window.show();
    const QString title = QStringLiteral("单号[XSD-20261213-0001]收款");
    int width = 0;
    int needed = 0;
    WhenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        width = dialog->width();
        needed = dialog->fontMetrics().horizontalAdvance(title);
        EXPECT_EQ(dialog->parentWidget(), &window);
        dialog->setTextValue(QStringLiteral("80"));
        dialog->accept();
    });
    MessageBoxPrompter prompter;
    EXPECT_EQ(prompter.askText(&window, title, QStringLiteral("本次收款："), QStringLiteral("100")),
              std::optional<QString>(QStringLiteral("80")));
    // The dialog must be over 100 px wider than the title's text advance.
    EXPECT_GT(width, needed + 100); // the title bar's buttons take room too
}

TEST(WindowPlacementTest, BoxesAndWindowsStayOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        const char* what;
        QRect wanted;
        QRect expected;
    };
    const Case fits[] = {
        {"inside already", {100, 100, 400, 300}, {100, 100, 400, 300}},
        {"past the right and bottom", {800, 700, 400, 300}, {600, 500, 400, 300}},
        {"left of the screen", {-50, 10, 400, 300}, {0, 10, 400, 300}},
        {"larger than the screen", {20, 20, 1280, 900}, {0, 0, 1000, 800}},
    };
    for (const Case& c : fits)
        EXPECT_EQ(FitInside(c.wanted, screen), c.expected) << c.what;

    const QRect owner(100, 100, 400, 300);
    // Owner centre (300,250) less half of 200x100 gives top-left (200,200), so the centres match.
    const QRect box(CentredOver({200, 100}, owner, screen), QSize(200, 100));
    EXPECT_LE((box.center() - owner.center()).manhattanLength(), 2);
    // A window at the screen's edge: centred as far as the screen allows.
    const QPoint atEdge = CentredOver({200, 100}, {900, 100, 400, 300}, screen);
    // Centring over an owner whose centre x is 1100 would put the box at x 1000; the screen clamps
    // it to 1000 − 200 = 800, while y stays at 250 − 50 = 200.
    EXPECT_EQ(atEdge.x(), 800);
    EXPECT_NEAR(atEdge.y(), 200, 1);
}

} // namespace
} // namespace qm::test

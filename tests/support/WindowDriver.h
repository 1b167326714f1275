#pragma once

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace qm::test {

// Types into a box as a clerk does: letters and digits as key presses,
// Chinese as the input method commits it.
inline void TypeInto(QWidget* box, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
    }
}

// Presses the tool-bar button of a window's command, as the operator does.
inline void ClickCommand(QWidget* window, const char* action, const char* toolBar = "ToolBar1")
{
    auto* a = window->findChild<QAction*>(action);
    ASSERT_TRUE(a) << action;
    auto* bar = window->findChild<QToolBar*>(toolBar);
    ASSERT_TRUE(bar) << toolBar;
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    ASSERT_TRUE(button) << action;
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace qm::test

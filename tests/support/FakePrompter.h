#pragma once

#include "widgets/Prompter.h"

#include <QList>
#include <QWidget>

namespace qm::test {

// Records every message a window shows and answers its questions from a
// queue (Yes/Ok when the queue is empty), so tests read and steer dialogs.
class FakePrompter : public Prompter {
public:
    struct Shown {
        Message message;
        QString parentTitle;
        Answer answer;
    };

    Answer ask(QWidget* parent, const Message& message) override
    {
        Answer answer = answers.isEmpty() ? defaultFor(message) : answers.takeFirst();
        shown.append({message, parent ? parent->window()->windowTitle() : QString(), answer});
        return answer;
    }

    // Texts of all messages shown so far.
    QStringList texts() const
    {
        QStringList result;
        for (const Shown& s : shown)
            result << s.message.text;
        return result;
    }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().message.text; }
    void clear() { shown.clear(); }

    QList<Answer> answers; // answers for the next questions, in order
    QList<Shown> shown;

private:
    static Answer defaultFor(const Message& m)
    {
        return (m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoCancel) ? Answer::Yes : Answer::Ok;
    }
};

} // namespace qm::test

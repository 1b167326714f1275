#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QStringList>

#include <optional>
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

    // Input boxes answer from `textAnswers` (nullopt = cancelled); with the
    // queue empty they answer their prefilled text, as pressing Enter would.
    std::optional<QString> askText(QWidget*, const QString& title, const QString& prompt,
                                   const QString& initial = QString()) override
    {
        std::optional<QString> answer = textAnswers.isEmpty() ? std::optional<QString>(initial)
                                                              : textAnswers.takeFirst();
        textAsked.append({title, prompt, initial});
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
    QList<std::optional<QString>> textAnswers; // answers for the next input boxes, in order
    QList<QStringList> textAsked;              // each input box asked: title, prompt, initial

private:
    static Answer defaultFor(const Message& m)
    {
        return (m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoCancel) ? Answer::Yes : Answer::Ok;
    }
};

} // namespace qm::test

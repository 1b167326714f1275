#include "core/Prompter.h"

namespace qm {

void Prompter::inform(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, {text, caption, Icon::Information, Buttons::Ok, Answer::Ok});
}

void Prompter::warn(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, {text, caption, Icon::Warning, Buttons::Ok, Answer::Ok});
}

void Prompter::error(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, {text, caption, Icon::Error, Buttons::Ok, Answer::Ok});
}

bool Prompter::confirm(QWidget* parent, const QString& text, const QString& caption, Answer defaultAnswer)
{
    return ask(parent, {text, caption, Icon::Question, Buttons::YesNo, defaultAnswer}) == Answer::Yes;
}

std::optional<QString> Prompter::askText(QWidget*, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<QString> Prompter::askPassword(QWidget* parent, const QString& title, const QString& prompt)
{
    return askText(parent, title, prompt);
}

} // namespace qm

#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace qm {

// Every message box and question of the program goes through one Prompter,
// so tests can read what a window said and answer what it asked.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Message {
        QString text;
        QString caption;  // "提示", "警告", "错误", "系统信息", "询问", "注意", "温馨提示"
        Icon icon = Icon::Information;
        Buttons buttons = Buttons::Ok;
        Answer defaultAnswer = Answer::Ok; // the focused button
    };

    virtual ~Prompter() = default;

    // Shows the message over `parent` (may be null) and returns the button
    // pressed; closing the box answers Cancel, or No when there is no Cancel.
    virtual Answer ask(QWidget* parent, const Message& message) = 0;

    // One-button messages.
    void inform(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"));
    void warn(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("警告"));
    void error(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("错误"));
    // A yes/no question with the question icon; true for Yes.
    bool confirm(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"),
                 Answer defaultAnswer = Answer::Yes);

    // An input box: `title` over `prompt`, the text box prefilled with
    // `initial`. Returns the text on OK, nothing when cancelled. The base
    // answers nothing (a prompter that cannot ask cancels).
    virtual std::optional<QString> askText(QWidget* parent, const QString& title, const QString& prompt,
                                           const QString& initial = QString());
    // The same box for a password: the typed characters show as "*". The
    // base asks through askText, so a prompter that answers input boxes
    // answers this one too.
    virtual std::optional<QString> askPassword(QWidget* parent, const QString& title, const QString& prompt);
};

} // namespace qm

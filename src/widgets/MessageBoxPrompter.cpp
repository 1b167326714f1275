/*
 * Shows the prompter's questions as modal Qt dialogs: a message box with a fixed set of Chinese
 * buttons, or an input box for a line of text or a password. Each method resolves the owner window
 * through OwnerWindow, builds the dialog parented to it, and runs it through RunOver, which makes
 * it application-modal and then centres and raises it over that owner once it is shown. The
 * message box maps each button it adds back to an Answer through a hash, so the reply comes from
 * the button clicked and not from the return code of exec().
 */
#include "widgets/MessageBoxPrompter.h"

#include "widgets/WindowPlacement.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace qm {

namespace {

// Every box is modal to the window that asks and stands over it: a box
// parented to a child widget, or to no widget, could open behind the window
// and leave it looking frozen.
template <typename Dialog>
int RunOver(Dialog& dialog, QWidget* owner)
{
    // Application modality blocks input to every other window of the program, not only the owner,
    // while the box is open.
    dialog.setWindowModality(Qt::ApplicationModal);
    // The box is shown before it is placed so that its frame geometry is known when PlaceOver
    // centres it; exec() then runs until the box closes.
    dialog.show();
    PlaceOver(&dialog, owner);
    return dialog.exec();
}

// A title bar shows the whole title only when the box is wide enough for it
// and the title bar's buttons. The input box sizes itself by its layout, so
// its prompt is what must be wide enough.
void RoomForTitle(QInputDialog& dialog)
{
    const int title = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle());
    // Only the first QLabel found is taken as the prompt, and its width only grows: a title 200
    // pixels wide gives a minimum of 320 unless the label already asks for more.
    if (auto* prompt = dialog.findChild<QLabel*>())
        prompt->setMinimumWidth(qMax(prompt->minimumWidth(), title + 120));
}

} // namespace

Prompter::Answer MessageBoxPrompter::ask(QWidget* parent, const Message& message)
{
    QWidget* owner = OwnerWindow(parent);
    QMessageBox box(owner);
    box.setWindowTitle(message.caption);
    box.setText(message.text);
    switch (message.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Each choice pairs the Answer to return with the role Qt uses to place the button and the
    // caption shown; the (&Y) and (&N) captions give Alt shortcuts.
    struct Choice {
        Answer answer;
        QMessageBox::ButtonRole role;
        const char16_t* text;
    };
    QList<Choice> choices;
    switch (message.buttons) {
    case Buttons::Ok: choices = {{Answer::Ok, QMessageBox::AcceptRole, u"确定"}}; break;
    case Buttons::OkCancel:
        choices = {{Answer::Ok, QMessageBox::AcceptRole, u"确定"}, {Answer::Cancel, QMessageBox::RejectRole, u"取消"}};
        break;
    case Buttons::YesNo:
        choices = {{Answer::Yes, QMessageBox::YesRole, u"是(&Y)"}, {Answer::No, QMessageBox::NoRole, u"否(&N)"}};
        break;
    case Buttons::YesNoCancel:
        choices = {{Answer::Yes, QMessageBox::YesRole, u"是(&Y)"},
                   {Answer::No, QMessageBox::NoRole, u"否(&N)"},
                   {Answer::Cancel, QMessageBox::RejectRole, u"取消"}};
        break;
    }
    // Keyed by the buttons addButton creates, so a clicked button maps straight back to its
    // Answer.
    QHash<QAbstractButton*, Answer> answers;
    for (const Choice& c : choices) {
        QPushButton* b = box.addButton(QString::fromUtf16(c.text), c.role);
        answers.insert(b, c.answer);
        // When defaultAnswer matches none of the choices, setDefaultButton is never called.
        if (c.answer == message.defaultAnswer)
            box.setDefaultButton(b);
    }
    RunOver(box, owner);
    if (QAbstractButton* clicked = box.clickedButton(); clicked && answers.contains(clicked))
        return answers.value(clicked);
    // When no added button was clicked, the reply is Cancel where the box offers one, No for
    // YesNo, and Ok for a lone Ok.
    const bool hasCancel = message.buttons == Buttons::OkCancel || message.buttons == Buttons::YesNoCancel;
    return hasCancel ? Answer::Cancel : (message.buttons == Buttons::YesNo ? Answer::No : Answer::Ok);
}

std::optional<QString> MessageBoxPrompter::askPassword(QWidget* parent, const QString& title, const QString& prompt)
{
    QWidget* owner = OwnerWindow(parent);
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    RoomForTitle(dialog);
    // Any result but Accepted, including closing the box, gives no value; an accepted empty text
    // still comes back as an empty string.
    if (RunOver(dialog, owner) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> MessageBoxPrompter::askText(QWidget* parent, const QString& title, const QString& prompt,
                                                   const QString& initial)
{
    QWidget* owner = OwnerWindow(parent);
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    RoomForTitle(dialog);
    if (RunOver(dialog, owner) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace qm

/*
 * A plain-text editor that keeps receiver lists to ASCII digits and commas. Typed keys are
 * filtered in keyPressEvent. Pasted and dropped text goes through cleaned, which turns every run
 * of separators into a single comma. Tab moves focus instead of inserting a tab.
 */
#include "messaging/ui/ReceiverBox.h"

#include <QKeyEvent>
#include <QMimeData>

namespace qm {

ReceiverBox::ReceiverBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

QString ReceiverBox::cleaned(const QString& text)
{
    QString result;
    for (const QChar c : text) {
        // unicode() < 128 excludes digits such as the full-width "１", which QChar::isDigit
        // accepts.
        if (c.isDigit() && c.unicode() < 128)
            result += c;
        else if (c == u',' || c == u'，' || c == u';' || c == u'；' || c == u'\n' || c == u'\r' || c == u' ' ||
                 c == u'\t')
            if (!result.isEmpty() && !result.endsWith(QLatin1Char(',')))
                result += QLatin1Char(',');
    }
    return result;
}

void ReceiverBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Editing and moving keys pass; printable keys only when digits or the comma.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        const QChar c = text.at(0);
        if (!((c.isDigit() && c.unicode() < 128) || c == u','))
            return;
    }
    // Enter is ignored so the event goes to the parent instead of inserting a line break.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ReceiverBox::insertFromMimeData(const QMimeData* source)
{
    // Pasted text that is not plain text is dropped.
    if (source && source->hasText())
        insertPlainText(cleaned(source->text()));
}

} // namespace qm

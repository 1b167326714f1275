#pragma once

#include <QPlainTextEdit>

namespace qm {

// The receiver box of the bulk window: only digits and commas. Typed keys
// of any other character are ignored; pasted lists keep their numbers, with
// line breaks, spaces, semicolons and the Chinese comma read as commas.
class ReceiverBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ReceiverBox(QWidget* parent = nullptr);

    static QString cleaned(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace qm

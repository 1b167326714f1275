#pragma once

#include "core/Prompter.h"

namespace qm {

// The real prompter: Qt message boxes with Chinese button texts.
class MessageBoxPrompter : public Prompter {
public:
    Answer ask(QWidget* parent, const Message& message) override;
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& prompt,
                                   const QString& initial = QString()) override;
    std::optional<QString> askPassword(QWidget* parent, const QString& title, const QString& prompt) override;
};

} // namespace qm

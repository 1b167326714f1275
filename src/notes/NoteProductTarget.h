#pragma once

#include "masterdata/PickerQueries.h"

#include <functional>

namespace qm {

class NoteDraft;
class NoteLineInput;

// The note's lines as the product picker's target: each chosen product
// becomes a posted line with the price of the configured source, one line
// per product; unticking a product takes its line off again.
class NoteProductTarget : public ProductPickerTarget {
public:
    // `blankLinesAtStart`: the note starts with blank lines (setting 1191
    // above 0), the first of which a chosen product replaces.
    NoteProductTarget(NoteDraft& draft, NoteLineInput& input, bool blankLinesAtStart);

    // Called after every change of the lines (the window redraws its grid).
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    void setClosed(std::function<void()> closed) { m_closed = std::move(closed); }

    QString customerCode() const override;
    bool containsProduct(const QString& code) const override;
    void removeProduct(const QString& code) override;
    std::optional<PickRefusal> appendProduct(const PickedProduct& product) override;
    void pickerClosed() override;

private:
    int lineOf(const QString& code) const;

    NoteDraft& m_draft;
    NoteLineInput& m_input;
    bool m_blankLinesAtStart;
    std::function<void()> m_changed;
    std::function<void()> m_closed;
};

} // namespace qm

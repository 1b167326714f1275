/*
 * Lets the product picker add products to the note draft as lines and take them off again.
 * appendProduct may first free a blank line, then appends a line, fills it from the product,
 * defaults its quantity and posts it. A line the draft refuses is cancelled. The changed callback
 * runs after every change, and also on a refusal, so the window's grid follows the draft.
 */
#include "notes/NoteProductTarget.h"

#include "notes/NoteDraft.h"
#include "notes/NoteLineInput.h"

namespace qm {

NoteProductTarget::NoteProductTarget(NoteDraft& draft, NoteLineInput& input, bool blankLinesAtStart)
    : m_draft(draft), m_input(input), m_blankLinesAtStart(blankLinesAtStart)
{
}

QString NoteProductTarget::customerCode() const
{
    return m_draft.header().text(QStringLiteral("clientcode"));
}

int NoteProductTarget::lineOf(const QString& code) const
{
    // Empty codes never match. Codes compare without regard to case, and the first matching line
    // wins when a product appears twice; -1 means no line holds it.
    for (int i = 0; i < m_draft.lineCount(); ++i) {
        const QString lineCode = m_draft.lines().at(size_t(i)).text(QStringLiteral("itemcode"));
        if (!lineCode.isEmpty() && lineCode.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool NoteProductTarget::containsProduct(const QString& code) const
{
    return lineOf(code) >= 0;
}

void NoteProductTarget::removeProduct(const QString& code)
{
    const int row = lineOf(code);
    if (row < 0)
        return;
    m_draft.moveTo(row);
    // The line is deleted only if the draft really moved to it.
    if (m_draft.currentRow() == row)
        m_draft.deleteLine();
    if (m_changed)
        m_changed();
}

std::optional<PickRefusal> NoteProductTarget::appendProduct(const PickedProduct& picked)
{
    const auto refused = [this](const NoteRefusal& r) {
        // Lines may already have changed before a refusal (a blank line deleted, a line
        // cancelled), so the grid is told here too.
        if (m_changed)
            m_changed();
        return PickRefusal{r.text, r.caption};
    };
    if (!m_draft.isUntouchedNewLine() && m_blankLinesAtStart) {
        // A note started with blank lines: the product takes the first of them.
        for (int i = 0; i < m_draft.lineCount(); ++i) {
            // A line counts as blank when its itemname is empty; only the first such line is
            // removed.
            if (!m_draft.lines().at(size_t(i)).isEmpty(QStringLiteral("itemname")))
                continue;
            m_draft.moveTo(i);
            if (m_draft.currentRow() == i)
                m_draft.deleteLine();
            break;
        }
    }
    // (An untouched new line, such as the one a new note starts with, gives way to the product's line.)
    if (std::optional<NoteRefusal> refusal = m_draft.appendLine())
        return refused(*refusal);
    ProductRow product;
    product.code = picked.code;
    product.name = picked.name;
    product.spec = picked.spec;
    product.color = picked.color;
    product.unit = picked.unit;
    product.parent = picked.parent;
    product.cbj = picked.cbj;
    product.tysj = picked.tysj;
    product.unitWeight = picked.record.value(QStringLiteral("UnitWeight"));
    {
        // While the code is stored, the draft's rules for itemcode and itemname are held off; the
        // suspension ends at the closing brace, before the line is filled.
        NoteDraft::RuleSuspension suspension(m_draft, {QStringLiteral("itemcode"), QStringLiteral("itemname")});
        m_draft.storeLineField(QStringLiteral("itemcode"), product.code);
    }
    FillLineFromProduct(m_draft, product, ProductEntry::ByCode, m_input.context());
    // A quantity of 1 is set only when filling the line left countt empty.
    if (m_draft.currentLine() && m_draft.currentLine()->isEmpty(QStringLiteral("countt")))
        m_draft.storeLineField(QStringLiteral("countt"), 1.0);
    // Posting runs the draft's line checks; on success the line stays on the note.
    const LinePostResult posted = m_draft.postLine();
    if (posted.refusal) {
        // The line checks refuse it: the product is not on the note.
        m_draft.cancelLine();
        return refused(*posted.refusal);
    }
    if (m_changed)
        m_changed();
    return std::nullopt;
}

void NoteProductTarget::pickerClosed()
{
    if (m_closed)
        m_closed();
}

} // namespace qm

/*
 * Draws the footer row under a grid. Each visible header section gets a cell at the same
 * horizontal place and width, with texts and alignments stored by logical column. Every header
 * resize, move, count or geometry change repaints it, and setViewportOffset sets where the
 * viewport begins.
 */
#include "widgets/GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyle>

namespace qm {

GridFooter::GridFooter(QHeaderView* header, QWidget* parent) : QWidget(parent), m_header(header)
{
    // Opaque painting is allowed because paintEvent fills the whole rect first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
}

void GridFooter::setText(int logicalColumn, const QString& text)
{
    // Setting a column again replaces its text.
    m_texts.insert(logicalColumn, text);
    update();
}

void GridFooter::setAlignment(int logicalColumn, Qt::Alignment alignment)
{
    m_alignments.insert(logicalColumn, alignment);
    update();
}

// Only texts are cleared, so alignments survive.
void GridFooter::clear()
{
    m_texts.clear();
    update();
}

// The offset is the x where the grid's viewport begins, past the row numbers. An unchanged value
// skips the repaint.
void GridFooter::setViewportOffset(int x)
{
    if (x == m_offset)
        return;
    m_offset = x;
    update();
}

QSize GridFooter::sizeHint() const
{
    // The width of 0 leaves the width to the layout. The height is one text line plus 8 pixels.
    return {0, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    const QColor line = palette().mid().color();
    p.setPen(line);
    p.drawLine(rect().topLeft(), rect().topRight());
    // Cells scrolled left of the viewport must not show under the row numbers.
    p.setClipRect(QRect(m_offset, 0, width() - m_offset, height()));
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 2;
    // Sections are walked in visual order and mapped to logical columns to find their texts.
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(logical))
            continue;
        // Header positions are in the viewport; the footer starts where it does.
        const int x = m_offset + m_header->sectionViewportPosition(logical);
        const int w = m_header->sectionSize(logical);
        // Example: with offset 40, a section at viewport position -100 and width 50 gives x -60.
        // Since -60 + 50 = -10 is below 40, that section is skipped.
        if (x + w < m_offset || x > width())
            continue;
        const QRect cell(x, 1, w, height() - 1);
        p.setPen(line);
        p.drawLine(cell.topRight(), cell.bottomRight());
        const QString text = m_texts.value(logical);
        if (text.isEmpty())
            continue;
        p.setPen(palette().buttonText().color());
        // The text is inset by the focus-frame margin plus 2 pixels. Columns with no stored
        // alignment are drawn left and vertically centred.
        p.drawText(cell.adjusted(margin, 0, -margin, 0),
                   int(m_alignments.value(logical, Qt::AlignLeft | Qt::AlignVCenter)), text);
    }
}

} // namespace qm

/*
 * Paints a horizontal header whose titles SplitTitle divides into an upper and a lower part,
 * drawing the upper part once across a band of adjacent sections. paintEvent recomputes the bands
 * from the shown sections in visual order before the base class calls paintSection for each
 * section, and each section draws the shared upper cell clipped to its own rect.
 * sectionSizeFromContents widens a two-level section to its longer part and doubles the height of
 * every section when any title has two levels.
 */
#include "widgets/TwoLevelHeader.h"

#include "widgets/HeaderGroups.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace qm {

TwoLevelHeader::TwoLevelHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QString TwoLevelHeader::titleOf(int logicalIndex) const
{
    // Without a model every title is empty.
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
}

bool TwoLevelHeader::hasTwoLevels() const
{
    for (int i = 0; i < count(); ++i)
        if (SplitTitle(titleOf(i)).twoLevel())
            return true;
    return false;
}

void TwoLevelHeader::computeBands()
{
    // The bands are rebuilt from scratch, so a moved or hidden section never keeps a stale band.
    m_bandOf.clear();
    QStringList titles;
    QList<int> logical;
    for (int v = 0; v < count(); ++v) {
        const int l = logicalIndex(v);
        // Hidden sections are left out, so a hidden column between two equal upper titles does not
        // split their band.
        if (isSectionHidden(l))
            continue;
        titles << titleOf(l);
        logical << l;
    }
    // GroupTitles works on positions in the shown list, and logical maps them back: a band over
    // positions 0..2 whose logical sections are 4, 1 and 7 stores (4, 7) for each of the three.
    for (const HeaderBand& band : GroupTitles(titles))
        for (int i = band.first; i <= band.last; ++i)
            m_bandOf.insert(logical.at(i), {logical.at(band.first), logical.at(band.last)});
}

void TwoLevelHeader::paintEvent(QPaintEvent* event)
{
    // The bands must be current before the base class paints, since paintSection is const and only
    // reads m_bandOf.
    computeBands();
    QHeaderView::paintEvent(event);
}

void TwoLevelHeader::paintCell(QPainter* painter, const QRect& rect, int logicalIndex, const QString& text) const
{
    QStyleOptionHeader opt;
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    opt.text = text;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
}

void TwoLevelHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const TitleParts parts = SplitTitle(titleOf(logicalIndex));
    if (!parts.twoLevel()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The upper row takes the rounded-down half and the lower row the rest: a 41-pixel section
    // gives 20 and 21.
    const int upperHeight = rect.height() / 2;
    const QRect lower(rect.left(), rect.top() + upperHeight, rect.width(), rect.height() - upperHeight);

    // The upper cell spans the band; each section paints its own slice of it.
    const auto band = m_bandOf.value(logicalIndex, {logicalIndex, logicalIndex});
    // Viewport positions make the upper cell follow scrolling; qMin and qAbs keep the width
    // positive even when the band's first section lies right of its last.
    const int left = sectionViewportPosition(band.first);
    const int right = sectionViewportPosition(band.second) + sectionSize(band.second);
    const QRect upper(qMin(left, right), rect.top(), qAbs(right - left), upperHeight);

    painter->save();
    // The clip keeps each section's slice of the shared upper cell inside its own rect; restore
    // drops the clip before the lower cell is drawn.
    painter->setClipRect(rect, Qt::IntersectClip);
    paintCell(painter, upper, logicalIndex, parts.upper);
    painter->restore();
    paintCell(painter, lower, logicalIndex, parts.lower);
}

QSize TwoLevelHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const QString title = titleOf(logicalIndex);
    const TitleParts parts = SplitTitle(title);
    if (parts.twoLevel()) {
        // Room for the longer of the two parts, not for "上|下" on one line.
        const QFontMetrics fm(font());
        const int whole = fm.horizontalAdvance(title);
        const int widest = qMax(fm.horizontalAdvance(parts.lower), fm.horizontalAdvance(parts.upper));
        // The base width was measured for the whole "上|下" text; its advance is swapped for that of
        // the wider part alone.
        size.setWidth(size.width() - whole + widest);
    }
    if (hasTwoLevels())
        size.setHeight(size.height() * 2);
    return size;
}

} // namespace qm

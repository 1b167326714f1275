#pragma once

#include <QHash>
#include <QHeaderView>
#include <QPair>

namespace qm {

// A horizontal header that shows titles "上|下" on two rows: the lower part
// over its own column, the upper part once over all adjacent columns that
// share it. Titles without "|" fill both rows.
class TwoLevelHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TwoLevelHeader(QWidget* parent = nullptr);

    // The title of a section as the model gives it ("状态|打印").
    QString titleOf(int logicalIndex) const;
    // True when some title of the model has two levels.
    bool hasTwoLevels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    // Which shown sections share an upper cell: logical → (first, last) logical.
    void computeBands();
    void paintCell(QPainter* painter, const QRect& rect, int logicalIndex, const QString& text) const;

    QHash<int, QPair<int, int>> m_bandOf;
};

} // namespace qm

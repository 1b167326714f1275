#pragma once

#include <QMap>
#include <QWidget>

class QHeaderView;

namespace qm {

// The footer row under a grid: one text per column, drawn under the column
// wherever the header has it (moved, resized, scrolled, hidden).
class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(QHeaderView* header, QWidget* parent = nullptr);

    void setText(int logicalColumn, const QString& text);
    QString text(int logicalColumn) const { return m_texts.value(logicalColumn); }
    void setAlignment(int logicalColumn, Qt::Alignment alignment);
    void clear();
    // Where the grid's viewport starts inside the footer (row-number column).
    void setViewportOffset(int x);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHeaderView* m_header;
    int m_offset = 0;
    QMap<int, QString> m_texts;
    QMap<int, Qt::Alignment> m_alignments;
};

} // namespace qm

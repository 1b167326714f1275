/*
 * Builds a framed header band filled with the Base palette colour, holding a larger bold title
 * label above a word-wrapped hint label, each with a fixed object name.
 */
#include "widgets/WindowHeader.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace qm {

QFrame* MakeWindowHeader(const QString& title, const QString& hint, QWidget* parent)
{
    auto* header = new QFrame(parent);
    header->setObjectName(QStringLiteral("PanelTop"));
    header->setFrameShape(QFrame::StyledPanel);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(header);
    auto* titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("LabTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    // The font's existing point size is scaled by 1.2: 9 points become 10.8.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    titleLabel->setFont(bold);
    auto* hintLabel = new QLabel(hint, header);
    hintLabel->setObjectName(QStringLiteral("LabHint"));
    hintLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addWidget(hintLabel);
    return header;
}

} // namespace qm

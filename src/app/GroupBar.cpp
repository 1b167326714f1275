#include "app/GroupBar.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

GroupBar::GroupBar(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(4);
    m_layout->addStretch(1);
    setFixedWidth(192);
}

QWidget* GroupBar::addGroup(const QString& name, const QString& caption, bool open, const QList<QAction*>& commands)
{
    auto* group = new QWidget(this);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    auto* header = new QToolButton(group);
    header->setObjectName(name + QStringLiteral("_Header"));
    header->setText(caption);
    header->setCheckable(true);
    header->setChecked(open);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; padding: 4px; text-align: left; }"));
    layout->addWidget(header);

    auto* body = new QWidget(group);
    body->setObjectName(name + QStringLiteral("_Body"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 0, 0, 4);
    bodyLayout->setSpacing(0);
    for (QAction* action : commands) {
        auto* button = new QToolButton(body);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setVisible(action->isVisible());
        connect(action, &QAction::changed, button, [button, action] { button->setVisible(action->isVisible()); });
        bodyLayout->addWidget(button);
    }
    body->setVisible(open);
    layout->addWidget(body);
    connect(header, &QToolButton::toggled, body, [header, body](bool on) {
        body->setVisible(on);
        header->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    });

    m_layout->insertWidget(m_layout->count() - 1, group);
    return group;
}

QWidget* GroupBar::group(const QString& name) const
{
    return findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

void GroupBar::setGroupOpen(const QString& name, bool open)
{
    if (auto* header = findChild<QToolButton*>(name + QStringLiteral("_Header")))
        header->setChecked(open);
}

bool GroupBar::isGroupOpen(const QString& name) const
{
    auto* header = findChild<QToolButton*>(name + QStringLiteral("_Header"));
    return header && header->isChecked();
}

} // namespace qm

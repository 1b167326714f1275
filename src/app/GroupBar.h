#pragma once

#include <QWidget>

class QAction;
class QVBoxLayout;

namespace qm {

// The column of command links on the left of the main window: titled groups
// that open and close, each with one button per command. A button shows,
// hides, enables and disables with its command.
class GroupBar : public QWidget {
    Q_OBJECT
public:
    explicit GroupBar(QWidget* parent = nullptr);

    // Adds a group; returns its widget (objectName `name`) so callers can hide it.
    QWidget* addGroup(const QString& name, const QString& caption, bool open, const QList<QAction*>& commands);
    QWidget* group(const QString& name) const;
    void setGroupOpen(const QString& name, bool open);
    bool isGroupOpen(const QString& name) const;

private:
    QVBoxLayout* m_layout;
};

} // namespace qm

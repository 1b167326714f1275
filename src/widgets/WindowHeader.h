#pragma once

#include <QString>

class QFrame;
class QWidget;

namespace qm {

// The white band at the top of a settings window: its title in bold and a
// line saying what the window is for ("PanelTop", "LabTitle", "LabHint").
QFrame* MakeWindowHeader(const QString& title, const QString& hint, QWidget* parent);

} // namespace qm

#pragma once

#include <QList>
#include <QString>

namespace qm {

// How a command opens its window.
enum class OpenMode {
    Modal,          // created for the use, shown modally, freed on close
    SingleInstance, // one non-modal window: a second use brings it to the front
    Custom,         // the main window handles the command itself
};

// One command of the main window's command list.
struct CommandSpec {
    const char* name;     // "Act_Sales": the QAction's objectName
    const char* caption;  // "送货开单"
    const char* shortcut; // "" or a key sequence
    OpenMode mode;
    bool logs;            // writes "进入" + caption before the window opens
    bool captionToWindow; // the window takes the command's caption as its title
};

// The command list in declaration order.
const QList<CommandSpec>& mainCommands();

// Menu bar: top entries with their items; "-" is a separator, "Act_…" a
// command whose menu text is given after '|' ("Act_CoInfo|公司信息(&N)").
struct MenuSpec {
    const char* name;    // objectName of the menu
    const char* caption; // "系统管理(&Z)"
    QList<const char*> items;
    bool hidden = false;
};
const QList<MenuSpec>& mainMenus();

// Group bar: groups in display order with their commands.
struct GroupSpec {
    const char* name;
    const char* caption;
    bool openAtStart;
    QList<const char*> commands;
};
const QList<GroupSpec>& mainGroups();

// Tool bar: commands and named separators ("ToolButton4") in order.
const QList<const char*>& mainToolBar();

} // namespace qm

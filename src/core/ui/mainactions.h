#pragma once
// The table of the main window's actions: one row per action with its caption, hint, shortcut,
// category and whether it is enabled when the window is made. The main window creates its
// QActions from this table and nowhere else, so a caption or a key is changed in one place.

#include <QString>

#include <span>

namespace vellumix {

struct MainActionDef
{
    const char16_t *name;     // objectName of the QAction, the name handlers are known by
    const char16_t *caption;  // text in menus and on bars; empty for actions that run internally
    const char16_t *hint;     // tool tip and status text
    const char16_t *shortcut; // portable key text (QKeySequence::PortableText); empty for none
    const char16_t *category;
    bool enabled;   // enabled from the start; the others wait for the subsystem that does their work
    bool checkable; // carries a check mark
    // A second key that works without being shown in menus.
    const char16_t *secondaryShortcut = u"";
};

// Every action of the main window, in list order. Where two actions claim one key, the one that
// comes first keeps it (Ctrl+S is the record post's; the catalog save answers Ctrl+Alt+S).
std::span<const MainActionDef> mainActionTable();

// The row of that action, or nullptr.
const MainActionDef *findMainAction(const QString &name);

} // namespace vellumix

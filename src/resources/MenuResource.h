#pragma once
// Menu 128 and toolbar 128 of the bottom menu bar, as data. The menu bar
// builds its four drop-down buttons from these tables; the main dialog
// answers their commands. Texts are UTF-8; "&" marks the mnemonic.

#include <cstddef>
#include <span>

namespace res {

struct MenuItemDef {
    int id; // command identifier
    const char* text;
    bool checked;        // initial check mark
    bool separatorAfter; // a separator follows this item
};

struct MenuPopupDef {
    int buttonId; // command identifier of the drop-down button itself
    int stringId; // string that labels the button
    std::span<const MenuItemDef> items;
};

// The four pop-ups of menu 128, left to right.
std::span<const MenuPopupDef> MainMenu();

struct ToolButtonDef {
    int id;         // 0 for a separator
    int imageIndex; // 16 x 16 image of the toolbar bitmap, -1 for a separator
    const char* tip;
};

// Toolbar 128: run or stop the scripts, a separator, About.
std::span<const ToolButtonDef> MainToolbar();

struct ShortcutDef {
    const char* keys; // "Ctrl+Shift+S", "F1"
    int command;      // what the keys run
    int shownBeside;  // the menu item whose text shows the keys
};

// The keyboard shortcuts of the main dialog's menu.
std::span<const ShortcutDef> MainShortcuts();

} // namespace res

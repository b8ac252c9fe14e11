// CMenuBar: the bar along the bottom edge of a top-level dialog, 26 pixels
// high (in logical pixels, below the dialog's client area): one drop-down
// button per pop-up of its menu, then the tool buttons. Items and tool
// buttons send OnCommand(id, 0) to the owner dialog; what the owner does not
// handle goes to the application's OnCommand.
#pragma once

#include "platform/Menu.h"
#include "platform/PixelImage.h"

#include <memory>

class CDialog;
struct Message;
struct MenuBarImpl;

constexpr int MENU_BAR_HEIGHT = 26;

class CMenuBar {
public:
    CMenuBar();
    ~CMenuBar();
    CMenuBar(const CMenuBar&) = delete;
    CMenuBar& operator=(const CMenuBar&) = delete;

    // Attaches the bar to a top-level dialog that exists; the dialog's window
    // grows by the bar's height, its client area keeps its size. False when
    // the owner is no created top-level dialog or has a bar already.
    bool Create(CDialog& owner, int id = 0xE800);
    bool IsCreated() const;

    // The bar's menu: each pop-up appended to it becomes a drop-down button
    // (appended at once, in order).
    CMenu& GetMenu();

    // The tooltip of the drop-down button of the pop-up with that
    // identifier; false when there is none.
    bool SetDropDownToolTip(int popupId, const WideText& tip);
    WideText GetDropDownToolTip(int popupId) const;

    // A tool button with a 16 x 16 picture (white is shown transparent).
    bool AddToolButton(int id, const CPixelImage& picture, const WideText& tip = {});
    void AddToolSeparator();
    int GetToolButtonCount() const; // buttons only

    // A key that runs command as its menu item would: keys is written as
    // "Ctrl+Shift+S" or "F1" and shown beside the item shownBeside (none
    // when 0). False when keys names no key.
    bool AddShortcut(const WideText& keys, int command, int shownBeside = 0);
    // When the key-down msg is one of the shortcuts, posts its command to
    // the owner and returns true.
    bool DispatchShortcut(const Message& msg);

    // Chooses a menu item or presses a tool button as the user would
    // (tests): true when an enabled item or button with that id exists.
    bool Trigger(int id);

    MenuBarImpl* Impl() const { return m_impl.get(); }

private:
    std::unique_ptr<MenuBarImpl> m_impl;
};

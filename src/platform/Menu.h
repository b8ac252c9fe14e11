// CMenu: a menu of items with command identifiers, texts, check marks and
// separators, and pop-ups (sub-menus). The menu bar's menu holds its
// drop-down pop-ups; check marks are found by command identifier in the
// whole tree.
#pragma once

#include "platform/PlatformTypes.h"

#include <memory>
#include <vector>

class CMenuBar;
struct MenuImpl;

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Items. A "&" before a letter marks its mnemonic ("&&" is a plain "&").
    void AppendItem(int id, const WideText& text, bool checked = false);
    void AppendSeparator();
    // A pop-up with its own identifier (which carries no handler); the
    // returned menu belongs to this one.
    CMenu* AppendPopup(int id, const WideText& text);

    // By command identifier, searching every pop-up. CheckItem returns the
    // previous mark (0 or 1) or -1 when no item has that identifier.
    int CheckItem(int id, bool checked);
    int IsChecked(int id) const; // 0, 1, or -1 when not found
    bool EnableItem(int id, bool enabled);
    bool IsItemEnabled(int id) const;
    bool HasItem(int id) const;
    WideText GetItemText(int id) const;
    // The keys shown beside an item's text ("Ctrl+N"); false when no item
    // has that identifier.
    bool SetItemShortcutText(int id, const WideText& keys);
    WideText GetItemShortcutText(int id) const;

    // Direct entries of this menu, in order (separators have id 0 and are
    // counted too).
    int GetItemCount() const;
    int GetItemId(int index) const; // 0 for a separator, -1 outside
    bool IsSeparator(int index) const;
    CMenu* GetPopup(int index) const; // null when the entry is no pop-up

    MenuImpl* Impl() const { return m_impl.get(); }

private:
    std::unique_ptr<MenuImpl> m_impl;
    friend class CMenuBar;
};

// Inside the platform layer: the items of a menu, shared by the menu and
// the menu bar that shows it.
#pragma once

#include "platform/Menu.h"

#include <memory>
#include <vector>

struct MenuItem {
    int id = 0;
    WideText text;
    WideText shortcut; // the keys shown beside the text
    bool checked = false;
    bool enabled = true;
    bool separator = false;
    std::unique_ptr<CMenu> popup;
};

struct MenuImpl {
    std::vector<MenuItem> items;
    CMenuBar* bar = nullptr; // set on the menu of a bar: its pop-ups become buttons
    void (*onPopupAdded)(CMenuBar*, CMenu*, const WideText&) = nullptr;

    MenuItem* Find(int id)
    {
        for (MenuItem& item : items) {
            if (item.separator)
                continue;
            if (item.popup) {
                if (MenuItem* inner = item.popup->Impl()->Find(id))
                    return inner;
                continue;
            }
            if (item.id == id)
                return &item;
        }
        return nullptr;
    }
};

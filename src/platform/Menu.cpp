/*
 * Keeps a menu as a list of items, where a pop-up item owns a further CMenu. Calls taking an
 * identifier go through MenuImpl::Find, while those taking an index see only this menu's direct
 * entries. The menu bar rebuilds its drop-downs from these items on opening, so changes made here
 * show the next time.
 */
#include "platform/MenuInternal.h"

#include <memory>
#include <vector>

CMenu::CMenu() : m_impl(std::make_unique<MenuImpl>()) {}
// Defined here because MenuImpl is incomplete in Menu.h, and unique_ptr needs the full type to
// delete it.
CMenu::~CMenu() = default;

void CMenu::AppendItem(int id, const WideText& text, bool checked)
{
    MenuItem item;
    item.id = id;
    item.text = text;
    item.checked = checked;
    // Moved, since an item holding a unique_ptr cannot be copied.
    m_impl->items.push_back(std::move(item));
}

void CMenu::AppendSeparator()
{
    MenuItem item;
    item.separator = true;
    m_impl->items.push_back(std::move(item));
}

CMenu* CMenu::AppendPopup(int id, const WideText& text)
{
    MenuItem item;
    item.id = id;
    item.text = text;
    item.popup = std::make_unique<CMenu>();
    // Taken before the item is moved away; the pointer stays valid when the list grows, as the
    // menu itself lives on the heap.
    CMenu* popup = item.popup.get();
    m_impl->items.push_back(std::move(item));
    // CMenuBar::Create sets both fields on the bar's own menu, so a pop-up added there gets its
    // drop-down button at once.
    if (m_impl->bar && m_impl->onPopupAdded)
        m_impl->onPopupAdded(m_impl->bar, popup, text);
    return popup;
}

int CMenu::CheckItem(int id, bool checked)
{
    MenuItem* item = m_impl->Find(id);
    if (!item)
        return -1;
    const int old = item->checked ? 1 : 0;
    item->checked = checked;
    return old;
}

int CMenu::IsChecked(int id) const
{
    const MenuItem* item = m_impl->Find(id);
    return item ? (item->checked ? 1 : 0) : -1;
}

bool CMenu::EnableItem(int id, bool enabled)
{
    MenuItem* item = m_impl->Find(id);
    if (!item)
        return false;
    item->enabled = enabled;
    return true;
}

bool CMenu::IsItemEnabled(int id) const
{
    const MenuItem* item = m_impl->Find(id);
    // An unknown identifier also gives false; HasItem tells the two cases apart.
    return item && item->enabled;
}

bool CMenu::HasItem(int id) const { return m_impl->Find(id) != nullptr; }

WideText CMenu::GetItemText(int id) const
{
    const MenuItem* item = m_impl->Find(id);
    return item ? item->text : WideText{};
}

bool CMenu::SetItemShortcutText(int id, const WideText& keys)
{
    MenuItem* item = m_impl->Find(id);
    if (!item)
        return false;
    item->shortcut = keys;
    return true;
}

WideText CMenu::GetItemShortcutText(int id) const
{
    const MenuItem* item = m_impl->Find(id);
    return item ? item->shortcut : WideText{};
}

int CMenu::GetItemCount() const { return static_cast<int>(m_impl->items.size()); }

int CMenu::GetItemId(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    const MenuItem& item = m_impl->items[static_cast<size_t>(index)];
    return item.separator ? 0 : item.id;
}

bool CMenu::IsSeparator(int index) const
{
    return index >= 0 && index < GetItemCount() && m_impl->items[static_cast<size_t>(index)].separator;
}

CMenu* CMenu::GetPopup(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_impl->items[static_cast<size_t>(index)].popup.get();
}

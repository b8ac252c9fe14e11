/*
 * Holds the menus, toolbar and shortcuts as constant tables and hands them out as spans. Each
 * pop-up row refers to one of the item arrays, so a reader goes from a button to its items without
 * any look-up. The arrays have static storage, so the spans stay valid for the whole run.
 */
#include "resources/MenuResource.h"

#include "resources/ResourceIds.h"

namespace res {
namespace {

constexpr MenuItemDef kMenuItems[] = {
    {ID_ADD_CURVE, "&Ajoute une courbe", false, false},
    {ID_REMOVE_CURVE, "&Enlève une courbe", false, false},
    {ID_REMOVE_ALL, "Enlève toues les courbes", false, true},
    {ID_NEW, "Nouveau", false, false},
    {ID_OPEN, "Ouvrir", false, false},
    {ID_SAVE, "Enregistrer", false, false},
    {ID_SAVE_AS, "Enregistrer sous", false, true},
    {ID_QUIT, "&Quitter", false, true},
    {ID_USER_GUIDE, "&Guide de l'utilisateur", false, false},
};

// The second flag cuts the menu into groups: Min Max and Script, then 2D and 3D, then Grille and
// Axes, then Vue Orthonormée, then the exports.
constexpr MenuItemDef kToolsItems[] = {
    {ID_SHOW_BOUNDS, "&Min Max", true, false},
    {ID_SHOW_SCRIPT, "&Script", true, true},
    {ID_VIEW_2D, "&2D", true, false},
    {ID_VIEW_3D, "3D", false, true},
    {ID_GRID, "&Grille", true, false},
    {ID_AXES, "Axes", true, true},
    {ID_ORTHONORMAL, "Vue &Orthonormée", false, true},
    {ID_EXPORT_IMAGE, "Exporter l'image…", false, false},
    {ID_COPY_IMAGE, "Copier l'image", false, false},
    {ID_EXPORT_ANIMATION, "Exporter l'animation…", false, false},
};

constexpr MenuItemDef k2DItems[] = {
    {ID_2D_ZOOM_SELECTION, "&Zoom en selection", false, false},
    {ID_2D_ZOOM, "&Zoom", false, false},
    {ID_2D_PAN, "&Déplacement", true, false},
    {ID_2D_SWITCH, "Passer en &2D", false, false},
};

constexpr MenuItemDef k3DItems[] = {
    {ID_3D_ROTATE, "Rotation", false, false},
    {ID_3D_PAN, "Déplacement", false, false},
    {ID_3D_ZOOM, "Zoom", false, false},
    {ID_3D_SWITCH, "Passer en &3D", false, false},
};

// Each span takes its length from the array, so an item added above appears here without a count
// to update.
constexpr MenuPopupDef kPopups[] = {
    {ID_BUTTON_MENU, IDS_MENU, kMenuItems},
    {ID_BUTTON_TOOLS, IDS_TOOLS, kToolsItems},
    {ID_BUTTON_2D, IDS_2D, k2DItems},
    {ID_BUTTON_3D, IDS_3D, k3DItems},
};

// The separator row has a null tip and image -1, so test for id 0 before using either.
constexpr ToolButtonDef kToolButtons[] = {
    {ID_RUN, 0, "Lancer ou arrêter les scripts"},
    {0, -1, nullptr},
    {ID_APP_ABOUT, 1, "A propos"},
};

// Ctrl+S saves a document that has a name where it is; "Enregistrer" from
// the menu always asks where.
constexpr ShortcutDef kShortcuts[] = {
    {"Ctrl+N", ID_NEW, ID_NEW},
    {"Ctrl+O", ID_OPEN, ID_OPEN},
    {"Ctrl+S", ID_SAVE_IN_PLACE, ID_SAVE},
    {"Ctrl+Shift+S", ID_SAVE_AS, ID_SAVE_AS},
    {"F1", ID_USER_GUIDE, ID_USER_GUIDE},
    {"Ctrl+Q", ID_QUIT, ID_QUIT},
};

} // namespace

// Ctrl+S is the one row that runs a command other than the one it is shown beside.
std::span<const ShortcutDef> MainShortcuts() { return kShortcuts; }

std::span<const MenuPopupDef> MainMenu() { return kPopups; }

std::span<const ToolButtonDef> MainToolbar() { return kToolButtons; }

} // namespace res

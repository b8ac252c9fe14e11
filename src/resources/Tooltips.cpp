/*
 * Maps control and button identifiers to their French help texts through one constant table,
 * scanned from the top. The texts are string literals, so a returned pointer stays valid for the
 * whole run and is not the caller's to free.
 */
#include "resources/Tooltips.h"

#include "resources/ResourceIds.h"

namespace res {
namespace {

struct Tooltip {
    int id;
    const char* text;
};

// Dialog controls and drop-down buttons share this table, so their identifiers must not collide:
// the controls lie in 1000 to 1031, the buttons are 1, 106, 32790 and 32795.
constexpr Tooltip kTooltips[] = {
    {IDC_SCRIPT, "Script de la courbe choisie (Tab indente, Maj+Tab désindente, Ctrl+Tab passe au champ suivant)"},
    {IDC_XMIN, "Plus petite valeur de X affichée"},
    {IDC_XMAX, "Plus grande valeur de X affichée"},
    {IDC_XPAS, "Pas de la grille en X"},
    {IDC_YMIN, "Plus petite valeur de Y affichée"},
    {IDC_YMAX, "Plus grande valeur de Y affichée"},
    {IDC_YPAS, "Pas de la grille en Y"},
    {IDC_MMIN, "Première valeur du paramètre M"},
    {IDC_MMAX, "Dernière valeur du paramètre M"},
    {IDC_MPAS, "Pas du paramètre M"},
    {IDC_UMIN, "Première valeur du paramètre U"},
    {IDC_UMAX, "Dernière valeur du paramètre U"},
    {IDC_UPAS, "Pas du paramètre U"},
    {IDC_VMIN, "Première valeur du paramètre V"},
    {IDC_VMAX, "Dernière valeur du paramètre V"},
    {IDC_VPAS, "Pas du paramètre V"},
    {IDC_PMIN, "Première valeur du paramètre"},
    {IDC_PMAX, "Dernière valeur du paramètre"},
    {IDC_PPAS, "Pas du paramètre"},
    {IDC_LABEL_X, "Bornes et pas de X"},
    {IDC_LABEL_Y, "Bornes et pas de Y"},
    {IDC_LABEL_M, "Bornes et pas du paramètre M"},
    {IDC_LABEL_U, "Bornes et pas du paramètre U"},
    {IDC_LABEL_V, "Bornes et pas du paramètre V"},
    {IDC_LABEL_P, "Bornes et pas du paramètre"},
    {IDC_FAMILY, "Famille : une courbe pour chaque valeur de M"},
    {IDC_CURVE_COMBO, "Courbe choisie"},
    {IDC_DRAW, "Dessiner la courbe choisie"},
    {IDC_SWATCH, "Couleur de la courbe : cliquer pour la changer"},
    {IDC_VIEW2D, "Vue 2D : glisser pour déplacer, molette pour zoomer, F2 pour changer de mode"},
    {IDC_VIEW3D, "Vue 3D : glisser pour tourner (Ctrl déplace, Maj approche), molette pour approcher, F2 pour changer "
                 "de mode"},
    {IDC_ERROR_LINE, "Erreur du script, ou script en cours (Échap l'arrête)"},
    {ID_BUTTON_MENU, "Documents et courbes"},
    {ID_BUTTON_TOOLS, "Affichage, grille et images"},
    {ID_BUTTON_2D, "Modes de la vue 2D"},
    {ID_BUTTON_3D, "Modes de la vue 3D"},
};

} // namespace

// Pass only identifiers of the main dialog or its menu bar. Numbers are reused between dialogs:
// IDC_PICKER_RAMP is 1015 like IDC_VIEW3D, so asking for it would return the text of the 3D view.
const char* ControlTooltip(int id)
{
    for (const Tooltip& t : kTooltips)
        if (t.id == id)
            return t.text;
    return nullptr;
}

} // namespace res

/*
 * Keeps the main dialog's controls in a constant table and finds one by identifier with a linear
 * scan. Callers get a pointer into that table, which lives as long as the program, so it can be
 * kept and must not be freed.
 */
#include "resources/DialogResource.h"

#include "resources/ResourceIds.h"

namespace res {
namespace {

using K = ControlKind;

// The two flags are hidden, then disabled. The IDC_MMIN row (false, true) starts visible but
// greyed out, while the IDC_UMIN row (true, false) starts enabled but out of sight. An empty text
// means that the template gives the control no initial caption.
constexpr ControlDef kMainControls[] = {
    {IDC_SCRIPT, K::ScriptEdit, "", false, false}, {IDC_XMIN, K::Edit, "", false, false},
    {IDC_XMAX, K::Edit, "", false, false},         {IDC_XPAS, K::Edit, "", false, false},
    {IDC_YMIN, K::Edit, "", false, false},         {IDC_YMAX, K::Edit, "", false, false},
    {IDC_YPAS, K::Edit, "", false, false},         {IDC_MMIN, K::Edit, "", false, true},
    {IDC_MMAX, K::Edit, "", false, true},          {IDC_MPAS, K::Edit, "", false, true},
    {IDC_FAMILY, K::CheckBox, "", false, false},   {IDC_CURVE_COMBO, K::SortedCombo, "", false, false},
    {IDC_DRAW, K::CheckBox, "Draw", false, false}, {IDC_SWATCH, K::Window, "", false, false},
    {IDC_VIEW2D, K::Window, "", true, false},      {IDC_VIEW3D, K::Window, "", false, false},
    {IDC_UMIN, K::Edit, "", true, false},          {IDC_UMAX, K::Edit, "", true, false},
    {IDC_UPAS, K::Edit, "", true, false},          {IDC_VMIN, K::Edit, "", true, false},
    {IDC_VMAX, K::Edit, "", true, false},          {IDC_VPAS, K::Edit, "", true, false},
    {IDC_PMIN, K::Edit, "", true, false},          {IDC_PMAX, K::Edit, "", true, false},
    {IDC_PPAS, K::Edit, "", true, false},          {IDC_LABEL_X, K::Static, "X:", false, false},
    {IDC_LABEL_Y, K::Static, "Y:", false, false},  {IDC_LABEL_M, K::Static, "M:", false, true},
    {IDC_LABEL_U, K::Static, "U:", true, false},   {IDC_LABEL_V, K::Static, "V:", true, false},
    {IDC_LABEL_P, K::Static, "", true, false},     {IDC_ERROR_LINE, K::Static, "", true, false},
};

} // namespace


const ControlDef* FindMainDialogControl(int id)
{
    // The first match wins, so a second row with the same identifier would never be found.
    for (const ControlDef& c : kMainControls)
        if (c.id == id)
            return &c;
    return nullptr;
}

} // namespace res

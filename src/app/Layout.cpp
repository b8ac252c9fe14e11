/*
 * Works out where every control of the main dialog goes from plain numbers, without touching a
 * window. ComputeLayout first finds the usable bottom edge and the rows of fields the curve's kind
 * asks for, then builds upwards from that edge: the fields, the script panel above them, and the
 * view in what is left. Builder appends one ControlPlacement for each control, hidden ones
 * included, so the caller learns what to hide as well as what to show. MinimumClientHeight repeats
 * the same sums for the tallest case.
 */
#include "app/Layout.h"

#include "resources/ResourceIds.h"
#include "curves/Curve.h"

// Only the first count entries are searched: the rest of the array still holds default placements,
// whose id is 0.
const ControlPlacement* LayoutResult::Find(int id) const
{
    for (int i = 0; i < count; ++i)
        if (controls[i].id == id)
            return &controls[i];
    return nullptr;
}

namespace {

constexpr int kRowStep = 17;
constexpr int kFieldWidth = 48;
constexpr int kFieldHeight = 16;
// Fields are 48 wide, so the three field columns leave one unit between neighbours: 21 + 48 = 69,
// and the next begins at 70.
constexpr int kColumns[4] = {3, 21, 70, 119}; // label, min, max, step
constexpr int kFamilyColumn = 168;
constexpr int kScriptPanelHeight = 71;
constexpr int kScriptHeight = 46;
constexpr int kScriptRowGap = 49;
constexpr int kErrorLineHeight = 13; // taken from the script field's bottom

// Hide leaves moved false, so the control keeps its last rectangle; Place with shown false still
// records a valid one.
class Builder {
public:
    explicit Builder(LayoutResult& r) : r_(r) {}
    void Hide(int id) { Add(id, false, false, 0, 0, 0, 0); }
    void Place(int id, bool shown, int x, int y, int w, int h) { Add(id, shown, true, x, y, w, h); }
    // A label and its three fields at row y.
    void Row(const int (&ids)[4], bool shown, int y)
    {
        for (int c = 0; c < 4; ++c)
            Place(ids[c], shown, kColumns[c], y, kFieldWidth, kFieldHeight);
    }
    void HideRow(const int (&ids)[4])
    {
        for (int id : ids)
            Hide(id);
    }

private:
    void Add(int id, bool shown, bool moved, int x, int y, int w, int h)
    {
        // One ComputeLayout run adds exactly 32 entries: six rows of four, the family box, two
        // views and five script panel controls. One more would be dropped here silently until
        // kCount is raised.
        if (r_.count >= LayoutResult::kCount)
            return;
        r_.controls[r_.count++] = ControlPlacement{id, shown, moved, x, y, w, h};
    }
    LayoutResult& r_;
};

} // namespace

LayoutResult ComputeLayout(const LayoutInput& in)
{
    using namespace res;
    LayoutResult r;
    Builder b(r);
    const LayoutBox& c = in.client;
    const int f = in.kind;

    r.bottom = c.bottom;
    if (in.window.bottom == kScreenBottom)
        r.bottom -= kMenuBarHeight;

    r.uvRows = (f & (KIND_UV_SURFACE | KIND_UV_POLAR_SURFACE)) != 0;
    r.mRow = (f & KIND_USES_M) != 0;
    if (((f & KIND_R) && !(f & KIND_PARAMETRIC)) || (f & KIND_POLAR_SURFACE)) {
        r.paramRow = true;
        r.paramLabel = "@:";
    } else if ((f & KIND_USES_T) && (f & KIND_PARAMETRIC)) {
        r.paramRow = true;
        r.paramLabel = "t:";
    }

    const int extraRows = (r.mRow ? 1 : 0) + (r.paramRow ? 1 : 0);
    // With 268 usable rows and no extra row, row 1 starts at 234; with both extra rows it starts
    // at 200 and the fourth at 251.
    const int h = (r.bottom - c.top) - kRowStep * extraRows;
    r.rowTop = h - 2 * kRowStep;
    const int t = r.rowTop;

    const int xRow[4] = {IDC_LABEL_X, IDC_XMIN, IDC_XMAX, IDC_XPAS};
    const int uRow[4] = {IDC_LABEL_U, IDC_UMIN, IDC_UMAX, IDC_UPAS};
    const int yRow[4] = {IDC_LABEL_Y, IDC_YMIN, IDC_YMAX, IDC_YPAS};
    const int vRow[4] = {IDC_LABEL_V, IDC_VMIN, IDC_VMAX, IDC_VPAS};
    const int mRow[4] = {IDC_LABEL_M, IDC_MMIN, IDC_MMAX, IDC_MPAS};
    const int pRow[4] = {IDC_LABEL_P, IDC_PMIN, IDC_PMAX, IDC_PPAS};

    // Rows 1 and 2: the X and Y Bounds, or the U and V ranges of a surface
    // in u and v. The set not shown keeps its values, only hidden.
    b.Row(r.uvRows ? uRow : xRow, in.showBounds, t);
    b.HideRow(r.uvRows ? xRow : uRow);
    b.Row(r.uvRows ? vRow : yRow, in.showBounds, t + kRowStep);
    b.HideRow(r.uvRows ? yRow : vRow);

    int lastRow = t + kRowStep;
    if (r.mRow) {
        lastRow = t + 2 * kRowStep;
        b.Row(mRow, in.showBounds, lastRow);
        b.Place(IDC_FAMILY, in.showBounds, kFamilyColumn, lastRow, kFieldWidth, kFieldHeight);
    } else {
        b.HideRow(mRow);
        b.Hide(IDC_FAMILY);
    }

    if (r.paramRow)
        b.Row(pRow, in.showBounds, lastRow + kRowStep);
    else
        b.HideRow(pRow);

    // With row 1 at 234 and both panels shown, this gives 234 - 2 - 71 = 161.
    r.viewBottom = (in.showBounds ? t - 2 : r.bottom - c.top) - (in.showScript ? kScriptPanelHeight : 0);
    const int v = r.viewBottom;
    const int width = c.right - c.left;
    b.Place(IDC_VIEW2D, in.show2D, c.left, c.top, width, v - c.top);
    b.Place(IDC_VIEW3D, in.show3D, c.left, c.top, width, v - c.top);

    // The error line takes its 13 rows from the script field: 46 becomes 33 + 13.
    const int lineHeight = in.errorLine ? kErrorLineHeight : 0;
    b.Place(IDC_SCRIPT, in.showScript, c.left, v, width, kScriptHeight - lineHeight);
    b.Place(IDC_ERROR_LINE, in.showScript && in.errorLine, c.left + 3, v + kScriptHeight - lineHeight, width - 3,
            lineHeight);
    b.Place(IDC_CURVE_COMBO, in.showScript, 3, v + kScriptRowGap, 117, 20);
    b.Place(IDC_SWATCH, in.showScript, 125, v + kScriptRowGap, 37, 20);
    b.Place(IDC_DRAW, in.showScript, 167, v + kScriptRowGap, 117, 20);
    return r;
}

int MinimumClientWidth() { return 240; }

// The sum is 80 + 2 + 68 + 71 = 221.
int MinimumClientHeight()
{
    // The view ends two rows above the first row of fields; with the M and
    // parameter rows there are four rows below it, then the script panel.
    return kMinimumViewHeight + 2 + 4 * kRowStep + kScriptPanelHeight;
}

// The main dialog's layout arithmetic, for the screens and curve kinds that
// move its rows.
#include <gtest/gtest.h>

#include "app/Layout.h"
#include "resources/ResourceIds.h"
#include "curves/Curve.h"

namespace {

using namespace res;

// A screen 240 wide with its origin at the top left. The client height and the window's bottom
// edge are separate arguments because the layout depends on both. The panel and view switches keep
// the defaults of LayoutInput, and tests that need others change the returned value.
LayoutInput Handheld(int kind, int clientHeight = 268, int windowBottom = 268)
{
    LayoutInput in;
    in.window = {0, 0, 240, windowBottom};
    in.client = {0, 0, 240, clientHeight};
    in.kind = kind;
    return in;
}

struct Expect {
    int id;
    bool shown;
    int x, y, w, h;
};

// A failed ASSERT leaves this helper only, not the calling test, so the remaining rows of that
// call go unchecked while the test carries on.
void CheckPlacements(const LayoutResult& r, std::initializer_list<Expect> rows)
{
    for (const Expect& e : rows) {
        SCOPED_TRACE("control " + std::to_string(e.id));
        const ControlPlacement* p = r.Find(e.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->shown, e.shown);
        // A hidden control is still compared when its row gives a width. The 3D view in
        // kFunctionPlacement is such a case: hidden, but expected at 0, 0, 240, 161.
        if (!e.shown && e.w == 0)
            continue; // hidden and not placed: position irrelevant
        ASSERT_TRUE(p->moved);
        EXPECT_EQ(p->x, e.x);
        EXPECT_EQ(p->y, e.y);
        EXPECT_EQ(p->width, e.w);
        EXPECT_EQ(p->height, e.h);
    }
}

// Only the visibility is checked, but each identifier must still be present in the result: a
// hidden control is listed, not left out.
void CheckHidden(const LayoutResult& r, std::initializer_list<int> ids)
{
    for (int id : ids) {
        SCOPED_TRACE("control " + std::to_string(id));
        const ControlPlacement* p = r.Find(id);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->shown);
    }
}

// The bounds rows are 16 high and 17 apart, at 234 and 251, so the last ends at 267, just inside
// the client height of 268. The view ends where the script begins, at 161, and the script ends at
// 161 + 46 = 207, above the curve row at 210. The array behind this list lives as long as the list
// itself, so several tests can share it.
const std::initializer_list<Expect> kFunctionPlacement = {
    {IDC_LABEL_X, true, 3, 234, 48, 16},  {IDC_XMIN, true, 21, 234, 48, 16},   {IDC_XMAX, true, 70, 234, 48, 16},
    {IDC_XPAS, true, 119, 234, 48, 16},   {IDC_LABEL_Y, true, 3, 251, 48, 16}, {IDC_YMIN, true, 21, 251, 48, 16},
    {IDC_YMAX, true, 70, 251, 48, 16},    {IDC_YPAS, true, 119, 251, 48, 16},  {IDC_VIEW2D, true, 0, 0, 240, 161},
    {IDC_VIEW3D, false, 0, 0, 240, 161},  {IDC_SCRIPT, true, 0, 161, 240, 46}, {IDC_CURVE_COMBO, true, 3, 210, 117, 20},
    {IDC_SWATCH, true, 125, 210, 37, 20}, {IDC_DRAW, true, 167, 210, 117, 20},
};

TEST(Layout, FunctionOnTheHandheldClientArea)
{
    LayoutResult r = ComputeLayout(Handheld(KIND_Y));
    EXPECT_EQ(r.rowTop, 234);
    EXPECT_EQ(r.viewBottom, 161);
    CheckPlacements(r, kFunctionPlacement);
    CheckHidden(r, {IDC_LABEL_M, IDC_MMIN, IDC_MMAX, IDC_MPAS, IDC_FAMILY, IDC_LABEL_P, IDC_PMIN, IDC_PMAX, IDC_PPAS,
                    IDC_LABEL_U, IDC_UMIN, IDC_LABEL_V, IDC_VPAS});
    EXPECT_EQ(r.paramLabel, nullptr);
}

// The client area is 26 rows taller here, 294 - 268, yet each placement must equal the one in the
// previous test. The layout takes those rows off at the bottom instead of giving them to the view.
TEST(Layout, WindowReachingTheScreenBottomLosesTheMenuBarRows)
{
    // Client height 294 in a window that ends at row 320 places as 268 does.
    LayoutResult r = ComputeLayout(Handheld(KIND_Y, 294, kScreenBottom));
    EXPECT_EQ(r.bottom, 268);
    CheckPlacements(r, kFunctionPlacement);
}

// The M row and the parameter row each need 17, so all that lies above them moves up by 34: the X
// row from 234 to 200 and the script from 161 to 127. The view gives up this height, while the
// script keeps its 46.
TEST(Layout, ParametricCurveInTWithMShowsTwoMoreRows)
{
    const int kind = KIND_Y | KIND_PARAMETRIC | KIND_USES_T | KIND_USES_M;
    LayoutResult r = ComputeLayout(Handheld(kind));
    EXPECT_EQ(r.rowTop, 234 - 34);
    ASSERT_NE(r.paramLabel, nullptr);
    EXPECT_STREQ(r.paramLabel, "t:");
    CheckPlacements(r, {
                           {IDC_LABEL_X, true, 3, 200, 48, 16},
                           {IDC_YMIN, true, 21, 217, 48, 16},
                           {IDC_LABEL_M, true, 3, 234, 48, 16},
                           {IDC_MMIN, true, 21, 234, 48, 16},
                           {IDC_MMAX, true, 70, 234, 48, 16},
                           {IDC_MPAS, true, 119, 234, 48, 16},
                           {IDC_FAMILY, true, 168, 234, 48, 16},
                           {IDC_LABEL_P, true, 3, 251, 48, 16},
                           {IDC_PMIN, true, 21, 251, 48, 16},
                           {IDC_PMAX, true, 70, 251, 48, 16},
                           {IDC_PPAS, true, 119, 251, 48, 16},
                           {IDC_VIEW2D, true, 0, 0, 240, 127},
                           {IDC_SCRIPT, true, 0, 127, 240, 46},
                       });
}

// One extra row moves the X row up by only 17, to 217. The parameter row still sits at 251, the
// lowest place, with or without an M row above it.
TEST(Layout, ParameterRowFollowsTheRowsPlacedAboveIt)
{
    // Without m the parameter row takes the place of the M row.
    LayoutResult polar = ComputeLayout(Handheld(KIND_R));
    ASSERT_NE(polar.paramLabel, nullptr);
    EXPECT_STREQ(polar.paramLabel, "@:");
    CheckPlacements(polar, {{IDC_LABEL_P, true, 3, 251, 48, 16}, {IDC_LABEL_X, true, 3, 217, 48, 16}});
    CheckHidden(polar, {IDC_LABEL_M, IDC_FAMILY});
}

// The label "t:" needs both the parametric and the uses-t flag, and it then also applies to a
// curve in r. The label "@:" appears for a plain r curve or a polar surface. Either flag without
// the other, on a curve in y, gives no row.
TEST(Layout, KindDecidesTheParameterRow)
{
    struct Row {
        int kind;
        const char* label; // nullptr: no parameter row
    } rows[] = {
        {KIND_Y, nullptr},
        {KIND_R, "@:"},
        {KIND_R | KIND_PARAMETRIC, nullptr}, // r and @ both assigned, no t
        {KIND_R | KIND_PARAMETRIC | KIND_USES_T, "t:"},
        {KIND_POLAR_SURFACE, "@:"},
        {KIND_Y | KIND_PARAMETRIC, nullptr},
        {KIND_Y | KIND_USES_T, nullptr}, // t used in a plain function
        {KIND_Y | KIND_PARAMETRIC | KIND_USES_T, "t:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        LayoutResult r = ComputeLayout(Handheld(row.kind));
        EXPECT_EQ(r.paramRow, row.label != nullptr);
        // Without a parameter row only the flag and the hidden label control are checked, since
        // there is no text to compare.
        if (row.label) {
            ASSERT_NE(r.paramLabel, nullptr);
            EXPECT_STREQ(r.paramLabel, row.label);
        }
        EXPECT_EQ(r.Find(IDC_LABEL_P)->shown, row.label != nullptr);
    }
}

// The U and V rows take exactly the places of the X and Y rows, 234 and 251, so the total height
// does not change. The eight X and Y controls must be hidden, or they would overlap the new ones.
TEST(Layout, SurfaceInUAndVSwapsTheFirstTwoRows)
{
    LayoutResult r = ComputeLayout(Handheld(KIND_Y | KIND_PARAMETRIC | KIND_UV_SURFACE));
    CheckPlacements(r, {
                           {IDC_LABEL_U, true, 3, 234, 48, 16},
                           {IDC_UMIN, true, 21, 234, 48, 16},
                           {IDC_UMAX, true, 70, 234, 48, 16},
                           {IDC_UPAS, true, 119, 234, 48, 16},
                           {IDC_LABEL_V, true, 3, 251, 48, 16},
                           {IDC_VMIN, true, 21, 251, 48, 16},
                           {IDC_VMAX, true, 70, 251, 48, 16},
                           {IDC_VPAS, true, 119, 251, 48, 16},
                       });
    CheckHidden(r, {IDC_LABEL_X, IDC_XMIN, IDC_XMAX, IDC_XPAS, IDC_LABEL_Y, IDC_YMIN, IDC_YMAX, IDC_YPAS});
    // The polar form in u and v uses the same rows, though its kind is passed without the other
    // flags.
    EXPECT_TRUE(ComputeLayout(Handheld(KIND_UV_POLAR_SURFACE)).uvRows);
}

TEST(Layout, PanelsOffLetTheViewFillTheClientArea)
{
    LayoutInput in = Handheld(KIND_Y);
    in.showBounds = false;
    in.showScript = false;
    LayoutResult r = ComputeLayout(in);
    CheckPlacements(r, {{IDC_VIEW2D, true, 0, 0, 240, 268}});
    CheckHidden(r, {IDC_SCRIPT, IDC_CURVE_COMBO, IDC_SWATCH, IDC_DRAW, IDC_LABEL_X, IDC_XMIN, IDC_YPAS});

    // Turning the panels off does not give back the rows lost at the bottom of the screen: the
    // view gets 268 of the 294.
    LayoutInput low = Handheld(KIND_Y, 294, kScreenBottom);
    low.showBounds = false;
    low.showScript = false;
    CheckPlacements(ComputeLayout(low), {{IDC_VIEW2D, true, 0, 0, 240, 268}});

    // The bounds are still off from above. The view grows by 36, from 161 to 197, and the script
    // moves down by the same amount without changing its height.
    in.showScript = true; // only the bounds panel off
    CheckPlacements(ComputeLayout(in), {{IDC_VIEW2D, true, 0, 0, 240, 197}, {IDC_SCRIPT, true, 0, 197, 240, 46}});
}

// The hidden 2D view is placed as well, in the same rectangle as the visible 3D view. Its row has
// a width, so CheckPlacements compares the position too.
TEST(Layout, ThreeDViewTakesTheSamePlace)
{
    LayoutInput in = Handheld(KIND_SURFACE);
    in.show2D = false;
    in.show3D = true;
    CheckPlacements(ComputeLayout(in), {{IDC_VIEW2D, false, 0, 0, 240, 161}, {IDC_VIEW3D, true, 0, 0, 240, 161}});
}

// The full count together with distinct identifiers means that no slot repeats a control, so a
// lookup by identifier can match only one entry. The inner loop starts at i + 1 to compare each
// pair once and no entry with itself.
TEST(Layout, EveryControlIsListedOnce)
{
    LayoutResult r = ComputeLayout(Handheld(KIND_Y));
    EXPECT_EQ(r.count, LayoutResult::kCount);
    for (int i = 0; i < r.count; ++i)
        for (int j = i + 1; j < r.count; ++j)
            EXPECT_NE(r.controls[i].id, r.controls[j].id);
}

} // namespace

// The smallest main window: at the minimum client size every control of
// every curve kind shows whole, none over another, and the view keeps its
// rows; a resizable window is never made smaller than the size it asks for.
#include <gtest/gtest.h>

#include "app/Layout.h"
#include "curves/Curve.h"
#include "platform/Application.h"
#include "platform/Dialog.h"
#include "platform/PlatformServices.h"
#include "resources/ResourceIds.h"

#include <string>

namespace {

using namespace res;

bool Overlap(const ControlPlacement& a, const ControlPlacement& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(MinimumSize, EveryControlShowsWholeForEveryKind)
{
    const struct {
        const char* name;
        int kind;
    } kinds[] = {
        {"function", 0},
        {"family", KIND_USES_M},
        {"polar family", KIND_R | KIND_USES_M},
        {"parametric family in t", KIND_PARAMETRIC | KIND_USES_T | KIND_USES_M},
        {"polar surface family", KIND_POLAR_SURFACE | KIND_USES_M},
        {"surface in u and v", KIND_UV_SURFACE | KIND_USES_M},
    };
    const int width = MinimumClientWidth(), height = MinimumClientHeight();
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        LayoutInput in;
        // Placed as a desktop window is, away from the handheld's bottom edge.
        in.window = {0, 26, width, 26 + height};
        in.client = {0, 0, width, height};
        in.kind = k.kind;
        const LayoutResult r = ComputeLayout(in);
        const ControlPlacement* view = r.Find(IDC_VIEW2D);
        ASSERT_NE(view, nullptr);
        EXPECT_GE(view->height, kMinimumViewHeight);
        // The view, the script panel and the rows of fields each keep to
        // their band (a row's labels reach under its fields by design).
        auto band = [](int id) {
            if (id == IDC_VIEW2D || id == IDC_VIEW3D)
                return 0;
            if (id == IDC_SCRIPT || id == IDC_CURVE_COMBO || id == IDC_SWATCH || id == IDC_DRAW)
                return 1;
            return 2;
        };
        for (int i = 0; i < r.count; ++i) {
            const ControlPlacement& a = r.controls[i];
            if (!a.shown)
                continue;
            SCOPED_TRACE("control " + std::to_string(a.id));
            EXPECT_GE(a.y, 0);
            EXPECT_LE(a.y + a.height, height);
            EXPECT_GE(a.x, 0);
            for (int j = i + 1; j < r.count; ++j) {
                const ControlPlacement& b = r.controls[j];
                if (b.shown && (band(a.id) != band(b.id) || (band(a.id) == 1 && a.id != IDC_SCRIPT))) {
                    EXPECT_FALSE(Overlap(a, b)) << "and control " << b.id;
                }
            }
        }
    }
    // The minimum is no larger than it needs to be: with the most rows the
    // view has exactly its rows.
    LayoutInput in;
    in.window = {0, 26, width, 26 + height};
    in.client = {0, 0, width, height};
    in.kind = KIND_PARAMETRIC | KIND_USES_T | KIND_USES_M;
    EXPECT_EQ(ComputeLayout(in).Find(IDC_VIEW2D)->height, kMinimumViewHeight);
}

class Resizable : public CDialog {
public:
    bool OnInitialise() override { return true; }
};

TEST(MinimumSize, AResizableWindowIsHeldToItsMinimum)
{
    for (int scale : {1, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        PlatformSetScale(scale);
        Resizable dlg;
        ASSERT_TRUE(dlg.CreateTopLevel(nullptr, DIALOG_RESIZABLE));
        dlg.SetMinimumClientSize(MinimumClientWidth(), MinimumClientHeight());
        ProcessPendingMessages();
        dlg.Move(0, 0, 400 / 3, 500 / 3);
        ProcessPendingMessages();
        EXPECT_EQ(dlg.GetClientRect().Width(), MinimumClientWidth());
        EXPECT_EQ(dlg.GetClientRect().Height(), MinimumClientHeight());
        dlg.Move(0, 0, 300, 400);
        ProcessPendingMessages();
        EXPECT_EQ(dlg.GetClientRect(), (Rect{0, 0, 300, 400})) << "larger sizes are the window's own";
        dlg.Destroy();
    }
    PlatformSetScale(1);
}

} // namespace

// Writes the pictures of docs/3d-view.md: the 3D view rendered headless with
// a few typical curves. Usage: view3d_pictures OUTPUT_FOLDER
#include "FakePlot3DHost.h"
#include "curves/Curve.h"
#include "platform/Application.h"
#include "view3d/Plot3DWnd.h"

#include <cstdio>
#include <string>

namespace {

// One row of the picture table. The function in ranges runs after Setup has compiled the script,
// so the ranges it sets are the ones in force when the view paints.
struct Picture {
    const char* file;
    const char* script;
    Plot3DViewValues view;
    void (*ranges)(CCurve&);
};

constexpr double kTwoPi = 6.283185307179586;

void NoRanges(CCurve&) {}
void TorusRanges(CCurve& c)
{
    // The larger end comes first, then the smaller, then the step. A full turn of u takes 32 steps
    // round the ring and a full turn of v takes 16 round the tube.
    c.URange = {kTwoPi, 0.0, kTwoPi / 32};
    c.VRange = {kTwoPi, 0.0, kTwoPi / 16};
}
// From -25 to 25 in steps of 0.05 is 1000 steps, close to eight turns. With z = t/6 the helix
// reaches from about -4.2 to 4.2.
void HelixRanges(CCurve& c) { c.TRange = {25.0, -25.0, 0.05}; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: view3d_pictures OUTPUT_FOLDER\n");
        return 64;
    }
    PlatformStart(argc, argv);
    const std::string folder = argv[1];

    const Picture pictures[] = {
        {"3d-saddle-wire.png", "z = x*y/5;", {30.0f, 0.0f, -60.0f, 0.0f, 0.0f, 85.0f}, NoRanges},
        {"3d-waves-lit.png",
         "[Init]{ Fill3D(1); WireFrame(0); Lighting(1); XYStep = 30; } [body]{ z = 2*sin(x)*cos(y); }",
         {30.0f, 0.0f, -55.0f, 0.0f, 0.0f, 85.0f},
         NoRanges},
        {"3d-torus.png",
         "[Init]{ Fill3D(1); Lighting(1); } [body]{ x = (3 + cos(v))*cos(u); y = (3 + cos(v))*sin(u); z = sin(v); }",
         {25.0f, 0.0f, -50.0f, 0.0f, 0.0f, 75.0f},
         TorusRanges},
        {"3d-helix.png", "x = 3*cos(t); y = 3*sin(t); z = t/6;", {20.0f, 0.0f, -70.0f, 0.0f, 0.0f, 80.0f}, HelixRanges},
    };

    int failures = 0;
    for (const Picture& p : pictures) {
        // Host, window and view are new for each picture, so no setting carries over to the next.
        // The host is declared first and so outlives the view that points to it.
        FakePlot3DHost host;
        ScopedCurveHost scoped(host);
        CWindow top;
        CPlot3DWnd view(&host);
        if (!top.Create(nullptr, Rect{0, 0, 240, 240}, 0) || !view.Create(&top, Rect{0, 0, 240, 240}, 1015)) {
            std::fprintf(stderr, "cannot create the view\n");
            return 1;
        }
        host.Rects[VIEW_3D] = {0, 0, 240, 240};
        CCurve curve;
        curve.DrawColour = curve.BaseColour = CurveRGB(40, 90, 220);
        // Setup returns -1 when the script compiles. A bad script costs only its own picture: the
        // loop goes on and the failure shows in the exit code.
        if (curve.Setup(p.script) != -1) {
            std::fprintf(stderr, "%s: the script does not compile\n", p.file);
            ++failures;
            continue;
        }
        p.ranges(curve);
        host.List = {&curve};
        host.Current = &curve;
        view.SetupDisplay();
        view.SetView(p.view);
        // Two frames: the first runs "[body]" once before the flags it sets
        // are read.
        view.Invalidate(false);
        view.UpdateNow();
        view.Invalidate(false);
        view.UpdateNow();
        const std::string path = folder + "/" + p.file;
        if (!view.SaveImage(path)) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            ++failures;
            continue;
        }
        std::printf("%s\n", path.c_str());
    }
    // Exit code 1 if at least one picture failed, even when others were written.
    return failures == 0 ? 0 : 1;
}

// One 3D frame as the view draws it: clear, world placement, grid and axes,
// then a 61 x 61-point height field (60 x 60 quads) lit by the view's light,
// filled or as its wire frame. The surface goes through the same mesh code
// and the same sink as in the view; only the script that samples it is left
// out, so the rows time the renderer alone.
//
// "grafivo" rasterizes on several threads as the view does
// (SetRasterThreads(0), where the frame is large enough for that to pay),
// "grafivo_one_thread" on the calling thread only.
//
// The peer is Mesa's llvmpipe through OSMesa, fed the same geometry the mesh
// and grid code make (a sink of its own turns it into GL):
//   - 16-bit 5-6-5 colour and a 16-bit depth buffer, depth test "less or
//     equal" with writes, as the engine;
//   - the same projection (10 degrees, same aspect, near 0.1, far 2000) and
//     the same world matrix, z mirrored for GL's eye space;
//   - fixed-function lighting with one directional light, the view's
//     ambient, diffuse and specular terms and the same shininess, smooth
//     shading, renormalised normals, blending where the view blends;
//   - the same vertices: four per quad (the strip c0 c1 c3 c2), two per grid
//     segment, the points of every wire row and column;
//   - in its fastest mode: the quads of the surface gathered into one
//     indexed call, the wire's polylines into one indexed call of lines
//     and the segments of one colour into one call, where Grafivo makes a
//     draw call per quad, polyline and segment; and one frame drawn before
//     the timing, so that its shaders are compiled. Grafivo too draws a
//     frame before the timing, which starts its rasterizer's threads.
// glFinish ends every peer frame, so its deferred rasterization is inside
// the time. llvmpipe takes its thread count once per process, when the first
// context is made: by default it runs here on one thread ("peer"); run with
// --peer_threads=all, the program times only llvmpipe on every hardware
// thread, as "peer_all_cores".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "curves/SurfaceSampling.h"
#include "engine3d/Scene3D.h"
#include "view3d/Grid3D.h"
#include "view3d/SceneGeometry.h"

#if GRAFIVO_HAVE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

namespace {

constexpr int kPoints = 61; // 60 x 60 quads
constexpr float kFieldOfView = 0.17453294f;
constexpr float kNear = 0.1f, kFar = 2000.0f;

struct ViewPlacement {
    float offsetZ = 35.0f, rotX = -60.0f, rotY = 0.0f, rotZ = 30.0f;
};

const Grid3DBounds& FrameBounds()
{
    static const Grid3DBounds b{-3.0, 3.0, 1.0, -3.0, 3.0, 1.0};
    return b;
}

std::vector<SurfaceSample> HeightField()
{
    std::vector<SurfaceSample> grid(static_cast<size_t>(kPoints) * kPoints);
    const double lo = -3.0, step = 6.0 / (kPoints - 1);
    for (int i = 0; i < kPoints; ++i)
        for (int j = 0; j < kPoints; ++j) {
            const double x = lo + j * step, y = lo + i * step;
            grid[static_cast<size_t>(i) * kPoints + j] =
                SurfaceSample{x, y, 0.6 * std::sin(1.3 * x) * std::cos(0.9 * y), 0.16, 0.32, 0.72, 1.0};
        }
    return grid;
}

SurfaceMeshStyle StyleOf(bool filled)
{
    SurfaceMeshStyle s;
    s.fill = filled;
    s.wire = !filled;
    s.lighting = true;
    return s;
}

// What the view does for one frame, minus the script run.
void DrawFrameInto(ICurve3DSink& sink, const std::vector<SurfaceSample>& grid, bool filled)
{
    DrawGridAndAxes3D(sink, FrameBounds(), true, true);
    sink.SetLightingEnabled(true);
    DrawSurfaceMesh(sink, grid.data(), kPoints, kPoints, StyleOf(filled));
}

long CoveredPixels(const uint16_t* p, size_t n)
{
    long covered = 0;
    for (size_t i = 0; i < n; ++i)
        covered += p[i] != 0xFFFF;
    return covered;
}

void GrafivoFrame(benchmark::State& state, int w, int h, bool filled, unsigned threads)
{
    std::vector<uint16_t> frame(static_cast<size_t>(w) * h);
    CScene3D scene;
    scene.Context().SetRasterThreads(threads);
    ConfigureViewScene(scene);
    scene.Context().SetRenderTarget(frame.data(), w, h);
    scene.Context().SetViewport(0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.SetPerspective(kFieldOfView, static_cast<float>(w) / static_cast<float>(h), kNear, kFar);
    CSceneGeometry sink(&scene);
    const std::vector<SurfaceSample> grid = HeightField();
    const ViewPlacement v;
    auto drawFrame = [&] {
        scene.SaveMatrices(false);
        scene.SetClearColor(ColorF{1, 1, 1, 1});
        scene.ClearFrame(true, true);
        scene.EnableBlending(true);
        scene.TranslateWorld(0, 0, v.offsetZ);
        scene.RotateWorld(v.rotX, 1, 0, 0);
        scene.RotateWorld(v.rotY, 0, 1, 0);
        scene.RotateWorld(v.rotZ, 0, 0, 1);
        DrawFrameInto(sink, grid, filled);
        scene.RestoreMatrices(false);
        scene.Context().Finish();
    };
    drawFrame(); // starts the rasterizer's threads, outside the timing
    for (auto _ : state) {
        drawFrame();
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("grafivo");
    state.counters["covered%"] =
        100.0 * static_cast<double>(CoveredPixels(frame.data(), frame.size())) / static_cast<double>(frame.size());
}

#if GRAFIVO_HAVE_OSMESA

// The world matrix the view builds, taken from the engine itself so that
// both renderers place the scene identically.
Matrix4 WorldMatrix(const ViewPlacement& v)
{
    CScene3D scene;
    scene.TranslateWorld(0, 0, v.offsetZ);
    scene.RotateWorld(v.rotX, 1, 0, 0);
    scene.RotateWorld(v.rotY, 0, 1, 0);
    scene.RotateWorld(v.rotZ, 0, 0, 1);
    return scene.Context().GetMatrix(MATRIX_WORLD);
}

// The sink's calls as fixed-function GL, in llvmpipe's fastest mode: the
// quads, the lit polylines and the unlit segments between two state changes
// each go to GL as one call (indexed where vertices are shared). Material and
// light changes that set what is already set are not passed on, so that the
// peer pays for no state validation the engine does not need either.
class CGLSink : public ICurve3DSink {
public:
    void SubmitSegment3D(const double p1[3], const double p2[3]) override
    {
        SegmentVertex v[2];
        BuildSegmentVertices(p1, p2, v);
        FlushQuads();
        FlushPolylines();
        for (const SegmentVertex& s : v)
            lines_.insert(lines_.end(), {s.x, s.y, s.z});
    }

    void SubmitPolyline3D(const CurvePoint* points, int count) override
    {
        FlushQuads();
        FlushLines();
        const auto base = static_cast<GLuint>(polyline_.size());
        polyline_.insert(polyline_.end(), points, points + count);
        for (int i = 0; i + 1 < count; ++i)
            polylineIndices_.insert(polylineIndices_.end(), {base + i, base + i + 1});
    }

    void SubmitQuad3D(const double corners[4][3], bool withNormal) override
    {
        CurvePoint v[4];
        BuildQuadVertices(corners, withNormal, v);
        FlushLines();
        FlushPolylines();
        const auto base = static_cast<GLuint>(quads_.size());
        quads_.insert(quads_.end(), v, v + 4);
        // The strip's two triangles, as the engine walks them.
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base + 1, base + 2, base + 3});
    }

    void SetMaterialColor(float r, float g, float b, float a) override
    {
        const float c[4] = {r, g, b, a};
        if (SameAs(c, emissive_))
            return;
        Flush();
        for (int k = 0; k < 4; ++k)
            emissive_[k] = c[k];
        const float dim[4] = {0.15f, 0.15f, 0.15f, a}, white[4] = {1, 1, 1, a};
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, dim);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, dim);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128.0f);
        glColor4fv(c); // the colour of unlit lines
    }

    void SetLightingEnabled(bool on) override
    {
        if (on != lighting_)
            Flush();
        lighting_ = on;
    }

    void SetDepthTest(bool test, bool write) override
    {
        Flush();
        glDepthFunc(test ? GL_LEQUAL : GL_ALWAYS);
        glDepthMask(write ? GL_TRUE : GL_FALSE);
    }

    void EnableBlending(bool on) override
    {
        Flush();
        if (on)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
    }

    void SetFillMode(bool filled) override
    {
        Flush();
        glPolygonMode(GL_FRONT_AND_BACK, filled ? GL_FILL : GL_LINE);
    }

    void SetMaterialPower(float power) override
    {
        if (power == power_)
            return;
        Flush();
        power_ = power;
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, power > 128.0f ? 128.0f : power);
    }

    void SetLightSpecular(int light, float r, float g, float b, float a) override
    {
        const float c[4] = {r, g, b, a};
        if (light != 0 || SameAs(c, specular_))
            return;
        Flush();
        for (int k = 0; k < 4; ++k)
            specular_[k] = c[k];
        glLightfv(GL_LIGHT0, GL_SPECULAR, c);
    }

    void Flush()
    {
        FlushQuads();
        FlushPolylines();
        FlushLines();
    }

private:
    static bool SameAs(const float a[4], const float b[4])
    {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
    }

    void UseLighting(bool on)
    {
        if (on)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
    }

    void DrawIndexed(GLenum mode, std::vector<CurvePoint>& v, std::vector<GLuint>& indices)
    {
        if (!indices.empty()) {
            UseLighting(lighting_);
            glVertexPointer(3, GL_FLOAT, sizeof(CurvePoint), &v.data()->x);
            glNormalPointer(GL_FLOAT, sizeof(CurvePoint), &v.data()->nx);
            glEnableClientState(GL_NORMAL_ARRAY);
            glDrawElements(mode, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
            glDisableClientState(GL_NORMAL_ARRAY);
        }
        v.clear();
        indices.clear();
    }

    void FlushQuads() { DrawIndexed(GL_TRIANGLES, quads_, indices_); }
    void FlushPolylines() { DrawIndexed(GL_LINES, polyline_, polylineIndices_); }

    void FlushLines()
    {
        if (lines_.empty())
            return;
        UseLighting(false);
        glVertexPointer(3, GL_FLOAT, 0, lines_.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines_.size() / 3));
        lines_.clear();
    }

    bool lighting_ = false;
    float emissive_[4] = {-1, -1, -1, -1};
    float specular_[4] = {-1, -1, -1, -1};
    float power_ = -1;
    std::vector<CurvePoint> quads_, polyline_;
    std::vector<GLuint> indices_, polylineIndices_;
    std::vector<float> lines_;
};

// The view's light and projection in GL terms.
void ConfigureGL(int w, int h, const Matrix4& world)
{
    glViewport(0, 0, w, h);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(1, 1, 1, 1);
    glClearDepth(1.0);

    const float ambient[4] = {0.15f, 0.15f, 0.15f, 1}, diffuse[4] = {0.5f, 0.5f, 0.5f, 1};
    const float specular[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The engine's light shines along its eye z; GL's eye z is mirrored.
    const float towardLight[4] = {0, 0, -1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, towardLight);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glEnable(GL_LIGHT0);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double top = kNear * std::tan(static_cast<double>(kFieldOfView) / 2);
    const double right = top * static_cast<double>(w) / static_cast<double>(h);
    glFrustum(-right, right, -top, top, kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(1, 1, -1);
    // The engine's row-vector matrix in memory is GL's column-major one.
    glMultMatrixf(world.m);
    glEnableClientState(GL_VERTEX_ARRAY);
}

// llvmpipe's rasterizer threads for this process: 1 unless --peer_threads=all.
unsigned gPeerThreads = 1;

void PeerFrame(benchmark::State& state, int w, int h, bool filled)
{
    // Read when the first context is made; the calling thread waits on the
    // rasterizer threads in glFinish.
    setenv("LP_NUM_THREADS", std::to_string(gPeerThreads).c_str(), 1);
    std::vector<uint16_t> frame(static_cast<size_t>(w) * h);
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
    if (ctx == nullptr) {
        state.SkipWithError("OSMesa has no 5-6-5 context");
        return;
    }
    if (!OSMesaMakeCurrent(ctx, frame.data(), GL_UNSIGNED_SHORT_5_6_5, w, h)) {
        OSMesaDestroyContext(ctx);
        state.SkipWithError("OSMesa cannot draw into the frame");
        return;
    }
    ConfigureGL(w, h, WorldMatrix(ViewPlacement{}));
    const std::vector<SurfaceSample> grid = HeightField();
    CGLSink sink;
    auto drawFrame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_BLEND);
        DrawFrameInto(sink, grid, filled);
        sink.Flush();
        glFinish();
    };
    drawFrame(); // compiles the shaders of every state the frame uses
    for (auto _ : state) {
        drawFrame();
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(gPeerThreads == 1 ? "llvmpipe" : "llvmpipe, " + std::to_string(gPeerThreads) + " threads");
    state.counters["covered%"] =
        100.0 * static_cast<double>(CoveredPixels(frame.data(), frame.size())) / static_cast<double>(frame.size());
    OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_SHORT_5_6_5, 0, 0);
    OSMesaDestroyContext(ctx);
}

#endif

struct Workload {
    const char* name;
    int w, h;
    bool filled;
};

const Workload kWorkloads[] = {
    {"frame_lit_60x60_240x320", 240, 320, true},     {"frame_lit_60x60_1280x960", 1280, 960, true},
    {"frame_lit_60x60_1920x1080", 1920, 1080, true}, {"frame_wire_60x60_240x320", 240, 320, false},
    {"frame_wire_60x60_1280x960", 1280, 960, false},
};

void RegisterAll(bool peerAllCores)
{
    for (const Workload& wl : kWorkloads) {
        const std::string name = wl.name;
        if (!peerAllCores) {
            benchmark::RegisterBenchmark((name + "/grafivo").c_str(), [wl](benchmark::State& s) {
                GrafivoFrame(s, wl.w, wl.h, wl.filled, 0);
            })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/grafivo_one_thread").c_str(), [wl](benchmark::State& s) {
                GrafivoFrame(s, wl.w, wl.h, wl.filled, 1);
            })->Unit(benchmark::kMillisecond);
        }
#if GRAFIVO_HAVE_OSMESA
        benchmark::RegisterBenchmark((name + (peerAllCores ? "/peer_all_cores" : "/peer")).c_str(),
                                     [wl](benchmark::State& s) { PeerFrame(s, wl.w, wl.h, wl.filled); })
            ->Unit(benchmark::kMillisecond);
#endif
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Our own option, taken out before the benchmark library sees the rest.
    bool peerAllCores = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--peer_threads=all") == 0)
            peerAllCores = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
#if GRAFIVO_HAVE_OSMESA
    if (peerAllCores)
        gPeerThreads = std::max(1u, std::thread::hardware_concurrency());
#endif
    RegisterAll(peerAllCores);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Paints the splash bitmap in memory, in layers. MakeSplashPicture has RenderSurface draw a lit,
 * height-coloured surface into a 16-bit frame, copies the frame into 32-bit pixels while turning
 * untouched white into sky, and lets DrawCaption write the name over the result. White links the
 * first two steps: the scene is cleared to it, and the copy takes a pixel still at 0xFFFF as
 * uncovered. The caption has to come last, because the copy writes every pixel.
 */
#include "app/SplashPicture.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine3d/PixelFormat.h"
#include "engine3d/Scene3D.h"

namespace {

// The sombrero z = 3 sin(r) / r, sampled on a square grid.
float SurfaceHeight(float x, float y)
{
    float r = std::sqrt(x * x + y * y);
    // At the centre the division would be 0 / 0, while sin(r) / r tends to 1, hence the fixed 3.
    // The grid does reach that point: its corner 18 lies at -9 + 18 * 0.5 = 0.
    return r < 1e-4f ? 3.0f : 3.0f * std::sin(r) / r;
}

// Takes both slopes by central differences and builds the upward normal (-dz/dx, -dz/dy, 1) from
// them. At the centre the samples of each pair are equal, so the normal points straight up.
Vector3 SurfaceNormal(float x, float y)
{
    const float h = 0.01f;
    float dx = (SurfaceHeight(x + h, y) - SurfaceHeight(x - h, y)) / (2 * h);
    float dy = (SurfaceHeight(x, y + h) - SurfaceHeight(x, y - h)) / (2 * h);
    Vector3 n{-dx, -dy, 1.0f};
    Normalize(n);
    return n;
}

// Hue of a height in [-1, 3]: deep blue in the trough, through green and
// yellow to a warm red at the peak.
ColorF HeightColour(float z)
{
    // Height 1 gives t = 0.5, which lies between the stops at 0.30 and 0.55, so f is 0.8 and the
    // colour comes out near (0.30, 0.82, 0.35).
    float t = (z + 1.0f) / 4.0f;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    struct Stop {
        float t, r, g, b;
    };
    // The stops must rise strictly in t, since f divides by their distance, and must end at 1. The
    // loop bound and the final return use the count of five directly.
    static const Stop stops[] = {
        {0.00f, 0.10f, 0.25f, 0.85f}, {0.30f, 0.10f, 0.70f, 0.75f}, {0.55f, 0.35f, 0.85f, 0.25f},
        {0.80f, 0.95f, 0.80f, 0.15f}, {1.00f, 0.95f, 0.25f, 0.15f},
    };
    for (int i = 1; i < 5; ++i)
        if (t <= stops[i].t) {
            float f = (t - stops[i - 1].t) / (stops[i].t - stops[i - 1].t);
            return {stops[i - 1].r + f * (stops[i].r - stops[i - 1].r),
                    stops[i - 1].g + f * (stops[i].g - stops[i - 1].g),
                    stops[i - 1].b + f * (stops[i].b - stops[i - 1].b), 1.0f};
        }
    // With t clamped to 1 the last stop catches every ordinary height; only a NaN gets this far.
    return {stops[4].r, stops[4].g, stops[4].b, 1.0f};
}

// The frame must already hold width times height pixels, as the render target is set from its bare
// data pointer and is not resized here.
void RenderSurface(std::vector<std::uint16_t>& frame)
{
    CScene3D scene;
    CRenderContext& rc = scene.Context();
    rc.SetRenderTarget(frame.data(), SPLASH_PICTURE_WIDTH, SPLASH_PICTURE_HEIGHT);
    rc.EnableDepthBuffer(true);
    rc.SetViewport(0, 0, SPLASH_PICTURE_WIDTH, SPLASH_PICTURE_HEIGHT);
    scene.SetPerspective(0.6f, float(SPLASH_PICTURE_WIDTH) / float(SPLASH_PICTURE_HEIGHT), 0.1f, 200.0f);
    scene.SetClearColor({1, 1, 1, 1});
    scene.ClearFrame(true, true);
    scene.SetDepthTest(true, true);
    scene.SetCullMode(0);
    scene.SetFillMode(true);
    scene.SetShadeMode(2);

    ColorF ambient{0.30f, 0.30f, 0.32f, 1};
    scene.SetAmbientLight(&ambient);
    ColorF white{0.85f, 0.85f, 0.85f, 1};
    ColorF none{0, 0, 0, 1};
    Vector3 direction{-0.4f, -0.8f, 0.6f};
    scene.SetLight(0, &white, &none, &none, false, nullptr, &direction, nullptr, 180.0f);
    scene.EnableLight(0, true);
    scene.EnableLighting(true);

    // Surface coordinates: x, y across, z up; seen from above and in front.
    // The eye's rows grow downward, hence the half turn before the tilt.
    scene.TranslateWorld(0.0f, 2.5f, 44.0f);
    scene.RotateWorld(180.0f, 0, 0, 1);
    scene.RotateWorld(-118.0f, 1, 0, 0);
    scene.RotateWorld(28.0f, 0, 0, 1);

    const int cells = 36;
    const float span = 9.0f;
    // 18 / 36 gives quads 0.5 wide. The even cell count is what puts a grid corner exactly on the
    // peak.
    const float step = 2 * span / cells;
    // One strip of quads at a time, as two triangles each, coloured by the
    // height at the quad's centre.
    std::vector<float> tri;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            float x0 = -span + i * step, y0 = -span + j * step;
            float corners[4][2] = {{x0, y0}, {x0 + step, y0}, {x0 + step, y0 + step}, {x0, y0 + step}};
            // The colour is constant over a quad, but the normals are taken at its corners, so
            // neighbouring quads light a shared corner from the same normal.
            ColorF c = HeightColour(SurfaceHeight(x0 + step / 2, y0 + step / 2));
            scene.SetMaterialColor(&c);
            tri.clear();
            // Both triangles share the diagonal from corner 0 to corner 2. Each corner adds six
            // floats, position and then normal, to match the vertex flags of the draw call.
            for (int k : {0, 1, 2, 0, 2, 3}) {
                float x = corners[k][0], y = corners[k][1];
                Vector3 n = SurfaceNormal(x, y);
                float v[6] = {x, y, SurfaceHeight(x, y), n.x, n.y, n.z};
                tri.insert(tri.end(), v, v + 6);
            }
            rc.DrawPrimitive(PRIM_TRIANGLE_LIST, VF_XYZ | VF_NORMAL, tri.data(), 6);
        }
}

// A 5 x 7 pixel font holding the caption's letters.
struct Glyph {
    char letter;
    // Each row needs five characters, because DrawCaption reads columns 0 to 4 without checking
    // the length.
    const char* rows[7];
};

const Glyph kGlyphs[] = {
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'f', {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#..."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
};

const Glyph* FindGlyph(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.letter == c)
            return &g;
    return nullptr;
}

// Pixels outside the picture are dropped, so a caption or its halo may run over an edge.
void Put(res::Picture& p, int x, int y, std::uint32_t c)
{
    if (x >= 0 && y >= 0 && x < p.width && y < p.height)
        p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] = c;
}

// Draws text in the 5 x 7 font scaled by scale, centred horizontally with
// its top at row top; a one-pixel white halo keeps it readable on the
// surface.
void DrawCaption(res::Picture& p, const char* text, int top, int scale)
{
    // Each letter takes five columns and one of space, and the last space is not counted.
    // "Grafivo" at scale 4 is 7 * 24 - 4 = 164 wide and starts at (200 - 164) / 2 = 18.
    const int advance = 6 * scale;
    const int n = int(std::strlen(text));
    const int width = n * advance - scale;
    const int left = (p.width - width) / 2;
    const std::uint32_t ink = px::PackRgb(20, 30, 110), halo = px::PackRgb(255, 255, 255);
    // The whole halo goes down before any ink: the halo of one font pixel reaches into its
    // neighbours, and in a single pass it would wipe out ink already drawn there.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            const Glyph* g = FindGlyph(text[i]);
            // A letter without a glyph is skipped but keeps its advance, so it leaves a gap.
            if (g == nullptr)
                continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col) {
                    if (g->rows[row][col] != '#')
                        continue;
                    int x0 = left + i * advance + col * scale, y0 = top + row * scale;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            if (pass == 0) {
                                for (int hy = -1; hy <= 1; ++hy)
                                    for (int hx = -1; hx <= 1; ++hx)
                                        Put(p, x0 + dx + hx, y0 + dy + hy, halo);
                            } else {
                                Put(p, x0 + dx, y0 + dy, ink);
                            }
                        }
                }
        }
}

} // namespace

res::Picture MakeSplashPicture()
{
    const int w = SPLASH_PICTURE_WIDTH, h = SPLASH_PICTURE_HEIGHT;
    std::vector<std::uint16_t> frame(std::size_t(w) * std::size_t(h), 0xFFFF);
    RenderSurface(frame);

    res::Picture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(frame.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint16_t px565 = frame[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            std::uint32_t c;
            // The sky runs from t = 255 - 70 = 185 in the top row, colour (165, 177, 255), to t =
            // 255 in the bottom row, colour (235, 247, 255).
            if (px565 == 0xFFFF) {
                // What the surface left uncovered becomes a sky, pale blue
                // at the top fading to white.
                int t = 255 - (h - 1 - y) * 70 / (h - 1);
                c = px::PackRgb(t - 20 < 0 ? 0 : t - 20, t - 8 < 0 ? 0 : t - 8, 255);
            } else {
                c = px::PackRgb(int(px::Red565(px565)), int(px::Green565(px565)), int(px::Blue565(px565)));
            }
            p.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] = c;
        }
    DrawCaption(p, "Grafivo", SPLASH_CAPTION_TOP, 4);
    return p;
}

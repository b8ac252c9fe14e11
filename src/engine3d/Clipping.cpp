// Primitive assembly: culling, near and far clipping in eye space,
// projection, viewport clipping on integer pixel coordinates, and the
// hand-over of filled triangles, outlines and lines to the rasterizer.
#include <algorithm>

#include "engine3d/Pipeline.h"
#include "engine3d/RenderContext.h"

namespace stage {

namespace {

struct ClipRect {
    int x0, y0, x1, y1;
};

// The viewport may have been set for a larger target than the one attached
// now; clip to both so that nothing is ever written outside the buffers.
ClipRect ClipRectOf(const CRenderContext& ctx)
{
    return ClipRect{std::max(ctx.ViewX0, 0), std::max(ctx.ViewY0, 0), std::min(ctx.ViewX1, ctx.Width - 1),
                    std::min(ctx.ViewY1, ctx.Height - 1)};
}

inline uint8_t LerpByte(uint8_t p, uint8_t v, float t)
{
    const float c = static_cast<float>(p) + static_cast<float>(static_cast<int>(v) - static_cast<int>(p)) * t;
    if (!(c > 0.0f))
        return 0;
    return c >= 255.0f ? 255 : static_cast<uint8_t>(c);
}

inline void LerpColour(PipelineVertex& n, const PipelineVertex& p, const PipelineVertex& v, float t)
{
    n.r = LerpByte(p.r, v.r, t);
    n.g = LerpByte(p.g, v.g, t);
    n.b = LerpByte(p.b, v.b, t);
    n.a = LerpByte(p.a, v.a, t);
}

// The new vertex where the segment from p (the earlier one) to v meets a
// boundary. Eye-space boundaries interpolate the eye position; screen
// boundaries the other coordinate and the depth value.
struct EyeDistance {
    float c;
    PipelineVertex operator()(const PipelineVertex& p, const PipelineVertex& v) const
    {
        const float t = v.ez == p.ez ? 0.0f : (c - p.ez) / (v.ez - p.ez);
        PipelineVertex n = p;
        n.ex = p.ex + (v.ex - p.ex) * t;
        n.ey = p.ey + (v.ey - p.ey) * t;
        n.ez = c;
        LerpColour(n, p, v, t);
        n.fromArray = 0;
        return n;
    }
};

// A column (sx = c) or a row (sy = c) boundary: the fixed coordinate is
// `along`, the other is interpolated and truncated toward zero.
template <int32_t PipelineVertex::*along, int32_t PipelineVertex::*across>
struct ScreenLine {
    int c;
    PipelineVertex operator()(const PipelineVertex& p, const PipelineVertex& v) const
    {
        const float t =
            v.*along == p.*along ? 0.0f : static_cast<float>(c - p.*along) / static_cast<float>(v.*along - p.*along);
        PipelineVertex n = p;
        n.*along = c;
        n.*across = TruncateToPixel(static_cast<float>(p.*across) + static_cast<float>(v.*across - p.*across) * t);
        n.dv = p.dv + (v.dv - p.dv) * t;
        LerpColour(n, p, v, t);
        n.fromArray = 0;
        return n;
    }
};
using Column = ScreenLine<&PipelineVertex::sx, &PipelineVertex::sy>;
using Row = ScreenLine<&PipelineVertex::sy, &PipelineVertex::sx>;

// One Sutherland-Hodgman pass from *in to the other scratch array. A polygon
// lying wholly inside passes unchanged, so it stays where it is.
template <typename Inside, typename Cut>
void ClipPass(PipelineVertex*& in, PipelineVertex*& out, int& n, Inside inside, Cut cut)
{
    bool all = true;
    for (int i = 0; i < n; ++i)
        all = all && inside(in[i]);
    if (all)
        return;
    int m = 0;
    const PipelineVertex* p = &in[n - 1];
    bool pIn = inside(*p);
    for (int i = 0; i < n; ++i) {
        const PipelineVertex& v = in[i];
        const bool vIn = inside(v);
        if (vIn) {
            if (!pIn)
                out[m++] = cut(*p, v);
            out[m++] = v;
        } else if (pIn) {
            out[m++] = cut(*p, v);
        }
        p = &v;
        pIn = vIn;
    }
    n = m;
    std::swap(in, out);
}

// The segment a-b against one boundary: false when both ends are outside.
template <typename Inside, typename Cut>
bool ClipSegment(PipelineVertex& a, PipelineVertex& b, Inside inside, Cut cut)
{
    const bool aIn = inside(a), bIn = inside(b);
    if (aIn && bIn)
        return true;
    if (!aIn && !bIn)
        return false;
    if (aIn)
        b = cut(a, b);
    else
        a = cut(a, b);
    return true;
}

// Beyond 2^24 a float no longer holds every integer, so a cut made against
// one side of the viewport can land a pixel or more beyond a side already
// clipped. For coordinates of that size the clipped vertex is put back on the
// rectangle; for all others this changes nothing. The rasterizer relies on
// every vertex lying inside.
inline void KeepInside(PipelineVertex& v, const ClipRect& r)
{
    v.sx = std::clamp(v.sx, r.x0, r.x1);
    v.sy = std::clamp(v.sy, r.y0, r.y1);
}

bool OutlineEdge(const PipelineVertex& p, const PipelineVertex& q)
{
    return p.fromArray || q.fromArray || (p.sx != q.sx && p.sy != q.sy);
}

} // namespace

namespace {

struct Projector {
    explicit Projector(const CRenderContext& ctx)
        : p(ctx.Matrices[MATRIX_PROJECTION]),
          hw(static_cast<float>(ctx.ViewX1 - ctx.ViewX0) * 0.5f),
          hh(static_cast<float>(ctx.ViewY1 - ctx.ViewY0) * 0.5f),
          x0(ctx.ViewX0),
          y0(ctx.ViewY0)
    {}
    void operator()(PipelineVertex& v) const
    {
        const Vector4 c = TransformVector(p, Vector4{v.ex, v.ey, v.ez, 1.0f});
        if (c.w != 0.0f) {
            const float inv = 1.0f / c.w;
            v.sx = TruncateToPixel((c.x * inv + 1.0f) * hw) + x0;
            v.sy = TruncateToPixel((1.0f - c.y * inv) * hh) + y0;
        } else {
            v.sx = TruncateToPixel(hw) + x0;
            v.sy = TruncateToPixel(hh) + y0;
        }
        v.dv = 1.0f / v.ez;
    }
    const Matrix4& p;
    float hw, hh;
    int x0, y0;
};

} // namespace

void ProjectVertex(const CRenderContext& ctx, PipelineVertex& v) { Projector{ctx}(v); }

void ProjectCache(const CRenderContext& ctx, PipelineVertex* v, unsigned count)
{
    const Projector project{ctx};
    for (unsigned i = 0; i < count; ++i)
        project(v[i]);
}

void AssembleTriangle(CRenderContext& ctx, const RasterState& target, PipelineVertex& t0, PipelineVertex& t1,
                      PipelineVertex& t2, unsigned positionKind)
{
    t0.fromArray = t1.fromArray = t2.fromArray = 1;
    const ClipRect r = ClipRectOf(ctx);
    if (r.x0 > r.x1 || r.y0 > r.y1)
        return;
    PipelineVertex* in = ctx.ScratchB;
    PipelineVertex* out = ctx.ScratchA;
    int n = 3;
    if (positionKind == VF_XYZ) {
        if (ctx.CullEnabled) {
            const Vector3 e1{t1.ex - t0.ex, t1.ey - t0.ey, t1.ez - t0.ez};
            const Vector3 e2{t2.ex - t0.ex, t2.ey - t0.ey, t2.ez - t0.ez};
            const Vector3 s{t0.ex + t1.ex + t2.ex, t0.ey + t1.ey + t2.ey, t0.ez + t1.ez + t2.ez};
            const float k = Dot(Cross(e1, e2), s);
            if ((ctx.CullSide == 0 && !(k < 0.0f)) || (ctx.CullSide == 1 && !(k > 0.0f)))
                return;
        }
        // Most triangles of a frame lie wholly inside every boundary; no pass
        // would change them, so they go to the rasterizer as they are.
        const float zNear = ctx.Near, zFar = ctx.Far;
        auto inside = [&r, zNear, zFar](const PipelineVertex& v) {
            return v.ez >= zNear && v.ez <= zFar && v.sx >= r.x0 && v.sy >= r.y0 && v.sx <= r.x1 && v.sy <= r.y1;
        };
        if (inside(t0) && inside(t1) && inside(t2)) {
            if (ctx.FillMode == FILL_SOLID) {
                RasterizeTriangle(ctx, target, t0, t1, t2);
            } else if (ctx.FillMode == FILL_WIREFRAME) {
                RasterizeLine(ctx, target, t0, t1);
                RasterizeLine(ctx, target, t1, t2);
                RasterizeLine(ctx, target, t0, t2);
            }
            return;
        }
        in[0] = t0;
        in[1] = t1;
        in[2] = t2;
        ClipPass(
            in, out, n, [zNear](const PipelineVertex& v) { return v.ez >= zNear; }, EyeDistance{zNear});
        if (n == 0)
            return;
        ClipPass(
            in, out, n, [zFar](const PipelineVertex& v) { return v.ez <= zFar; }, EyeDistance{zFar});
        if (n == 0)
            return;
        // Vertices of the caller's array were projected with the cache.
        const Projector project{ctx};
        for (int i = 0; i < n; ++i)
            if (!in[i].fromArray)
                project(in[i]);
    } else {
        if (ctx.CullEnabled) {
            const float e1x = static_cast<float>(t1.sx - t0.sx), e1y = static_cast<float>(t1.sy - t0.sy);
            const float e2x = static_cast<float>(t2.sx - t0.sx), e2y = static_cast<float>(t2.sy - t0.sy);
            const float k = e1x * e2y - e1y * e2x;
            if ((ctx.CullSide == 0 && !(k > 0.0f)) || (ctx.CullSide == 1 && !(k < 0.0f)))
                return;
        }
        in[0] = t0;
        in[1] = t1;
        in[2] = t2;
    }

    ClipPass(
        in, out, n, [&r](const PipelineVertex& v) { return v.sx >= r.x0; }, Column{r.x0});
    if (n > 0)
        ClipPass(
            in, out, n, [&r](const PipelineVertex& v) { return v.sy >= r.y0; }, Row{r.y0});
    if (n > 0)
        ClipPass(
            in, out, n, [&r](const PipelineVertex& v) { return v.sx <= r.x1; }, Column{r.x1});
    if (n > 0)
        ClipPass(
            in, out, n, [&r](const PipelineVertex& v) { return v.sy <= r.y1; }, Row{r.y1});
    for (int i = 0; i < n; ++i)
        KeepInside(in[i], r);

    if (ctx.FillMode == FILL_SOLID) {
        for (int i = 1; i + 1 < n; ++i)
            RasterizeTriangle(ctx, target, in[0], in[i], in[i + 1]);
    } else if (ctx.FillMode == FILL_WIREFRAME && n >= 2) {
        for (int i = 0; i + 1 < n; ++i)
            if (OutlineEdge(in[i], in[i + 1]))
                RasterizeLine(ctx, target, in[i], in[i + 1]);
        if (OutlineEdge(in[0], in[n - 1]))
            RasterizeLine(ctx, target, in[0], in[n - 1]);
    }
}

void AssembleLine(CRenderContext& ctx, const RasterState& target, const PipelineVertex& a, const PipelineVertex& b,
                  unsigned positionKind)
{
    const ClipRect r = ClipRectOf(ctx);
    if (r.x0 > r.x1 || r.y0 > r.y1)
        return;
    const float zNear = ctx.Near, zFar = ctx.Far;
    // A segment inside every boundary needs no cut: most lines of a frame.
    auto inside = [&r, zNear, zFar, positionKind](const PipelineVertex& v) {
        return (positionKind != VF_XYZ || (v.ez >= zNear && v.ez <= zFar)) && v.sx >= r.x0 && v.sy >= r.y0 &&
               v.sx <= r.x1 && v.sy <= r.y1;
    };
    if (inside(a) && inside(b)) {
        RasterizeLine(ctx, target, a, b);
        return;
    }
    PipelineVertex p = a, q = b;
    if (positionKind == VF_XYZ) {
        if (!ClipSegment(
                p, q, [zNear](const PipelineVertex& v) { return v.ez >= zNear; }, EyeDistance{zNear}))
            return;
        if (!ClipSegment(
                p, q, [zFar](const PipelineVertex& v) { return v.ez <= zFar; }, EyeDistance{zFar}))
            return;
        const Projector project{ctx};
        if (!p.fromArray)
            project(p);
        if (!q.fromArray)
            project(q);
    }
    if (!ClipSegment(
            p, q, [&r](const PipelineVertex& v) { return v.sx >= r.x0; }, Column{r.x0}) ||
        !ClipSegment(
            p, q, [&r](const PipelineVertex& v) { return v.sy >= r.y0; }, Row{r.y0}) ||
        !ClipSegment(
            p, q, [&r](const PipelineVertex& v) { return v.sx <= r.x1; }, Column{r.x1}) ||
        !ClipSegment(
            p, q, [&r](const PipelineVertex& v) { return v.sy <= r.y1; }, Row{r.y1}))
        return;
    KeepInside(p, r);
    KeepInside(q, r);
    ctx.ScratchB[0] = p;
    ctx.ScratchB[1] = q;
    RasterizeLine(ctx, target, ctx.ScratchB[0], ctx.ScratchB[1]);
}

} // namespace stage

#pragma once
// The stages of the pipeline, each a function over plain records with the
// context passed in:
//   vertex stage   caller's array -> PipelineVertex in the vertex cache
//   lighting       position, normal (object space) -> colour bytes
//   clipping       cache entries -> clipped, projected screen vertices
//   rasterizer     screen vertices -> pixel stage (PixelStage.h)
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine3d/EngineTypes.h"
#include "engine3d/PixelStage.h"

class CRenderContext;

namespace stage {

// Float to pixel coordinate, truncating toward zero. Coordinates far off the
// screen (or NaN) are held to a range where the integer clipping arithmetic
// cannot overflow; inside that range the result is the plain truncation.
constexpr float PIXEL_LIMIT = 268435456.0f; // 2^28
inline int32_t TruncateToPixel(float f)
{
    if (!(f > -PIXEL_LIMIT))
        return f != f ? 0 : -static_cast<int32_t>(PIXEL_LIMIT);
    if (f > PIXEL_LIMIT)
        return static_cast<int32_t>(PIXEL_LIMIT);
    return static_cast<int32_t>(f);
}

struct ColorBytes {
    uint8_t r, g, b, a;
};

// What the rasterizer reads of a vertex: a queued primitive is kept small.
// Its coordinates lie inside the target, whose sides are at most
// MAX_TARGET_SIDE, so they fit in 16 bits.
struct RasterVertex {
    int16_t sx, sy;
    uint8_t r, g, b, a;
    float dv;
};
static_assert(MAX_TARGET_SIDE <= INT16_MAX, "screen coordinates are kept in 16 bits");
inline RasterVertex RasterVertexOf(const PipelineVertex& v)
{
    if constexpr (std::endian::native == std::endian::little && sizeof(RasterVertex) == 12) {
        // Its first eight bytes written as one word: the record is copied
        // on at once (into the queue, into the rasterizer's sorted
        // vertices) by wide loads, which stall when they meet the narrow
        // stores of a record built field by field.
        const uint64_t word = static_cast<uint64_t>(static_cast<uint16_t>(v.sx)) |
                              static_cast<uint64_t>(static_cast<uint16_t>(v.sy)) << 16 |
                              static_cast<uint64_t>(v.r) << 32 | static_cast<uint64_t>(v.g) << 40 |
                              static_cast<uint64_t>(v.b) << 48 | static_cast<uint64_t>(v.a) << 56;
        RasterVertex out;
        std::memcpy(&out, &word, sizeof word);
        out.dv = v.dv;
        return out;
    } else {
        return RasterVertex{static_cast<int16_t>(v.sx), static_cast<int16_t>(v.sy), v.r, v.g, v.b, v.a, v.dv};
    }
}

// Everything the rasterizer reads of the context for one primitive, so that
// a queued primitive is drawn as it would have been at once.
struct RasterState {
    PixelTarget target;
    int shadeMode = SHADE_GOURAUD;
    int viewY1 = 0; // last row of the viewport
    // Lines: pixels across, and the viewport they stay in.
    int lineWidth = 1;
    int viewX0 = 0, viewX1 = 0, viewY0 = 0;

    bool operator==(const RasterState&) const = default;
};
RasterState RasterStateOf(const CRenderContext& ctx, const PixelTarget& target);

// Lighting: lights into object space once per draw call, then per vertex.
void PrepareLights(CRenderContext& ctx);
ColorBytes LightVertex(const CRenderContext& ctx, const Vector3& p, const Vector3& n);

// Assembly and clipping; positionKind is VF_XYZ or VF_SCREEN.
// target: the rasterizer's view of the context, built once per draw call.
void AssembleTriangle(CRenderContext& ctx, const RasterState& target, PipelineVertex& t0, PipelineVertex& t1,
                      PipelineVertex& t2, unsigned positionKind);
void AssembleLine(CRenderContext& ctx, const RasterState& target, const PipelineVertex& a, const PipelineVertex& b,
                  unsigned positionKind);
// Eye space to screen, with the context's projection and viewport.
void ProjectVertex(const CRenderContext& ctx, PipelineVertex& v);
// The same for every vertex of the caller's array, once per draw call:
// assembly then projects only the vertices that clipping makes.
void ProjectCache(const CRenderContext& ctx, PipelineVertex* v, unsigned count);

// Rasterizer: every vertex lies inside the viewport. A context that defers
// its drawing queues the primitive instead (RasterQueue.h), under the state
// the draw call gave the queue.
void RasterizeLine(CRenderContext& ctx, const RasterState& target, const PipelineVertex& p, const PipelineVertex& q);
void RasterizeTriangle(CRenderContext& ctx, const RasterState& target, const PipelineVertex& t0,
                       const PipelineVertex& t1, const PipelineVertex& t2);


// Rows y0 .. y1, columns x0 .. x1 of a buffer `width` pixels wide set to
// value: a clear of the colour target or of the depth buffer.
void FillRect(uint16_t* buffer, int width, int x0, int y0, int x1, int y1, uint16_t value);

// The pixels of a primitive that lie in rows y0 .. y1, exactly as drawing
// the whole primitive sets them there.
void TriangleRows(const RasterState& s, const RasterVertex& t0, const RasterVertex& t1, const RasterVertex& t2, int y0,
                  int y1);
void LineRows(const RasterState& s, const RasterVertex& p, const RasterVertex& q, int y0, int y1);
// A line of s.lineWidth pixels across: that many one-pixel lines side by
// side across its minor axis, centred on it (an even width's extra one
// below or to the right); a side line that would leave the viewport is
// left out.
void WideLineRows(const RasterState& s, const RasterVertex& p, const RasterVertex& q, int y0, int y1);

} // namespace stage

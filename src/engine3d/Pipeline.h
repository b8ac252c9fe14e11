#pragma once
// The stages of the pipeline, each a function over plain records with the
// context passed in:
//   vertex stage   caller's array -> PipelineVertex in the vertex cache
//   lighting       position, normal (object space) -> colour bytes
//   clipping       cache entries -> clipped, projected screen vertices
//   rasterizer     screen vertices -> pixel stage (PixelStage.h)
#include <cstdint>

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

// Lighting: lights into object space once per draw call, then per vertex.
void PrepareLights(CRenderContext& ctx);
ColorBytes LightVertex(const CRenderContext& ctx, const Vector3& p, const Vector3& n);

// Assembly and clipping; positionKind is VF_XYZ or VF_SCREEN.
// target: the pixel stage's view of the context, built once per draw call.
void AssembleTriangle(CRenderContext& ctx, const PixelTarget& target, PipelineVertex& t0, PipelineVertex& t1,
                      PipelineVertex& t2, unsigned positionKind);
void AssembleLine(CRenderContext& ctx, const PixelTarget& target, const PipelineVertex& a, const PipelineVertex& b,
                  unsigned positionKind);
// Eye space to screen, with the context's projection and viewport.
void ProjectVertex(const CRenderContext& ctx, PipelineVertex& v);
// The same for every vertex of the caller's array, once per draw call:
// assembly then projects only the vertices that clipping makes.
void ProjectCache(const CRenderContext& ctx, PipelineVertex* v, unsigned count);

// Rasterizer: every vertex lies inside the viewport.
void RasterizeLine(const CRenderContext& ctx, const PixelTarget& target, const PipelineVertex& p,
                   const PipelineVertex& q);
void RasterizeTriangle(const CRenderContext& ctx, const PixelTarget& target, const PipelineVertex& t0,
                       const PipelineVertex& t1, const PipelineVertex& t2);

} // namespace stage

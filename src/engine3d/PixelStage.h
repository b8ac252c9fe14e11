#pragma once
// The pixel stage: depth value to 16-bit depth, depth test, blending with the
// stored pixel, 5-6-5 packing, depth write. The compare function, the depth
// mode and blending are template parameters so that the span and line loops
// carry no per-pixel branches on them.
#include <cstdint>

#include "EngineTypes.h"
#include "PixelFormat.h"

class CRenderContext;

namespace stage {

// What the pixel stage needs of the context, gathered once per primitive.
struct PixelTarget {
    uint16_t* color = nullptr;  // null when colour writes are not active
    uint16_t* depth = nullptr;  // null without a depth buffer
    int width = 0;
    bool depthTest = false;
    bool depthWrite = false;
    bool colorWrite = false;
    bool blend = false;
    int func = CMP_ALWAYS;
    int mode = DEPTH_PERSPECTIVE;
    float zNear = 0;
    float invRange = 0;     // 1 / (far - near)
    float invRangeFar = 0;  // far / (far - near)
};

PixelTarget PixelTargetOf(const CRenderContext& ctx);

template <int Func>
inline bool DepthPasses(uint16_t d, uint16_t s)
{
    if constexpr (Func == CMP_NEVER)
        return false;
    else if constexpr (Func == CMP_EQUAL)
        return d == s;
    else if constexpr (Func == CMP_NOT_EQUAL)
        return d != s;
    else if constexpr (Func == CMP_LESS)
        return d < s;
    else if constexpr (Func == CMP_LESS_EQUAL)
        return d <= s;
    else if constexpr (Func == CMP_GREATER)
        return d > s;
    else if constexpr (Func == CMP_GREATER_EQUAL)
        return d >= s;
    else
        return true;
}

// The eye distance is 1 / dv; clipping keeps q within 0..1 for geometry in
// eye space, but screen-space vertices bring their own depth values, so the
// result is held to 0..65535 (NaN gives 0) before it becomes 16 bits.
template <int Mode>
inline uint16_t DepthOf(const PixelTarget& t, float dv)
{
    float q;
    if constexpr (Mode == DEPTH_LINEAR)
        q = (1.0f / dv - t.zNear) * t.invRange;
    else
        q = (1.0f - t.zNear * dv) * t.invRangeFar;
    const float d = q * 65535.0f;
    if (d >= 65535.0f)
        return 65535;
    return d > 0.0f ? static_cast<uint16_t>(d) : 0;
}

inline uint16_t BlendOver(uint16_t stored, int r, int g, int b, int a)
{
    const int ia = 255 - a;
    int cr = ((r * a) >> 8) + ((static_cast<int>(px::Red565(stored)) * ia) >> 8);
    int cg = ((g * a) >> 8) + ((static_cast<int>(px::Green565(stored)) * ia) >> 8);
    int cb = ((b * a) >> 8) + ((static_cast<int>(px::Blue565(stored)) * ia) >> 8);
    if (cr > 255)
        cr = 255;
    if (cg > 255)
        cg = 255;
    if (cb > 255)
        cb = 255;
    return px::Pack565(static_cast<unsigned>(cr), static_cast<unsigned>(cg), static_cast<unsigned>(cb));
}

// One pixel at buffer index i.
template <int Func, int Mode, bool Blend>
inline void WritePixel(const PixelTarget& t, size_t i, int r, int g, int b, int a, float dv)
{
    uint16_t d = 0;
    if (t.depthTest || t.depthWrite)
        d = DepthOf<Mode>(t, dv);
    if (t.depthTest && !DepthPasses<Func>(d, t.depth[i]))
        return;
    if (t.colorWrite) {
        if constexpr (Blend)
            t.color[i] = BlendOver(t.color[i], r, g, b, a);
        else
            t.color[i] = px::Pack565(static_cast<unsigned>(r), static_cast<unsigned>(g), static_cast<unsigned>(b));
    }
    if (t.depthWrite)
        t.depth[i] = d;
}

// The pixel stage as a plain call, for tests and the odd single pixel.
void ShadePixel(const CRenderContext& ctx, int r, int g, int b, int a, float dv, int x, int y);

} // namespace stage

#pragma once
// The pixel stage: depth value to 16-bit depth, depth test, blending with the
// stored pixel, 5-6-5 packing, depth write. The compare function, the depth
// mode and blending are template parameters so that the span and line loops
// carry no per-pixel branches on them.
#include <cstddef>
#include <cstdint>

#include "engine3d/EngineTypes.h"
#include "engine3d/PixelFormat.h"

class CRenderContext;

namespace stage {

// What the pixel stage needs of the context, gathered once per primitive.
struct PixelTarget {
    uint16_t* color = nullptr; // null when colour writes are not active
    uint16_t* depth = nullptr; // null without a depth buffer
    int width = 0;
    bool depthTest = false;
    bool depthWrite = false;
    bool colorWrite = false;
    bool blend = false;
    int func = CMP_ALWAYS;
    int mode = DEPTH_PERSPECTIVE;
    float zNear = 0;
    float invRange = 0;    // 1 / (far - near)
    float invRangeFar = 0; // far / (far - near)

    bool operator==(const PixelTarget&) const = default;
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

// The pixel stage for one primitive. It copies what it needs out of the
// target so that, as a local of a span or line loop, all of it stays in
// registers while the buffers are written.
template <int Func, int Mode, bool Blend>
class PixelWriter {
public:
    explicit PixelWriter(const PixelTarget& target)
        : t(target),
          colour(target.color),
          depth(target.depth),
          test(target.depthTest),
          writeDepth(target.depthWrite),
          writeColour(target.colorWrite)
    {}

    // One pixel at buffer index i.
    void operator()(ptrdiff_t i, int r, int g, int b, int a, float dv) const
    {
        uint16_t d = 0;
        if (test || writeDepth) {
            d = DepthOf<Mode>(t, dv);
            if (test && !DepthPasses<Func>(d, depth[i]))
                return;
        }
        if (writeColour) {
            if constexpr (Blend)
                colour[i] = BlendOver(colour[i], r, g, b, a);
            else
                colour[i] = px::Pack565(static_cast<unsigned>(r), static_cast<unsigned>(g), static_cast<unsigned>(b));
        }
        if (writeDepth)
            depth[i] = d;
    }

private:
    const PixelTarget t;
    uint16_t* const colour;
    uint16_t* const depth;
    const bool test, writeDepth, writeColour;
};

} // namespace stage

#pragma once
// Tiny render targets for the engine's tests: a context over a small buffer,
// screen-space vertices, and pictures of the drawn pixels as rows of text
// ('#' drawn, '.' untouched) so that a failure shows the whole image.
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/PixelFormat.h"
#include "engine3d/RenderContext.h"

namespace e3dtest {

constexpr uint16_t kBackground = 0x0000;

struct ScreenVertex {
    float x, y, reserved, dv;
    uint32_t color;
};

struct EyeVertex {
    float x, y, z, reserved;
    uint32_t color;
};

// FNV-1a over the colour buffer, then the depth buffer: a change of a single
// pixel or a single depth value changes it.
inline uint64_t Fingerprint(const std::vector<uint16_t>& colour, const uint16_t* depth)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](uint16_t v) {
        for (int k = 0; k < 2; ++k) {
            h ^= static_cast<uint8_t>(v >> (8 * k));
            h *= 1099511628211ull;
        }
    };
    for (uint16_t v : colour)
        add(v);
    for (size_t i = 0; i < colour.size(); ++i)
        add(depth[i]);
    return h;
}

inline uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return px::PackArgb(a, r, g, b); }

class TinyTarget {
public:
    TinyTarget(int width, int height, bool depth = true)
        : pixels(static_cast<size_t>(width) * height, kBackground),
          w(width),
          h(height)
    {
        ctx.CullEnabled = false;
        ctx.EnableDepthBuffer(depth);
        ctx.SetRenderTarget(pixels.data(), width, height);
        ctx.SetViewport(0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        ctx.DepthFunc = CMP_ALWAYS;
        ctx.Clear(CLEAR_DEPTH, 0, 1.0f);
    }

    void Screen(unsigned type, std::vector<ScreenVertex> v)
    {
        ctx.DrawPrimitive(type, VF_SCREEN | VF_COLOR, v.data(), static_cast<uint16_t>(v.size()));
    }

    void Eye(unsigned type, std::vector<EyeVertex> v)
    {
        ctx.DrawPrimitive(type, VF_XYZ | VF_COLOR, v.data(), static_cast<uint16_t>(v.size()));
    }

    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
    uint16_t DepthAt(int x, int y) const { return ctx.DepthBuffer[static_cast<size_t>(y) * w + x]; }

    // '#' for every pixel that differs from the background.
    std::vector<std::string> Picture() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x)
                row += At(x, y) != kBackground ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    // Picture with one letter per distinct colour given.
    std::vector<std::string> Picture(const std::vector<std::pair<uint16_t, char>>& legend) const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) {
                char c = At(x, y) == kBackground ? '.' : '?';
                for (const auto& [p, letter] : legend)
                    if (At(x, y) == p)
                        c = letter;
                row += c;
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<uint16_t> pixels;
    int w, h;
    CRenderContext ctx;
};

inline std::string Show(const std::vector<std::string>& rows)
{
    std::string s = "\n";
    for (const auto& r : rows)
        s += r + "\n";
    return s;
}

} // namespace e3dtest

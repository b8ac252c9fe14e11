#pragma once
// Pixel and colour formats of the engine, in one place.
//
//   pixel (colour target)  16 bits  rrrrrggg gggbbbbb   (5-6-5)
//   depth (depth buffer)   16 bits  0 nearest .. 65535 farthest
//   packed vertex colour   32 bits  0xAARRGGBB
//   byte colour            R, G, B, A, one unsigned byte each
#include <cstdint>

namespace px {

constexpr uint16_t Pack565(unsigned r, unsigned g, unsigned b)
{
    return static_cast<uint16_t>(((r & 0xF8u) << 8) | ((g & 0xFCu) << 3) | ((b >> 3) & 0x1Fu));
}

// The low bits stay zero: they are not filled by repeating the high bits.
constexpr unsigned Red565(uint16_t p) { return (p >> 8) & 0xF8u; }
constexpr unsigned Green565(uint16_t p) { return (p >> 3) & 0xFCu; }
constexpr unsigned Blue565(uint16_t p) { return (p << 3) & 0xFFu; }

constexpr unsigned PackedRed(uint32_t c) { return (c >> 16) & 0xFFu; }
constexpr unsigned PackedGreen(uint32_t c) { return (c >> 8) & 0xFFu; }
constexpr unsigned PackedBlue(uint32_t c) { return c & 0xFFu; }
constexpr unsigned PackedAlpha(uint32_t c) { return (c >> 24) & 0xFFu; }

constexpr uint32_t PackArgb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// A float colour component times 255, truncated. Values outside 0..255
// (components above 1 or below 0, NaN) are clamped so that they can neither
// spill into the next byte nor make the conversion undefined.
inline uint8_t FloatToByte(float c)
{
    float v = c * 255.0f;
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(v);
}

static_assert(Pack565(255, 255, 255) == 0xFFFF);
static_assert(Pack565(8, 4, 8) == 0x0821);
static_assert(Red565(0xFFFF) == 248 && Green565(0xFFFF) == 252 && Blue565(0xFFFF) == 248);

} // namespace px

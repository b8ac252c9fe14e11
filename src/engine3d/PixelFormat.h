#pragma once
// Pixel and colour formats of the engine, in one place.
//
//   pixel (colour target)  16 bits  rrrrrggg gggbbbbb   (5-6-5)
//   depth (depth buffer)   16 bits  0 nearest .. 65535 farthest
//   packed vertex colour   32 bits  0xAARRGGBB
//   byte colour            R, G, B, A, one unsigned byte each
//
// and the two the rest of the program keeps, packed here for every layer:
//
//   colour (RGB)           32 bits  0x00BBGGRR   red in the low byte: pens,
//                                                curves, documents, pictures
//   image pixel            32 bits  0xFFRRGGBB   the windows' backing images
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

constexpr uint32_t PackRgb(int r, int g, int b)
{
    return static_cast<uint32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RgbRed(uint32_t c) { return static_cast<int>(c & 0xFF); }
constexpr int RgbGreen(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int RgbBlue(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

// Colour to opaque image pixel and back: red and blue trade places.
// Shifting out the top byte and reversing the rest does it in one swap.
constexpr uint32_t ImagePixelFromRgb(uint32_t c) { return 0xFF000000u | __builtin_bswap32(c << 8); }
constexpr uint32_t RgbFromImagePixel(uint32_t p) { return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16); }

// 5-6-5 to an opaque image pixel with the high bits repeated in the low
// ones, so that full-scale white is shown as white.
constexpr uint32_t ImagePixelFrom565(uint16_t p)
{
    const uint32_t r5 = (p >> 11) & 0x1Fu, g6 = (p >> 5) & 0x3Fu, b5 = p & 0x1Fu;
    const uint32_t r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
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
static_assert(PackRgb(1, 2, 3) == 0x030201u && PackRgb(-1, 256, 0) == 0x0000FFu);
static_assert(RgbRed(0x030201u) == 1 && RgbGreen(0x030201u) == 2 && RgbBlue(0x030201u) == 3);
static_assert(ImagePixelFromRgb(0x030201u) == 0xFF010203u && RgbFromImagePixel(0xFF010203u) == 0x030201u);
static_assert(ImagePixelFrom565(0xFFFF) == 0xFFFFFFFFu && ImagePixelFrom565(0x0821) == 0xFF080408u);

} // namespace px

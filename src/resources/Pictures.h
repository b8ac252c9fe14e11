#pragma once
// The program's own pictures, generated at run time instead of stored:
// toolbar buttons, the window icon and the two strips of the colour picker.
// Pixels are colours in the program's convention (red in bits 0-7, green in
// 8-15, blue in 16-23), row by row from the top.

#include <cstdint>
#include <vector>

namespace res {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

// The picture with this bitmap or icon identifier (128 toolbar, 133 grey
// ramp, 134 hue spectrum); an empty picture for an unknown one.
Picture LoadPicture(int id);

// Icon 128: 32 x 32, a little graph with a red curve.
Picture LoadIcon(int id);

// Background of the toolbar images; white, which the menu bar shows as transparent.
constexpr std::uint32_t kToolbarBackground = 0xFFFFFF;

} // namespace res

#include "resources/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine3d/PixelFormat.h"
#include "resources/ResourceIds.h"

namespace res {
namespace {

Picture Blank(int w, int h, std::uint32_t colour)
{
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<std::size_t>(w) * h, colour);
    return p;
}

void Put(Picture& p, int x, int y, std::uint32_t c)
{
    if (x >= 0 && y >= 0 && x < p.width && y < p.height)
        p.pixels[static_cast<std::size_t>(y) * p.width + x] = c;
}

void Frame(Picture& p, std::uint32_t c)
{
    for (int x = 0; x < p.width; ++x) {
        Put(p, x, 0, c);
        Put(p, x, p.height - 1, c);
    }
    for (int y = 0; y < p.height; ++y) {
        Put(p, 0, y, c);
        Put(p, p.width - 1, y, c);
    }
}

// Two 16 x 16 images side by side: the run triangle and the About question mark.
Picture Toolbar()
{
    Picture p = Blank(32, 16, kToolbarBackground);
    const std::uint32_t blue = px::PackRgb(0, 0, 255), darkBlue = px::PackRgb(0, 0, 128);
    // Triangle pointing right: its base on column 4, its tip on column 12.
    for (int x = 4; x <= 12; ++x) {
        const int half = (12 - x) * 6 / 8;
        for (int y = 7 - half; y <= 8 + half; ++y)
            Put(p, x, y, blue);
        Put(p, x, 7 - half, darkBlue);
        Put(p, x, 8 + half, darkBlue);
    }
    for (int y = 1; y <= 14; ++y)
        Put(p, 4, y, darkBlue);

    // Question mark, drawn from a 7 x 11 mask.
    static const char* const kMark[] = {
        "..###..", ".#...#.", "#.....#", "......#", ".....#.", "....#..",
        "...#...", "...#...", ".......", "...#...", "...#...",
    };
    const std::uint32_t yellow = px::PackRgb(255, 255, 0), shade = px::PackRgb(128, 128, 0);
    for (int row = 0; row < 11; ++row)
        for (int col = 0; col < 7; ++col)
            if (kMark[row][col] == '#') {
                Put(p, 16 + 4 + col + 1, 2 + row + 1, shade); // shadow first
                Put(p, 16 + 4 + col, 2 + row, yellow);
            }
    return p;
}

// Grey ramp: white at the top inner row, (5, 5, 5) at the bottom one.
Picture GreyRamp()
{
    Picture p = Blank(11, 36, 0);
    const int rows = p.height - 2;
    for (int y = 1; y <= rows; ++y) {
        int g = 255 - (y - 1) * 250 / (rows - 1);
        for (int x = 1; x < p.width - 1; ++x)
            Put(p, x, y, px::PackRgb(g, g, g));
    }
    Frame(p, 0);
    return p;
}

// Fully saturated colour of hue h in [0, 6): red, yellow, green, cyan, blue, magenta.
void Hue(double h, double& r, double& g, double& b)
{
    int sector = static_cast<int>(h) % 6;
    double f = h - std::floor(h);
    switch (sector) {
    case 0:
        r = 1;
        g = f;
        b = 0;
        break;
    case 1:
        r = 1 - f;
        g = 1;
        b = 0;
        break;
    case 2:
        r = 0;
        g = 1;
        b = f;
        break;
    case 3:
        r = 0;
        g = 1 - f;
        b = 1;
        break;
    case 4:
        r = f;
        g = 0;
        b = 1;
        break;
    default:
        r = 1;
        g = 0;
        b = 1 - f;
        break;
    }
}

// Hue spectrum: hue from left to right, pale tint at the top, the saturated
// colour in the middle rows, a dark shade at the bottom.
Picture Spectrum()
{
    Picture p = Blank(221, 36, 0);
    const int cols = p.width - 2, rows = p.height - 2; // 219 x 34
    for (int cx = 0; cx < cols; ++cx) {
        double r, g, b;
        Hue(6.0 * cx / (cols - 1), r, g, b); // 6 at the right edge is red again
        for (int cy = 0; cy < rows; ++cy) {
            double white = 0, bright = 1;
            if (cy < 14)
                white = 0.7 * (13 - cy) / 13.0;
            else if (cy > 19)
                bright = 1.0 - 0.6 * (cy - 19) / 14.0;
            auto mix = [&](double c) {
                double v = (c * (1 - white) + white) * bright;
                return static_cast<int>(v * 255 + 0.5);
            };
            Put(p, cx + 1, cy + 1, px::PackRgb(mix(r), mix(g), mix(b)));
        }
    }
    Frame(p, 0);
    return p;
}

// A white square with axes and a red wave, framed in black.
Picture MainIcon()
{
    Picture p = Blank(32, 32, px::PackRgb(255, 255, 255));
    for (int i = 2; i < 30; ++i) {
        Put(p, i, 16, px::PackRgb(128, 128, 128));
        Put(p, 16, i, px::PackRgb(128, 128, 128));
    }
    int last = -1;
    for (int x = 2; x < 30; ++x) {
        int y = 16 - static_cast<int>(std::lround(10 * std::sin((x - 16) * 0.35)));
        if (last >= 0)
            for (int s = std::min(last, y); s <= std::max(last, y); ++s)
                Put(p, x, s, px::PackRgb(255, 0, 0));
        Put(p, x, y, px::PackRgb(255, 0, 0));
        last = y;
    }
    Frame(p, 0);
    return p;
}

} // namespace

Picture LoadPicture(int id)
{
    switch (id) {
    case IDB_TOOLBAR:
        return Toolbar();
    case IDB_GREY_RAMP:
        return GreyRamp();
    case IDB_SPECTRUM:
        return Spectrum();
    default:
        return {};
    }
}

Picture LoadIcon(int id)
{
    if (id == IDI_MAIN)
        return MainIcon();
    return {};
}

} // namespace res

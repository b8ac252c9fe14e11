#pragma once
// The height field the engine's tests and benchmark draw: quads of
// z = 0.6 sin(1.3x) cos(0.9y) over -3..3, as the 3D view submits them —
// c0 c1 c3 c2 as a four-vertex strip, one unnormalised normal from the
// diagonals, z negated for the engine.

#include <cmath>
#include <vector>

struct HeightFieldVertex {
    float x, y, z, nx, ny, nz;
};

// points × points samples, (points - 1)^2 quads of four vertices each.
inline std::vector<HeightFieldVertex> HeightField(int points)
{
    auto height = [](double x, double y) { return 0.6 * std::sin(1.3 * x) * std::cos(0.9 * y); };
    const double lo = -3.0, step = 6.0 / (points - 1);
    std::vector<HeightFieldVertex> quads;
    quads.reserve(static_cast<size_t>(points - 1) * static_cast<size_t>(points - 1) * 4);
    for (int j = 0; j + 1 < points; ++j)
        for (int i = 0; i + 1 < points; ++i) {
            const double x0 = lo + i * step, x1 = x0 + step, y0 = lo + j * step, y1 = y0 + step;
            const double c[4][3] = {
                {x0, y0, height(x0, y0)}, {x1, y0, height(x1, y0)}, {x1, y1, height(x1, y1)}, {x0, y1, height(x0, y1)}};
            const double d1[3] = {c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
            const double d2[3] = {c[3][0] - c[1][0], c[3][1] - c[1][1], c[3][2] - c[1][2]};
            const float nx = static_cast<float>(-(d2[2] * d1[1] - d1[2] * d2[1]));
            const float ny = static_cast<float>(-(d1[2] * d2[0] - d2[2] * d1[0]));
            const float nz = static_cast<float>(d2[1] * d1[0] - d1[1] * d2[0]);
            for (int k : {0, 1, 3, 2})
                quads.push_back(HeightFieldVertex{static_cast<float>(c[k][0]), static_cast<float>(c[k][1]),
                                                  -static_cast<float>(c[k][2]), nx, ny, nz});
        }
    return quads;
}

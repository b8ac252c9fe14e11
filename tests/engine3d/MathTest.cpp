/*
 * Checks the engine's matrix, vector and power helpers and its 16-bit colour packing against
 * values worked out by hand. Matrices are sixteen floats in rows of four and points are row
 * vectors, so in a product the left-hand matrix acts first. Results that pass through trigonometry
 * or inversion get a tolerance, while a rejected projection must leave its matrix exactly as it
 * was and the narrowed powers are compared bit for bit, NaN aside.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine3d/EngineMath.h"
#include "engine3d/PixelFormat.h"

namespace {

// Compares with no tolerance, so a cosine that misses 1 by one bit fails, and so does NaN. A
// default Matrix4 supplies the identity.
bool IsIdentity(const Matrix4& m)
{
    const Matrix4 id;
    for (int i = 0; i < 16; ++i)
        if (m.m[i] != id.m[i])
            return false;
    return true;
}

TEST(EngineMath, RotationAboutZeroAxisIsIdentityForAnyAngle)
{
    // With a zero axis the usual axis-angle formula leaves only cosines on the diagonal, which at
    // 90 degrees would flatten points to the origin.
    for (float deg : {0.0f, 30.0f, 90.0f, 180.0f, -725.0f})
        EXPECT_TRUE(IsIdentity(Matrix4::Rotation(deg, 0, 0, 0))) << deg;
}

TEST(EngineMath, RotationUsesTheAxisUnnormalised)
{
    // Unit axis: orthonormal rows. Axis of length 2: rows no longer unit length.
    const Matrix4 unit = Matrix4::Rotation(90, 0, 0, 1);
    EXPECT_NEAR(unit.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(unit.m[1], -1.0f, 1e-6f);
    EXPECT_NEAR(unit.m[4], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(unit.m[10], 1.0f);
    const Matrix4 twice = Matrix4::Rotation(90, 0, 0, 2);
    // A squared length, with no root taken. An axis of length 2 doubles the sine term, so m[1]
    // near -2 gives about 4, far outside the 0.5 margin.
    const float rowLength = twice.m[0] * twice.m[0] + twice.m[1] * twice.m[1] + twice.m[2] * twice.m[2];
    EXPECT_GT(std::fabs(rowLength - 1.0f), 0.5f);
}

TEST(EngineMath, RotatingAPointAboutZ)
{
    // Row vectors: (1, 0, 0) * R(90 about z) = (0, -1, 0) with this matrix layout.
    const Vector3 p = TransformPoint(Matrix4::Rotation(90, 0, 0, 1), Vector3{1, 0, 0});
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, -1.0f, 1e-6f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
}

TEST(EngineMath, ApplyToSlotPutsTheNewMatrixFirst)
{
    // slot = translate; apply scale: the vertex is scaled, then translated.
    Matrix4 slot = Matrix4::Translation(10, 0, 0);
    // The slot becomes scaling times translation: 1 * 2 + 10 = 12. The other order would give (1 +
    // 10) * 2 = 22.
    ApplyToSlot(slot, Matrix4::Scaling(2, 2, 2));
    const Vector3 p = TransformPoint(slot, Vector3{1, 1, 1});
    EXPECT_FLOAT_EQ(p.x, 12.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
}

TEST(EngineMath, TransformPointDividesOnlyWhenWIsNotZero)
{
    Matrix4 m;
    m.m[15] = 2;
    Vector3 p = TransformPoint(m, Vector3{2, 4, 6});
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    m.m[15] = 0;
    p = TransformPoint(m, Vector3{2, 4, 6});
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 6.0f);
}

TEST(EngineMath, InverseUndoesAnAffineTransform)
{
    // The axis is not of unit length and the scale differs per axis, so transposing the upper 3 x
    // 3 part would not invert this matrix.
    Matrix4 m = Matrix4::Rotation(33, 1, 2, 3);
    ApplyToSlot(m, Matrix4::Scaling(2, 3, 0.5f));
    m = Multiply(m, Matrix4::Translation(1, -2, 5));
    const Matrix4 back = Multiply(m, Inverse(m));
    const Matrix4 id;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back.m[i], id.m[i], 1e-5f) << i;
}

TEST(EngineMath, InverseOfNearlySingularMatrixIsIdentity)
{
    // determinant 0.0000005, below the threshold
    EXPECT_TRUE(IsIdentity(Inverse(Matrix4::Scaling(0.0000005f, 1, 1))));
    // determinant 0.5: a real inverse
    const Matrix4 inv = Inverse(Matrix4::Scaling(0.5f, 1, 1));
    EXPECT_FLOAT_EQ(inv.m[0], 2.0f);
}

TEST(EngineMath, PerspectiveElementsAndRejections)
{
    Matrix4 p;
    ASSERT_TRUE(BuildPerspective(p, 0.17453294f, 2.0f, 0.1f, 2000.0f));
    // The cotangent of half the angle, about 11.43; the aspect of 2 halves it for m[0].
    const float c = static_cast<float>(1.0 / std::tan(0.17453294 / 2));
    EXPECT_NEAR(p.m[0], c / 2, 1e-3f);
    EXPECT_NEAR(p.m[5], c, 1e-3f);
    EXPECT_FLOAT_EQ(p.m[11], 1.0f);
    EXPECT_FLOAT_EQ(p.m[15], 0.0f);

    // The first call fails for a depth range of only 0.005, the second for a zero aspect, and
    // neither may touch the matrix passed in.
    Matrix4 kept = p;
    EXPECT_FALSE(BuildPerspective(kept, 1.0f, 1.0f, 1.0f, 1.005f));
    EXPECT_FALSE(BuildPerspective(kept, 1.0f, 0.0f, 1.0f, 10.0f));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(kept.m[i], p.m[i]) << i;
}

TEST(EngineMath, NearAndFarReadBackFromProjections)
{
    Matrix4 p;
    ASSERT_TRUE(BuildPerspective(p, 0.17453294f, 1.0f, 0.1f, 2000.0f));
    ClipRange r = NearFarOfProjection(p);
    EXPECT_NEAR(r.zNear, 0.1f, 1e-6f);
    // far comes from 1 - m10 with m10 = 1.00005: float cancellation leaves
    // about 0.1 % of error.
    EXPECT_NEAR(r.zFar, 2000.0f, 3.0f);
    EXPECT_NEAR(r.invRange, 1.0f / 1999.9f, 1e-6f);

    // Not perspective (m15 = 1): far = 1 / m10 + near.
    Matrix4 o;
    o.m[10] = 0.25f;
    o.m[14] = -0.25f;
    r = NearFarOfProjection(o);
    EXPECT_FLOAT_EQ(r.zNear, 1.0f);
    EXPECT_FLOAT_EQ(r.zFar, 5.0f);
    EXPECT_FLOAT_EQ(r.invRange, 0.25f);
}

TEST(EngineMath, VectorOperations)
{
    EXPECT_FLOAT_EQ(Dot(Vector3{1, 2, 3}, Vector3{4, 5, 6}), 32.0f);
    const Vector3 c = Cross(Vector3{1, 0, 0}, Vector3{0, 1, 0});
    EXPECT_FLOAT_EQ(c.z, 1.0f);
    EXPECT_FLOAT_EQ(c.x, 0.0f);
    Vector3 v{3, 0, 4};
    // Normalize returns the length from before scaling. A zero vector gives 0 and keeps its
    // components, where a division would make them NaN.
    EXPECT_FLOAT_EQ(Normalize(v), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    Vector3 zero;
    EXPECT_EQ(Normalize(zero), 0.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

// Lighting narrows pow's result to a float; the quick way for whole powers
// must give the same bits, also where the value sits close to the midpoint
// of two floats, where only pow itself decides.
TEST(EngineMath, NarrowedPowerIsPowNarrowedToTheBit)
{
    const double powers[] = {1, 2, 3, 5, 7, 30, 64, 127, 128, 129, 1000, 1024, 1025, 0.5, 2.5, 0, -1, -128};
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * 0x1p-53; // 0 .. 1
    };
    // Bitwise, so -0 and 0 count as different. Two NaNs may carry different bits, hence the second
    // way to pass in the assertion below.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (double p : powers) {
        std::vector<double> xs = {0.0, -0.5, 1.0, 1e-3, 0.999999, 1.0000001, 2.0, 1e30, std::nan("")};
        for (int k = 0; k < 20000; ++k)
            xs.push_back(next() * 1.25);
        // x whose power lies on or next to the midpoint between two floats.
        if (p >= 1) {
            for (int k = 0; k < 2000; ++k) {
                const float f = static_cast<float>(0.01 + next());
                // A double holds this midpoint exactly. Its p-th root and the doubles on either
                // side raise back to values so close to it that an error in the last bit can flip
                // the rounding.
                const double mid = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2.0f))) / 2;
                const double x = std::pow(mid, 1.0 / p);
                for (double d : {x, std::nextafter(x, 0.0), std::nextafter(x, 2.0)}) {
                    xs.push_back(d);
                }
            }
        }
        for (double x : xs) {
            const float expected = static_cast<float>(std::pow(x, p));
            ASSERT_TRUE(same(NarrowedPower(x, p), expected) ||
                        (expected != expected && NarrowedPower(x, p) != NarrowedPower(x, p)))
                << "x " << x << " p " << p;
        }
    }
}

TEST(PixelFormat, PackAndUnpack)
{
    struct Row {
        unsigned r, g, b;
        uint16_t packed;
    };
    // 8, 4, 8 is the smallest colour that sets a bit in each field: 1 << 11, 1 << 5 and 1 make
    // 0x0821. 7, 3, 7 falls just short and packs to 0.
    const Row rows[] = {{255, 255, 255, 0xFFFF}, {8, 4, 8, 0x0821},   {0, 0, 0, 0},
                        {255, 0, 0, 0xF800},     {0, 255, 0, 0x07E0}, {7, 3, 7, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(px::Pack565(row.r, row.g, row.b), row.packed) << row.r << "," << row.g << "," << row.b;
    EXPECT_EQ(px::Red565(0xFFFF), 248u);
    EXPECT_EQ(px::Green565(0xFFFF), 252u);
    EXPECT_EQ(px::Blue565(0xFFFF), 248u);
    EXPECT_EQ(px::Red565(0x0821), 8u);
    EXPECT_EQ(px::Green565(0x0821), 4u);
    EXPECT_EQ(px::Blue565(0x0821), 8u);
}

TEST(PixelFormat, FloatToByteTruncatesAndClamps)
{
    struct Row {
        float c;
        uint8_t byte;
    };
    // 0.1 gives 25.5 and must drop to 25, which rules out rounding. NaN has to be caught before
    // the cast, since converting it to an integer is undefined.
    const Row rows[] = {{1.0f, 255}, {0.8f, 204}, {0.2f, 51}, {0.1f, 25}, {0.0f, 0}, {2.0f, 255}, {-0.5f, 0}, {NAN, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(px::FloatToByte(row.c), row.byte) << row.c;
}

} // namespace

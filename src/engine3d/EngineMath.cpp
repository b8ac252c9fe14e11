/*
 * Builds, combines, inverts and reads back the engine's 4 x 4 matrices, and computes powers
 * narrowed to float. Rotations pass from an axis and angle through a quaternion to a matrix.
 * Matrices are then chained with Multiply or ApplyToSlot under the row vector convention, where
 * the left factor acts first. BuildPerspective and NearFarOfProjection are a pair: the second
 * recovers the clip distances from the elements the first writes. The functions share no state,
 * and their results depend on their arguments alone.
 */
#include "engine3d/EngineMath.h"

#include <cmath>

Matrix4 Matrix4::Translation(float x, float y, float z)
{
    // A new Matrix4 is the identity, so only the elements that differ from it are written.
    Matrix4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Matrix4 Matrix4::Scaling(float x, float y, float z)
{
    Matrix4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// The axis is used as given, without normalising it; only a unit axis yields a unit quaternion.
Quaternion QuaternionFromAxisAngle(float degrees, float x, float y, float z)
{
    const float pi = static_cast<float>(4.0 * std::atan(1.0));
    // A quaternion holds half the angle, hence 360 and not 180: 90 degrees become pi / 4, and
    // about the z axis the result is z = w = 0.7071.
    const float h = degrees * pi / 360.0f;
    const float s = static_cast<float>(std::sin(static_cast<double>(h)));
    const float c = static_cast<float>(std::cos(static_cast<double>(h)));
    return Quaternion{x * s, y * s, z * s, c};
}

// Expects a unit quaternion; otherwise the matrix is not a pure rotation. The signs of the w terms
// fix the direction of turning: for 90 degrees about z, m[1] is -1 and m[4] is 1, so the row
// vector (1, 0, 0) goes to (0, -1, 0).
Matrix4 Matrix4::FromQuaternion(const Quaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4 r;
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y - w * z);
    r.m[2] = 2 * (x * z + w * y);
    r.m[3] = 0;
    r.m[4] = 2 * (x * y + w * z);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z - w * x);
    r.m[7] = 0;
    r.m[8] = 2 * (x * z - w * y);
    r.m[9] = 2 * (y * z + w * x);
    r.m[10] = 1 - 2 * (x * x + y * y);
    r.m[11] = 0;
    r.m[12] = r.m[13] = r.m[14] = 0;
    r.m[15] = 1;
    return r;
}

Matrix4 Matrix4::Rotation(float degrees, float x, float y, float z)
{
    return FromQuaternion(QuaternionFromAxisAngle(degrees, x, y, z));
}

// A point times the result equals the point times a, then times b. The product is built in a local
// matrix, so assigning it to one of the operands is fine.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[4 * i + j] = a.m[4 * i + 0] * b.m[0 + j] + a.m[4 * i + 1] * b.m[4 + j] + a.m[4 * i + 2] * b.m[8 + j] +
                             a.m[4 * i + 3] * b.m[12 + j];
    return r;
}

// The latest matrix acts first: with a scaling by 2 in the slot, applying a translation by (1, 0,
// 0) moves the origin to x = 1, which the scaling then takes to x = 2.
void ApplyToSlot(Matrix4& slot, const Matrix4& n) { slot = Multiply(n, slot); }

Matrix4 Inverse(const Matrix4& mat)
{
    const float* m = mat.m;
    float inv[16];
    // Cofactors, already transposed: inv is the adjugate.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];

    // Expansion along the first row, reusing the cofactors in the first column of inv.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Also catches a NaN determinant, which no scaling could repair.
    if (!(std::fabs(det) >= 0.000001))
        return Matrix4::Identity();
    const float k = 1.0f / det;
    Matrix4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] * k;
    return r;
}

bool BuildPerspective(Matrix4& out, float fov, float aspect, float zNear, float zFar)
{
    const float d = zFar - zNear;
    if (std::fabs(d) < 0.01f || aspect == 0.0f)
        return false;
    // This scales y directly and x after division by the aspect, so fov is the full vertical
    // angle. A fov of pi / 2 gives c = 1.
    const float c = 1.0f / static_cast<float>(std::tan(static_cast<double>(fov / 2)));
    const float q = zFar / d;
    Matrix4 r;
    for (float& e : r.m)
        e = 0;
    r.m[0] = c / aspect;
    r.m[5] = c;
    r.m[10] = q;
    // Copies eye z into w', so the later divide by w' shrinks distant points. With m[15] at 0, w'
    // is exactly eye z.
    r.m[11] = 1;
    // Places near at depth 0 and far at depth 1. For near 1 and far 101, q is 1.01: z = 1 gives
    // 1.01 - 1.01 = 0, and z = 101 gives 101 / 101 = 1.
    r.m[14] = -(q * zNear);
    out = r;
    return true;
}

// p.m[10] is a divisor, so the matrix must have a non-zero depth scale.
ClipRange NearFarOfProjection(const Matrix4& p)
{
    ClipRange c;
    c.zNear = p.m[14] * (-1.0f / p.m[10]);
    // A zero m[15] marks a perspective matrix, where m[10] = far / (far - near) is solved for far:
    // 1.01 with near 1 gives 1.01 / 0.01 = 101. Otherwise depth is linear and m[10] is 1 / (far -
    // near), so its reciprocal is the distance from near to far.
    if (p.m[15] == 0.0f)
        c.zFar = -((c.zNear * p.m[10]) / (1.0f - p.m[10]));
    else
        c.zFar = 1.0f / p.m[10] + c.zNear;
    c.invRange = 1.0f / (c.zFar - c.zNear);
    return c;
}

float NarrowedPower(double x, double p)
{
    // The range tests come before the cast because converting a double that does not fit into int
    // is undefined. A NaN in either argument fails them and goes to pow.
    if (x > 0.0 && p >= 1.0 && p <= 1024.0 && p == static_cast<double>(static_cast<int>(p))) {
        // Any chain of n - 1 products makes x^n with a relative error below
        // (n - 1) * 2^-53, under 2^-43 here; pow's own is about 2^-53. Both
        // lie within 2^-36 of y, so when the floats at y's two margins are
        // the same float, pow's result narrows to it as well.
        unsigned n = static_cast<unsigned>(p);
        double y = 1.0, square = x;
        bool first = true;
        // Binary powering from the lowest bit up: for p = 10, binary 1010, y takes x^2 and is then
        // multiplied by x^8. Leaving before the next squaring avoids a product nobody needs, which
        // might overflow.
        for (;;) {
            if (n & 1u) {
                y = first ? square : y * square;
                first = false;
            }
            n >>= 1;
            if (n == 0)
                break;
            square *= square;
        }
        // Only normal doubles keep that relative bound; overflow is infinite.
        if (y >= 0x1p-1000 && y <= 0x1p1000) {
            const double margin = y * 0x1p-36;
            // The two margins span 2^-35 of y, while neighbouring floats lie at least about 2^-24
            // of it apart, so they seldom straddle a rounding boundary.
            const float below = static_cast<float>(y - margin), above = static_cast<float>(y + margin);
            if (below == above)
                return below;
        }
    }
    // Reached for zero or negative x, fractional or out of range powers, extreme products, and
    // values too close to a rounding boundary to decide.
    return static_cast<float>(std::pow(x, p));
}

#pragma once
// Vectors, colours, quaternions and 4 x 4 matrices of the 3D engine.
//
// Points are row vectors multiplied on the left: (x, y, z, w) * M, so that
// with m[4*i + j] the element of row i and column j
//   x' = x*m0 + y*m4 + z*m8  + w*m12
//   y' = x*m1 + y*m5 + z*m9  + w*m13
//   z' = x*m2 + y*m6 + z*m10 + w*m14
//   w' = x*m3 + y*m7 + z*m11 + w*m15
// and a translation sits in m12, m13, m14. Eye space is left-handed: the
// camera sits at the origin and looks along +z.
//
// Geometry is single precision; sin, cos, tan, sqrt and pow are taken in
// double precision and narrowed back, so that results match bit for bit
// whatever the compiler does with float library calls.
#include <cmath>

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Nominally 0..1; values above 1 are allowed and are clamped where a colour
// becomes bytes.
struct ColorF {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 Identity() { return Matrix4{}; }
    static Matrix4 Translation(float x, float y, float z);
    static Matrix4 Scaling(float x, float y, float z);
    // degrees about an axis that is not normalised: a longer axis gives a
    // matrix that is not orthonormal, a zero axis gives the identity.
    static Matrix4 Rotation(float degrees, float x, float y, float z);
    static Matrix4 FromQuaternion(const Quaternion& q);
};

// a * b, a on the left.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
// slot becomes n * slot: n acts on vertices before the old slot matrix.
void ApplyToSlot(Matrix4& slot, const Matrix4& n);

Quaternion QuaternionFromAxisAngle(float degrees, float x, float y, float z);

// (x, y, z, 1) * m with the homogeneous divide when w' is not 0.
inline Vector3 TransformPoint(const Matrix4& m, const Vector3& v)
{
    const float* e = m.m;
    float x = v.x * e[0] + v.y * e[4] + v.z * e[8] + e[12];
    float y = v.x * e[1] + v.y * e[5] + v.z * e[9] + e[13];
    float z = v.x * e[2] + v.y * e[6] + v.z * e[10] + e[14];
    const float w = v.x * e[3] + v.y * e[7] + v.z * e[11] + e[15];
    if (w != 0.0f && w != 1.0f) { // dividing by 1 changes nothing
        x /= w;
        y /= w;
        z /= w;
    }
    return Vector3{x, y, z};
}

// (x, y, z, w) * m, no divide.
inline Vector4 TransformVector(const Matrix4& m, const Vector4& v)
{
    const float* e = m.m;
    return Vector4{
        v.x * e[0] + v.y * e[4] + v.z * e[8] + v.w * e[12], v.x * e[1] + v.y * e[5] + v.z * e[9] + v.w * e[13],
        v.x * e[2] + v.y * e[6] + v.z * e[10] + v.w * e[14], v.x * e[3] + v.y * e[7] + v.z * e[11] + v.w * e[15]};
}

// The identity when |determinant| < 0.000001.
Matrix4 Inverse(const Matrix4& m);

// Perspective projection; fov in radians, aspect = width / height. Returns
// false and leaves out unchanged when far - near is within 0.01 of 0 or the
// aspect is 0.
bool BuildPerspective(Matrix4& out, float fov, float aspect, float zNear, float zFar);

// near, far and 1 / (far - near) read back from a projection matrix.
struct ClipRange {
    float zNear = 0, zFar = 0, invRange = 0;
};
ClipRange NearFarOfProjection(const Matrix4& p);

// static_cast<float>(std::pow(x, p)), to the bit. For a whole power from 1
// to 1024 of a positive x it multiplies instead, which is much quicker, and
// calls pow only where the two results could round to different floats.
float NarrowedPower(double x, double p);

// Small enough to live here, so that the per-vertex code inlines them.
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float LengthSquared(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

inline float Length(const Vector3& v) { return static_cast<float>(std::sqrt(static_cast<double>(LengthSquared(v)))); }

// Divides by the length when it is not 0 (else leaves v); returns the length.
inline float Normalize(Vector3& v)
{
    const float len = Length(v);
    if (len != 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
    return len;
}

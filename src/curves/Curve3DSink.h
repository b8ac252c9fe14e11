#pragma once
// The way curve and reference geometry reaches the 3D engine. The 3D view
// implements it over its scene; the curve code and the 2D curve drawing only
// see this interface, so they stay free of the engine and of any window.

// One sample of a curve: position (z already negated for the engine) and a
// normal. 24 bytes, handed to the engine unchanged as a vertex array.
struct CurvePoint {
    float x, y, z;
    float nx, ny, nz;
};
static_assert(sizeof(CurvePoint) == 24, "CurvePoint is a 24-byte vertex");

class ICurve3DSink {
public:
    virtual ~ICurve3DSink() = default;

    // p1, p2: (x, y, z) in the curves' coordinates; z is negated on the way.
    virtual void SubmitSegment3D(const double p1[3], const double p2[3]) = 0;
    // points: z already negated by the sampler; count is passed as 16 bits.
    virtual void SubmitPolyline3D(const CurvePoint* points, int count) = 0;
    // corners c0..c3 around the quadrilateral, each (x, y, z).
    virtual void SubmitQuad3D(const double corners[4][3], bool withNormal) = 0;

    // Material and state the surface code sets before it submits.
    virtual void SetMaterialColor(float r, float g, float b, float a) = 0;
    virtual void SetLightingEnabled(bool on) = 0;
};

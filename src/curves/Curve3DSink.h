#pragma once
// The way curve and reference geometry reaches the 3D engine. The 3D view
// implements it over its scene; the curve code and the 2D curve drawing only
// see this interface, so they stay free of the engine and of any window.

// One sample of a curve: position (z already negated for the engine) and a
// normal. 24 bytes, the layout of the engine's position-and-normal vertex.
struct CurvePoint {
    float x, y, z;
    float nx, ny, nz;
};
static_assert(sizeof(CurvePoint) == 24, "CurvePoint is a 24-byte vertex");

// A sampler that fills only positions leaves the normal at zero, and a quad
// submitted without its normal gets zero too. The engine skips zero normals
// when it renormalises and then adds neither diffuse nor specular light, so
// such a line keeps its material colour (plus the small ambient term) from
// every side instead of flashing as the view turns.
constexpr CurvePoint kCurvePointNoNormal = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

class ICurve3DSink {
public:
    virtual ~ICurve3DSink() = default;

    // p1, p2: (x, y, z) in the curves' coordinates; z is negated on the way.
    virtual void SubmitSegment3D(const double p1[3], const double p2[3]) = 0;
    // points: z already negated by the sampler. The array is not changed: the
    // view copies it before the engine renormalises normals in place. Any
    // count is accepted; more than one draw call's worth is split into
    // pieces that share their end points.
    virtual void SubmitPolyline3D(const CurvePoint* points, int count) = 0;
    // corners c0..c3 around the quadrilateral, each (x, y, z). Without
    // withNormal the four vertices carry the zero normal above.
    virtual void SubmitQuad3D(const double corners[4][3], bool withNormal) = 0;

    // Material and state the surface code sets before it submits.
    virtual void SetMaterialColor(float r, float g, float b, float a) = 0;
    virtual void SetLightingEnabled(bool on) = 0;
    // Depth compare "less or equal" when test is set, "always" otherwise.
    virtual void SetDepthTest(bool test, bool write) = 0;
    virtual void EnableBlending(bool on) = 0;
    // Filled triangles, or their outlines.
    virtual void SetFillMode(bool filled) = 0;
    virtual void SetMaterialPower(float power) = 0;
    virtual void SetLightSpecular(int light, float r, float g, float b, float a) = 0;
};

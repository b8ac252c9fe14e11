#pragma once
// Curve and reference geometry into the engine: the three submission
// operations of the 3D view over its scene, and the state the surface code
// sets through the same interface. Points arrive in the curves' coordinates;
// z is negated on the way so that the engine's z points away from the eye.
#include "curves/Curve3DSink.h"

#include <vector>

class CScene3D;

// A line-list vertex: position and a reserved float the engine does not read.
struct SegmentVertex {
    float x, y, z;
    float reserved;
};
static_assert(sizeof(SegmentVertex) == 16, "SegmentVertex is a 16-byte vertex");

// The engine state of the 3D view, set once when the scene is made: depth
// buffer with linear depth, no culling, renormalised normals, a dim ambient
// light and one directional light along the view.
void ConfigureViewScene(CScene3D& scene);

// The largest count one draw call takes.
inline constexpr int SceneMaxDrawVertices = 65535;

// (x, y, -z) as floats; the reserved float is 0.
void BuildSegmentVertices(const double p1[3], const double p2[3], SegmentVertex out[2]);
// Vertices c0, c1, c3, c2, so that a four-vertex triangle strip covers the
// quadrilateral c0 c1 c2 c3. With withNormal every vertex carries d1 × d2
// taken after negating z (d1 = c2 - c0, d2 = c3 - c1, not normalised);
// otherwise the zero normal.
void BuildQuadVertices(const double corners[4][3], bool withNormal, CurvePoint out[4]);

// Points with a NaN or infinite coordinate are not drawn: a segment or quad
// with such an end or corner is left out, and a polyline breaks there.
class CSceneGeometry : public ICurve3DSink {
public:
    // scene may be null: everything is then a no-op.
    explicit CSceneGeometry(CScene3D* scene) : scene_(scene) {}

    void SubmitSegment3D(const double p1[3], const double p2[3]) override;
    void SubmitPolyline3D(const CurvePoint* points, int count) override;
    void SubmitQuad3D(const double corners[4][3], bool withNormal) override;

    void SetMaterialColor(float r, float g, float b, float a) override;
    void SetLightingEnabled(bool on) override;
    void SetDepthTest(bool test, bool write) override;
    void EnableBlending(bool on) override;
    void SetFillMode(bool filled) override;
    void SetMaterialPower(float power) override;
    void SetLightSpecular(int light, float r, float g, float b, float a) override;

private:
    // One line of placeable points, in as many draw calls as it needs.
    void SubmitRun(const CurvePoint* points, int count);

    CScene3D* scene_;
    // The engine may rewrite normals in the array it is given; the caller's
    // points stay as they are because the draw works on this copy.
    std::vector<CurvePoint> scratch_;
};

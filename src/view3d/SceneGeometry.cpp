#include "view3d/SceneGeometry.h"

#include "engine3d/Scene3D.h"

#include <algorithm>
#include <cmath>

namespace {

// A point the engine can place. A NaN or infinite coordinate (a curve
// undefined there, or a double too large for a float) has no pixel: the
// projection would put it at the corner of the view.
bool Placeable(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
bool Placeable(const CurvePoint& p) { return Placeable(p.x, p.y, p.z); }
bool Placeable(const SegmentVertex& v) { return Placeable(v.x, v.y, v.z); }

} // namespace

void ConfigureViewScene(CScene3D& scene)
{
    CRenderContext& rc = scene.Context();
    rc.NormalizeNormals = true;
    rc.CullEnabled = false;
    rc.BlendEnabled = false;
    rc.DepthFunc = CMP_LESS_EQUAL;
    rc.DepthWriteEnabled = true;
    rc.DepthTestEnabled = true;

    rc.EnableDepthBuffer(true);
    rc.DepthMode = DEPTH_LINEAR;

    scene.EnableLighting(false);
    const ColorF ambient{0.15f, 0.15f, 0.15f, 1.0f};
    scene.SetAmbientLight(&ambient);

    const ColorF diffuse{0.5f, 0.5f, 0.5f, 1.0f};
    const ColorF lightAmbient{0.15f, 0.15f, 0.15f, 1.0f};
    const ColorF specular{1.0f, 1.0f, 1.0f, 1.0f};
    const Vector3 position{0.0f, 0.0f, -10.0f};
    const Vector3 direction{0.0f, 0.0f, -1.0f};
    const float attenuation[3] = {1.0f, 1.0f, 1.0f};
    scene.SetLight(0, &diffuse, &lightAmbient, &specular, false, &position, &direction, attenuation, 180.0f);
    scene.EnableLight(0, true);

    rc.LoadIdentity(MATRIX_PROJECTION);
    rc.LoadIdentity(MATRIX_VIEW);
    rc.LoadIdentity(MATRIX_WORLD);
    scene.SetShadeMode(2);
    scene.SetCullMode(0);
}

void BuildSegmentVertices(const double p1[3], const double p2[3], SegmentVertex out[2])
{
    const double* p[2] = {p1, p2};
    for (int i = 0; i < 2; ++i) {
        out[i].x = static_cast<float>(p[i][0]);
        out[i].y = static_cast<float>(p[i][1]);
        out[i].z = -static_cast<float>(p[i][2]);
        out[i].reserved = 0.0f;
    }
}

void BuildQuadVertices(const double corners[4][3], bool withNormal, CurvePoint out[4])
{
    static constexpr int kStripOrder[4] = {0, 1, 3, 2};
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    if (withNormal) {
        const double* c0 = corners[0];
        const double* c1 = corners[1];
        const double* c2 = corners[2];
        const double* c3 = corners[3];
        double d1x = c2[0] - c0[0], d1y = c2[1] - c0[1], d1z = c2[2] - c0[2];
        double d2x = c3[0] - c1[0], d2y = c3[1] - c1[1], d2z = c3[2] - c1[2];
        nx = static_cast<float>(-(d2z * d1y - d1z * d2y));
        ny = static_cast<float>(-(d1z * d2x - d2z * d1x));
        nz = static_cast<float>(d2y * d1x - d1y * d2x);
    }
    for (int i = 0; i < 4; ++i) {
        const double* c = corners[kStripOrder[i]];
        out[i] = {static_cast<float>(c[0]), static_cast<float>(c[1]), -static_cast<float>(c[2]), nx, ny, nz};
    }
}

void CSceneGeometry::SubmitSegment3D(const double p1[3], const double p2[3])
{
    if (scene_ == nullptr)
        return;
    SegmentVertex v[2];
    BuildSegmentVertices(p1, p2, v);
    if (!Placeable(v[0]) || !Placeable(v[1]))
        return;
    scene_->Context().DrawPrimitive(PRIM_LINE_LIST, VF_XYZ, v, 2);
}

void CSceneGeometry::SubmitPolyline3D(const CurvePoint* points, int count)
{
    if (scene_ == nullptr || points == nullptr || count < 2)
        return;
    // The pen lifts at a point that cannot be placed: each run of placeable
    // points between such points is a line of its own.
    int first = 0;
    while (first < count) {
        while (first < count && !Placeable(points[first]))
            ++first;
        int end = first;
        while (end < count && Placeable(points[end]))
            ++end;
        SubmitRun(points + first, end - first);
        first = end;
    }
}

void CSceneGeometry::SubmitRun(const CurvePoint* points, int count)
{
    // One draw call takes at most SceneMaxDrawVertices; a longer line goes in
    // pieces that share their end points, so nothing is lost or joined wrong.
    for (int start = 0; start + 1 < count; start += SceneMaxDrawVertices - 1) {
        int n = std::min(count - start, SceneMaxDrawVertices);
        scratch_.assign(points + start, points + start + n);
        scene_->Context().DrawPrimitive(PRIM_LINE_STRIP, VF_XYZ | VF_NORMAL, scratch_.data(), static_cast<uint16_t>(n));
    }
}

void CSceneGeometry::SubmitQuad3D(const double corners[4][3], bool withNormal)
{
    if (scene_ == nullptr)
        return;
    CurvePoint v[4];
    BuildQuadVertices(corners, withNormal, v);
    // A quad with a corner that cannot be placed is left out whole, as the
    // pen lifts there in a line.
    if (!std::all_of(v, v + 4, [](const CurvePoint& p) { return Placeable(p); }))
        return;
    scene_->Context().DrawPrimitive(PRIM_TRIANGLE_STRIP, VF_XYZ | VF_NORMAL, v, 4);
}

void CSceneGeometry::SetMaterialColor(float r, float g, float b, float a)
{
    if (scene_ == nullptr)
        return;
    ColorF c{r, g, b, a};
    scene_->SetMaterialColor(&c);
}

void CSceneGeometry::SetLightingEnabled(bool on)
{
    if (scene_ != nullptr)
        scene_->EnableLighting(on);
}

void CSceneGeometry::SetDepthTest(bool test, bool write)
{
    if (scene_ != nullptr)
        scene_->SetDepthTest(test, write);
}

void CSceneGeometry::EnableBlending(bool on)
{
    if (scene_ != nullptr)
        scene_->EnableBlending(on);
}

void CSceneGeometry::SetFillMode(bool filled)
{
    if (scene_ != nullptr)
        scene_->SetFillMode(filled);
}

void CSceneGeometry::SetMaterialPower(float power)
{
    if (scene_ != nullptr)
        scene_->Context().SetMaterialPower(power);
}

void CSceneGeometry::SetLightSpecular(int light, float r, float g, float b, float a)
{
    if (scene_ == nullptr || light < 0)
        return;
    scene_->Context().SetLightSpecular(static_cast<unsigned>(light), ColorF{r, g, b, a});
}

#pragma once
// The engine object of the 3D view: owns the render context and offers the
// operations the view and the curve drawing use. Null pointer arguments mean
// "not given" and leave the corresponding state as it is.
#include "engine3d/EngineMath.h"
#include "engine3d/EngineTypes.h"
#include "engine3d/RenderContext.h"

#include <memory>

class CScene3D {
public:
    CScene3D();
    ~CScene3D();
    CScene3D(const CScene3D&) = delete;
    CScene3D& operator=(const CScene3D&) = delete;

    CRenderContext& Context() { return *context; }
    const CRenderContext& Context() const { return *context; }

    void SetClearColor(const ColorF& c);
    void ClearFrame(bool colour, bool depth);
    void EnableBlending(bool on);
    void SetFillMode(bool filled);
    void SetShadeMode(int mode); // 1 flat, 2 Gouraud, else no change
    void SetDepthTest(bool test, bool write);
    void SetCullMode(int mode); // 0 none, 1 side 1, 2 side 0
    void SaveMatrices(bool withProjection);
    void RestoreMatrices(bool withProjection);
    void TranslateWorld(float x, float y, float z);
    void RotateWorld(float degrees, float x, float y, float z);
    void SetPerspective(float fov, float aspect, float zNear, float zFar);
    void SetAmbientLight(const ColorF* c);
    // attenuation: three floats (constant, linear, quadratic); cone in
    // degrees, 180 meaning a point light.
    void SetLight(unsigned index, const ColorF* diffuse, const ColorF* ambient, const ColorF* specular, bool positional,
                  const Vector3* position, const Vector3* direction, const float* attenuation, float cone);
    void EnableLight(unsigned index, bool on);
    void EnableLighting(bool on);
    void SetMaterialColor(const ColorF* c);

    ColorF ClearColor{0, 0, 0, 0};
    Matrix4 SavedView, SavedWorld, SavedProjection;
    int CullMode = 1; // matches the context's initial culling

private:
    std::unique_ptr<CRenderContext> context;
};

/*
 * Turns the view's plain settings into render states, matrices, lights and a material stored in
 * the one context it owns. Nothing is drawn here except clears; the other methods only leave state
 * behind for later draw calls. Matrices are saved and restored through a single set of copies, so
 * a restore needs an earlier save, and saves do not nest.
 */
#include "engine3d/Scene3D.h"

#include <cmath>

#include "engine3d/PixelFormat.h"

CScene3D::CScene3D() : context(new CRenderContext) {}

// Destroying the context first finishes queued pixel work, so the target's pixels must still be
// allocated here.
CScene3D::~CScene3D() = default;

void CScene3D::SetClearColor(const ColorF& c) { ClearColor = c; }

void CScene3D::ClearFrame(bool colour, bool depth)
{
    unsigned flags = 0;
    if (colour)
        flags |= CLEAR_COLOR;
    if (depth)
        flags |= CLEAR_DEPTH;
    const uint32_t packed = px::PackArgb(px::FloatToByte(ClearColor.a), px::FloatToByte(ClearColor.r),
                                         px::FloatToByte(ClearColor.g), px::FloatToByte(ClearColor.b));
    // The context limits this to the viewport and obeys its write switches: after
    // SetDepthTest(test, false) the depth part does nothing. Depth 1.0 is stored as 65535, the
    // farthest value.
    context->Clear(flags, packed, 1.0f);
}

void CScene3D::EnableBlending(bool on) { context->BlendEnabled = on; }

void CScene3D::SetFillMode(bool filled) { context->FillMode = filled ? FILL_SOLID : FILL_WIREFRAME; }

void CScene3D::SetShadeMode(int mode)
{
    if (mode == 1)
        context->ShadeMode = SHADE_FLAT;
    else if (mode == 2)
        context->ShadeMode = SHADE_GOURAUD;
}

void CScene3D::SetDepthTest(bool test, bool write)
{
    // The test is turned off by a comparison that passes everywhere; DepthTestEnabled keeps its
    // value.
    context->DepthFunc = test ? CMP_LESS_EQUAL : CMP_ALWAYS;
    context->DepthWriteEnabled = write;
}

void CScene3D::SetCullMode(int mode)
{
    CullMode = mode;
    if (mode == 0) {
        context->CullEnabled = false;
    } else if (mode == 1) {
        context->CullEnabled = true;
        context->CullSide = 1;
    } else if (mode == 2) {
        context->CullEnabled = true;
        context->CullSide = 0;
    }
}

void CScene3D::SaveMatrices(bool withProjection)
{
    SavedView = context->Matrices[MATRIX_VIEW];
    SavedWorld = context->Matrices[MATRIX_WORLD];
    if (withProjection)
        SavedProjection = context->Matrices[MATRIX_PROJECTION];
}

void CScene3D::RestoreMatrices(bool withProjection)
{
    context->LoadMatrix(MATRIX_VIEW, SavedView);
    context->LoadMatrix(MATRIX_WORLD, SavedWorld);
    if (withProjection)
        context->LoadMatrix(MATRIX_PROJECTION, SavedProjection);
}

void CScene3D::TranslateWorld(float x, float y, float z) { context->Translate(MATRIX_WORLD, x, y, z); }

void CScene3D::RotateWorld(float degrees, float x, float y, float z)
{
    context->Rotate(MATRIX_WORLD, degrees, x, y, z);
}

void CScene3D::SetPerspective(float fov, float aspect, float zNear, float zFar)
{
    BuildPerspective(context->Matrices[MATRIX_PROJECTION], fov, aspect, zNear, zFar);
}

void CScene3D::SetAmbientLight(const ColorF* c)
{
    if (c != nullptr)
        context->AmbientLight = *c;
}

void CScene3D::SetLight(unsigned index, const ColorF* diffuse, const ColorF* ambient, const ColorF* specular,
                        bool positional, const Vector3* position, const Vector3* direction, const float* attenuation,
                        float cone)
{
    if (index >= MAX_LIGHTS)
        return;
    // Starting from the stored record is what lets null arguments keep their earlier values.
    Light light = context->Lights[index];
    if (positional)
        light.Type = cone == 180.0f ? LIGHT_POINT : LIGHT_SPOT;
    else
        light.Type = LIGHT_DIRECTIONAL;
    if (diffuse != nullptr)
        light.Diffuse = *diffuse;
    if (ambient != nullptr)
        light.Ambient = *ambient;
    if (specular != nullptr)
        light.Specular = *specular;
    if (direction != nullptr)
        light.Direction = *direction;
    if (light.Type != LIGHT_DIRECTIONAL) {
        if (position != nullptr)
            light.Position = *position;
        if (attenuation != nullptr) {
            light.Attenuation0 = attenuation[0];
            light.Attenuation1 = attenuation[1];
            light.Attenuation2 = attenuation[2];
        }
        // About 1.84e19, the largest range whose square still fits in a float.
        light.Range = static_cast<float>(std::sqrt(3.4028234663852886e38));
    }
    if (light.Type == LIGHT_SPOT) {
        light.Falloff = 1.0f;
        // Degrees to radians: a cone of 90 gives about 1.5708. Theta and Phi are equal, so
        // SetLightRecord sees equal cosines and stores 1 instead of dividing by zero.
        const float radians = static_cast<float>(static_cast<double>(cone) * 3.141592654) * 0.0055555557f;
        light.Theta = radians;
        light.Phi = radians;
    }
    // Goes through the setter because the cone cosines kept beside the record must be recomputed
    // with it.
    context->SetLightRecord(index, light);
}

void CScene3D::EnableLight(unsigned index, bool on)
{
    // Switching a light off leaves lighting itself on, even when no other light is enabled;
    // EnableLighting(false) ends it.
    if (on)
        context->LightingEnabled = true;
    if (index < MAX_LIGHTS)
        context->LightEnabled[index] = on;
}

void CScene3D::EnableLighting(bool on) { context->LightingEnabled = on; }

void CScene3D::SetMaterialColor(const ColorF* c)
{
    if (c == nullptr)
        return;
    Material& m = context->MaterialState;
    m.Diffuse = ColorF{0.15f, 0.15f, 0.15f, c->a};
    m.Ambient = ColorF{0.15f, 0.15f, 0.15f, c->a};
    m.Specular = ColorF{1, 1, 1, c->a};
    // The given colour goes in as emission, over a fixed dim grey for diffuse and ambient; its
    // alpha is shared by all four colours.
    m.Emissive = *c;
    m.Power = 128;
}

// Per-vertex lighting in object space: the lights are brought into the
// object's frame once per draw call, so no normal is transformed per vertex.
#include <cmath>
#include <cstring>

#include "engine3d/Pipeline.h"
#include "engine3d/PixelFormat.h"
#include "engine3d/RenderContext.h"

namespace stage {

void PrepareLights(CRenderContext& ctx)
{
    const Matrix4& world = ctx.Matrices[MATRIX_WORLD];
    bool same = true;
    if (std::memcmp(world.m, ctx.InverseWorldOf.m, sizeof world.m) != 0) {
        ctx.InverseWorld = Inverse(world);
        ctx.InverseWorldOf = world;
        same = false;
    }
    // A surface comes as one draw call per quad under the same world matrix
    // and lights: the object-space lights of the previous call still hold
    // when nothing they are made of has changed.
    for (int i = 0; i < MAX_LIGHTS && same; ++i) {
        const PreparedLight& p = ctx.LightsPreparedFrom[i];
        const Light& l = ctx.Lights[i];
        same = p.enabled == ctx.LightEnabled[i] &&
               (!p.enabled || (p.type == l.Type && std::memcmp(&p.position, &l.Position, sizeof p.position) == 0 &&
                               std::memcmp(&p.direction, &l.Direction, sizeof p.direction) == 0));
    }
    if (same)
        return;
    const Matrix4& toObject = ctx.InverseWorld;
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        ctx.LightsPreparedFrom[i] =
            PreparedLight{ctx.LightEnabled[i], ctx.Lights[i].Type, ctx.Lights[i].Position, ctx.Lights[i].Direction};
        if (!ctx.LightEnabled[i])
            continue;
        const Light& l = ctx.Lights[i];
        if (l.Type == LIGHT_POINT || l.Type == LIGHT_SPOT)
            ctx.LightObjectPosition[i] = TransformPoint(toObject, l.Position);
        if (l.Type == LIGHT_DIRECTIONAL || l.Type == LIGHT_SPOT) {
            // Negated: from the surface toward the light.
            const Vector4 d = TransformVector(toObject, Vector4{-l.Direction.x, -l.Direction.y, -l.Direction.z, 0});
            Vector3 v{d.x, d.y, d.z};
            Normalize(v);
            ctx.LightObjectDirection[i] = v;
            Vector3 h{v.x, v.y, v.z + 1.0f}; // the viewer along +z of object space
            Normalize(h);
            ctx.LightObjectHalfway[i] = h;
        }
    }
}

ColorBytes LightVertex(const CRenderContext& ctx, const Vector3& p, const Vector3& n)
{
    const Material& mat = ctx.MaterialState;
    const ColorF& ga = ctx.AmbientLight;
    float r = ga.r * mat.Ambient.r + mat.Emissive.r;
    float g = ga.g * mat.Ambient.g + mat.Emissive.g;
    float b = ga.b * mat.Ambient.b + mat.Emissive.b;

    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (!ctx.LightEnabled[i])
            continue;
        const Light& light = ctx.Lights[i];
        Vector3 l, h;
        float att = 1.0f;
        if (light.Type == LIGHT_POINT || light.Type == LIGHT_SPOT) {
            const Vector3& lp = ctx.LightObjectPosition[i];
            l = Vector3{lp.x - p.x, lp.y - p.y, lp.z - p.z};
            const float d = static_cast<float>(std::sqrt(static_cast<double>(LengthSquared(l))));
            if (!(d <= light.Range))
                continue;
            if (d > 0.0f) {
                l.x /= d;
                l.y /= d;
                l.z /= d;
            }
            const float a = light.Attenuation0 + light.Attenuation1 * d + light.Attenuation2 * d * d;
            att = a != 0.0f ? 1.0f / a : 1.0f;
            if (light.Type == LIGHT_SPOT) {
                const float rho = Dot(ctx.LightObjectDirection[i], l);
                if (rho <= ctx.LightCosHalfPhi[i]) {
                    att = 0.0f;
                } else if (rho <= ctx.LightCosHalfTheta[i]) {
                    float f = (rho - ctx.LightCosHalfPhi[i]) * ctx.LightInvConeDelta[i];
                    if (light.Falloff != 1.0f)
                        f = NarrowedPower(static_cast<double>(f), static_cast<double>(light.Falloff));
                    att = att * f;
                }
            }
            h = Vector3{l.x, l.y, l.z + 1.0f}; // the viewer along +z of object space
            Normalize(h);
        } else if (light.Type == LIGHT_DIRECTIONAL) {
            l = ctx.LightObjectDirection[i];
            h = ctx.LightObjectHalfway[i];
        } else {
            continue;
        }

        const float nl = Dot(n, l);
        const float kd = nl > 0.0f ? nl : 0.0f;
        const float nh = Dot(n, h);
        float ks = 0.0f;
        // pow(0, p) is 0 for any positive p; only then is the call skipped.
        if (mat.Power != 0.0f && (nh > 0.0f || mat.Power < 0.0f))
            ks = NarrowedPower(static_cast<double>(nh > 0.0f ? nh : 0.0f), static_cast<double>(mat.Power));
        r += att * (light.Specular.r * mat.Specular.r * ks + light.Diffuse.r * mat.Diffuse.r * kd +
                    light.Ambient.r * mat.Ambient.r);
        g += att * (light.Specular.g * mat.Specular.g * ks + light.Diffuse.g * mat.Diffuse.g * kd +
                    light.Ambient.g * mat.Ambient.g);
        b += att * (light.Specular.b * mat.Specular.b * ks + light.Diffuse.b * mat.Diffuse.b * kd +
                    light.Ambient.b * mat.Ambient.b);
    }

    // Saturate keeping the hue: scale all three by the largest.
    float m = r;
    if (g > m)
        m = g;
    if (b > m)
        m = b;
    if (m > 1.0f) {
        const float k = 1.0f / m;
        r *= k;
        g *= k;
        b *= k;
    }
    return ColorBytes{px::FloatToByte(r), px::FloatToByte(g), px::FloatToByte(b), px::FloatToByte(mat.Diffuse.a)};
}

} // namespace stage

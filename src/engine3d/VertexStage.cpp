// Vertex stage: the caller's interleaved array becomes PipelineVertex records
// in the vertex cache, then the primitives are walked and handed to assembly.
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine3d/Pipeline.h"
#include "engine3d/PixelFormat.h"
#include "engine3d/RasterQueue.h"
#include "engine3d/RenderContext.h"

namespace {

// Caller arrays are only required to hold 32-bit floats and words; read and
// write through memcpy so that no alignment is assumed.
inline float ReadFloat(const unsigned char* p)
{
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

// One float at a time: the caller has usually just written them so, and a
// load wider than the stores it reads waits for them to reach the cache.
// The compiler merges neighbouring loads; an empty statement that it
// cannot see through keeps this one apart.
inline float ReadOneFloat(const unsigned char* p)
{
    uint32_t bits;
    std::memcpy(&bits, p, sizeof bits);
#if defined(__GNUC__)
    __asm__("" : "+r"(bits));
#endif
    return std::bit_cast<float>(bits);
}

inline Vector3 ReadVector(const unsigned char* p)
{
    return Vector3{ReadOneFloat(p), ReadOneFloat(p + 4), ReadOneFloat(p + 8)};
}

inline bool SameBits(const Vector3& a, const Vector3& b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

VertexStreams BuildStreams(unsigned flags, void* vertices)
{
    unsigned char* base = static_cast<unsigned char*>(vertices);
    VertexStreams s;
    unsigned offset = 0;
    s.position = base;
    if ((flags & VF_XYZ) && (flags & VF_NORMAL)) {
        s.normal = base + 12;
        offset = 24;
    } else {
        offset = 16;
        if (flags & VF_COLOR) {
            s.color = base + offset;
            offset += 4;
        }
        if (flags & VF_COLOR2)
            offset += 4;
    }
    const unsigned pairs = (flags & VF_TEXCOUNT_MASK) >> VF_TEXCOUNT_SHIFT;
    if (pairs != 0)
        s.texcoord = base + offset;
    offset += 8 * pairs;
    s.stride = offset;
    return s;
}

unsigned VerticesUsed(unsigned type, unsigned count)
{
    switch (type) {
    case PRIM_TRIANGLE_LIST:
        return count >= 3 ? count - count % 3 : 0;
    case PRIM_TRIANGLE_STRIP:
    case PRIM_TRIANGLE_FAN:
        return count >= 3 ? count : 0;
    case PRIM_LINE_LIST:
        return count >= 2 ? count & ~1u : 0;
    case PRIM_LINE_STRIP:
        return count >= 2 ? count : 0;
    default:
        return 0;
    }
}

} // namespace

void CRenderContext::DrawPrimitive(unsigned type, unsigned flags, void* vertices, uint16_t count)
{
    if (count == 0 || vertices == nullptr || !(flags & (VF_XYZ | VF_SCREEN)))
        return;
    const unsigned kind = (flags & VF_XYZ) ? VF_XYZ : VF_SCREEN;
    const VertexStreams streams = BuildStreams(kind == VF_XYZ ? flags : flags & ~VF_NORMAL, vertices);

    const ClipRange range = NearFarOfProjection(Matrices[MATRIX_PROJECTION]);
    Near = range.zNear;
    Far = range.zFar;
    InvFarMinusNear = range.invRange;

    const Matrix4 eye = Multiply(Matrices[MATRIX_VIEW], Matrices[MATRIX_WORLD]);
    const bool lit = LightingEnabled && streams.normal != nullptr;
    stage::ColorBytes base{};
    if (lit) {
        stage::PrepareLights(*this);
    } else {
        const ColorF& e = MaterialState.Emissive;
        base =
            stage::ColorBytes{px::FloatToByte(e.r), px::FloatToByte(e.g), px::FloatToByte(e.b), px::FloatToByte(e.a)};
    }

    // With only directional lights the lit colour depends on the normal
    // alone, and the vertices of a quad share one: a vertex whose normal is
    // bit for bit the previous one's takes the previous result.
    bool positionFree = true;
    for (int l = 0; l < MAX_LIGHTS; ++l)
        if (LightEnabled[l] && Lights[l].Type != LIGHT_DIRECTIONAL)
            positionFree = false;
    bool havePrevious = false;
    Vector3 previousRaw, previousNormal;
    stage::ColorBytes previousColour{};

    const unsigned char* pos = streams.position;
    unsigned char* nrm = streams.normal;
    const unsigned char* col = streams.color;
    for (unsigned i = 0; i < count; ++i) {
        PipelineVertex& v = VertexCache[i];
        stage::ColorBytes c = base;
        if (lit) {
            const Vector3 raw = ReadVector(nrm);
            if (havePrevious && SameBits(raw, previousRaw)) {
                if (NormalizeNormals)
                    std::memcpy(nrm, &previousNormal, sizeof previousNormal);
                c = positionFree ? previousColour : stage::LightVertex(*this, ReadVector(pos), previousNormal);
            } else {
                Vector3 n = raw;
                if (NormalizeNormals && LengthSquared(n) != 0.0f) {
                    Normalize(n);
                    std::memcpy(nrm, &n, sizeof n);
                }
                c = stage::LightVertex(*this, ReadVector(pos), n);
                havePrevious = true;
                previousRaw = raw;
                previousNormal = n;
            }
            previousColour = c;
        } else if (col != nullptr) {
            uint32_t word;
            std::memcpy(&word, col, sizeof word);
            c = stage::ColorBytes{
                static_cast<uint8_t>(px::PackedRed(word)), static_cast<uint8_t>(px::PackedGreen(word)),
                static_cast<uint8_t>(px::PackedBlue(word)), static_cast<uint8_t>(px::PackedAlpha(word))};
        }
        if (kind == VF_XYZ) {
            const Vector3 e = TransformPoint(eye, ReadVector(pos));
            v.ex = e.x;
            v.ey = e.y;
            v.ez = e.z;
        } else {
            v.sx = stage::TruncateToPixel(ReadFloat(pos));
            v.sy = stage::TruncateToPixel(ReadFloat(pos + 4));
            v.dv = ReadFloat(pos + 12);
            v.ex = v.ey = v.ez = 0;
        }
        v.r = c.r;
        v.g = c.g;
        v.b = c.b;
        v.a = c.a;
        v.fromArray = 1;
        pos += streams.stride;
        if (nrm != nullptr)
            nrm += streams.stride;
        if (col != nullptr)
            col += streams.stride;
    }

    if (kind == VF_XYZ)
        stage::ProjectCache(*this, VertexCache.get(), count);

    DepthTestActive = DepthBuffer && DepthTestEnabled;
    DepthWriteActive = DepthBuffer && DepthWriteEnabled;
    ColorWriteActive = Target.Pixels != nullptr && ColorWriteEnabled;

    UpdateDeferring();
    const stage::RasterState target = stage::RasterStateOf(*this, stage::PixelTargetOf(*this));
    if (deferring_ && !Queue->UseState(target)) {
        // Out of memory: drawn at once, after what is queued.
        Finish();
        if (!Queue->UseState(target))
            deferring_ = false;
    }
    const unsigned used = VerticesUsed(type, count);
    PipelineVertex* cache = VertexCache.get();
    switch (type) {
    case PRIM_TRIANGLE_LIST:
        for (unsigned i = 0; i + 2 < used; i += 3)
            stage::AssembleTriangle(*this, target, cache[i], cache[i + 1], cache[i + 2], kind);
        break;
    case PRIM_TRIANGLE_STRIP: {
        // Every other triangle of a strip winds the other way; flip the side
        // so that all are tested with the winding of the first.
        const int side = CullSide;
        for (unsigned i = 0; i + 2 < used; ++i) {
            if (i > 0)
                CullSide ^= 1;
            stage::AssembleTriangle(*this, target, cache[i], cache[i + 1], cache[i + 2], kind);
        }
        CullSide = side;
        break;
    }
    case PRIM_TRIANGLE_FAN:
        for (unsigned i = 0; i + 2 < used; ++i)
            stage::AssembleTriangle(*this, target, cache[0], cache[i + 1], cache[i + 2], kind);
        break;
    case PRIM_LINE_LIST:
        for (unsigned i = 0; i + 1 < used; i += 2)
            stage::AssembleLine(*this, target, cache[i], cache[i + 1], kind);
        break;
    case PRIM_LINE_STRIP:
        for (unsigned i = 0; i + 1 < used; ++i)
            stage::AssembleLine(*this, target, cache[i], cache[i + 1], kind);
        break;
    default:
        break;
    }
}

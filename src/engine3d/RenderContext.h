#pragma once
// All state of the software renderer: render states, the three matrices,
// eight lights, the material, the colour target, the depth buffer, and the
// vertex cache and clipping scratch that every draw call works in. The
// pipeline stages are free functions that take this context; nothing of the
// engine lives in globals.
#include <cstdint>
#include <memory>

#include "engine3d/EngineMath.h"
#include "engine3d/EngineTypes.h"
#include "engine3d/Surface.h"

namespace stage {
class CRasterPool;
class CRasterQueue;
} // namespace stage

class CRenderContext {
public:
    CRenderContext();
    virtual ~CRenderContext();
    CRenderContext(const CRenderContext&) = delete;
    CRenderContext& operator=(const CRenderContext&) = delete;

    // Attaches the caller's pixels. Releases the depth buffer first; with null
    // pixels, a size that is not positive or a side above MAX_TARGET_SIDE
    // returns false and keeps the old target (now without a depth buffer).
    // The viewport is not touched.
    bool SetRenderTarget(uint16_t* pixels, int width, int height);
    void EnableDepthBuffer(bool on);
    // Clamped to the target: x1, y1 are the last column and row, inclusive.
    void SetViewport(unsigned x, unsigned y, unsigned w, unsigned h);
    // CLEAR_COLOR and/or CLEAR_DEPTH over the viewport; colour 0xAARRGGBB,
    // depth 0..1 (clamped).
    void Clear(unsigned flags, uint32_t packedColor, float depth);

    void LoadIdentity(int slot);
    void LoadMatrix(int slot, const Matrix4& m);
    Matrix4 GetMatrix(int slot) const;               // the identity for an unknown slot
    void MultiplyMatrix(int slot, const Matrix4& n); // slot = n * slot
    void Translate(int slot, float x, float y, float z);
    void Rotate(int slot, float degrees, float x, float y, float z);

    void SetLightRecord(unsigned index, const Light& light);
    void SetLightSpecular(unsigned index, const ColorF& c);
    void SetMaterialPower(float p);

    // The one drawing entry. vertices may be written: renormalised normals
    // replace the caller's.
    void DrawPrimitive(unsigned type, unsigned flags, void* vertices, uint16_t count);

    // Rasterization on several threads. With 1 thread (the default) every
    // draw call and clear has written its pixels when it returns. With more
    // (0: one per hardware thread, at most DEFAULT_MAX_RASTER_THREADS), on a
    // target of at least RasterMinPixels pixels, their pixel work is queued
    // instead and done on that many threads by Finish(), with the same bytes
    // as on one thread: until then the colour target and the depth buffer
    // are not to be read or written by anyone else, and the target's pixels
    // must stay allocated. Changing the target, the depth buffer or the
    // thread count, and destroying the context, finish first.
    void SetRasterThreads(unsigned threads);
    unsigned RasterThreads() const { return rasterThreads_; }
    void Finish();
    // Below this frame size the threads cost more than they save; measured
    // with bench_engine3d's BM_RasterThreads rows, one thread against all.
    static constexpr int PARALLEL_MIN_PIXELS = 1024 * 768;
    // Beyond this many the rows left to share save less than waking the
    // threads costs, and on a busy machine each more thread is one more that
    // may be held up while the frame waits for its band: on a machine of 15
    // hardware threads, 8 drew bench_frames' frames as fast as 15 when it
    // was quiet and faster when it was busy.
    static constexpr unsigned DEFAULT_MAX_RASTER_THREADS = 8;
    int RasterMinPixels = PARALLEL_MIN_PIXELS;
    // True while draw calls are queued rather than drawn.
    bool Deferring() const { return deferring_; }
    std::unique_ptr<stage::CRasterQueue> Queue; // null until first deferred

    // Colour target and its size.
    CSurface Target;
    int Width = 0, Height = 0, Count = 0;
    // Owned; Width * Height entries; null when disabled or not allocated.
    std::unique_ptr<uint16_t[]> DepthBuffer;

    // Viewport, last column and row included.
    int ViewX0 = 0, ViewY0 = 0, ViewX1 = 0, ViewY1 = 0;

    Matrix4 Matrices[MATRIX_SLOTS];

    // Derived from the projection at each draw call.
    float Near = 0, Far = 0, InvFarMinusNear = 0;

    bool NormalizeNormals = false;
    bool BlendEnabled = false;
    bool CullEnabled = true;
    int CullSide = 1;
    bool DepthBufferEnabled = false;
    bool DepthTestEnabled = true;
    bool DepthWriteEnabled = true;
    int DepthFunc = CMP_LESS;
    int DepthMode = DEPTH_PERSPECTIVE;
    bool ColorWriteEnabled = true;
    bool LightingEnabled = false;
    ColorF AmbientLight{0, 0, 0, 0};
    int FillMode = FILL_SOLID;
    int ShadeMode = SHADE_GOURAUD;
    // Pixels a line covers across (1 to MAX_LINE_WIDTH).
    int LineWidth = 1;

    Material MaterialState;

    Light Lights[MAX_LIGHTS];
    bool LightEnabled[MAX_LIGHTS] = {};
    float LightCosHalfTheta[MAX_LIGHTS] = {};
    float LightCosHalfPhi[MAX_LIGHTS] = {};
    float LightInvConeDelta[MAX_LIGHTS] = {};
    // Recomputed at each lit draw call.
    Vector3 LightObjectPosition[MAX_LIGHTS];
    Vector3 LightObjectDirection[MAX_LIGHTS];
    // Directional lights only: the specular halfway vector, the same for
    // every vertex of the draw call.
    Vector3 LightObjectHalfway[MAX_LIGHTS];
    // What the object-space lights above were made from, so that a draw
    // call under the same world matrix and lights reuses them (none enabled
    // at first: nothing to reuse or to miss).
    PreparedLight LightsPreparedFrom[MAX_LIGHTS];

    // VERTEX_CACHE_SIZE entries.
    std::unique_ptr<PipelineVertex[]> VertexCache;
    PipelineVertex ScratchA[CLIP_SCRATCH_SIZE];
    PipelineVertex ScratchB[CLIP_SCRATCH_SIZE];

    // The inverse of the world matrix is needed at every lit draw call but
    // changes only when the world matrix does; kept with the matrix it
    // belongs to.
    Matrix4 InverseWorldOf;
    Matrix4 InverseWorld;

    // Per-draw flags, set by DrawPrimitive.
    bool DepthTestActive = false;
    bool DepthWriteActive = false;
    bool ColorWriteActive = false;

private:
    // Decides, at each draw call and clear, whether its pixels are queued.
    void UpdateDeferring();

    unsigned rasterThreads_ = 1;
    bool deferring_ = false;
    std::unique_ptr<stage::CRasterPool> pool_; // made at the first Finish with work
};

#include "engine3d/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <thread>

#include "engine3d/Pipeline.h"
#include "engine3d/PixelFormat.h"
#include "engine3d/RasterQueue.h"

CRenderContext::CRenderContext() : VertexCache(new PipelineVertex[VERTEX_CACHE_SIZE])
{
    // The cone values go with the initial records too, so that a light
    // whose type is changed in place still has consistent ones.
    for (unsigned i = 0; i < MAX_LIGHTS; ++i)
        SetLightRecord(i, Light{});
}

// The caller's pixels get what was queued for them before the pool goes.
CRenderContext::~CRenderContext() { Finish(); }

void CRenderContext::SetRasterThreads(unsigned threads)
{
    Finish();
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, DEFAULT_MAX_RASTER_THREADS);
    if (threads != rasterThreads_)
        pool_.reset();
    rasterThreads_ = threads;
    deferring_ = false;
}

void CRenderContext::UpdateDeferring()
{
    const bool defer = rasterThreads_ > 1 && Target.Pixels != nullptr && Count >= RasterMinPixels;
    if (deferring_ && !defer)
        Finish(); // what is queued goes first
    deferring_ = defer;
    if (defer && !Queue) {
        Queue.reset(new (std::nothrow) stage::CRasterQueue);
        deferring_ = Queue != nullptr; // without one, drawn at once
    }
}

void CRenderContext::Finish()
{
    if (!Queue || Queue->Empty())
        return;
    if (!pool_) {
        try {
            pool_ = std::make_unique<stage::CRasterPool>(rasterThreads_);
        } catch (const std::bad_alloc&) {
            stage::CRasterPool alone(1); // no threads to start, nothing to allocate
            Queue->Execute(alone, Height);
            return;
        }
    }
    Queue->Execute(*pool_, Height);
}

namespace {

std::unique_ptr<uint16_t[]> AllocateDepth(int count)
{
    // A failed allocation leaves drawing without depth test and depth writes.
    // A new buffer starts at the farthest depth, so that drawing before the
    // first depth clear reads defined values.
    std::unique_ptr<uint16_t[]> depth(new (std::nothrow) uint16_t[static_cast<size_t>(count)]);
    if (depth)
        std::fill_n(depth.get(), count, uint16_t{65535});
    return depth;
}

bool ValidSlot(int slot) { return slot >= 0 && slot < MATRIX_SLOTS; }

} // namespace

bool CRenderContext::SetRenderTarget(uint16_t* pixels, int width, int height)
{
    Finish();
    deferring_ = false;
    DepthBuffer.reset();
    // A negative size is refused like an empty one, and so is a side above
    // MAX_TARGET_SIDE: the rasterizer's 8.8 products of coordinates must stay
    // within 32 bits.
    if (pixels == nullptr || width <= 0 || height <= 0 || width > MAX_TARGET_SIDE || height > MAX_TARGET_SIDE)
        return false;
    Target.Pixels = pixels;
    Target.Width = width;
    Target.Height = height;
    Target.Count = width * height;
    if (DepthBufferEnabled)
        DepthBuffer = AllocateDepth(Target.Count);
    Width = width;
    Height = height;
    Count = Target.Count;
    return true;
}

void CRenderContext::EnableDepthBuffer(bool on)
{
    if (on == DepthBufferEnabled)
        return;
    Finish();
    DepthBufferEnabled = on;
    if (!on)
        DepthBuffer.reset();
    else if (Target.Pixels != nullptr && Count > 0)
        DepthBuffer = AllocateDepth(Count);
}

void CRenderContext::SetViewport(unsigned x, unsigned y, unsigned w, unsigned h)
{
    const int64_t W = Width, H = Height;
    const int64_t x0 = static_cast<int64_t>(x) < W ? static_cast<int64_t>(x) : W - 1;
    const int64_t y0 = static_cast<int64_t>(y) < H ? static_cast<int64_t>(y) : H - 1;
    int64_t ww = w, hh = h;
    if (x0 + ww > W)
        ww = W - x0;
    if (y0 + hh > H)
        hh = H - y0;
    ViewX0 = static_cast<int>(x0);
    ViewY0 = static_cast<int>(y0);
    ViewX1 = static_cast<int>(x0 + ww - 1);
    ViewY1 = static_cast<int>(y0 + hh - 1);
}

void CRenderContext::Clear(unsigned flags, uint32_t packedColor, float depth)
{
    // The viewport may predate a smaller target; never step outside the buffers.
    const int x0 = std::max(ViewX0, 0), y0 = std::max(ViewY0, 0);
    const int x1 = std::min(ViewX1, Width - 1), y1 = std::min(ViewY1, Height - 1);
    if (x0 > x1 || y0 > y1)
        return;
    uint16_t* colour = nullptr;
    uint16_t colourValue = 0, depthValue = 0;
    uint16_t* depthTarget = nullptr;
    if (ColorWriteEnabled && Target.Pixels != nullptr && (flags & CLEAR_COLOR)) {
        colour = Target.Pixels;
        colourValue =
            px::Pack565(px::PackedRed(packedColor), px::PackedGreen(packedColor), px::PackedBlue(packedColor));
    }
    if (DepthWriteEnabled && DepthBuffer && (flags & CLEAR_DEPTH)) {
        float d = depth;
        if (d < 0.0f)
            d = 0.0f;
        if (d > 1.0f)
            d = 1.0f;
        if (d != d) // NaN: farthest, as an unset depth
            d = 1.0f;
        depthTarget = DepthBuffer.get();
        depthValue = static_cast<uint16_t>(d * 65535.0f);
    }
    if (colour == nullptr && depthTarget == nullptr)
        return;
    UpdateDeferring();
    if (deferring_) {
        if (Queue->AddClear(colour, colourValue, depthTarget, depthValue, Width, x0, y0, x1, y1))
            return;
        Finish(); // no room to queue it: what came before goes first
    }
    if (colour != nullptr)
        stage::FillRect(colour, Width, x0, y0, x1, y1, colourValue);
    if (depthTarget != nullptr)
        stage::FillRect(depthTarget, Width, x0, y0, x1, y1, depthValue);
}

void CRenderContext::LoadIdentity(int slot)
{
    if (ValidSlot(slot))
        Matrices[slot] = Matrix4::Identity();
}

void CRenderContext::LoadMatrix(int slot, const Matrix4& m)
{
    if (ValidSlot(slot))
        Matrices[slot] = m;
}

Matrix4 CRenderContext::GetMatrix(int slot) const { return ValidSlot(slot) ? Matrices[slot] : Matrix4::Identity(); }

void CRenderContext::MultiplyMatrix(int slot, const Matrix4& n)
{
    if (ValidSlot(slot))
        ApplyToSlot(Matrices[slot], n);
}

void CRenderContext::Translate(int slot, float x, float y, float z)
{
    MultiplyMatrix(slot, Matrix4::Translation(x, y, z));
}

void CRenderContext::Rotate(int slot, float degrees, float x, float y, float z)
{
    MultiplyMatrix(slot, Matrix4::Rotation(degrees, x, y, z));
}

void CRenderContext::SetLightRecord(unsigned index, const Light& light)
{
    if (index >= MAX_LIGHTS)
        return;
    Lights[index] = light;
    const float ct = static_cast<float>(std::cos(static_cast<double>(light.Theta * 0.5f)));
    const float cp = static_cast<float>(std::cos(static_cast<double>(light.Phi * 0.5f)));
    LightCosHalfTheta[index] = ct;
    LightCosHalfPhi[index] = cp;
    LightInvConeDelta[index] = ct != cp ? 1.0f / (ct - cp) : 1.0f;
}

void CRenderContext::SetLightSpecular(unsigned index, const ColorF& c)
{
    if (index < MAX_LIGHTS)
        Lights[index].Specular = c;
}

void CRenderContext::SetMaterialPower(float p) { MaterialState.Power = p; }

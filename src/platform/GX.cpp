// The direct display on the desktop: display memory of our own, shown in the
// window it was opened for. See GX.h.
#include "platform/GX.h"

#include "engine3d/PixelFormat.h"
#include "platform/PlatformInternal.h"

#include <algorithm>
#include <vector>

namespace {

// A frame one border wider than the client on each side, placed the
// handheld's way ((caption + 2·edge − border) rows down, one border left),
// then lands with its centre on the client's centre.
constexpr int kBorderWidth = 1;
constexpr int kBorderHeight = 1;
constexpr int kCaptionHeight = 0;
constexpr int kEdgeHeight = 0;

struct DirectDisplay {
    bool open = false;
    bool drawing = false;
    bool inputOpen = false;
    int deviceDepth = 16;
    uint64_t windowSerial = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 2;
    Rect viewport{0, 0, 1 << 16, 1 << 16};
    std::vector<uint8_t> memory;
};

DirectDisplay& TheDisplay()
{
    static DirectDisplay display;
    return display;
}

} // namespace

int GXGetSystemMetric(GXMetric metric)
{
    switch (metric) {
    case GX_METRIC_BORDER_WIDTH:
        return kBorderWidth;
    case GX_METRIC_BORDER_HEIGHT:
        return kBorderHeight;
    case GX_METRIC_CAPTION_HEIGHT:
        return kCaptionHeight;
    case GX_METRIC_EDGE_HEIGHT:
        return kEdgeHeight;
    }
    return 0;
}

void GXSetDeviceDepth(int bitsPerPixel)
{
    if (bitsPerPixel == 16 || bitsPerPixel == 32)
        TheDisplay().deviceDepth = bitsPerPixel;
}

int GXOpenDisplay(CWindow* window, unsigned flags)
{
    DirectDisplay& d = TheDisplay();
    if (window == nullptr || window->Impl() == nullptr || !window->IsCreated())
        return 0;
    Rect client = window->GetClientRect();
    if (client.IsEmpty())
        return 0;
    d.drawing = false;
    d.windowSerial = window->Impl()->serial;
    // Display pixels are the window's device pixels.
    const int scale = window->DeviceScale();
    d.width = client.Width() * scale;
    d.height = client.Height() * scale;
    (void)flags;
    d.bytesPerPixel = d.deviceDepth / 8;
    // DirectDisplay memory starts out white, as the view's background is.
    const size_t pixels = static_cast<size_t>(d.width) * static_cast<size_t>(d.height);
    d.memory.assign(pixels * static_cast<size_t>(d.bytesPerPixel), 0xFF);
    d.open = true;
    return 1;
}

int GXCloseDisplay()
{
    DirectDisplay& d = TheDisplay();
    d.open = false;
    d.drawing = false;
    d.windowSerial = 0;
    d.memory.clear();
    d.memory.shrink_to_fit();
    return 1;
}

int GXOpenInput()
{
    TheDisplay().inputOpen = true;
    return 1;
}

int GXCloseInput()
{
    TheDisplay().inputOpen = false;
    return 1;
}

bool GXIsInputOpen() { return TheDisplay().inputOpen; }

GXDisplayProperties GXGetDisplayProperties()
{
    const DirectDisplay& d = TheDisplay();
    GXDisplayProperties p;
    if (!d.open)
        return p;
    p.cxWidth = static_cast<uint32_t>(d.width);
    p.cyHeight = static_cast<uint32_t>(d.height);
    p.cbxPitch = d.bytesPerPixel;
    p.cbyPitch = d.width * d.bytesPerPixel;
    p.cBPP = d.bytesPerPixel * 8;
    p.ffFormat = GX_FORMAT_DIRECT | (d.bytesPerPixel == 2 ? GX_FORMAT_DIRECT_565 : GX_FORMAT_DIRECT_888);
    return p;
}

int GXSetViewport(unsigned x, unsigned y, unsigned width, unsigned height)
{
    // Kept in display pixels and clipped to the display when it is shown, so
    // a viewport may be set before the display opens.
    constexpr unsigned kLimit = 1u << 16;
    const unsigned left = std::min(x, kLimit), top = std::min(y, kLimit);
    const unsigned right = std::min(left + std::min(width, kLimit), kLimit);
    const unsigned bottom = std::min(top + std::min(height, kLimit), kLimit);
    TheDisplay().viewport =
        Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
    return 1;
}

void* GXBeginDraw()
{
    DirectDisplay& d = TheDisplay();
    if (!d.open || d.drawing || d.memory.empty())
        return nullptr;
    d.drawing = true;
    return d.memory.data();
}

int GXEndDraw()
{
    DirectDisplay& d = TheDisplay();
    if (!d.open || !d.drawing)
        return 0;
    d.drawing = false;
    WindowImpl* w = WindowImpl::FromSerial(d.windowSerial);
    if (w == nullptr || !w->Drawn())
        return 0;
    QImage& image = w->image;
    Rect shown =
        d.viewport.Intersect(Rect{0, 0, d.width, d.height}).Intersect(Rect{0, 0, image.width(), image.height()});
    if (shown.IsEmpty())
        return 1;
    for (int y = shown.top; y < shown.bottom; ++y) {
        auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y));
        const uint8_t* row = d.memory.data() + static_cast<size_t>(y) * d.width * d.bytesPerPixel;
        if (d.bytesPerPixel == 2) {
            const auto* src = reinterpret_cast<const uint16_t*>(row);
            for (int x = shown.left; x < shown.right; ++x)
                dst[x] = px::ImagePixelFrom565(src[x]);
        } else {
            const auto* src = reinterpret_cast<const uint32_t*>(row);
            for (int x = shown.left; x < shown.right; ++x)
                dst[x] = 0xFF000000u | (src[x] & 0x00FFFFFFu);
        }
    }
    w->ShowImage();
    return 1;
}

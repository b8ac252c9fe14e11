// Direct display: the 3D view writes whole frames of 16-bit 5-6-5 pixels
// straight into display memory between GXBeginDraw and GXEndDraw.
//
// On the desktop there is no display memory to write into, so this layer
// keeps its own: a 5-6-5 surface the size of the client area of the window
// given to GXOpenDisplay in its device pixels (see CWindow::DeviceScale), its
// pixel (0, 0) at the client's top-left corner.
// GXEndDraw shows what was written there in that window (within the
// viewport set by GXSetViewport), as the handheld's display shows its memory
// at once. The display's metrics below are chosen so that a frame placed the
// handheld's way, one border wider than the client area on every side,
// lands with its centre on the centre of the client area; whatever falls
// outside the display is the caller's to clip.
//
// One display per process, like the handheld's: opening it for a window
// while it is open for another moves it there.
#pragma once

#include <cstdint>

class CWindow;

// Format flags of GXDisplayProperties::ffFormat.
enum GXFormatFlags : uint32_t {
    GX_FORMAT_DIRECT = 0x0020,     // pixels are colours, not palette indices
    GX_FORMAT_DIRECT_565 = 0x0080, // 5-6-5: red 11-15, green 5-10, blue 0-4
    GX_FORMAT_DIRECT_888 = 0x0200, // 0x00RRGGBB in 32 bits
};

struct GXDisplayProperties {
    uint32_t cxWidth = 0;  // pixels per row
    uint32_t cyHeight = 0; // rows
    int32_t cbxPitch = 0;  // bytes from one pixel to the next in a row
    int32_t cbyPitch = 0;  // bytes from one row to the next
    int32_t cBPP = 0;      // bits per pixel
    uint32_t ffFormat = 0; // GXFormatFlags
};

// The pixel depth of the device's display: 16 (5-6-5, as the handheld's)
// or 32 (0x00RRGGBB); other values are ignored. It takes effect at the next
// GXOpenDisplay, as if the program ran on another device.
void GXSetDeviceDepth(int bitsPerPixel);

// The system metrics that place a frame on the display (pixels).
enum GXMetric : int {
    GX_METRIC_BORDER_WIDTH,   // window border, horizontal
    GX_METRIC_BORDER_HEIGHT,  // window border, vertical
    GX_METRIC_CAPTION_HEIGHT, // caption bar above the display's first row
    GX_METRIC_EDGE_HEIGHT,    // 3D window edge
};
int GXGetSystemMetric(GXMetric metric);

// Opens the display for window (nonzero on success; 0 when window is null
// or has no client area). flags: none are defined; pass 0.
int GXOpenDisplay(CWindow* window, unsigned flags);
// Closes it (harmless when closed). Returns nonzero.
int GXCloseDisplay();
// Input for the display's window. The handheld hands its hardware keys to
// such a window; on the desktop every key already reaches the focused
// window, so only the open state is kept (and reported).
int GXOpenInput();
int GXCloseInput();
bool GXIsInputOpen();
// Properties of the open display; all zero when it is closed.
GXDisplayProperties GXGetDisplayProperties();
// The part of the display that GXEndDraw shows (display pixels, clipped to
// the display); the whole display until it is set. Nonzero on success.
int GXSetViewport(unsigned x, unsigned y, unsigned width, unsigned height);
// Display memory (cyHeight rows of cbyPitch bytes) until GXEndDraw, or null
// when the display is closed or already being drawn.
void* GXBeginDraw();
// Shows the display memory in the window. Nonzero on success.
int GXEndDraw();

#include "view3d/Plot3DWnd.h"

#include "curves/Curve.h"
#include "curves/CurveHost.h"
#include "curves/SurfaceSampling.h"
#include "engine3d/PixelFormat.h"
#include "engine3d/Scene3D.h"
#include "platform/DeviceContext.h"
#include "platform/Keys.h"
#include "platform/PlatformServices.h"
#include "plot2d/CurveDrawing.h"
#include "view3d/Plot3DHost.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float kFieldOfView = 0.17453294f; // 10 degrees
constexpr float kNear = 0.1f;
constexpr float kFar = 2000.0f;
constexpr int kReopenAfterSetup = 4;

// A step field as the view caches it: |step|, 0 as 1.0.
double CachedStep(double step) { return step == 0.0 ? 1.0 : std::fabs(step); }

} // namespace

CPlot3DWnd::CPlot3DWnd(IPlot3DHost* host) : host_(host), scene_(new (std::nothrow) CScene3D), sink_(scene_.get())
{
    if (scene_) {
        ConfigureViewScene(*scene_);
        // Large frames are rasterized on every core; RenderFrame finishes them.
        scene_->Context().SetRasterThreads(0);
    }
    // The frame is rendered in the screen's own pixels.
    SetDrawnAtDeviceResolution(true);
}

CPlot3DWnd::~CPlot3DWnd()
{
    frameBuffer_.reset();
    scene_.reset();
    GXCloseDisplay();
    GXCloseInput();
}

void CPlot3DWnd::SetViewRotation(float aboutZ, float aboutY, float aboutX)
{
    view_.rotZ = aboutZ;
    view_.rotY = aboutY;
    view_.rotX = aboutX;
}

void CPlot3DWnd::SetViewOffsets(float x, float y, float z)
{
    view_.offsetX = x;
    view_.offsetY = y;
    view_.offsetZ = z;
}

void CPlot3DWnd::SetupDisplay()
{
    Rect rc = GetClientRect();
    clientWidth_ = rc.Width();
    clientHeight_ = rc.Height();
    if (!scene_)
        return;

    suspended_ = true;
    // The frame has the client's device pixels, one border more on every
    // side; the field of view and the aspect stay those of the client.
    bufferScale_ = DeviceScale();
    bufferWidth_ = std::max(clientWidth_, 0) * bufferScale_ + 2 * GXGetSystemMetric(GX_METRIC_BORDER_WIDTH);
    bufferHeight_ = std::max(clientHeight_, 0) * bufferScale_ + 2 * GXGetSystemMetric(GX_METRIC_BORDER_HEIGHT);
    frameBuffer_.reset();
    frameBuffer_.reset(new (std::nothrow)
                           uint16_t[static_cast<size_t>(bufferWidth_) * static_cast<size_t>(bufferHeight_)]);
    if (!frameBuffer_) {
        bufferWidth_ = bufferHeight_ = 0;
    } else {
        std::fill_n(frameBuffer_.get(), static_cast<size_t>(bufferWidth_) * static_cast<size_t>(bufferHeight_),
                    uint16_t{0xFFFF});
    }

    CRenderContext& context = scene_->Context();
    context.SetRenderTarget(frameBuffer_.get(), bufferWidth_, bufferHeight_);
    // A line one pixel wide on the handheld is as wide as the display scale,
    // as the 2D view's pens are.
    context.LineWidth = bufferScale_;
    GXSetViewport(0, 0, static_cast<unsigned>(bufferWidth_), static_cast<unsigned>(bufferHeight_));
    context.SetViewport(0, 0, static_cast<unsigned>(bufferWidth_), static_cast<unsigned>(bufferHeight_));
    if (clientHeight_ > 0)
        scene_->SetPerspective(kFieldOfView, static_cast<float>(clientWidth_) / static_cast<float>(clientHeight_),
                               kNear, kFar);

    GXCloseDisplay();
    GXCloseInput();
    if (GXOpenDisplay(this, 0)) {
        GXOpenInput();
        displayProperties_ = GXGetDisplayProperties();
    }

    suspended_ = false;
    reopenCount_ = kReopenAfterSetup;
}

void CPlot3DWnd::OnPaint(CDeviceContext& dc)
{
    uint32_t t0 = GetTickCountMs();
    AbortDrawing = false;
    if (!suspended_ && DeviceScale() != bufferScale_)
        SetupDisplay(); // the display scale changed under the view
    if (suspended_) {
        dc.FillSolidRect(GetClientRect(), RGB(255, 255, 255));
        return;
    }
    RenderFrame();
    PresentFrame();
    frameRate_.Record(static_cast<int32_t>(GetTickCountMs() - t0));
    if (readoutShown_)
        DrawReadout(dc);
}

void CPlot3DWnd::DrawReadout(CDeviceContext& dc)
{
    char text[32];
    if (!frameRate_.Format(text, sizeof text))
        return;
    CFont font("Arial", 10, 200);
    CFont oldFont = dc.SelectFont(font);
    int oldMode = dc.SetBkMode(BK_TRANSPARENT);
    COLORREF oldColour = dc.SetTextColor(RGB(10, 10, 10));
    Rect r;
    dc.DrawText(text, r, TEXT_CALC_RECT | TEXT_LEFT);
    dc.DrawText(text, r, TEXT_LEFT);
    dc.SelectFont(oldFont);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}

bool CPlot3DWnd::OnEraseBackground(CDeviceContext&) { return true; }

void CPlot3DWnd::RenderFrame()
{
    if (!scene_)
        return;
    CScene3D& s = *scene_;
    s.SaveMatrices(false);
    s.SetClearColor(ColorF{1.0f, 1.0f, 1.0f, 1.0f});
    s.ClearFrame(true, true);
    s.EnableBlending(true);

    s.TranslateWorld(view_.offsetX, view_.offsetY, view_.offsetZ);
    s.RotateWorld(view_.rotX, 1.0f, 0.0f, 0.0f);
    s.RotateWorld(view_.rotY, 0.0f, 1.0f, 0.0f);
    s.RotateWorld(view_.rotZ, 0.0f, 0.0f, 1.0f);

    CurveBoundsValues b;
    if (host_ != nullptr)
        b = host_->Bounds();
    bounds_.xMin = b.XMin;
    bounds_.xMax = b.XMax;
    bounds_.xPas = CachedStep(b.XPas);
    bounds_.yMin = b.YMin;
    bounds_.yMax = b.YMax;
    bounds_.yPas = CachedStep(b.YPas);

    if (showGrid_ || showAxes_)
        DrawGridAndAxes3D(sink_, bounds_, showGrid_, showAxes_);
    DrawAllCurves3D();
    if (host_ != nullptr)
        host_->CurvesDrawn();

    s.RestoreMatrices(false);
    s.Context().Finish();
    AbortDrawing = false;
}

void CPlot3DWnd::DrawAllCurves3D()
{
    if (AbortDrawing || host_ == nullptr)
        return;
    const int count = host_->CurveCount();
    for (int i = 1; i <= count && !AbortDrawing; ++i) {
        CCurve* curve = host_->CurveAt(i);
        if (curve == nullptr || !curve->HasCode())
            continue;
        if (curve->Kind & KIND_SURFACE_MASK)
            DrawCurve3D(*curve, sink_);
        else
            DrawCurve(*curve, sink_);
    }
    CCurve* current = host_->CurrentCurve();
    if (current == nullptr)
        return;
    if (host_->DerivativeTraceOn() && current->DerivativeCurve != nullptr && current->DerivativeCurve->HasCode() &&
        !AbortDrawing)
        DrawCurve(*current->DerivativeCurve, sink_);
    if (host_->AreaTraceOn() && current->IntegralCurve != nullptr && current->IntegralCurve->HasCode() && !AbortDrawing)
        DrawCurve(*current->IntegralCurve, sink_);
}

void CPlot3DWnd::PresentFrame()
{
    if (reopenCount_ > 0) {
        GXCloseDisplay();
        if (GXOpenDisplay(this, 0))
            // The display may have changed size since it was last opened; the
            // copy below must use the pitch and size of the memory it gets.
            displayProperties_ = GXGetDisplayProperties();
        --reopenCount_;
    }
    if (!frameBuffer_ || bufferWidth_ <= 0 || bufferHeight_ <= 0)
        return;
    const GXDisplayProperties& dp = displayProperties_;
    const bool is16 = dp.cBPP == 16;
    const bool is32 = dp.cBPP == 32;
    if (!is16 && !is32)
        return;
    auto* memory = static_cast<uint8_t*>(GXBeginDraw());
    if (memory == nullptr)
        return;

    // The frame's first pixel goes where the system metrics put it: one
    // border left of the client's first column and the caption and edges
    // below the display's first row, less one border. Rows and columns that
    // fall outside the display memory are left out, so the copy never
    // writes outside it whatever the metrics and sizes.
    const int row0 = GXGetSystemMetric(GX_METRIC_CAPTION_HEIGHT) + 2 * GXGetSystemMetric(GX_METRIC_EDGE_HEIGHT) -
                     GXGetSystemMetric(GX_METRIC_BORDER_HEIGHT);
    const int col0 = -GXGetSystemMetric(GX_METRIC_BORDER_WIDTH);
    const int displayWidth = static_cast<int>(dp.cxWidth);
    const int displayHeight = static_cast<int>(dp.cyHeight);
    const int bytesPerPixel = is16 ? 2 : 4;
    const int firstColumn = std::max(0, -col0);
    const int lastColumn = std::min(bufferWidth_, displayWidth - col0); // excluded
    if (dp.cbxPitch == bytesPerPixel && dp.cbyPitch >= displayWidth * bytesPerPixel && lastColumn > firstColumn) {
        for (int y = 0; y < bufferHeight_; ++y) {
            const int row = row0 + y;
            if (row < 0 || row >= displayHeight)
                continue;
            const uint16_t* src = frameBuffer_.get() + static_cast<size_t>(y) * bufferWidth_;
            uint8_t* dst = memory + static_cast<size_t>(row) * dp.cbyPitch;
            if (is16) {
                auto* d = reinterpret_cast<uint16_t*>(dst) + (col0 + firstColumn);
                std::copy(src + firstColumn, src + lastColumn, d);
            } else {
                // A 32-bit display takes each pixel widened to 0x00RRGGBB.
                auto* d = reinterpret_cast<uint32_t*>(dst) + (col0 + firstColumn);
                for (int x = firstColumn; x < lastColumn; ++x) {
                    uint16_t p = src[x];
                    *d++ = px::PackArgb(0, px::Red565(p), px::Green565(p), px::Blue565(p));
                }
            }
        }
    }
    GXEndDraw();
}

void CPlot3DWnd::AnchorDrag(int x, int y)
{
    anchor_ = Point{x, y};
    saved_ = view_;
}

int CPlot3DWnd::DragModeNow() const
{
    if (IsKeyDown(KEY_SHIFT))
        return PLOT3D_ZOOM;
    if (IsKeyDown(KEY_CONTROL))
        return PLOT3D_PAN;
    return mouseMode_;
}

void CPlot3DWnd::OnPenDown(Point p, unsigned flags)
{
    lastPen_ = p;
    SetCapture();
    // A click or a drag makes the view the keyboard's target, so its keys
    // (F2, Shift, Ctrl) reach it.
    SetFocus();
    penDown_ = true;
    AnchorDrag(p.x, p.y);
    dragMode_ = DragModeNow();
    CWindow::OnPenDown(p, flags);
}

void CPlot3DWnd::OnPenUp(Point p, unsigned flags)
{
    lastPen_ = p;
    ReleaseCapture();
    penDown_ = false;
    CWindow::OnPenUp(p, flags);
}

void CPlot3DWnd::OnPenMove(Point p, unsigned flags)
{
    if (!(flags & PEN_FLAG_LEFT) || !penDown_) {
        lastPen_ = p;
        CWindow::OnPenMove(p, flags);
        return;
    }
    // The modifiers may change with no key event reaching the view (the
    // move itself says Shift is down): a drag whose mode changes carries on
    // from the view as it is, from where the pen was last.
    const int mode = DragModeNow();
    if (mode != dragMode_) {
        AnchorDrag(lastPen_.x, lastPen_.y);
        dragMode_ = mode;
    }
    lastPen_ = p;
    const int dx = p.x - anchor_.x;
    const int dy = p.y - anchor_.y;
    const float fdx = static_cast<float>(dx);
    const float fdy = static_cast<float>(dy);
    switch (mode) {
    case PLOT3D_ROTATE:
        if (dx != 0)
            view_.rotY = saved_.rotY + fdx * kRotatePerPixel;
        if (dy != 0)
            view_.rotX = saved_.rotX + fdy * kRotatePerPixel;
        break;
    case PLOT3D_ZOOM:
        if (dx != 0)
            view_.offsetZ = fdx * kZoomPerPixel + saved_.offsetZ;
        break;
    case PLOT3D_PAN:
        if (dx != 0)
            view_.offsetX = fdx * kPanPerPixel + saved_.offsetX;
        if (dy != 0)
            view_.offsetY = saved_.offsetY - fdy * kPanPerPixel;
        break;
    default:
        break;
    }
    Invalidate(false);
}

void CPlot3DWnd::OnWheel(Point p, int delta, unsigned flags)
{
    view_.offsetZ += static_cast<float>(delta) / 120.0f * kWheelPixels * kZoomPerPixel;
    // A drag under way carries on from the new distance.
    if (penDown_)
        AnchorDrag(lastPen_.x, lastPen_.y);
    Invalidate(false);
    CWindow::OnWheel(p, delta, flags);
}

void CPlot3DWnd::OnKeyDown(int virtualKey, bool repeat, unsigned flags)
{
    if (virtualKey == KEY_APP2) {
        if (host_ != nullptr)
            host_->CycleMouseMode();
    } else {
        // Ctrl or Shift pressed during a drag continues from the view as it
        // is now instead of jumping by the distance already dragged. The
        // pen's last position over the view is the cursor: pen moves arrive
        // with and without the button, and all of them while captured.
        AnchorDrag(lastPen_.x, lastPen_.y);
    }
    CWindow::OnKeyDown(virtualKey, repeat, flags);
}

void CPlot3DWnd::OnKillFocus()
{
    CWindow::OnKillFocus();
    // The display is given up when the focus leaves the program's window,
    // not when it moves to a field beside the view.
    CWindow* now = GetFocus();
    if (now == nullptr || now->GetTopLevel() != GetTopLevel())
        suspended_ = true;
}

void CPlot3DWnd::OnSetFocus()
{
    CWindow::OnSetFocus();
    // Coming back to the program gives the view its display again; on a
    // desktop no layout follows the return that would set it up.
    if (suspended_ && scene_) {
        SetupDisplay();
        Invalidate(false);
    }
}

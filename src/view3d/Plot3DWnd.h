#pragma once
// CPlot3DWnd: the 3D view. Every paint renders the whole scene in software
// into the view's own 16-bit frame buffer, hands the frame to the direct
// display, and writes the frame-rate readout over it. The stylus turns,
// moves or zooms the world according to the mouse mode; Ctrl and Shift
// switch to pan and zoom while they are held.
#include "platform/GX.h"
#include "platform/Window.h"
#include "view3d/FrameRate.h"
#include "view3d/Grid3D.h"
#include "view3d/SceneGeometry.h"

#include <cstdint>
#include <memory>

class CScene3D;
class IPlot3DHost;

// Mouse modes of the 3D view.
enum EPlot3DMouseMode : int {
    PLOT3D_ROTATE = 1,
    PLOT3D_PAN = 2,
    PLOT3D_ZOOM = 4,
};

// The six view values: angles in degrees, offsets in world units.
struct Plot3DViewValues {
    float rotZ = 0.0f, rotY = 0.0f, rotX = 0.0f;
    float offsetX = 0.0f, offsetY = 0.0f, offsetZ = 35.0f;
};

class CPlot3DWnd : public CWindow {
public:
    // Degrees per pixel of a rotation drag, units per pixel of a pan and of
    // a zoom drag.
    static constexpr float kRotatePerPixel = 1.0f;
    static constexpr float kPanPerPixel = 0.05f;
    static constexpr float kZoomPerPixel = -0.4f;

    explicit CPlot3DWnd(IPlot3DHost* host = nullptr);
    ~CPlot3DWnd() override;

    void SetHost(IPlot3DHost* host) { host_ = host; }

    // Sizes the frame buffer to the client area (plus the border on every
    // side), aims the engine at it and reopens the direct display. The main
    // dialog calls it every time it lays the view out.
    void SetupDisplay();

    // One frame into the frame buffer; then onto the display.
    void RenderFrame();
    void DrawAllCurves3D();
    void PresentFrame();

    // Starts a drag at (x, y) from the present view values.
    void AnchorDrag(int x, int y);

    void SetMouseMode(int mode) { mouseMode_ = static_cast<uint8_t>(mode); }
    int MouseMode() const { return mouseMode_; }
    void SetGridAndAxes(bool grid, bool axes)
    {
        showGrid_ = grid;
        showAxes_ = axes;
    }
    bool ShowGrid() const { return showGrid_; }
    bool ShowAxes() const { return showAxes_; }

    // The view values; the scripts' Rotate and Translate and the documents
    // set them.
    const Plot3DViewValues& View() const { return view_; }
    void SetView(const Plot3DViewValues& v) { view_ = v; }
    void SetViewRotation(float aboutZ, float aboutY, float aboutX);
    void SetViewOffsets(float x, float y, float z);

    // Where curve and reference geometry goes.
    ICurve3DSink& Sink() { return sink_; }
    CScene3D* Scene() { return scene_.get(); }

    const uint16_t* FrameBuffer() const { return frameBuffer_.get(); }
    int BufferWidth() const { return bufferWidth_; }
    int BufferHeight() const { return bufferHeight_; }
    bool Suspended() const { return suspended_; }
    int ReopenCount() const { return reopenCount_; }
    const CFrameRate& FrameRate() const { return frameRate_; }
    // The frame-rate readout over the frame; off for exported pictures, which
    // must come out the same for the same input however long a frame takes.
    void SetReadoutShown(bool shown) { readoutShown_ = shown; }
    bool ReadoutShown() const { return readoutShown_; }
    const GXDisplayProperties& DisplayProperties() const { return displayProperties_; }

    void OnPaint(CDeviceContext& dc) override;
    bool OnEraseBackground(CDeviceContext& dc) override;
    void OnPenDown(Point p, unsigned flags) override;
    void OnPenMove(Point p, unsigned flags) override;
    void OnPenUp(Point p, unsigned flags) override;
    // The wheel moves the view nearer (turned away from the user) or
    // farther: a notch as a zoom drag of kWheelPixels to the right.
    void OnWheel(Point p, int delta, unsigned flags) override;
    static constexpr float kWheelPixels = 12.0f;
    void OnKeyDown(int virtualKey, bool repeat, unsigned flags) override;
    void OnSetFocus() override;
    void OnKillFocus() override;

private:
    void DrawReadout(CDeviceContext& dc);
    // The drag's mode with the modifiers held now.
    int DragModeNow() const;

    IPlot3DHost* host_;
    std::unique_ptr<CScene3D> scene_;
    std::unique_ptr<uint16_t[]> frameBuffer_;
    CSceneGeometry sink_;
    int clientWidth_ = 0, clientHeight_ = 0;
    int bufferWidth_ = 0, bufferHeight_ = 0;
    int bufferScale_ = 1; // device pixels per logical pixel of the frame
    bool penDown_ = false;
    int dragMode_ = PLOT3D_ROTATE;
    Grid3DBounds bounds_;
    bool suspended_ = false;
    uint8_t mouseMode_ = PLOT3D_ROTATE;
    bool showGrid_ = true, showAxes_ = true;
    int reopenCount_ = 1;
    CFrameRate frameRate_;
    bool readoutShown_ = true;
    GXDisplayProperties displayProperties_;
    Plot3DViewValues view_;
    Plot3DViewValues saved_;
    Point anchor_;
    Point lastPen_;
};

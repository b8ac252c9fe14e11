#pragma once
// How a curve reaches what lies above it.
//
// A curve is pure computation: it runs its script and keeps its numbers. The
// few things a script or a drawing asks of the program around it (the Bounds
// fields and family box of the main dialog, the views, the 2D background flag,
// the 3D camera, the main window's timers and the curve list that gives timer
// identifiers) go through ICurveHost, which the main dialog implements. The
// pen of a 2D drawing goes through ICurveDC, which the 2D drawing code hands
// to the curve as its TargetDC. The 3D material of a drawing in progress goes
// through ICurve3DSink (Curve3DSink.h), which the 3D drawing code hands to the
// curve as its Target3D: the colour host functions call its SetMaterialColor.
//
// There is one host per process, like the GlobalTable of script globals: the
// main dialog installs itself with SetCurveHost when it starts and removes
// itself (SetCurveHost(nullptr)) before it goes. Without a host every curve
// still compiles and runs; the host functions that need a window then do
// nothing, and the evaluations that read the Bounds use the curve's own copy
// (CurveBounds).

#include <cstdint>

#include "engine3d/PixelFormat.h"

class CCurve;

// RGB colour: red in bits 0-7, green in 8-15, blue in 16-23.
using CurveColour = std::uint32_t;

constexpr CurveColour CurveRGB(int r, int g, int b) { return px::PackRgb(r, g, b); }
constexpr int CurveRed(CurveColour c) { return px::RgbRed(c); }
constexpr int CurveGreen(CurveColour c) { return px::RgbGreen(c); }
constexpr int CurveBlue(CurveColour c) { return px::RgbBlue(c); }

// A rectangle in pixels; right and bottom are excluded.
struct CurveRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The nine Bounds as the main dialog's number fields hold them right now.
struct CurveBoundsValues {
    double XMin = -5.0, XMax = 5.0, XPas = 1.0;
    double YMin = -5.0, YMax = 5.0, YPas = 1.0;
    double MMin = 0.0, MMax = 1.0, MPas = 1.0;
};

// The two views of the main dialog.
enum ECurveView : int {
    VIEW_2D = 0,
    VIEW_3D = 1,
};

class ICurveHost {
public:
    virtual ~ICurveHost() = default;

    // Main dialog ------------------------------------------------------------

    // The values of the nine Bounds fields, read at the moment of the call.
    virtual CurveBoundsValues Bounds() const = 0;
    // The family check box (control 1010): families over m are drawn.
    virtual bool FamilyChecked() const = 0;

    // Views ------------------------------------------------------------------

    // False before the main window is made and after it is gone; the timer
    // tick repaints nothing then.
    virtual bool HasMainWindow() const = 0;
    // Client rectangle of a view, in its own pixels (left and top are 0).
    virtual CurveRect ViewClientRect(ECurveView view) const = 0;
    // The view is the one shown at present.
    virtual bool ViewShown(ECurveView view) const = 0;
    // Ask the view to repaint (invalidate with erase); the paint comes later
    // as a message, never inside this call.
    virtual void InvalidateView(ECurveView view) = 0;

    // The 2D view's background-fill flag: false stops the 2D paint from
    // filling its background white, so successive drawings accumulate.
    virtual void SetBackgroundFill(bool fill) = 0;

    // The 3D view's rotation angles in degrees: about z, about y, about x.
    virtual void SetViewRotation(float aboutZ, float aboutY, float aboutX) = 0;
    // The 3D view's offsets x and y and its distance z.
    virtual void SetViewOffsets(float x, float y, float z) = 0;

    // Main window timers -----------------------------------------------------

    // Start (or restart) the main window's timer with this identifier. Its
    // ticks arrive later as messages; the main dialog then calls
    // OnScriptTimer on the curve at position id of the curve list.
    virtual void StartTimer(int id, int intervalMs) = 0;
    // Stop the main window's timer with this identifier (none is harmless).
    virtual void StopTimer(int id) = 0;

    // Curve list -------------------------------------------------------------

    // Number of curves in the list; positions run from 1 to this count.
    virtual int CurveCount() const = 0;
    // The curve at a 1-based position, or nullptr outside 1..CurveCount().
    virtual CCurve* CurveAt(int position) const = 0;

    // Clock ------------------------------------------------------------------

    // Milliseconds on the clock the timers above tick on, wrapping at 32
    // bits ("GetTime"). By default the machine's steady clock.
    virtual uint32_t TimerClockMs() const;
};

// Milliseconds of the machine's steady clock, wrapping at 32 bits.
uint32_t SteadyClockMs();

// The device context of a 2D drawing in progress, as far as a curve's script
// touches it. The 2D drawing code implements it over its own device context.
class ICurveDC {
public:
    virtual ~ICurveDC() = default;
    // Make a solid pen of width 1 in this colour the context's pen for the
    // rest of the drawing in progress. The context keeps the pen alive while
    // it is selected.
    virtual void SelectSolidPen(CurveColour colour) = 0;
};

// The process-wide host (nullptr when there is none).
ICurveHost* CurveHost();
void SetCurveHost(ICurveHost* host);

// The process-wide flag that interrupts drawing: StopAllScripts raises it,
// the paints and LayoutControls clear it, and every drawing and sampling loop
// tests it. It lives here, the lowest layer that draws, so that the 2D view,
// the 3D view, the surface sampling and the shell share one flag.
extern bool AbortDrawing;

#pragma once
// CCurve: one curve of the document. A script machine plus the numbers the
// drawing code hands to the script and reads back (its built-in variables),
// the curve's colours and 3D display flags, its script timer, and two
// optional companion curves (its derivative and its integral).
//
// A curve's kind is never declared: DetectKind infers it from which built-in
// variables the script assigns ("=") and which it only uses.
//
// Evaluating a curve, the protocol every consumer follows:
//   1. BeginSeries(): clears the Integral sums, finds "[body]" and runs
//      "[begin]" once (a missing one is harmless).
//   2. For each point: set the inputs (x, or t, @, u, v, m by kind, and
//      ScaleX/ScaleY for "Derivate" and "Integral"), call EvaluatePoint(),
//      which runs "[body]" when the script has one and the whole program
//      otherwise, then read the outputs (y, or x, r, @, z, Fractal, colours).
//   Values come back as computed: infinities and NaN are not filtered.
// The 2D drawing runs "[Begin]" itself and "[End]" after its points; the
// evaluations here follow the protocol above.

#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "curves/Curve3DSink.h"
#include "curves/CurveHost.h"
#include "script/ScriptMachine.h"

// Kind flags, from DetectKind.
enum : int {
    KIND_Y = 0x1,                  // y is assigned
    KIND_R = 0x2,                  // r is assigned
    KIND_PARAMETRIC = 0x4,         // y and x assigned, or r and @ assigned
    KIND_USES_M = 0x8,             // m is used
    KIND_USES_T = 0x10,            // t is used
    KIND_FRACTAL = 0x20,           // Fractal is assigned: a pixel field
    KIND_SURFACE = 0x80,           // z = f(x, y)
    KIND_POLAR_SURFACE = 0x100,    // z = f(r, @)
    KIND_UV_SURFACE = 0x200,       // x, y, z of u and v
    KIND_UV_POLAR_SURFACE = 0x400, // r, @, z of u and v
    KIND_SURFACE_MASK = 0x780,     // curves only the 3D view draws, as surfaces
};

// Companion colours (set as BaseColour of the companion curves).
constexpr CurveColour DERIVATIVE_COLOUR = 0x22CC22;
constexpr CurveColour INTEGRAL_COLOUR = 0x225522;

// A parameter range: maximum, minimum, step (the order the documents keep).
struct CurveRange {
    double Max = 10.0;
    double Min = 0.0;
    double Step = 1.0;
};

// The curve's copies of the Bounds, taken by the drawing code before each
// drawing, and bound to the Bounds fields while the curve is current.
struct CurveBoundsCopy {
    double MMax = 1.0, MMin = 0.0, MPas = 1.0;
    double XMax = 5.0, XMin = -5.0, XPas = 1.0;
    double YMax = 5.0, YMin = -5.0, YPas = 1.0;
};

// Colour components from 0 to 1 (no upper limit: SetColor(300, 0, 0) gives
// a red above 1).
struct CurveColourRGBA {
    double Alpha = 1.0;
    double Red = 0.0;
    double Green = 0.0;
    double Blue = 0.0;
};

// The pen a script's colour call made for the 2D drawing in progress: a
// solid pen of width 1. The device context keeps the drawing object; the
// curve keeps what it asked for.
struct CurvePen {
    bool Made = false;
    CurveColour Colour = 0;
    int Width = 1;
};

// One point of the area outline, in pixels of the 2D view.
struct CurveAreaPoint {
    int X = 0;
    int Y = 0;
};

class CCurve : public CScriptMachine {
public:
    // Depths 1 to 15 of "Integral" have a running sum; index 0 is unused.
    // A deeper call stops the run with ERR_TOO_DEEP.
    static constexpr int MaxIntegralDepth = 15;
    // Nested "Integral", "Derivate" and "dx" calls each evaluate their
    // argument twice, so n nested calls cost 2^n evaluations per point; more
    // than this many nested calls stop the run with ERR_TOO_DEEP rather than
    // hold the program for hours.
    static constexpr int MaxRawDepth = 16;

    // The process-wide table of script globals: made by the first curve,
    // shared by every later one, freed by FreeProcessGlobalTable at the end
    // of the program (after the last curve is gone).
    static GlobalTable* ProcessGlobalTable();
    static void FreeProcessGlobalTable();

    CCurve();
    ~CCurve() override;
    CCurve(const CCurve&) = delete;
    CCurve& operator=(const CCurve&) = delete;

    // Third virtual slot: a tick of this curve's script timer. Runs
    // "[Timer]", then repaints the shown views when the main window exists.
    virtual void OnScriptTimer();

    // Reset, register the 21 host functions, bind the 12 built-in variables,
    // compile text (when given), keep it as Source, detect the kind and run
    // "[Init]". -1 on success, else the character offset of the compile error
    // (0 when "[Init]" left an error other than a missing section).
    int Setup(const char* text);
    // Kind flags of the compiled code (does not store them in Kind).
    int DetectKind();
    // Source narrowed to 8-bit text, kept in NarrowSource until the next call.
    const char* PrepareSourceText();

    // Evaluation protocol (see the top of this file).
    void ClearIntegralSums();
    void BeginSeries();
    // Inline: the drawing loops call it once per point, pixel or cell. A
    // failing run is kept as the body's error (see BodyError).
    int EvaluatePoint()
    {
        const int error = Run(BodyStart >= 0 ? BodyStart : 0);
        if (error != ERR_NONE) [[unlikely]]
            NoteBodyError(error);
        return error;
    }
    // The first error a run of the per-point code ("[body]", or the whole
    // script) raised since ClearBodyError: ERR_NONE when every run was
    // clean. The drawings clear it as they start, so after one it tells
    // what that drawing met first; Setup clears it too. ERR_STOPPED is kept
    // like any other code: the run was cut short.
    int BodyError() const { return BodyErrorCode; }
    void ClearBodyError() { BodyErrorCode = ERR_NONE; }
    // Keeps code unless an error is kept already. Loops that run the
    // per-point code on copies of this curve (CopyCellsFrom) hand the
    // copies' errors over here, in the order one thread would meet them.
    void NoteBodyError(int code)
    {
        if (BodyErrorCode == ERR_NONE)
            BodyErrorCode = code;
    }

    // Trace support of the 2D view.
    double DerivativeAt(double atX);
    // The walk from start to end takes 1000 steps per range (start to
    // rangeEnd). It takes no step when the range is empty, inverted or NaN,
    // stops where x no longer advances, and ends after at most 1,000,000
    // steps (an end far beyond the range).
    double IntegralUpTo(double end, double start, double rangeEnd);
    // One point per pixel column from rect.Left (included) to rect.Right
    // (excluded); out has room for rect.Right - rect.Left points. Rows
    // outside the rectangle (infinite values included) are clamped into
    // [rect.Top, rect.Bottom]; a NaN value lies on the x axis, clamped the
    // same way. Returns the number of points written.
    int FillAreaPoints(const CurveRect& rect, CurveAreaPoint* out);

    // Cells of a fractal on several threads. CellsAreIndependent: the
    // per-cell code ("[body]", or the whole script) carries nothing from
    // one cell to the next: it writes only its own variables and Fractal,
    // reads none of those before writing it in the same cell, writes
    // Fractal and the drawing colour on every path when it writes them at
    // all, and calls only functions that act on the cell (the built-ins but
    // the random ones, the colour calls, Print, Puts, Modulus, ComplexSqr).
    // Decided from the compiled code.
    bool CellsAreIndependent() const;
    // The same test for a drawing loop that reads back other built-in
    // variables after every cell (the points of a surface grid read z, and
    // x and y or r and @ by kind): the per-cell code may write exactly the
    // variables whose cells are in outputs, each on every path when at all.
    bool CellsAreIndependent(std::span<const double* const> outputs) const;
    // Makes this curve (a fresh one) a copy of source for running cells:
    // the same compiled code, variables and colours, no drawing targets,
    // no companions, no timer. "[Init]" does not run and the globals are
    // left as they were. False when the copy cannot be made the same.
    bool CopyCellsFrom(const CCurve& source);
    // For a copy CopyCellsFrom made from a curve of the same text: takes
    // source's variables and colours again, as CopyCellsFrom does after
    // compiling. False (nothing taken) when the code is not the same.
    bool CopyCellStateFrom(const CCurve& source);

    // Companion curves built from the parent's "y=" line.
    bool CreateDerivativeCurve();
    bool CreateIntegralCurve();
    void CopyRangesFrom(const CCurve* other);

    // Script timer: the run command and the shell's stop-all routine.
    void StartScriptTimer();
    void StopScript();

    // --- Data ---------------------------------------------------------------
    // Integral state, the scales the drawing code hands over, and the kind.
    double IntegralSums[16] = {};
    int IntegralDepth = 0;
    double ScaleY = 0.0;
    double ScaleX = 0.0;
    int Kind = 0;

    // Built-in script variables.
    double z = 0.0;
    double y = 0.0;
    double x = 0.0;
    double m = 1.0;
    double r = 1.0;
    double angle = 1.0; // "@"
    double t = 1.0;
    double u = 0.0;
    double v = 0.0;
    double fractal = 1.0; // "Fractal"
    double pi;            // "PI": single-precision pi widened to a double

    CurveBoundsCopy CurveBounds;
    CurveRange TRange; // t of parametric curves, @ of polar curves
    CurveRange URange;
    CurveRange VRange;
    double xystep = 10.0; // "XYStep"

    CurveColourRGBA ColourRGBA;
    bool Running = false;
    std::string NarrowSource;
    // Where the drawing in progress goes: the 2D drawing code sets TargetDC,
    // the 3D drawing code sets DrawingIn3D and Target3D. Not owned.
    ICurveDC* TargetDC = nullptr;
    bool DrawingIn3D = false;
    ICurve3DSink* Target3D = nullptr;
    int TimerInterval = 0;
    // The identifiers of the host timers this curve started and has not
    // stopped yet: stopping them needs no walk over the curve list.
    std::vector<int> TimerIds;

    std::u16string Name;
    CurveColour BaseColour = 255;
    std::u16string Source;
    CCurve* IntegralCurve = nullptr;   // owned
    CCurve* DerivativeCurve = nullptr; // owned
    CCurve* ParentCurve = nullptr;     // not owned

    bool Visible = true;
    bool Fill3DFlag = false;
    bool WireFrameFlag = true;
    bool LightingFlag = false;
    CurvePen Pen;
    CurveColour DrawColour = 255;

private:
    // The host functions and built-in variables every compilation has.
    void RegisterHostNames();
    bool CreateCompanion(bool integral);
    void SetDrawingColour(double red, double green, double blue, double alpha);
    // The colour just set to the 3D sink of a drawing in progress, or as the
    // pen of a 2D line drawing.
    [[gnu::noinline]] void PassDrawingColourOn();
    // Evaluates the raw argument at position with x = x0 - h, then again
    // with x = h + x0 (position ends after the argument). False on an error.
    bool EvaluateAround(int& position, double x0, double h, double& below, double& above);
    void StopOwnTimers();
    void InvalidateShownViews();

    // Host functions (registered by Setup).
    double HostDerivate(int& position);
    double HostIntegral(int& position);
    double HostSetColor(double red, double green, double blue);
    double HostSetRGBA(double red, double green, double blue, double alpha);
    double HostFill3D(double on);
    double HostWireFrame(double on);
    double HostLighting(double on);
    double HostClear(double on);
    double HostRedraw();
    double HostPrint(double value);
    double HostPuts(double value);
    double HostSetTimer(double interval);
    double HostKillTimer();
    double HostGetTime();
    double HostModulus(double a, double b);
    double HostComplexSqr(double re, double im);
    double HostSnapShot(double a, double b);
    double HostRotate(double a, double b, double c);
    double HostTranslate(double a, double b, double c);

    // Whether a and b are the references kept in LastReferences and their
    // slots still exist.
    bool SameReferences(double a, double b) const;
    // Keeps a and b in LastReferences when both are slots of this script's
    // name table; false, keeping nothing, otherwise.
    bool KeepReferences(double a, double b);
    // Modulus and ComplexSqr of references not kept yet.
    [[gnu::noinline]] double ModulusOfNewReferences(double a, double b);
    [[gnu::noinline]] double ComplexSqrOfNewReferences(double re, double im);

    int BodyStart = -1; // code position of "[body]", or -1: whole program
    int BodyErrorCode = ERR_NONE;
    int RawDepth = 0; // nested "Integral", "Derivate" and "dx" calls
    // The last pair of references Modulus or ComplexSqr accepted: their
    // bits, their slots, and the name count those slots need.
    struct {
        std::uint64_t Bits[2] = {};
        int NamesNeeded = INT_MAX;
        std::uint8_t SlotA = 0;
        std::uint8_t SlotB = 0;
    } LastReferences;
};

// The copies of a curve one drawing runs its cells on. Take gives up to
// count copies for running the cells on other threads (CopyCellsFrom),
// each calling stop as its statement hook every 256 statements so that
// they can be stopped while they run; fewer when a copy cannot be made the
// same. The copies an earlier drawing of the same script (and global
// table) gave back come first, given the curve's state now, since making a
// copy compiles the script again. They are given back for the next drawing
// when the holder ends, which must be after the workers have stopped (the
// last few scripts' copies are kept). Only the drawing thread takes and
// gives them back.
class CCellCopies {
public:
    CCellCopies() = default;
    ~CCellCopies();
    CCellCopies(const CCellCopies&) = delete;
    CCellCopies& operator=(const CCellCopies&) = delete;

    void Take(const CCurve& curve, int count, StatementHook stop, void* context);
    bool empty() const { return List.empty(); }
    std::size_t size() const { return List.size(); }
    CCurve& operator[](std::size_t i) const { return *List[i]; }

private:
    std::u16string Source;
    const GlobalTable* Globals = nullptr;
    std::vector<std::unique_ptr<CCurve>> List;
};

// The host functions a curve's script can call, besides "Derivate", "dx"
// and "Integral" (CurveCalculus.cpp), and the script timer.

#include <bit>
#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "curves/Curve.h"
#include "curves/CurveNumbers.h"
#include "engine3d/PixelFormat.h"

namespace {

// The low byte of the value truncated toward zero, as a two's-complement
// integer would give it: 256 gives 0, -1 gives 255. Values too large for a
// 64-bit integer are multiples of 256 and give 0, as do NaN and infinities.
int ColourByte(double value)
{
    if (!(std::fabs(value) < 9.2e18))
        return 0;
    return static_cast<int>(static_cast<long long>(value) & 0xFF);
}

// A colour component from 0 to 255 scaled to 0..1 (no upper limit).
double Component(double value)
{
    constexpr double factor = 1.0 / 255.0; // 0.00392156862745098
    const double scaled = value * factor;
    return scaled > 0.0 ? scaled : 0.0;
}

} // namespace

void CCurve::SetDrawingColour(double red, double green, double blue, double alpha)
{
    ColourRGBA.Alpha = alpha;
    ColourRGBA.Red = Component(red);
    ColourRGBA.Green = Component(green);
    ColourRGBA.Blue = Component(blue);
    DrawColour = static_cast<CurveColour>(px::PackRgb(ColourByte(red), ColourByte(green), ColourByte(blue)));
    // Fractals and surfaces drawn in 2D colour their cells and samples from
    // DrawColour and ColourRGBA, once per cell: that path stops here.
    if (DrawingIn3D || !(Kind & (KIND_FRACTAL | KIND_SURFACE_MASK)))
        PassDrawingColourOn();
}

void CCurve::PassDrawingColourOn()
{
    if (DrawingIn3D) {
        if (Target3D != nullptr)
            Target3D->SetMaterialColor(ToFloat(ColourRGBA.Red), ToFloat(ColourRGBA.Green), ToFloat(ColourRGBA.Blue),
                                       ToFloat(ColourRGBA.Alpha));
        return;
    }
    // Only line drawings change the pen.
    Pen.Made = true;
    Pen.Colour = DrawColour;
    Pen.Width = 1;
    if (TargetDC != nullptr)
        TargetDC->SelectSolidPen(DrawColour);
}

double CCurve::HostSetColor(double red, double green, double blue)
{
    SetDrawingColour(red, green, blue, 1.0);
    return 1.0;
}

double CCurve::HostSetRGBA(double red, double green, double blue, double alpha)
{
    SetDrawingColour(red, green, blue, Component(alpha));
    return 1.0;
}

double CCurve::HostFill3D(double on)
{
    Fill3DFlag = on != 0.0;
    return on;
}

double CCurve::HostWireFrame(double on)
{
    WireFrameFlag = on != 0.0;
    return on;
}

double CCurve::HostLighting(double on)
{
    LightingFlag = on != 0.0;
    return on;
}

double CCurve::HostClear(double on)
{
    if (ICurveHost* host = CurveHost())
        host->SetBackgroundFill(on != 0.0);
    return on;
}

double CCurve::HostRedraw()
{
    if (Running)
        InvalidateShownViews();
    return 0.0;
}

// Print and Puts have nowhere to write on the handheld; they pass their
// argument through so that scripts written for them still run.
double CCurve::HostPrint(double value) { return value; }

double CCurve::HostPuts(double value) { return value; }

double CCurve::HostSetTimer(double interval)
{
    TimerInterval = TruncateToInt(interval);
    return 0.0;
}

double CCurve::HostKillTimer()
{
    StopOwnTimers();
    TimerInterval = 0;
    return 0.0;
}

double CCurve::HostGetTime()
{
    // Milliseconds wrapping at 32 bits like the handheld's tick count, on
    // the clock the script's timers tick on.
    const ICurveHost* host = CurveHost();
    return static_cast<double>(host ? host->TimerClockMs() : SteadyClockMs());
}

namespace {

// Whether a and b are both slot numbers of one of count names, the slots
// in slotA and slotB. "&name" gives a whole number from 0; anything else
// (negative, fractional, NaN, infinite, past the name table) is not a
// variable of this script, and the script must not reach a cell through it.
// Both are tested at once: the truncation gives a whole number in the int
// range as it is and anything else a value that either fails the range test
// (NaN, infinities and large values give the most negative int, huge as
// unsigned) or does not convert back to the reference (fractions); -0.0 is
// slot 0, as "reference >= 0.0" takes it.
inline bool SlotsOf(double a, double b, unsigned count, unsigned& slotA, unsigned& slotB)
{
#if defined(__x86_64__) && defined(__SSE2__)
    const __m128d both = _mm_set_pd(b, a);
    const __m128i whole = _mm_cvttpd_epi32(both);
    const int same = _mm_movemask_pd(_mm_cmpeq_pd(_mm_cvtepi32_pd(whole), both));
    slotA = static_cast<unsigned>(_mm_cvtsi128_si32(whole));
    slotB = static_cast<unsigned>(_mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1)));
    return (same == 3) & (slotA < count) & (slotB < count);
#else
    const auto one = [count](double reference, unsigned& slot) {
        if (!(reference >= 0.0) || !(reference < static_cast<double>(count)))
            return false;
        slot = static_cast<unsigned>(reference);
        return static_cast<double>(slot) == reference;
    };
    return one(a, slotA) && one(b, slotB);
#endif
}

} // namespace

// Which slots a pair of references names is a matter of their bits alone;
// only whether those slots exist depends on the name table, which a new
// compilation may shrink. So the last pair accepted is kept with the name
// count it needs, and a fractal, which passes the same two references
// every iteration, tests them with one comparison of their bits and one of
// counts. A pair that misses is tested in full (out of the way of the
// kept path, which then needs no stack frame); once accepted, the call
// starts again and finds it kept.
inline bool CCurve::SameReferences(double a, double b) const
{
    const bool same = ((std::bit_cast<std::uint64_t>(a) ^ LastReferences.Bits[0]) |
                       (std::bit_cast<std::uint64_t>(b) ^ LastReferences.Bits[1])) == 0;
    return same && LastReferences.NamesNeeded <= NameTotal;
}

bool CCurve::KeepReferences(double a, double b)
{
    unsigned slotA = 0, slotB = 0;
    if (!SlotsOf(a, b, static_cast<unsigned>(NameTotal), slotA, slotB))
        return false;
    LastReferences.Bits[0] = std::bit_cast<std::uint64_t>(a);
    LastReferences.Bits[1] = std::bit_cast<std::uint64_t>(b);
    LastReferences.SlotA = static_cast<std::uint8_t>(slotA);
    LastReferences.SlotB = static_cast<std::uint8_t>(slotB);
    LastReferences.NamesNeeded = static_cast<int>(slotA > slotB ? slotA : slotB) + 1;
    return true;
}

// Both run once per iteration of every fractal cell; the cells are read
// straight from the slot table (every slot below the name count has its
// cell).
double CCurve::HostModulus(double a, double b)
{
    if (!SameReferences(a, b)) [[unlikely]]
        return ModulusOfNewReferences(a, b);
    const double valueA = *Slots[LastReferences.SlotA];
    const double valueB = *Slots[LastReferences.SlotB];
    return valueA * valueA + valueB * valueB;
}

double CCurve::HostComplexSqr(double re, double im)
{
    if (!SameReferences(re, im)) [[unlikely]]
        return ComplexSqrOfNewReferences(re, im);
    double* cellRe = Slots[LastReferences.SlotA];
    double* cellIm = Slots[LastReferences.SlotB];
    const double oldRe = *cellRe;
    const double oldIm = *cellIm;
    *cellRe = oldRe * oldRe - oldIm * oldIm;
    *cellIm = 2.0 * oldRe * oldIm;
    return oldRe * oldRe + oldIm * oldIm;
}

double CCurve::ModulusOfNewReferences(double a, double b) { return KeepReferences(a, b) ? HostModulus(a, b) : 0.0; }

double CCurve::ComplexSqrOfNewReferences(double re, double im)
{
    return KeepReferences(re, im) ? HostComplexSqr(re, im) : 0.0;
}

double CCurve::HostSnapShot(double, double) { return 1.0; }

double CCurve::HostRotate(double a, double b, double c)
{
    constexpr double degreesPerRadian = 57.29577950749413;
    if (ICurveHost* host = CurveHost())
        host->SetViewRotation(ToFloat(a * degreesPerRadian), ToFloat(b * degreesPerRadian),
                              ToFloat(c * degreesPerRadian));
    return 1.0;
}

double CCurve::HostTranslate(double a, double b, double c)
{
    if (ICurveHost* host = CurveHost())
        host->SetViewOffsets(ToFloat(a), ToFloat(b), ToFloat(c));
    return 1.0;
}

// --- script timer ------------------------------------------------------------

// A curve's timer identifier is its 1-based position in the curve list when
// the timer starts; a curve listed twice has two. The curve keeps the ones it
// started, so that stopping them costs nothing per curve of the list.
void CCurve::StopOwnTimers()
{
    std::vector<int> ids;
    ids.swap(TimerIds);
    ICurveHost* host = CurveHost();
    if (host == nullptr)
        return;
    for (int id : ids)
        host->StopTimer(id);
}

void CCurve::InvalidateShownViews()
{
    ICurveHost* host = CurveHost();
    if (host == nullptr)
        return;
    for (ECurveView view : {VIEW_2D, VIEW_3D}) {
        if (host->ViewShown(view))
            host->InvalidateView(view);
    }
}

void CCurve::StartScriptTimer()
{
    Running = true;
    // Recompiling runs "[Init]" again, which may call SetTimer.
    Setup(PrepareSourceText());
    ICurveHost* host = CurveHost();
    if (TimerInterval <= 0 || host == nullptr)
        return;
    const int count = host->CurveCount();
    for (int position = 1; position <= count; ++position) {
        if (host->CurveAt(position) != this)
            continue;
        host->StartTimer(position, TimerInterval);
        if (std::find(TimerIds.begin(), TimerIds.end(), position) == TimerIds.end())
            TimerIds.push_back(position);
    }
}

void CCurve::StopScript()
{
    Running = false;
    StopOwnTimers();
    TimerInterval = 0;
    RequestStop();
}

void CCurve::OnScriptTimer()
{
    RunSection("[Timer]");
    ICurveHost* host = CurveHost();
    if (host == nullptr || !host->HasMainWindow())
        return;
    InvalidateShownViews();
}

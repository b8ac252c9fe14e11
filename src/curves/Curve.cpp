#include "curves/Curve.h"
#include "curves/CurveNumbers.h"

#include <cmath>
#include <cstring>

#include "curves/NarrowText.h"

namespace {

// Made by the first curve of the process, shared by all the others.
GlobalTable* g_processGlobals = nullptr;

// The script text back to wide characters into source: every byte becomes
// the code unit of the same value, the inverse of NarrowText for 8-bit
// texts. Scripts can be tens of megabytes: the text is measured once and
// written into source's own storage, which is left alone when it already
// holds this text.
void WidenSourceInto(const char* text, std::u16string& source)
{
    const std::size_t n = std::strlen(text);
    if (source.size() == n) {
        std::size_t i = 0;
        while (i < n && source[i] == static_cast<char16_t>(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == n)
            return;
    }
    if (source.capacity() / 2 > n)
        std::u16string(n, u'\0').swap(source); // a short text keeps no long text's room
    else
        source.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        source[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
}

} // namespace

GlobalTable* CCurve::ProcessGlobalTable() { return g_processGlobals; }

void CCurve::FreeProcessGlobalTable()
{
    delete g_processGlobals;
    g_processGlobals = nullptr;
}

CCurve::CCurve()
    // PI is the single-precision pi widened, as the scripts have always seen
    // it: PI - 3.141592653589793 is about 8.74e-8, not 0.
    : pi(static_cast<double>(3.14159265358979323846f))
{
    g_processGlobals = SetGlobalTable(g_processGlobals);
}

CCurve::~CCurve()
{
    delete DerivativeCurve;
    delete IntegralCurve;
}

int CCurve::Setup(const char* text)
{
    Reset();
    BodyStart = -1;
    BodyErrorCode = ERR_NONE;

    RegisterHostNames();

    if (text == nullptr)
        return -1;

    const int offset = Compile(text);
    WidenSourceInto(text, Source);

    if (ErrorCode() == ERR_NONE && HasCode()) {
        Kind = DetectKind();
        BodyStart = SectionStart("[body]");
        if (RunSection("[Init]") == ERR_NO_SECTION)
            SetErrorCode(ERR_NONE);
    }
    return ErrorCode() == ERR_NONE ? -1 : offset;
}

void CCurve::RegisterHostNames()
{
    RegisterFunction("Derivate", 1, FN_HOST_RAW, this, &CCurve::HostDerivate);
    RegisterFunction("dx", 1, FN_HOST_RAW, this, &CCurve::HostDerivate);
    RegisterFunction("Integral", 1, FN_HOST_RAW, this, &CCurve::HostIntegral);
    RegisterFunction("SetColor", 3, FN_HOST, this, &CCurve::HostSetColor);
    RegisterFunction("SetRGB", 3, FN_HOST, this, &CCurve::HostSetColor);
    RegisterFunction("SetRGBA", 4, FN_HOST, this, &CCurve::HostSetRGBA);
    RegisterFunction("Fill3D", 1, FN_HOST, this, &CCurve::HostFill3D);
    RegisterFunction("WireFrame", 1, FN_HOST, this, &CCurve::HostWireFrame);
    RegisterFunction("Lighting", 1, FN_HOST, this, &CCurve::HostLighting);
    RegisterFunction("Clear", 1, FN_HOST, this, &CCurve::HostClear);
    RegisterFunction("Redraw", 0, FN_HOST, this, &CCurve::HostRedraw);
    RegisterFunction("Print", 1, FN_HOST, this, &CCurve::HostPrint);
    RegisterFunction("Puts", 1, FN_HOST, this, &CCurve::HostPuts);
    RegisterFunction("SetTimer", 1, FN_HOST, this, &CCurve::HostSetTimer);
    RegisterFunction("KillTimer", 0, FN_HOST, this, &CCurve::HostKillTimer);
    RegisterFunction("GetTime", 0, FN_HOST, this, &CCurve::HostGetTime);
    RegisterFunction("Modulus", 2, FN_HOST, this, &CCurve::HostModulus);
    RegisterFunction("ComplexSqr", 2, FN_HOST, this, &CCurve::HostComplexSqr);
    RegisterFunction("SnapShot", 2, FN_HOST, this, &CCurve::HostSnapShot);
    RegisterFunction("Rotate", 3, FN_HOST, this, &CCurve::HostRotate);
    RegisterFunction("Translate", 3, FN_HOST, this, &CCurve::HostTranslate);

    BindVariable("x", &x);
    BindVariable("y", &y);
    BindVariable("z", &z);
    BindVariable("m", &m);
    BindVariable("r", &r);
    BindVariable("@", &angle);
    BindVariable("t", &t);
    BindVariable("u", &u);
    BindVariable("v", &v);
    BindVariable("PI", &pi);
    BindVariable("XYStep", &xystep);
    BindVariable("Fractal", &fractal);
}

int CCurve::DetectKind()
{
    int flags = 0;
    if (IsUsed("m"))
        flags |= KIND_USES_M;
    if (IsUsed("t"))
        flags |= KIND_USES_T;
    if (IsAssigned("fractal"))
        flags |= KIND_FRACTAL;

    const bool xAssigned = IsAssigned("x");
    const bool yAssigned = IsAssigned("y");
    const bool rAssigned = IsAssigned("r");
    const bool angleAssigned = IsAssigned("@");
    if (yAssigned) {
        flags |= KIND_Y;
        if (xAssigned)
            flags |= KIND_PARAMETRIC;
    }
    if (rAssigned) {
        flags |= KIND_R;
        if (angleAssigned)
            flags |= KIND_PARAMETRIC;
    }

    if (!IsAssigned("z"))
        return flags;
    if (IsUsed("u") && IsUsed("v")) {
        if (xAssigned && yAssigned)
            flags |= KIND_UV_SURFACE;
        if (rAssigned && angleAssigned)
            flags |= KIND_UV_POLAR_SURFACE;
        return flags;
    }
    if (!rAssigned && (IsUsed("r") || IsUsed("@")))
        return flags | KIND_POLAR_SURFACE;
    if (!yAssigned && (IsUsed("x") || IsUsed("y") || !rAssigned))
        flags |= KIND_SURFACE;
    return flags;
}

const char* CCurve::PrepareSourceText()
{
    NarrowSource = NarrowText(Source);
    return NarrowSource.c_str();
}

// --- evaluation protocol -------------------------------------------------

void CCurve::ClearIntegralSums()
{
    for (double& sum : IntegralSums)
        sum = 0.0;
    IntegralDepth = 0;
    RawDepth = 0;
}

void CCurve::BeginSeries()
{
    ClearIntegralSums();
    BodyStart = SectionStart("[body]");
    // A missing "[begin]" only sets ERR_NO_SECTION, which the next run clears.
    RunSection("[begin]");
}

double CCurve::DerivativeAt(double atX)
{
    CCurve* d = DerivativeCurve;
    if (d == nullptr || !d->HasCode())
        return 0.0;
    d->ScaleX = ScaleX;
    d->x = atX;
    d->BeginSeries();
    d->EvaluatePoint();
    return d->y;
}

double CCurve::IntegralUpTo(double end, double start, double rangeEnd)
{
    CCurve* i = IntegralCurve;
    if (i == nullptr || !i->HasCode())
        return 0.0;
    i->ClearIntegralSums();
    i->ScaleX = 1000.0 / (rangeEnd - start);

    // The walk goes rightwards from start in steps of 1/ScaleX. An empty or
    // inverted range, or steps too small to move x, would never reach end;
    // and an end far beyond the range would take without bound. Such walks
    // stop where they are (none at all for a step that is not positive).
    const double step = 1.0 / i->ScaleX;
    if (!(step > 0.0) || !std::isfinite(step))
        return i->IntegralSums[1];
    constexpr long MaxSteps = 1000L * 1000L;

    i->BodyStart = i->SectionStart("[body]");
    long steps = 0;
    i->x = start + 0.5 / i->ScaleX;
    while (i->x < end && steps < MaxSteps) {
        i->RunSection("[begin]");
        i->EvaluatePoint();
        const double next = i->x + step;
        if (!(next > i->x))
            break;
        i->x = next;
        ++steps;
    }
    return i->IntegralSums[1];
}

int CCurve::FillAreaPoints(const CurveRect& rect, CurveAreaPoint* out)
{
    if (out == nullptr || rect.Right <= rect.Left)
        return 0;

    CurveBoundsValues b;
    if (ICurveHost* host = CurveHost()) {
        b = host->Bounds();
    } else {
        b.XMin = CurveBounds.XMin;
        b.XMax = CurveBounds.XMax;
        b.YMin = CurveBounds.YMin;
        b.YMax = CurveBounds.YMax;
    }
    if (CurveBounds.XPas == 0.0)
        CurveBounds.XPas = 1.0;
    if (CurveBounds.YPas == 0.0)
        CurveBounds.YPas = 1.0;

    ScaleX = (static_cast<double>(rect.Right) - rect.Left) / (b.XMax - b.XMin);
    ScaleY = (static_cast<double>(rect.Bottom) - rect.Top) / (b.YMax - b.YMin);

    ClearIntegralSums();
    BodyStart = SectionStart("[body]");
    RunSection("[begin]");

    // Rows are clamped into the rectangle: a point off the view adds nothing
    // to what the area outline shows, and NaN or huge values have no pixel.
    // An undefined value (NaN) lies on the x axis, adding no area.
    const double top = rect.Top;
    const double bottom = rect.Bottom;
    auto clampRow = [&](double row) {
        if (std::isnan(row)) {
            row = bottom - std::trunc((0.0 - b.YMin) * ScaleY + 0.5);
            if (std::isnan(row))
                row = bottom;
        }
        if (row < top)
            row = top;
        if (row > bottom)
            row = bottom;
        return static_cast<int>(row);
    };

    int count = 0;
    for (int p = rect.Left; p < rect.Right; ++p) {
        x = RoundToFloat(b.XMin + p / ScaleX);
        EvaluatePoint();
        const double row = bottom - std::trunc((y - b.YMin) * ScaleY + 0.5);
        out[count].X = p;
        out[count].Y = clampRow(row);
        ++count;
    }
    return count;
}

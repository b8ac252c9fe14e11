// "Derivate", "dx" and "Integral", and the companion curves built on them.

#include <string>

#include "curves/Curve.h"
#include "curves/CurveNumbers.h"
#include "curves/NarrowText.h"

// Both raw functions evaluate their argument at half a pixel either side of
// the current x: h = 0.5 / ScaleX.

bool CCurve::EvaluateAround(int& position, double x0, double h, double& below, double& above)
{
    const int argument = position;
    x = x0 - h;
    below = EvaluateExpression(position, T_CLOSE);
    if (ErrorCode() != ERR_NONE)
        return false;
    x = h + x0;
    position = argument;
    above = EvaluateExpression(position, T_CLOSE);
    return ErrorCode() == ERR_NONE;
}

double CCurve::HostDerivate(int& position)
{
    if (RawDepth >= MaxRawDepth) {
        SetErrorCode(ERR_TOO_DEEP);
        return 0.0;
    }
    ++RawDepth;

    const double x0 = x;
    double h = 0.5 / ScaleX;
    if (!(h > 1e-06))
        h = 1e-06;
    // ScaleX 0 (nothing drawn yet) gives h = infinity and a NaN result.

    double f1 = 0.0, f2 = 0.0;
    const bool ok = EvaluateAround(position, x0, h, f1, f2);
    x = x0;
    --RawDepth;
    if (!ok)
        return 0.0;
    return (f2 - f1) / (h * 2.0);
}

double CCurve::HostIntegral(int& position)
{
    if (RawDepth >= MaxRawDepth || IntegralDepth >= MaxIntegralDepth) {
        SetErrorCode(ERR_TOO_DEEP);
        return 0.0;
    }
    ++RawDepth;

    const double x0 = x;
    const int d = ++IntegralDepth;
    const double h = 0.5 / ScaleX;

    double w = 0.0, upper = 0.0;
    const bool ok = EvaluateAround(position, x0, h, w, upper);
    x = RoundToFloat(x0);
    IntegralDepth = d - 1;
    --RawDepth;
    if (!ok)
        return 0.0;

    IntegralSums[d] = (upper + w) * h + IntegralSums[d];
    return IntegralSums[d];
}

bool CCurve::CreateDerivativeCurve() { return CreateCompanion(false); }

bool CCurve::CreateIntegralCurve() { return CreateCompanion(true); }

bool CCurve::CreateCompanion(bool integral)
{
    CCurve*& companion = integral ? IntegralCurve : DerivativeCurve;
    delete companion;
    companion = nullptr;

    // Only the expression of the first line that starts with "y=" (blanks
    // aside) travels; the line feed in front lets the first line match too.
    std::string work = "\n";
    for (char c : NarrowText(Source)) {
        if (c != ' ' && c != '\t' && c != '\r')
            work.push_back(c);
    }
    const std::size_t line = work.find("\ny=");
    if (line == std::string::npos)
        return false;
    const std::size_t begin = line + 3;
    std::size_t stop = work.find(';', begin);
    if (stop == std::string::npos)
        stop = work.size();

    CCurve* made = new CCurve;
    companion = made;
    made->BaseColour = integral ? INTEGRAL_COLOUR : DERIVATIVE_COLOUR;

    std::string script = integral ? "y=Integral(" : "y=Derivate(";
    script.append(work, begin, stop - begin);
    script += ");";

    made->m = m;
    made->ParentCurve = this;
    const int result = made->Setup(script.c_str());
    made->CopyRangesFrom(this);
    return result == -1;
}

void CCurve::CopyRangesFrom(const CCurve* other)
{
    if (other == nullptr)
        return;
    CurveBounds = other->CurveBounds;
    URange = other->URange;
    VRange = other->VRange;
}

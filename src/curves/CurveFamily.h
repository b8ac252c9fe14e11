#pragma once
// The family over m: a curve that reads m is drawn once per member, for
// m = MMin, MMin + MPas, ... up to MMax, each member in a fainter colour.
// The 2D curve drawing and the 3D surfaces share this loop; each says how
// one member is drawn and from which colour the family starts.
#include <cmath>

#include "curves/Curve.h"
#include "curves/CurveHost.h"

// A script or a document can make a family run forever (MPas of 0,
// negative, or too small to move m), so the members are capped, and a step
// that does not advance m ends the family after its first member.
inline constexpr int MaxFamilyMembers = 256;

// A colour with each channel multiplied by f and truncated toward zero, held
// to 0..255. A factor that is no number leaves the colour as it is.
inline CurveColour ScaleColour(CurveColour c, double f)
{
    if (std::isnan(f))
        f = 1.0;
    auto channel = [f](int v) {
        // An infinite factor on a channel of 0 gives no number: that channel
        // stays 0.
        const double s = v * f;
        if (!(s > 0.0))
            return 0;
        return s >= 255.0 ? 255 : static_cast<int>(s);
    };
    return CurveRGB(channel(CurveRed(c)), channel(CurveGreen(c)), channel(CurveBlue(c)));
}

// The fading factor after the member at m: 1 at MMin, 0.2 at MMax. Not a
// number when the span is 0 (a family of one member, whose factor is never
// used) or overflows.
inline double FamilyFade(double m, double mMin, double mMax) { return 1.0 - ((m - mMin) * 0.8) / (mMax - mMin); }

// Draws the curve with drawMember(colour): once in colour, or, when the
// host's family box is checked and the curve reads m, once per member with
// m set, the first two members in colour and each later one in colour
// faded by the factor of the member before it. colour is read again after
// every member, since a script may change it while drawing. Uses the
// curve's copies of MMin, MMax and MPas, stops when AbortDrawing is set and
// leaves m at MMin after a family.
template <class DrawMember>
void DrawFamily(CCurve& curve, const CurveColour& colour, DrawMember&& drawMember)
{
    ICurveHost* host = CurveHost();
    const bool family = host != nullptr && host->FamilyChecked() && (curve.Kind & KIND_USES_M);
    if (!family) {
        drawMember(colour);
        return;
    }
    const double mMin = curve.CurveBounds.MMin, mMax = curve.CurveBounds.MMax, mPas = curve.CurveBounds.MPas;
    CurveColour c = colour;
    curve.m = mMin;
    if (mMin <= mMax) {
        for (int member = 0; member < MaxFamilyMembers && !AbortDrawing; ++member) {
            drawMember(c);
            c = ScaleColour(colour, FamilyFade(curve.m, mMin, mMax));
            const double next = curve.m + mPas;
            if (!(next > curve.m) || next > mMax)
                break;
            curve.m = next;
        }
    }
    curve.m = mMin;
}

/*
 * Stands in for the renderer and stores what it is given instead of drawing it. The setters keep
 * the current colour, lighting and power, and each submit call copies the geometry together with
 * the state it needs, so a record shows what was in force at that moment. The order of calls is
 * kept as short texts in calls, which Count searches. Colour, power and specular changes add no
 * text there and are read from their own members. Nothing is ever cleared, so a test that wants
 * separate counts needs a new sink.
 */
#pragma once
// An ICurve3DSink that keeps every call, for tests that count and inspect
// what the surface and grid code submit.
#include "curves/Curve3DSink.h"

#include <array>
#include <string>
#include <vector>

struct RecordedColour {
    float r, g, b, a;
};

struct RecordedSegment {
    std::array<double, 3> p1, p2;
    RecordedColour colour;
};

struct RecordedQuad {
    std::array<std::array<double, 3>, 4> corners;
    bool withNormal;
    RecordedColour colour;
};

struct RecordedPolyline {
    std::vector<CurvePoint> points;
    RecordedColour colour;
    float power;
    bool lighting;
};

class CRecordingSink : public ICurve3DSink {
public:
    void SubmitSegment3D(const double p1[3], const double p2[3]) override
    {
        segments.push_back({{p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}, colour});
        calls.push_back("segment");
    }
    void SubmitPolyline3D(const CurvePoint* points, int count) override
    {
        // Copies the points, so the caller may reuse its array afterwards. A count of 0 is still
        // recorded, as a polyline without points.
        polylines.push_back({std::vector<CurvePoint>(points, points + count), colour, power, lighting});
        calls.push_back("polyline");
    }
    void SubmitQuad3D(const double c[4][3], bool withNormal) override
    {
        RecordedQuad q;
        for (int i = 0; i < 4; ++i)
            q.corners[i] = {c[i][0], c[i][1], c[i][2]};
        q.withNormal = withNormal;
        q.colour = colour;
        quads.push_back(q);
        calls.push_back("quad");
    }
    void SetMaterialColor(float r, float g, float b, float a) override
    {
        colour = {r, g, b, a};
        // Keeps each colour set, repeated ones and those no shape was drawn with included.
        colours.push_back(colour);
    }
    void SetLightingEnabled(bool on) override
    {
        lighting = on;
        calls.push_back(on ? "lighting on" : "lighting off");
    }
    void SetDepthTest(bool test, bool write) override
    {
        // Gives one of four texts: "depth test", "depth test write", "depth always" or "depth
        // always write".
        calls.push_back(std::string("depth ") + (test ? "test" : "always") + (write ? " write" : ""));
    }
    void EnableBlending(bool on) override { calls.push_back(on ? "blend on" : "blend off"); }
    void SetFillMode(bool filled) override { calls.push_back(filled ? "fill" : "outline"); }
    void SetMaterialPower(float p) override { power = p; }
    void SetLightSpecular(int light, float r, float, float, float) override
    {
        specularLight = light;
        // Only the red part is kept, and a later call replaces the light and value of an earlier
        // one.
        specular = r;
    }

    int Count(const std::string& call) const
    {
        int n = 0;
        // The whole text must match: "depth test" does not count "depth test write".
        for (const auto& c : calls)
            n += c == call;
        return n;
    }

    std::vector<std::string> calls;
    std::vector<RecordedSegment> segments;
    std::vector<RecordedQuad> quads;
    std::vector<RecordedPolyline> polylines;
    std::vector<RecordedColour> colours;
    RecordedColour colour{0, 0, 0, 0};
    float power = 0;
    float specular = 0;
    // Stays -1 until SetLightSpecular is called.
    int specularLight = -1;
    bool lighting = false;
};

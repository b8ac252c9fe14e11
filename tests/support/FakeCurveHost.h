#pragma once
// The main dialog as a curve sees it, for tests: the Bounds, the family box,
// the views and the curve list are set by the test, and what curves ask of
// it (repaints, the background flag, the camera, timers) is recorded. The
// fakes of the 2D and 3D views' hosts derive from it.
#include <cstddef>
#include <map>
#include <vector>

#include "curves/Curve.h"
#include "curves/Curve3DSink.h"
#include "curves/CurveHost.h"

class FakeCurveHost : public ICurveHost {
public:
    CurveBoundsValues BoundsValues;
    bool Family = false;
    bool MainWindow = true;
    bool Shown[2] = {true, false}; // by ECurveView
    CurveRect Rects[2] = {{0, 0, 240, 161}, {0, 0, 240, 161}};
    std::vector<CCurve*> List; // positions 1 .. size

    int Invalidated[2] = {0, 0};
    int BackgroundFillCalls = 0;
    bool BackgroundFill = true;
    float Rotation[3] = {0, 0, 0};
    float Offsets[3] = {0, 0, 0};
    std::map<int, int> Timers; // id -> interval of the running timers
    std::vector<int> Stopped;  // ids given to StopTimer, in order

    CurveBoundsValues Bounds() const override { return BoundsValues; }
    bool FamilyChecked() const override { return Family; }
    bool HasMainWindow() const override { return MainWindow; }
    CurveRect ViewClientRect(ECurveView view) const override { return Rects[view]; }
    bool ViewShown(ECurveView view) const override { return Shown[view]; }
    void InvalidateView(ECurveView view) override { ++Invalidated[view]; }
    void SetBackgroundFill(bool fill) override
    {
        ++BackgroundFillCalls;
        BackgroundFill = fill;
    }
    void SetViewRotation(float aboutZ, float aboutY, float aboutX) override
    {
        Rotation[0] = aboutZ;
        Rotation[1] = aboutY;
        Rotation[2] = aboutX;
    }
    void SetViewOffsets(float x, float y, float z) override
    {
        Offsets[0] = x;
        Offsets[1] = y;
        Offsets[2] = z;
    }
    void StartTimer(int id, int intervalMs) override { Timers[id] = intervalMs; }
    void StopTimer(int id) override
    {
        Timers.erase(id);
        Stopped.push_back(id);
    }
    int CurveCount() const override { return static_cast<int>(List.size()); }
    CCurve* CurveAt(int position) const override
    {
        if (position < 1 || position > CurveCount())
            return nullptr;
        return List[static_cast<std::size_t>(position - 1)];
    }
};

// Makes a host the process's curve host for the life of a test.
class ScopedCurveHost {
public:
    explicit ScopedCurveHost(ICurveHost& host) { SetCurveHost(&host); }
    ~ScopedCurveHost() { SetCurveHost(nullptr); }
    ScopedCurveHost(const ScopedCurveHost&) = delete;
    ScopedCurveHost& operator=(const ScopedCurveHost&) = delete;
};

// The pen of a 2D drawing: the colours a script selects, in order.
class FakeCurveDC : public ICurveDC {
public:
    std::vector<CurveColour> Pens;
    void SelectSolidPen(CurveColour colour) override { Pens.push_back(colour); }
};

// A 3D target that keeps only the material colours it is given.
class FakeCurve3DSink : public ICurve3DSink {
public:
    struct Colour {
        float R, G, B, A;
    };
    std::vector<Colour> Materials;
    void SubmitSegment3D(const double[3], const double[3]) override {}
    void SubmitPolyline3D(const CurvePoint*, int) override {}
    void SubmitQuad3D(const double[4][3], bool) override {}
    void SetMaterialColor(float r, float g, float b, float a) override { Materials.push_back({r, g, b, a}); }
    void SetLightingEnabled(bool) override {}
    void SetDepthTest(bool, bool) override {}
    void EnableBlending(bool) override {}
    void SetFillMode(bool) override {}
    void SetMaterialPower(float) override {}
    void SetLightSpecular(int, float, float, float, float) override {}
};

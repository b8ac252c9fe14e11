// The family loop both views draw with: which members, with which m and in
// which colour, and the colour rule itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curves/Curve.h"
#include "curves/CurveFamily.h"
#include "support/FakeCurveHost.h"

namespace {

struct Member {
    double m;
    CurveColour colour;
    bool operator==(const Member&) const = default;
};

class CurveFamily : public ::testing::Test {
protected:
    FakeCurveHost host;
    ScopedCurveHost scope{host};
    CCurve curve;
    CurveColour colour = CurveRGB(200, 100, 50);

    void SetUp() override
    {
        AbortDrawing = false;
        ASSERT_EQ(curve.Setup("y = m * x;"), -1);
        host.Family = true;
    }
    void SetFamily(double mMin, double mMax, double mPas)
    {
        curve.CurveBounds.MMin = mMin;
        curve.CurveBounds.MMax = mMax;
        curve.CurveBounds.MPas = mPas;
    }
    std::vector<Member> Draw()
    {
        std::vector<Member> drawn;
        DrawFamily(curve, colour, [&](CurveColour c) { drawn.push_back({curve.m, c}); });
        return drawn;
    }
};

TEST_F(CurveFamily, MembersAndTheirColours)
{
    struct {
        const char* name;
        double mMin, mMax, mPas;
        std::vector<Member> members;
    } cases[] = {
        // Each member from the third on takes the factor of the one before:
        // 1 - 0.8 (m - MMin) / (MMax - MMin).
        {"quarters",
         0,
         1,
         0.25,
         {{0, CurveRGB(200, 100, 50)},
          {0.25, CurveRGB(200, 100, 50)},
          {0.5, CurveRGB(160, 80, 40)},
          {0.75, CurveRGB(120, 60, 30)},
          {1, CurveRGB(79, 39, 19)}}}, // 0.75 * 0.8 is a hair above 0.6
        {"one member", 2, 2, 1, {{2, CurveRGB(200, 100, 50)}}},
        {"inverted", 1, 0, 0.5, {}},
        {"zero step", 0, 1, 0, {{0, CurveRGB(200, 100, 50)}}},
        {"negative step", 0, 1, -0.5, {{0, CurveRGB(200, 100, 50)}}},
        {"step that is no number", 0, 1, NAN, {{0, CurveRGB(200, 100, 50)}}},
        {"step below the resolution of m", 1e20, 2e20, 1, {{1e20, CurveRGB(200, 100, 50)}}},
    };
    for (auto& c : cases) {
        SetFamily(c.mMin, c.mMax, c.mPas);
        curve.m = 42;
        EXPECT_EQ(Draw(), c.members) << c.name;
        EXPECT_EQ(curve.m, c.mMin) << c.name << ": m goes back to MMin";
    }
}

TEST_F(CurveFamily, OneDrawingWithoutTheBoxMOrHost)
{
    SetFamily(0, 1, 0.25);
    curve.m = 7;
    host.Family = false;
    EXPECT_EQ(Draw(), (std::vector<Member>{{7, colour}}));

    host.Family = true;
    ASSERT_EQ(curve.Setup("y = 2 * x;"), -1);
    curve.m = 7;
    EXPECT_EQ(Draw(), (std::vector<Member>{{7, colour}}));

    SetCurveHost(nullptr);
    ASSERT_EQ(curve.Setup("y = m * x;"), -1);
    curve.m = 7;
    EXPECT_EQ(Draw(), (std::vector<Member>{{7, colour}}));
    EXPECT_EQ(curve.m, 7) << "no family, m stays";
}

TEST_F(CurveFamily, ManyMembersAreCappedAndAnAbortStops)
{
    SetFamily(0, 1e9, 1);
    EXPECT_EQ(static_cast<int>(Draw().size()), MaxFamilyMembers);

    SetFamily(0, 1, 0.25);
    std::vector<double> drawn;
    DrawFamily(curve, colour, [&](CurveColour) {
        drawn.push_back(curve.m);
        AbortDrawing = drawn.size() == 2;
    });
    EXPECT_EQ(drawn, (std::vector<double>{0, 0.25}));
    EXPECT_EQ(curve.m, 0);
    AbortDrawing = false;
}

// The colour is read again after every member: a script that changes it
// while drawing fades from the colour it left.
TEST_F(CurveFamily, FadingStartsFromTheColourAsItIsNow)
{
    SetFamily(0, 1, 0.5);
    std::vector<CurveColour> drawn;
    DrawFamily(curve, colour, [&](CurveColour c) {
        drawn.push_back(c);
        colour = CurveRGB(0, 0, 250);
    });
    EXPECT_EQ(drawn, (std::vector<CurveColour>{CurveRGB(200, 100, 50), CurveRGB(0, 0, 250), CurveRGB(0, 0, 150)}));
}

// A script that moves m below MMin makes a factor above 1: the channels grow
// and stop at 255.
TEST_F(CurveFamily, FactorsAboveOneBrightenUpToTheByte)
{
    SetFamily(0, 1, 0.5);
    std::vector<CurveColour> drawn;
    DrawFamily(curve, colour, [&](CurveColour c) {
        drawn.push_back(c);
        if (drawn.size() == 1)
            curve.m = -0.5; // factor 1.4 for the next member
    });
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[1], CurveRGB(255, 140, 70));
}

TEST(ScaleColourRule, ChannelsTruncateAndStayBytes)
{
    struct {
        CurveColour c;
        double f;
        CurveColour scaled;
    } cases[] = {
        {CurveRGB(255, 100, 7), 0.8, CurveRGB(204, 80, 5)},
        {CurveRGB(255, 100, 7), 1.0, CurveRGB(255, 100, 7)},
        {CurveRGB(255, 100, 7), 0.0, CurveRGB(0, 0, 0)},
        {CurveRGB(255, 255, 255), -3, CurveRGB(0, 0, 0)},
        {CurveRGB(200, 100, 7), 2, CurveRGB(255, 200, 14)},
        {CurveRGB(200, 0, 7), INFINITY, CurveRGB(255, 0, 255)},
        {CurveRGB(200, 0, 7), -INFINITY, CurveRGB(0, 0, 0)},
        // A factor that is no number (a span beyond the doubles) fades
        // nothing.
        {CurveRGB(255, 100, 7), NAN, CurveRGB(255, 100, 7)},
    };
    for (auto& c : cases)
        EXPECT_EQ(ScaleColour(c.c, c.f), c.scaled) << std::hex << c.c << " by " << c.f;
}

TEST(FamilyFadeRule, FromOneToOneFifth)
{
    EXPECT_EQ(FamilyFade(0, 0, 1), 1.0);
    EXPECT_EQ(FamilyFade(1, 0, 1), 1.0 - 0.8);
    EXPECT_EQ(FamilyFade(3, 2, 4), 0.6);
    // Over a span beyond the doubles the distance from MMin overflows too.
    EXPECT_TRUE(std::isnan(FamilyFade(1.7e308, -1e308, 1e308)));
}

} // namespace

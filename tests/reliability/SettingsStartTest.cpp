// Start-up on a settings file full of garbage: each Bounds value is what the
// C conversion of its leading number gives (0 without one, and 0 for one
// beyond a double, which no field can show), the views paint
// in bounded time even over zero and infinite spans, and the values written
// back at exit start the program the same way again.
#include "ShellFixture.h"

#include <cmath>
#include <fstream>

#include "app/SafePoints.h"
#include "platform/DeviceContext.h"
#include "platform/PixelImage.h"
#include "platform/PlatformServices.h"

namespace {

constexpr uint32_t GUARD_MS = 20000;

class SettingsStartTest : public ShellTest {
protected:
    std::vector<double> Fields(CMainDialog& d)
    {
        std::vector<double> v;
        for (const CNumberEdit* f : {&d.XMin, &d.XMax, &d.XPas, &d.YMax, &d.YMin, &d.YPas, &d.MMin, &d.MMax, &d.MPas})
            v.push_back(f->Value);
        return v;
    }
    // A curve to draw, then both views painted over the Bounds as read.
    void TypeACurveAndPaint(CMainDialog& d)
    {
        d.scriptField.SetWindowText(u"y=sin(x);");
        PaintBothViews(d);
    }
};

TEST_F(SettingsStartTest, GarbageEmptyAndHugeValuesStartWithWhatTheConversionGives)
{
    const std::string huge(1 << 16, '7');
    const std::string longGarbage(1 << 16, 'z');
    struct Row {
        const char* what;
        std::string text;
        double expected;
    } rows[] = {
        {"letters", "abc", 0.0},
        {"empty", "", 0.0},
        {"blanks", "   ", 0.0},
        {"a number then garbage", "2.5xyz", 2.5},
        {"a comma", "5,5", 5.0},
        {"not a number by name", "nan", 0.0},
        {"infinity by name", "inf", 0.0},
        // The conversion gives infinity; a field holds the number it shows,
        // and "inf" is none, so the field holds 0.
        {"beyond a double", "1e999", 0.0},
        {"below a double", "1e-999", 0.0},
        {"65536 digits", huge, 0.0},
        {"65536 letters", longGarbage, 0.0},
        {"a control character",
         std::string("\x01"
                     "3"),
         0.0},
        {"minus zero", "-0", 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const BoundSetting& b : kBoundSettings)
            CSettingsStore::WriteText(kBoundsSection, b.key, row.text);
        CMainDialog& d = OpenDialog();
        for (double v : Fields(d))
            EXPECT_EQ(v, row.expected);
        SetSafePointTimeLimit(GUARD_MS);
        TypeACurveAndPaint(d);
        EXPECT_FALSE(SafePointTimeLimitReached());
        SetSafePointTimeLimit(0);
        const std::vector<double> first = Fields(d);
        CloseDialog();
        app.reset();
        // What was written back starts the same again.
        CMainDialog& again = OpenDialog();
        EXPECT_EQ(Fields(again), first);
        CloseDialog();
        app.reset();
    }
}

// The settings file itself is garbage: bytes that are no INI text at all.
TEST_F(SettingsStartTest, ASettingsFileOfRandomBytesStartsWithTheDefaults)
{
    CMainDialog& probe = OpenDialog();
    CloseDialog();
    app.reset();
    (void)probe;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files.push_back(e.path());
    ASSERT_FALSE(files.empty());
    uint32_t seed = 12345;
    for (const auto& f : files) {
        std::ofstream out(f, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 4096; ++i) {
            seed = seed * 1103515245u + 12345u;
            const char c = static_cast<char>(seed >> 24);
            out.put(c == '[' || c == '=' ? 'x' : c); // no section or key by chance
        }
    }
    CMainDialog& d = OpenDialog();
    EXPECT_EQ(Fields(d), (std::vector<double>{-5, 5, 1, 5, -5, 1, 0, 1, 1}));
    SetSafePointTimeLimit(GUARD_MS);
    TypeACurveAndPaint(d);
    EXPECT_FALSE(SafePointTimeLimitReached());
    SetSafePointTimeLimit(0);
}

} // namespace

// The number fields' conversions, without a window.
#include <gtest/gtest.h>

#include <clocale>

#include "app/NumberText.h"

namespace {

// Feeds fixed tables of texts and numbers to the field reader, the two formatters and AtoF, then
// compares the results. In a FieldCase, value counts only when converted is true and kept only
// when cut is true, so the zeros elsewhere go unchecked. One test switches the process-wide
// numeric locale and has to put it back.
struct FieldCase {
    const char* text;
    bool converted;
    double value;
    bool cut;
    std::size_t kept;
};

TEST(NumberText, FieldTextsKeepOrCutTheirNumber)
{
    // "12abc" reads as 12 and is cut to its first 2 characters. A lone sign, point or e gives no
    // number yet is not cut, while "-." converts to 0 and is cut to nothing.
    const FieldCase cases[] = {
        {"", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {".", false, 0, false, 0},
        {"e", false, 0, false, 0},
        {"E", false, 0, false, 0},
        {"-.", true, 0, true, 0}, // neither character makes a number
        {"1e", true, 1, true, 1}, // the exponent has no digit yet
        {"1e+", true, 1, true, 1},
        {"1e5", true, 100000, false, 0},
        {"12abc", true, 12, true, 2},
        {"3.14159", true, 3.14159, false, 0},
        {"-2.5E-3", true, -0.0025, false, 0},
        {".5", true, 0.5, false, 0},
        {"5.", true, 5, false, 0},
        {"+7", true, 7, false, 0},
        {"e5", true, 0, true, 0},
        {"inf", true, 0, true, 0}, // only sign, digits, point and exponent
        {"0x10", true, 0, true, 1},
        {"1,5", true, 1, true, 1},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.text);
        NumberFieldChange r = ReadNumberField(c.text);
        EXPECT_EQ(r.converted, c.converted);
        if (c.converted) {
            EXPECT_DOUBLE_EQ(r.value, c.value);
        }
        EXPECT_EQ(r.cut, c.cut);
        if (c.cut) {
            EXPECT_EQ(r.keptLength, c.kept);
        }
    }
}

TEST(NumberText, FormatsLikePrintf)
{
    // At 4 digits, 123456 has exponent 5 and so takes the scientific form; the fixed form keeps
    // six decimals, which shows 1e-7 as zero.
    struct Row {
        double v;
        int digits;
        const char* significant;
        const char* fixed;
    } rows[] = {
        {3.14159, 4, "3.142", "3.141590"}, {-5.0, 4, "-5", "-5.000000"},
        {0.0, 4, "0", "0.000000"},         {123456.0, 4, "1.235e+05", "123456.000000"},
        {1e-7, 4, "1e-07", "0.000000"},    {4.3301270189, 4, "4.33", "4.330127"},
        {2.5, 0, "2", "2.500000"}, // precision 0 counts as 1
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.significant);
        EXPECT_EQ(FormatSignificant(r.v, r.digits), r.significant);
        EXPECT_EQ(FormatFixed(r.v), r.fixed);
    }
}

TEST(NumberText, ConversionsIgnoreTheProcessLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    std::string saved = old ? old : "C";
    // A desktop language with a decimal comma must not change "." texts.
    if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(FormatFixed(-5.0), "-5.000000");
    EXPECT_EQ(FormatSignificant(3.14159, 4), "3.142");
    EXPECT_DOUBLE_EQ(AtoF("3.14159"), 3.14159);
    // Failed EXPECT checks do not end the test, so the locale is restored even then.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberText, SettingsConversionTakesTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ(AtoF("-5.000000"), -5.0);
    EXPECT_DOUBLE_EQ(AtoF("  2.5xyz"), 2.5);
    EXPECT_DOUBLE_EQ(AtoF("abc"), 0.0);
    EXPECT_DOUBLE_EQ(AtoF(""), 0.0);
}

} // namespace

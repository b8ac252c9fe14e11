// Hand-made hostile documents against the whole shell: each one is loaded or
// rejected cleanly (a rejection leaves the open document as it was), the
// views then paint in bounded time and memory, and the program stays usable.
#include "ShellFixture.h"
#include "DocumentBytes.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/GrapherDocument.h"
#include "resources/ResourceIds.h"
#include "app/SafePoints.h"
#include "curves/Curve.h"
#include "curves/CurveHost.h"
#include "platform/DeviceContext.h"
#include "platform/Keys.h"
#include "platform/PixelImage.h"
#include "platform/PlatformServices.h"
#include "platform/testmain/TestAnswers.h"

using namespace res;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr std::int32_t MAX_I32 = 2147483647;
// A guard so that a fault shows as a failure rather than a test that never
// ends: the same stop path as the tools' time limit.
constexpr uint32_t GUARD_MS = 20000;
// Compared with the growth of the process's peak, not with what it holds at the moment, so memory
// that was freed again still counts. The limit is 1 GiB for all rows together.
constexpr long MEMORY_GROWTH_LIMIT_KB = 1024L * 1024L;

// One curve record of a version-7 file; lengths may lie.
struct Record {
    std::string Script = "y=x;";
    std::string Name = "c";
    // Any value other than -2 is written as it stands, -1 included, while the script's real bytes
    // still follow. That is how a row makes a length lie.
    std::int32_t ScriptLength = -2; // -2: the true length
    std::int32_t NameLength = -2;
    // The larger end comes first here, unlike in Bounds: the default is 10, 0, step 1, and the row
    // with an inverted range writes -10, 10.
    double T[3] = {10, 0, 1};
    double U[3] = {10, 0, 1};
    double V[3] = {10, 0, 1};
};

// Describes a file by its fields; the defaults make a valid one, so a row needs to change only the
// field it is about. Build turns the fields into bytes without checking them.
struct Document {
    std::int32_t Version = 7;
    std::int32_t Count = -2; // -2: the true count
    std::vector<Record> Curves{Record{}};
    double Bounds[6] = {-5, 5, -5, 5, 1, 1}; // XMin XMax YMin YMax XPas YPas
    double Family[3] = {0, 1, 1};
    std::int32_t FamilyOn = 0;
    std::uint8_t View = DOC_VIEW_GRID | DOC_VIEW_AXES;
    bool CutTrailer = false; // stop right after the curves

    // Writes the header, the curve records and then the trailer, in the order the loader reads
    // them. Nothing is corrected on the way, so contradictions between fields reach the file.
    Bytes Build() const
    {
        CFileBuilder f;
        // The count is independent of the records written: Count = 3 with one curve announces two
        // records that are not there.
        f.Raw("CRB", 3).Int(Version).Int(Count == -2 ? std::int32_t(Curves.size()) : Count);
        for (const Record& r : Curves) {
            f.Int(r.ScriptLength == -2 ? std::int32_t(r.Script.size()) : r.ScriptLength);
            f.Raw(r.Script.data(), r.Script.size());
            f.Int(r.NameLength == -2 ? std::int32_t(r.Name.size()) : r.NameLength);
            f.Raw(r.Name.data(), r.Name.size());
            f.Int(0x0000FF);
            for (double v : r.T)
                f.Dbl(v);
            for (double v : r.U)
                f.Dbl(v);
            for (double v : r.V)
                f.Dbl(v);
        }
        // The cut falls exactly at the end of the last record, so every announced curve is
        // complete and just the trailer is absent.
        if (CutTrailer)
            return f.B;
        for (double v : Bounds)
            f.Dbl(v);
        for (double v : Family)
            f.Dbl(v);
        f.Int(FamilyOn);
        f.Byte(View).Flt(10).Flt(20).Flt(30).Flt(0).Flt(0).Flt(35);
        return f.B;
    }
};

// The view argument replaces the default flags rather than adding to them: a row that passes
// DOC_VIEW_3D writes neither the grid nor the axes default.
Document WithScript(const std::string& script, std::uint8_t view = DOC_VIEW_GRID | DOC_VIEW_AXES)
{
    Document d;
    d.Curves[0].Script = script;
    d.View = view;
    return d;
}

// count curves without a script, named "1", "2", ...
Document EmptyCurves(int count)
{
    Document d;
    // The empty strings keep the -2 lengths, so both are written as 0. The names given below
    // matter to the limit test, which checks how they sort and which one is reused.
    d.Curves.assign(static_cast<std::size_t>(count), Record{"", ""});
    for (int i = 0; i < count; ++i)
        d.Curves[static_cast<std::size_t>(i)].Name = std::to_string(i + 1);
    return d;
}

// Holds one curve of each kind (a function, a parametric curve, a fractal and a surface), so that
// one set of Bounds meets each way of drawing.
Document WithBounds(double xmin, double xmax, double ymin, double ymax, double xpas, double ypas)
{
    Document d;
    d.Curves[0].Script = "y=sin(x);";
    d.Curves.push_back(Record{"x=cos(t); y=sin(t);", "p"});
    d.Curves.push_back(Record{"Fractal=x*y;", "f"});
    d.Curves.push_back(Record{"z=x*y;", "s"});
    const double b[6] = {xmin, xmax, ymin, ymax, xpas, ypas};
    std::copy(b, b + 6, d.Bounds);
    return d;
}

// Takes the document by value: the change works on a copy, so the shared plain document stays
// valid for the next row.
template <class F>
Document Changed(Document d, F change)
{
    change(d);
    return d;
}

// The figure is a high-water mark that does not fall during the process, counted in kilobytes on
// Linux.
long PeakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

enum Outcome { LOADS, REJECTED };

// Holds the finished bytes rather than the Document, so the test loop has only to write them to
// disk.
struct Row {
    const char* Name;
    Bytes File;
    Outcome Expected;
    bool NeedsKey = false; // the user presses a key to stop it
};

class HostileDocumentTest : public ShellTest {
protected:
    // Most rows differ from a loadable document in one respect, so a wrong outcome points at that
    // field. LOADS is expected even for senseless numbers: the loader accepts them and the views
    // have to cope.
    std::vector<Row> Table()
    {
        std::vector<Row> rows;
        auto add = [&](const char* name, const Document& doc, Outcome o, bool key = false) {
            rows.push_back(Row{name, doc.Build(), o, key});
        };
        const Document plain;
        // The control row: if this one were rejected, the rejections below would prove nothing.
        add("plain", plain, LOADS);
        add("curve count 0", Changed(plain, [](Document& d) { d.Curves.clear(); }), LOADS);
        add("curve count -1", Changed(plain, [](Document& d) { d.Count = -1; }), REJECTED);
        add("curve count 2^31-1", Changed(plain, [](Document& d) { d.Count = MAX_I32; }), REJECTED);
        add("curve count beyond the file", Changed(plain, [](Document& d) { d.Count = 3; }), REJECTED);
        add("script length 0", Changed(plain, [](Document& d) { d.Curves[0].Script.clear(); }), LOADS);
        add("script length -1", Changed(plain, [](Document& d) { d.Curves[0].ScriptLength = -1; }), REJECTED);
        add("script length 2^31-1", Changed(plain, [](Document& d) { d.Curves[0].ScriptLength = MAX_I32; }), REJECTED);
        // With 4-byte integers and floats and 8-byte doubles, 186 bytes follow this length, so 500
        // runs past the end of the file.
        add("script length beyond the file", Changed(plain, [](Document& d) { d.Curves[0].ScriptLength = 500; }),
            REJECTED);
        add("name length 0", Changed(plain, [](Document& d) { d.Curves[0].Name.clear(); }), LOADS);
        add("name length -1", Changed(plain, [](Document& d) { d.Curves[0].NameLength = -1; }), REJECTED);
        add("name length 2^31-1", Changed(plain, [](Document& d) { d.Curves[0].NameLength = MAX_I32; }), REJECTED);
        // By the same count 178 bytes follow the name length, so 400 is too many as well.
        add("name length beyond the file", Changed(plain, [](Document& d) { d.Curves[0].NameLength = 400; }), REJECTED);
        // A version below 1 holds no curves, one above 7 is read as far as 7
        // goes; the bytes after are ignored.
        add("version -1", Changed(plain, [](Document& d) { d.Version = -1; }), LOADS);
        add("version 2^31-1", Changed(plain, [](Document& d) { d.Version = MAX_I32; }), LOADS);
        add("no trailer", Changed(plain, [](Document& d) { d.CutTrailer = true; }), REJECTED);
        add("NaN Bounds", WithBounds(NaN, NaN, NaN, NaN, NaN, NaN), LOADS);
        add("infinite Bounds", WithBounds(-INF, INF, -INF, INF, INF, INF), LOADS);
        // Both ends are finite, but their difference, 2e308, is beyond the largest double (about
        // 1.8e308), so a span computed from them becomes infinite.
        add("Bounds of 1e308", WithBounds(-1e308, 1e308, -1e308, 1e308, 1e-308, 1e-308), LOADS);
        add("zero spans", WithBounds(1, 1, 2, 2, 0, 0), LOADS);
        add("inverted spans", WithBounds(5, -5, 5, -5, -1, -1), LOADS);
        // A span of 10 at a step of 1e-12 would be 1e13 grid lines on each axis; drawing them one
        // by one would not end in time.
        add("grid step far below the span", WithBounds(-5, 5, -5, 5, 1e-12, 1e-12), LOADS);
        add("family of zero and inverted steps",
            Changed(WithScript("y=m*x;"),
                    [](Document& d) {
                        // The family is off by default, so without this the values below would be
                        // stored but not used in drawing.
                        d.FamilyOn = 1;
                        d.Family[0] = 5;
                        d.Family[1] = -5;
                        d.Family[2] = 0;
                    }),
            LOADS);
        add("family of a tiny step",
            Changed(WithScript("y=m*x;"),
                    [](Document& d) {
                        d.FamilyOn = 1;
                        d.Family[0] = 0;
                        d.Family[1] = 1e300;
                        // From 0 to 1e300 this is 1e600 steps, which overflows a double. Adding
                        // the step repeatedly also stalls, since a sum soon grows too large for
                        // 1e-300 to change it.
                        d.Family[2] = 1e-300;
                    }),
            LOADS);
        add("parametric range of zero, NaN and inverted steps",
            Changed(WithScript("x=cos(t); y=sin(t);"),
                    [](Document& d) {
                        // The copies are made before any range is changed; made later, they would
                        // carry over the zero step of the first curve.
                        d.Curves.push_back(d.Curves[0]);
                        d.Curves.push_back(d.Curves[0]);
                        d.Curves[0].T[2] = 0;
                        d.Curves[1].T[0] = NaN;
                        // Every ordered comparison with NaN is false, so a loop that waits for the
                        // parameter to pass its end cannot rely on that test.
                        d.Curves[1].T[2] = NaN;
                        d.Curves[2].T[0] = -10;
                        d.Curves[2].T[1] = 10;
                        d.Curves[2].T[2] = 1e-300;
                    }),
            LOADS);
        add("surface ranges of zero and tiny steps",
            Changed(WithScript("x=u; y=v; z=u*v;", DOC_VIEW_3D),
                    [](Document& d) {
                        d.Curves[0].U[2] = 0;
                        // V keeps its default ends of 10 and 0, so this step asks for about 1e301
                        // rows of the surface.
                        d.Curves[0].V[2] = 1e-300;
                    }),
            LOADS);
        {
            std::string big;
            // Whole lines of 47 bytes are appended until the size is reached: 223,102 lines, 34
            // bytes over the 10 megabytes.
            big.reserve(10u << 20);
            while (big.size() < (10u << 20))
                big += "y = x + 1;  // padding padding padding padding\n";
            add("a 10-megabyte script", WithScript(big), LOADS);
        }
        // Stopping the script does not reject the document: the file is sound, so the load still
        // succeeds once the key has ended the run.
        add("an [Init] that never ends", WithScript("[Init]{ while(1){} } [body]{ y=x; }"), LOADS, true);
        // The test posts a single key press per row, so that one press has to end the runs of both
        // curves.
        add("two curves whose [Init] never ends",
            Changed(WithScript("[Init]{ while(1){} } [body]{ y=x; }"),
                    [](Document& d) { d.Curves.push_back(d.Curves[0]); }),
            LOADS, true);
        add("XYStep = 1e9, fractal", WithScript("[Init]{ XYStep=1e9; } Fractal=x*y;"), LOADS);
        add("XYStep = 1e9, surface", WithScript("[Init]{ XYStep=1e9; } z=x*y;", DOC_VIEW_3D), LOADS);
        add("XYStep = 1e-300, fractal and surface",
            Changed(WithScript("[Init]{ XYStep=1e-300; } Fractal=x*y;"),
                    [](Document& d) {
                        d.Curves.push_back(Record{"[Init]{ XYStep=1e-300; } z=x*y;", "s"});
                    }),
            LOADS);
        add("Fractal = 0", WithScript("Fractal=0;"), LOADS);
        add("Fractal = -1", WithScript("Fractal=-1;"), LOADS);
        add("Fractal = NaN and infinite", WithScript("Fractal=0/0; y=1/0;"), LOADS);
        // This row and the next stand on either side of the limit, so a check that is off by one
        // fails one of them.
        add("as many curves as a document holds", EmptyCurves(GRAPHER_DOCUMENT_MAX_CURVES), LOADS);
        add("one curve more", EmptyCurves(GRAPHER_DOCUMENT_MAX_CURVES + 1), REJECTED);
        add("100,000 curves", EmptyCurves(100000), REJECTED);
        return rows;
    }
};

TEST_F(HostileDocumentTest, EachFileLoadsOrIsRejectedAndTheProgramStaysUsable)
{
    CMainDialog& d = OpenDialog();
    const std::string path = (folder / "hostile.crb").string();
    const std::string good = (folder / "good.crb").string();
    Document open;
    open.Curves[0].Script = "y=x*x;";
    open.Curves[0].Name = "open";
    WriteFileBytes(folder / "good.crb", open.Build());
    // Taken before Table() runs, so the built files, the 10-megabyte script among them, count
    // towards the growth too.
    const long memoryBefore = PeakMemoryKb();

    for (const Row& row : Table()) {
        SCOPED_TRACE(row.Name);
        // Each row starts from the same open document in the same dialog. Without it the checks
        // after a rejection have nothing to compare with, hence the ASSERT.
        ASSERT_TRUE(d.LoadDocument(good));
        const std::u16string title = d.GetWindowText();
        WriteFileBytes(folder / "hostile.crb", row.File);

        const uint32_t start = GetTickCountMs();
        // Set before the load, because scripts already run while a document is loading; it also
        // covers the painting below.
        SetSafePointTimeLimit(GUARD_MS);
        // Posted beforehand, since LoadDocument does not return while the script runs; the key
        // waits in the queue until a safe point takes it.
        if (row.NeedsKey)
            d.PostKeyDown(KEY_SHIFT);
        const bool loaded = d.LoadDocument(path);
        if (row.NeedsKey) {
            // The key goes on stopping whatever runs until the program is idle. Without the
            // release, the pause and the flush, it could also cut short the painting that follows.
            TestKeyUp(d, KEY_SHIFT);
            SleepMs(3 * SAFE_POINT_QUIET_MS); // the user looks before the next key
            TestFlush();
        }
        PaintBothViews(d);
        EXPECT_FALSE(SafePointTimeLimitReached()) << "loading or painting did not end by itself";
        // Zero switches the limit off, so the next row starts with a fresh one.
        SetSafePointTimeLimit(0);

        std::printf("| %s | %s | %u ms |\n", row.Name, loaded ? "loaded" : "rejected",
                    unsigned(GetTickCountMs() - start));
        EXPECT_EQ(loaded ? LOADS : REJECTED, row.Expected);
        // The open document's script is y=x*x; while the plain one's is y=x;, so a curve left over
        // from the refused file would show. CurveAt counts from 1, and the count is asserted
        // before it is used.
        if (!loaded) {
            EXPECT_EQ(d.GetWindowText(), title);
            ASSERT_EQ(app->curves.Count(), 1);
            EXPECT_EQ(WideToUtf8(app->curves.CurveAt(1)->Source), "y=x*x;");
        }
        // Usable: a curve can be typed and drawn.
        if (app->CurrentCurve == nullptr)
            d.OnCommand(ID_ADD_CURVE, 0);
        // A document without curves, such as the one with count 0, leaves no current curve, so one
        // has to be added before the script field has anything to edit.
        ASSERT_NE(app->CurrentCurve, nullptr);
        d.scriptField.SetWindowText(u"y=2*x;");
        PaintBothViews(d);
        EXPECT_TRUE(app->CurrentCurve->HasCode());
        // Checked after each row, so the trace names the first row that pushed the peak over the
        // limit.
        EXPECT_LT(PeakMemoryKb() - memoryBefore, MEMORY_GROWTH_LIMIT_KB);
    }
}

// Every cut of a document that holds every part is rejected and changes
// nothing; the longest cut is one byte short of a file that loads.
TEST_F(HostileDocumentTest, EveryTruncationIsRejected)
{
    CMainDialog& d = OpenDialog();
    Document whole = WithBounds(-3, 3, -2, 2, 0.5, 0.5);
    whole.FamilyOn = 1;
    const Bytes bytes = whole.Build();
    WriteFileBytes(folder / "whole.crb", bytes);
    // Proves that the uncut bytes load, so each refusal below is due to the cut alone. It also
    // makes this the open document that must survive.
    ASSERT_TRUE(d.LoadDocument((folder / "whole.crb").string()));
    const std::u16string title = d.GetWindowText();
    const int count = app->curves.Count();
    // Runs from the empty file up to one byte less than the whole, so cuts inside a length, a
    // string, a number and between records all occur.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        WriteFileBytes(folder / "cut.crb", Bytes(bytes.begin(), bytes.begin() + long(n)));
        EXPECT_FALSE(d.LoadDocument((folder / "cut.crb").string())) << n << " bytes";
        EXPECT_EQ(d.GetWindowText(), title) << n << " bytes";
        EXPECT_EQ(app->curves.Count(), count) << n << " bytes";
    }
}

// A document of more curves than one holds is refused before any curve is
// made, saying why; one at the limit loads whole, and "Ajouter" then adds
// no curve that would make it one that cannot be opened again.
TEST_F(HostileDocumentTest, TheCurveLimitHoldsForLoadingAndAdding)
{
    CMainDialog& d = OpenDialog();
    const std::string over = (folder / "over.crb").string();
    const std::string full = (folder / "full.crb").string();
    WriteFileBytes(over, EmptyCurves(GRAPHER_DOCUMENT_MAX_CURVES + 1).Build());
    WriteFileBytes(full, EmptyCurves(GRAPHER_DOCUMENT_MAX_CURVES).Build());

    DocumentResult why;
    EXPECT_FALSE(d.LoadDocument(over, &why));
    EXPECT_EQ(why.Reason, DOC_ERR_CURVE_LIMIT);
    // The dialog starts with one curve, and the refused load has neither removed it nor added to
    // it.
    EXPECT_EQ(app->curves.Count(), 1);

    ASSERT_TRUE(d.LoadDocument(full, &why));
    // Asserted, because the item and curve positions used below exist only if everything was
    // loaded.
    ASSERT_EQ(app->curves.Count(), GRAPHER_DOCUMENT_MAX_CURVES);
    ASSERT_EQ(d.curveCombo.GetCount(), GRAPHER_DOCUMENT_MAX_CURVES);
    // The combobox is sorted as one insertion after another sorts it.
    EXPECT_EQ(WideToUtf8(d.curveCombo.GetItemText(0)), "1");
    // The order is that of text, not of numbers: "10" and "100" come before "2", and "9999" is
    // last although "10000" is the highest name.
    EXPECT_EQ(WideToUtf8(d.curveCombo.GetItemText(1)), "10");
    EXPECT_EQ(WideToUtf8(d.curveCombo.GetItemText(2)), "100");
    EXPECT_EQ(WideToUtf8(d.curveCombo.GetItemText(GRAPHER_DOCUMENT_MAX_CURVES - 1)), "9999");
    // The curves themselves keep the order of the file; only the combobox is sorted.
    EXPECT_EQ(app->curves.CurveAt(GRAPHER_DOCUMENT_MAX_CURVES)->Name, u"10000");

    // The number of boxes so far, so that the check below sees exactly one new message from the
    // refused command.
    const int boxes = LastMessageBoxForTests().Count;
    d.OnCommand(ID_ADD_CURVE, 0);
    EXPECT_EQ(app->curves.Count(), GRAPHER_DOCUMENT_MAX_CURVES);
    EXPECT_EQ(LastMessageBoxForTests().Count, boxes + 1);
    // Only the tail of the number is searched for, so the check holds with or without a separator
    // before the last three digits.
    EXPECT_NE(WideToUtf8(LastMessageBoxForTests().Text).find("000 courbes"), std::string::npos);

    d.OnCommand(ID_REMOVE_CURVE, 0); // the current curve, "1": empty, so nothing is asked
    ASSERT_EQ(app->curves.Count(), GRAPHER_DOCUMENT_MAX_CURVES - 1);
    d.OnCommand(ID_ADD_CURVE, 0);
    EXPECT_EQ(app->curves.Count(), GRAPHER_DOCUMENT_MAX_CURVES);
    // The new curve takes the name that was freed, not one after the highest.
    EXPECT_EQ(app->CurrentCurve->Name, u"1");
}

// A script of one line of megabytes loads in proportion to its length, and
// the script field gives it back exactly, every character where it was:
// reading, selecting and replacing across the places where the field holds
// the line in pieces.
TEST_F(HostileDocumentTest, AMegabyteLineLoadsAndEditsExactly)
{
    CMainDialog& d = OpenDialog();
    // The short first line is the code to compile; the megabytes that follow are a single comment
    // line.
    std::string line = "y = sin(x);\r\n//";
    for (int i = 0; line.size() < (4u << 20); ++i)
        line += static_cast<char>('a' + i % 26);
    // Ends with a reversed line break and a character outside ASCII, which a field that tidies
    // line ends or mishandles such bytes would not give back unchanged.
    line += "\n\r\xA0z";
    WriteFileBytes(folder / "line.crb", WithScript(line).Build());
    ASSERT_TRUE(d.LoadDocument((folder / "line.crb").string()));
    const std::u16string wide = WidenText(line);
    ASSERT_EQ(app->CurrentCurve->Source.size(), wide.size());
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of text.
    EXPECT_TRUE(app->CurrentCurve->Source == wide);
    const std::u16string shown = d.scriptField.GetWindowText();
    EXPECT_TRUE(shown == wide) << "the field gives back " << shown.size() << " characters";

    // Negative positions count from the end of the text as it then is.
    struct Row {
        int start, end;
    } rows[] = {{5000, 5003}, {4095, 4115}, {8200, 8200}, {-4, 0}};
    // A plain string that receives the same edits as the field and serves as the reference after
    // each one.
    std::u16string expected = wide;
    for (Row r : rows) {
        // For {-4, 0} the size is added to both ends, which selects the last four characters. The
        // earlier replacements have already changed the length, so the size has to be taken here.
        if (r.start < 0) {
            r.start += static_cast<int>(expected.size());
            r.end += static_cast<int>(expected.size());
        }
        SCOPED_TRACE(r.start);
        d.scriptField.SetSelection(r.start, r.end);
        int start = -1, end = -1;
        d.scriptField.GetSelection(start, end);
        EXPECT_EQ(start, r.start);
        EXPECT_EQ(end, r.end);
        d.scriptField.ReplaceSelection(u"<>");
        // Replacing 5000 to 5003 shortens the text by one, and the empty selection at 8200 is a
        // pure insertion of two characters. Positions in later rows refer to the text already
        // edited.
        expected.replace(static_cast<std::size_t>(r.start), static_cast<std::size_t>(r.end - r.start), u"<>");
        EXPECT_TRUE(d.scriptField.GetWindowText() == expected);
    }
}

} // namespace

// grafivo-cli info and convert: documents loaded as the program loads them,
// saved as it saves them, and files that are not documents refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>
#include <sys/wait.h>

#include "../app/DocumentBytes.h"

namespace fs = std::filesystem;

namespace {

// What one run of the tool left behind. Status starts at -1, which matches none of the exit codes
// the tests expect (0, 1 and 64), so a run that never started can't pass for a success or a
// refusal.
struct ToolResult {
    std::string Out, Err;
    int Status = -1;
};

// One folder per test: ctest runs the tests of this file side by side.
fs::path TestFolder()
{
    // The running test's name makes the folder unique, so this must be called from inside a test:
    // outside one, current_test_info() is null.
    fs::path p = fs::path(::testing::TempDir()) /
                 (std::string("grafivo_doc_cli_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run go first; the checks that out.png doesn't exist rely on it. A
    // second call within one test would delete the files that test has already written.
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::string Slurp(const fs::path& p)
{
    Bytes b = ReadFileBytes(p);
    return std::string(b.begin(), b.end());
}

// Single quotes keep the shell from splitting or expanding the path. They hold for paths that
// contain no single quote themselves.
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs the tool through the shell and waits for it to end. Standard output comes back through the
// pipe and standard error through a file in the folder, so the two never mix and one reading loop
// is enough. With a workingFolder the shell changes there first, and relative names in the
// arguments are resolved from it.
ToolResult Tool(const fs::path& folder, const std::string& arguments, const fs::path& workingFolder = {})
{
    const fs::path err = folder / "stderr.txt";
    const std::string command = (workingFolder.empty() ? std::string() : "cd " + Q(workingFolder) + " && ") +
                                std::string(GRAFIVO_CLI_PATH) + " " + arguments + " 2>" + err.string();
    ToolResult r;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    size_t n;
    // Reading to the end before pclose lets the tool write more than the pipe holds without
    // blocking. Appending by count keeps zero bytes in the output.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.Out.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not an exit code: an exit with 1 has to be unpacked before it
    // compares equal to 1. An end without a normal exit becomes -1.
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose, when the tool has ended and its messages are complete. The next run in
    // the same folder overwrites the file.
    r.Err = Slurp(err);
    return r;
}

// A version-3 document: scripts, colours and parameter ranges, six Bounds.
Bytes VersionThree()
{
    // In this version a curve is its script, its colour and three doubles, with no name and no
    // further ranges. The six Bounds stand in the file as XMin, XMax, YMin, YMax, XPas, YPas,
    // which is not the order info prints them in. The negative last one, -0.75, is there to show
    // what loading and saving do to a step's sign.
    CFileBuilder f;
    f.Raw("CRB", 3).Int(3).Int(2);
    f.Text("y=x;").Int(0x00FF00).Dbl(6).Dbl(-1).Dbl(0.5);
    f.Text("r=2;").Int(0xFF0000).Dbl(6.25).Dbl(0).Dbl(0.25);
    f.Dbl(-2).Dbl(2).Dbl(-3).Dbl(3).Dbl(0.5).Dbl(-0.75);
    return f.B;
}

TEST(DocumentCommands, ConvertOfTheExampleGivesTheSame201Bytes)
{
    const fs::path dir = TestFolder();
    WriteFileBytes(dir / "in.crb", kExample201);
    ToolResult r = Tool(dir, "convert " + Q(dir / "in.crb") + " " + Q(dir / "out.crb"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(ReadFileBytes(dir / "out.crb"), kExample201);
}

// Documents as the program writes them after one convert are written again
// byte for byte: whatever the Bounds held, the second convert changes nothing.
TEST(DocumentCommands, ConvertOfItsOwnOutputGivesTheSameBytes)
{
    const fs::path dir = TestFolder();
    const double inf = std::numeric_limits<double>::infinity();
    const double max = std::numeric_limits<double>::max();
    // Values that a detour through text, rounding or a comparison could easily change: NaN, the
    // infinities, both ends of the double range, denormals and negative zero.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             inf,
                             -inf,
                             max,
                             -max,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             2.2250738585072009e-308, // the largest denormal
                             std::numeric_limits<double>::min(),
                             -0.0,
                             1.23456789,
                             -98765.4321,
                             1e300,
                             -3.5e-200};
    for (double v : values) {
        SCOPED_TRACE(testing::PrintToString(v));
        // A version-7 document with one curve: script, name, colour and three ranges of three
        // doubles, then the nine Bounds, the family, the view flags and six floats. The last
        // float, 35, is the third number of the offset as info prints it.
        CFileBuilder f;
        f.Raw("CRB", 3).Int(7).Int(1);
        f.Text("y=x;").Text("1").Int(0xFF).Dbl(10).Dbl(0).Dbl(1).Dbl(10).Dbl(0).Dbl(1).Dbl(10).Dbl(0).Dbl(1);
        for (int i = 0; i < 9; ++i)
            f.Dbl(v); // all nine Bounds
        f.Int(0).Byte(6).Flt(0).Flt(0).Flt(0).Flt(0).Flt(0).Flt(35);
        WriteFileBytes(dir / "in.crb", f.B);
        ToolResult once = Tool(dir, "convert " + Q(dir / "in.crb") + " " + Q(dir / "once.crb"));
        ASSERT_EQ(once.Status, 0) << once.Err;
        ToolResult twice = Tool(dir, "convert " + Q(dir / "once.crb") + " " + Q(dir / "twice.crb"));
        ASSERT_EQ(twice.Status, 0) << twice.Err;
        // The second output is compared with the first, not with in.crb, because the first convert
        // may change what it was given, such as the sign of a step. Comparing bytes also works for
        // NaN, which is unequal to itself as a double.
        EXPECT_EQ(ReadFileBytes(dir / "twice.crb"), ReadFileBytes(dir / "once.crb"));
    }
}

TEST(DocumentCommands, InfoPrintsWhatTheProgramHolds)
{
    const fs::path dir = TestFolder();
    WriteFileBytes(dir / "in.crb", kExample201);
    ToolResult r = Tool(dir, "info " + Q(dir / "in.crb"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The whole text is compared, so the order of the keys, the spacing and the way numbers are
    // written are all fixed here: colour 0xFF must appear as 255 and the Bounds without decimals.
    EXPECT_EQ(r.Out,
              "{\n"
              "  \"format\": 1,\n"
              "  \"version\": 7,\n"
              "  \"curves\": [\n"
              "    {\"name\": \"1\", \"colour\": 255, \"script\": \"y=x;\", \"t\": [10, 0, 1], \"u\": [10, 0, 1], "
              "\"v\": [10, 0, 1]}\n"
              "  ],\n"
              "  \"bounds\": {\"XMin\": -5, \"XMax\": 5, \"XPas\": 1, \"YMin\": -5, \"YMax\": 5, \"YPas\": 1, "
              "\"MMin\": 0, \"MMax\": 1, \"MPas\": 1},\n"
              "  \"family\": 0,\n"
              "  \"view\": \"2d\",\n"
              "  \"grid\": true,\n"
              "  \"axes\": true,\n"
              "  \"rotation\": [0, 0, 0],\n"
              "  \"offset\": [0, 0, 35]\n"
              "}\n");
}

TEST(DocumentCommands, InfoOfAnOlderVersionShowsWhatLoadingMadeOfIt)
{
    const fs::path dir = TestFolder();
    WriteFileBytes(dir / "v3.crb", VersionThree());
    ToolResult r = Tool(dir, "info " + Q(dir / "v3.crb"));
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Fragments that show what loading adds to a version-3 document: curves named "1" and "2" by
    // position, M bounds of 0, 1, 1, and a 2D view with grid and offset. Colours appear in
    // decimal, so 0x00FF00 is 65280. YPas is still -0.75 here; its sign changes on saving.
    const char* expected[] = {
        "\"version\": 3",
        "{\"name\": \"1\", \"colour\": 65280, \"script\": \"y=x;\", \"t\": [6, -1, 0.5]",
        "{\"name\": \"2\", \"colour\": 16711680, \"script\": \"r=2;\", \"t\": [6.25, 0, 0.25]",
        "\"XMin\": -2, \"XMax\": 2, \"XPas\": 0.5, \"YMin\": -3, \"YMax\": 3, \"YPas\": -0.75",
        "\"MMin\": 0, \"MMax\": 1, \"MPas\": 1",
        "\"view\": \"2d\"",
        "\"grid\": true",
        "\"offset\": [0, 0, 35]",
    };
    for (const char* e : expected)
        EXPECT_NE(r.Out.find(e), std::string::npos) << e << "\n" << r.Out;
}

TEST(DocumentCommands, InfoWritesNumbersJsonCanHoldAndEscapesTexts)
{
    const fs::path dir = TestFolder();
    CFileBuilder f;
    f.Raw("CRB", 3).Int(3).Int(1);
    // One text with the cases JSON treats differently: quotes, a backslash, a tab, a control
    // character without a short escape, a byte above 127 and a line end.
    f.Text("// \"quoted\" \\ \t\x01\xe9\r\ny=x;").Int(0xFF).Dbl(1).Dbl(0).Dbl(1);
    f.Dbl(std::numeric_limits<double>::quiet_NaN()).Dbl(std::numeric_limits<double>::infinity()).Dbl(-5).Dbl(5);
    f.Dbl(1).Dbl(1);
    WriteFileBytes(dir / "odd.crb", f.B);
    ToolResult r = Tool(dir, "info " + Q(dir / "odd.crb"));
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Whatever the fields make of NaN and infinity, the output stays JSON.
    for (const char* bad : {"nan", "inf", "NaN", "Inf"})
        EXPECT_EQ(r.Out.find(bad), std::string::npos) << bad << "\n" << r.Out;
    EXPECT_NE(r.Out.find("\"script\": \"// \\\"quoted\\\" \\\\ \\t\\u0001\xC3\xA9\\r\\ny=x;\""), std::string::npos)
        << r.Out;
}

TEST(DocumentCommands, ConvertMakesVersionSevenOfAnOlderDocument)
{
    const fs::path dir = TestFolder();
    WriteFileBytes(dir / "v3.crb", VersionThree());
    ASSERT_EQ(Tool(dir, "convert " + Q(dir / "v3.crb") + " " + Q(dir / "v7.crb")).Status, 0);
    Bytes b = ReadFileBytes(dir / "v7.crb");
    // Magic, version and curve count take 3 + 4 + 4 = 11 bytes. This has to hold before the bytes
    // below are indexed, hence the assertion.
    ASSERT_GE(b.size(), 11u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "CRB");
    // The version is stored lowest byte first, so the byte right after the magic is enough to tell
    // 7 from 3.
    EXPECT_EQ(b[3], 7);
    ToolResult again = Tool(dir, "info " + Q(dir / "v7.crb"));
    ASSERT_EQ(again.Status, 0);
    EXPECT_NE(again.Out.find("\"version\": 7"), std::string::npos);
    // The document went in with a YPas of -0.75 and comes back with 0.75.
    EXPECT_NE(again.Out.find("\"YPas\": 0.75"), std::string::npos) << "the step is saved as its size";
    EXPECT_NE(again.Out.find("\"name\": \"2\", \"colour\": 16711680, \"script\": \"r=2;\", \"t\": [6.25, 0, 0.25]"),
              std::string::npos);
}

TEST(DocumentCommands, FilesThatAreNotDocumentsAreRefusedWithTheirReasonOnOneLine)
{
    const fs::path dir = TestFolder();
    struct Row {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // The offsets follow from the layout. The curve count starts at byte 7 and the first script's
    // length at byte 11. In the 201-byte example the nine Bounds start at byte 100, so the seventh
    // starts at 100 + 6 * 8 = 148 and would need bytes up to 155, but the file is cut after 150.
    // The reported byte is where the unreadable field starts, not where the file ends.
    const Row rows[] = {
        {"empty", {}, "not a Grafivo document"},
        {"no magic", CFileBuilder().Raw("XYZ", 3).Int(7).Int(0).B, "not a Grafivo document"},
        {"truncated", Bytes(kExample201.begin(), kExample201.begin() + 150), "damaged at byte 148: "},
        {"count 2^31", CFileBuilder().Raw("CRB", 3).Int(7).Int(std::int32_t(0x80000000u)).B, "damaged at byte 7: "},
        {"huge script length",
         [] {
             CFileBuilder f;
             // The script claims 2147483647 bytes, but only 200 follow. The length has to be
             // checked against what is left in the file.
             f.Raw("CRB", 3).Int(7).Int(1).Int(0x7FFFFFFF);
             f.B.resize(f.B.size() + 200, 0);
             return f.B;
         }(),
         "damaged at byte 11: "},
    };
    // Written once, before the loop: a row that damaged it would also make the later rows fail.
    WriteFileBytes(dir / "keep.crb", kExample201);
    for (const Row& row : rows) {
        WriteFileBytes(dir / "bad.crb", row.bytes);
        for (const char* command : {"info ", "render "}) {
            // render needs an output path after the document; info takes the document alone.
            const std::string rest = command == std::string("render ") ? " " + Q(dir / "out.png") : "";
            ToolResult r = Tool(dir, command + Q(dir / "bad.crb") + rest);
            EXPECT_EQ(r.Status, 1) << row.name;
            EXPECT_EQ(r.Out, "") << row.name;
            // An empty text must stop the test here: its size minus one wraps round to npos, which
            // is also what find returns, so the next check would pass without any message.
            ASSERT_FALSE(r.Err.empty()) << row.name;
            // The first line break is also the last character, so the message is exactly one line.
            EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << row.name << ": " << r.Err;
            EXPECT_NE(r.Err.find(row.reason), std::string::npos) << command << row.name << ": " << r.Err;
        }
        // The output named here is an existing good document, which shows that the input is judged
        // before the output is touched.
        ToolResult convert = Tool(dir, "convert " + Q(dir / "bad.crb") + " " + Q(dir / "keep.crb"));
        EXPECT_EQ(convert.Status, 1) << row.name;
        EXPECT_NE(convert.Err.find(row.reason), std::string::npos) << row.name << ": " << convert.Err;
        EXPECT_EQ(ReadFileBytes(dir / "keep.crb"), kExample201) << row.name << ": the output stays as it was";
    }
    ToolResult missing = Tool(dir, "info " + Q(dir / "missing.crb"));
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("no such file or folder"), std::string::npos) << missing.Err;
}

TEST(DocumentCommands, ConvertNamesWhyItCouldNotWrite)
{
    const fs::path dir = TestFolder();
    WriteFileBytes(dir / "in.crb", kExample201);
    WriteFileBytes(dir / "locked.crb", {1, 2, 3});
    // The given permissions replace the old ones, so no write bit is left. The folder stays
    // writable, and a new file could still be renamed over this one; convert is expected to refuse
    // all the same.
    fs::permissions(dir / "locked.crb", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directories(dir / "folder.crb");
    struct Row {
        fs::path out;
        const char* reason;
    };
    // One row for each way the output can be impossible: its folder is missing, the file is
    // write-protected, the path is a folder, or the system allows no new file there.
    const Row rows[] = {
        {dir / "none" / "out.crb", "no such file or folder"},
        {dir / "locked.crb", "read-only"},
        {dir / "folder.crb", "not a regular file"},
        {"/proc/grafivo-out.crb", "permission denied"},
    };
    for (const Row& row : rows) {
        ToolResult r = Tool(dir, "convert " + Q(dir / "in.crb") + " " + Q(row.out));
        EXPECT_EQ(r.Status, 1) << row.out;
        EXPECT_NE(r.Err.find(row.reason), std::string::npos) << row.out << ": " << r.Err;
        EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
    }
    EXPECT_EQ(ReadFileBytes(dir / "locked.crb"), (Bytes{1, 2, 3}));
}

TEST(DocumentCommands, WrongArgumentsAreAUsageError)
{
    const fs::path dir = TestFolder();
    // 64 is the customary exit code for wrong usage, kept apart from the 1 of a file that can't be
    // read or written. The named files are never created, so the number of arguments has to be
    // judged before they are opened.
    EXPECT_EQ(Tool(dir, "info").Status, 64);
    EXPECT_EQ(Tool(dir, "info a.crb b.crb").Status, 64);
    EXPECT_EQ(Tool(dir, "convert a.crb").Status, 64);
}

// --- render with a document -----------------------------------------------------

void WriteText(const fs::path& p, const std::string& text) { WriteFileBytes(p, Bytes(text.begin(), text.end())); }

TEST(DocumentCommands, RenderDrawsTheDocumentAndScriptsComeAfterItsCurves)
{
    const fs::path dir = TestFolder();
    WriteFileBytes(dir / "one.crb", kExample201); // "y=x;" in red, 2D view
    WriteText(dir / "a.gfs", "y=x;");
    WriteText(dir / "b.gfs", "y=-x;");
    ToolResult fromDocument =
        Tool(dir, "render " + Q(dir / "one.crb") + " " + Q(dir / "doc.png") + " --script " + Q(dir / "b.gfs"));
    ASSERT_EQ(fromDocument.Status, 0) << fromDocument.Err;
    ToolResult fromScripts = Tool(dir, "render " + Q(dir / "scripts.png") + " --script " + Q(dir / "a.gfs") +
                                           " --script " + Q(dir / "b.gfs"));
    ASSERT_EQ(fromScripts.Status, 0) << fromScripts.Err;
    const Bytes doc = ReadFileBytes(dir / "doc.png");
    // A PNG's signature, the head of its first chunk and the width and height fill the first 24
    // bytes, so a larger file holds more than a bare start. The letters "PNG" stand at bytes 1 to
    // 3, after a non-text byte.
    ASSERT_GT(doc.size(), 24u);
    EXPECT_EQ(std::string(doc.begin() + 1, doc.begin() + 4), "PNG");
    // The document's curve is the first (red), the script's the second (green),
    // exactly as with the two scripts alone.
    EXPECT_EQ(doc, ReadFileBytes(dir / "scripts.png"));

    // The same document without the script must look different. Otherwise the equality above could
    // also hold if the second curve were drawn in neither picture.
    ToolResult alone = Tool(dir, "render " + Q(dir / "one.crb") + " " + Q(dir / "alone.png"));
    ASSERT_EQ(alone.Status, 0);
    EXPECT_NE(ReadFileBytes(dir / "alone.png"), doc);
}

TEST(DocumentCommands, RenderShowsTheDocumentsViewUnlessTold)
{
    const fs::path dir = TestFolder();
    Bytes threeD = kExample201;
    // Six floats, 24 bytes, follow the flags, so they stand 25 from the end: byte 176 of 201.
    threeD[threeD.size() - 25] = 7; // the view flags: 3D, grid and axes
    WriteFileBytes(dir / "3d.crb", threeD);
    WriteFileBytes(dir / "2d.crb", kExample201);
    // The order matters, as the pictures are compared by index: 0 is the 3D document as it is, 1
    // the same one told to show 2D, 2 the 2D document.
    const char* runs[][2] = {{"3d.crb", ""}, {"3d.crb", " --view 2d"}, {"2d.crb", ""}};
    std::vector<Bytes> pictures;
    for (const auto& run : runs) {
        ToolResult r = Tool(dir, "render " + Q(dir / run[0]) + " " + Q(dir / "out.png") + run[1]);
        ASSERT_EQ(r.Status, 0) << run[0] << run[1] << ": " << r.Err;
        // Read at once, because the next run writes to the same out.png.
        pictures.push_back(ReadFileBytes(dir / "out.png"));
    }
    // The 2D paint is the same at every run; the 3D frame carries a timed
    // readout, so it is only told apart from the 2D picture.
    EXPECT_EQ(pictures[1], pictures[2]) << "--view 2d shows the 2D view instead";
    EXPECT_NE(pictures[0], pictures[2]) << "a 3D document renders its 3D view";
}

TEST(DocumentCommands, RenderRefusesAFileThatIsNotADocument)
{
    const fs::path dir = TestFolder();
    // 100 bytes end exactly after the curve: 11 for the head, 8 for the script, 5 for the name, 4
    // for the colour and 72 for the ranges. The curve is complete and the Bounds are missing, yet
    // nothing may be drawn.
    WriteFileBytes(dir / "bad.crb", Bytes(kExample201.begin(), kExample201.begin() + 100));
    ToolResult r = Tool(dir, "render " + Q(dir / "bad.crb") + " " + Q(dir / "out.png"));
    EXPECT_EQ(r.Status, 1);
    EXPECT_FALSE(fs::exists(dir / "out.png"));
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
}

} // namespace

namespace {

// Past the document's curve limit a script would have no curve of its own:
// the tool says so at once and fails, instead of typing it over the last
// curve.
TEST(DocumentCommands, RenderRefusesMoreScriptsThanADocumentHolds)
{
    const fs::path dir = TestFolder();
    WriteText(dir / "e", "");
    // Short relative names keep the command line within one argument's limit.
    std::string arguments = "render out.png --timeout 60";
    // Counting from 0 to 10000 inclusive gives 10001 scripts, one more than fit. At 11 characters
    // each they take 110011, below the 131072 bytes Linux allows for the single argument that
    // carries the whole command to the shell.
    for (int i = 0; i <= 10000; ++i)
        arguments += " --script e";
    // The tool runs inside the folder, so the short names e and out.png are found there.
    ToolResult r = Tool(dir, arguments, dir);
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Err.find("10001 scripts do not fit: a document holds at most 10000 curves"), std::string::npos)
        << r.Err;
    EXPECT_FALSE(fs::exists(dir / "out.png"));
}

} // namespace

namespace {

// A body that fails on part of the view is drawn as the window draws it,
// with a warning that names the curve and the reason.
TEST(DocumentCommands, RenderWarnsOfABodyThatFailsOnSomePoints)
{
    const fs::path dir = TestFolder();
    // Derivatives nested deeper than a curve computes them, on the right half.
    std::string deep = "x";
    // Each pass wraps the text once more: Derivate(x), then Derivate(Derivate(x)), up to 20
    // levels.
    for (int i = 0; i < 20; ++i)
        deep = "Derivate(" + deep + ")";
    // The deep expression is reached only where x > 0, so the left half of the curve can still be
    // drawn.
    WriteText(dir / "fails.gfs", "[body]{ y = x; if (x > 0) { q = " + deep + "; } }");
    WriteText(dir / "clean.gfs", "[body]{ y = x; }");
    ToolResult failing = Tool(dir, "render " + Q(dir / "f.png") + " --script " + Q(dir / "fails.gfs"));
    // A partial failure is a warning, not an error: the exit code stays 0 and the picture is
    // written.
    EXPECT_EQ(failing.Status, 0) << failing.Err;
    EXPECT_TRUE(fs::exists(dir / "f.png"));
    EXPECT_NE(failing.Err.find("fails.gfs: curve 1: [body]: "), std::string::npos) << failing.Err;
    // The counterpart: the same kind of body without the deep expression must leave standard error
    // empty, so the warning above comes from the failing points and not from using a body at all.
    ToolResult clean = Tool(dir, "render " + Q(dir / "c.png") + " --script " + Q(dir / "clean.gfs"));
    EXPECT_EQ(clean.Status, 0) << clean.Err;
    EXPECT_EQ(clean.Err, "");
}

} // namespace

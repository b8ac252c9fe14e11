// The ".crb" bytes: the reader of every version, the version-7 writer, the
// rejection of hostile files and the replacing write.
#include "app/GrapherDocument.h"
#include "DocumentBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Only the curve is filled in; the ranges, Bounds, flags and view numbers stay at the defaults of
// the two structs. The result must serialize to kExample201 byte for byte, so changing a default
// breaks the comparisons with that table.
GrapherDocument ExampleDocument()
{
    GrapherDocument doc;
    GrapherCurveRecord c;
    c.Source = "y=x;";
    c.Name = "1";
    c.Colour = 0x0000FF;
    doc.Curves.push_back(c);
    return doc;
}

// A document unlike every file below, to see that a rejected parse leaves it alone.
GrapherDocument Sentinel()
{
    GrapherDocument doc;
    doc.Version = 99;
    GrapherCurveRecord c;
    c.Source = "y=sin(x);";
    c.Name = "keep";
    c.Colour = 0x123456;
    doc.Curves.push_back(c);
    doc.XMin = -42.0;
    doc.OffsetZ = 77.0f;
    doc.ViewFlags = 1;
    return doc;
}

// The ASSERT on the curve count guards the Curves[0] reads. It leaves this helper only, so a
// calling loop goes on with its next row, and the row text tells which input did the damage.
void ExpectSentinel(const GrapherDocument& d, const std::string& row)
{
    EXPECT_EQ(d.Version, 99) << row;
    ASSERT_EQ(d.Curves.size(), 1u) << row;
    EXPECT_EQ(d.Curves[0].Name, "keep") << row;
    EXPECT_EQ(d.Curves[0].Source, "y=sin(x);") << row;
    EXPECT_EQ(d.XMin, -42.0) << row;
    EXPECT_EQ(d.OffsetZ, 77.0f) << row;
    EXPECT_EQ(d.ViewFlags, 1) << row;
}

// The process id keeps test programs running at the same time apart. Tests of one process share
// the folder, so each works under its own file name or sub-folder.
fs::path TempDir()
{
    fs::path p = fs::temp_directory_path() / ("grafivo-doc-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}

} // namespace

TEST(DocumentWriter, OneCurveExampleIs201ExactBytes)
{
    // The 201 bytes are 11 of header (magic 3, version 4, count 4), 89 of curve (script 4+4, name
    // 4+1, colour 4, nine doubles 72), 48 for the X and Y Bounds, 28 for the family part and 25
    // for the view. The second part therefore starts at byte 11, the Bounds at 100 and the family
    // part at 148; offsets expected further down rest on these sums.
    Bytes got = SerializeGrapherDocument(ExampleDocument());
    ASSERT_EQ(kExample201.size(), 201u);
    ASSERT_EQ(got.size(), 201u);
    // The casts to int make a mismatch print as two numbers, not as characters. The size check
    // before the loop keeps both indexes in range.
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(int(got[i]), int(kExample201[i])) << "byte " << i;
}

// The reader keeps the sign of a stored step, as the DocumentBounds test shows with -max, so the
// sign seen to vanish here is dropped by the writer.
TEST(DocumentWriter, GridStepsAreWrittenAsAbsoluteValues)
{
    GrapherDocument doc = ExampleDocument();
    doc.XPas = -2.0;
    doc.YPas = -0.5;
    Bytes b = SerializeGrapherDocument(doc);
    GrapherDocument back;
    ASSERT_EQ(ParseGrapherDocument(b.data(), b.size(), back), DOC_OK);
    EXPECT_EQ(back.XPas, 2.0);
    EXPECT_EQ(back.YPas, 0.5);
}

TEST(DocumentWriter, EveryByteOfTextsAndEveryFieldSurvivesARoundTrip)
{
    GrapherDocument doc;
    for (int i = 0; i < 3; ++i) {
        GrapherCurveRecord c;
        c.Source = std::string("[body]\ny = x^") + char('1' + i) + ";\n";
        // The explicit length 5 is needed: built from the bare literal, the string would end at
        // the embedded NUL after three bytes. The name also holds bytes above 127, so a text
        // conversion on the way would show.
        c.Name = i == 1 ? std::string("\xE9t\xE9\0z", 5) : "c" + std::to_string(i);
        c.Colour = 0x00ABCDEFu + i;
        // A different element is set in the T, U and V ranges, so ranges swapped with one another
        // or elements out of order cannot compare equal.
        c.TRange[0] = 6.28 + i;
        c.URange[1] = -1.5;
        c.VRange[2] = 0.125;
        doc.Curves.push_back(c);
    }
    doc.XMin = -1.25;
    doc.YMax = 1e300;
    doc.MPas = 0.1;
    doc.FamilySwitch = 1;
    doc.ViewFlags = DOC_VIEW_3D | DOC_VIEW_AXES;
    doc.RotZ = 30.5f;
    doc.RotX = -12.0f;
    doc.OffsetY = 2.0f;
    doc.OffsetZ = 50.0f;
    Bytes b = SerializeGrapherDocument(doc);
    GrapherDocument back;
    ASSERT_EQ(ParseGrapherDocument(b.data(), b.size(), back), DOC_OK);
    ASSERT_EQ(back.Curves.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Curves[i].Source, doc.Curves[i].Source) << i;
        EXPECT_EQ(back.Curves[i].Name, doc.Curves[i].Name) << i;
        EXPECT_EQ(back.Curves[i].Colour, doc.Curves[i].Colour) << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(back.Curves[i].TRange[k], doc.Curves[i].TRange[k]) << i;
            EXPECT_EQ(back.Curves[i].URange[k], doc.Curves[i].URange[k]) << i;
            EXPECT_EQ(back.Curves[i].VRange[k], doc.Curves[i].VRange[k]) << i;
        }
    }
    EXPECT_EQ(back.XMin, -1.25);
    EXPECT_EQ(back.YMax, 1e300);
    EXPECT_EQ(back.MPas, 0.1);
    EXPECT_EQ(back.FamilySwitch, 1);
    EXPECT_EQ(back.ViewFlags, DOC_VIEW_3D | DOC_VIEW_AXES);
    EXPECT_EQ(back.RotZ, 30.5f);
    EXPECT_EQ(back.RotX, -12.0f);
    EXPECT_EQ(back.OffsetY, 2.0f);
    EXPECT_EQ(back.OffsetZ, 50.0f);
    // Equal bytes also cover the written fields that are not compared one by one above, such as
    // XMax and the grid steps.
    EXPECT_EQ(SerializeGrapherDocument(back), b);
}

TEST(DocumentReader, ReadsTheExampleBack)
{
    GrapherDocument d;
    ASSERT_EQ(ParseGrapherDocument(kExample201.data(), kExample201.size(), d), DOC_OK);
    EXPECT_EQ(d.Version, 7);
    ASSERT_EQ(d.Curves.size(), 1u);
    EXPECT_EQ(d.Curves[0].Source, "y=x;");
    EXPECT_EQ(d.Curves[0].Name, "1");
    EXPECT_EQ(d.Curves[0].Colour, 0xFFu);
    EXPECT_EQ(d.ViewFlags, 6);
    EXPECT_EQ(d.OffsetZ, 35.0f);
    EXPECT_EQ(SerializeGrapherDocument(d), kExample201);
}

// A version-3 record is script, colour and T range, with no name, so the reader numbers the curves
// from 1 in file order. The parts that came later stay at their defaults and their Has flags stay
// false.
TEST(DocumentReader, VersionThreeNamesCurvesByPositionAndKeepsTheRest)
{
    CFileBuilder f;
    f.Raw("CRB", 3).Int(3).Int(2);
    f.Text("y=x;").Int(0x00FF00).Dbl(6.0).Dbl(-1.0).Dbl(0.5);
    f.Text("r=2;").Int(0xFF0000).Dbl(3.0).Dbl(0.0).Dbl(0.25);
    // The six doubles are XMin, XMax, YMin, YMax, XPas, YPas in that order, so the fourth one, 3,
    // is expected in YMax and the last, 0.75, in YPas.
    f.Dbl(-2).Dbl(2).Dbl(-3).Dbl(3).Dbl(0.5).Dbl(0.75);
    GrapherDocument d;
    ASSERT_EQ(ParseGrapherDocument(f.B.data(), f.B.size(), d), DOC_OK);
    EXPECT_EQ(d.Version, 3);
    ASSERT_EQ(d.Curves.size(), 2u);
    EXPECT_EQ(d.Curves[0].Name, "1");
    EXPECT_EQ(d.Curves[1].Name, "2");
    EXPECT_EQ(d.Curves[0].Source, "y=x;");
    EXPECT_EQ(d.Curves[1].Source, "r=2;");
    EXPECT_EQ(d.Curves[0].Colour, 0x00FF00u);
    EXPECT_EQ(d.Curves[1].TRange[0], 3.0);
    EXPECT_EQ(d.Curves[1].TRange[2], 0.25);
    EXPECT_EQ(d.Curves[0].TRange[1], -1.0);
    EXPECT_EQ(d.XMin, -2.0);
    EXPECT_EQ(d.YMax, 3.0);
    EXPECT_EQ(d.XPas, 0.5);
    EXPECT_EQ(d.YPas, 0.75);
    EXPECT_TRUE(d.HasBounds);
    EXPECT_FALSE(d.HasFamily);
    EXPECT_FALSE(d.HasView);
    EXPECT_FALSE(d.HasUVRanges);
    EXPECT_EQ(d.ViewFlags, DOC_VIEW_FLAGS_BEFORE_7);
}

// One file per version with two curves, holding exactly the fields the
// version has: each parses completely, and the parts it lacks are flagged.
TEST(DocumentReader, EveryVersionReadsOnlyItsOwnParts)
{
    // The two ends are special. Version 0 announces two curves but carries no records, and must
    // parse to an empty list. Version 8 is laid out like version 7, and must be accepted with its
    // own number kept in Version.
    for (int v = 0; v <= 8; ++v) {
        CFileBuilder f;
        f.Raw("CRB", 3).Int(v).Int(2);
        for (int i = 0; i < 2 && v >= 1; ++i) {
            f.Text(i == 0 ? "y=1;" : "y=2;");
            // From version 4 on the name sits between the script and the colour. The names run
            // "b", "a", against the alphabet and unlike positions, so sorting or renumbering the
            // curves would be noticed.
            if (v >= 4)
                f.Text(i == 0 ? "b" : "a");
            f.Int(0x10 + i);
            if (v >= 2)
                f.Dbl(7).Dbl(1).Dbl(0.5);
            // The U and V ranges follow the T range directly and exist from version 6 on; before
            // that a record ends after the T range, or in version 1 after the colour.
            if (v >= 6)
                f.Dbl(8).Dbl(2).Dbl(0.25).Dbl(9).Dbl(3).Dbl(0.125);
        }
        if (v >= 3)
            f.Dbl(-1).Dbl(1).Dbl(-2).Dbl(2).Dbl(0.5).Dbl(0.25);
        if (v >= 5)
            f.Dbl(-3).Dbl(3).Dbl(0.5).Int(1);
        if (v >= 7)
            f.Byte(DOC_VIEW_3D).Flt(10).Flt(20).Flt(30).Flt(1).Flt(2).Flt(-40);
        std::string row = "version " + std::to_string(v);
        GrapherDocument d;
        ASSERT_EQ(ParseGrapherDocument(f.B.data(), f.B.size(), d), DOC_OK) << row;
        EXPECT_EQ(d.Version, v) << row;
        ASSERT_EQ(d.Curves.size(), v >= 1 ? 2u : 0u) << row;
        if (v >= 1) {
            EXPECT_EQ(d.Curves[1].Source, "y=2;") << row;
            EXPECT_EQ(d.Curves[1].Name, v >= 4 ? "a" : "2") << row;
            EXPECT_EQ(d.Curves[1].Colour, 0x11u) << row;
            // Where the file has no range, the record's default must remain: 10 for TRange[0], 1
            // for URange[2] and 0 for VRange[1]. The stored values 7, 0.25 and 3 differ from
            // these, so a range that was skipped cannot pass for one that was read.
            EXPECT_EQ(d.Curves[1].TRange[0], v >= 2 ? 7.0 : 10.0) << row;
            EXPECT_EQ(d.Curves[1].URange[2], v >= 6 ? 0.25 : 1.0) << row;
            EXPECT_EQ(d.Curves[1].VRange[1], v >= 6 ? 3.0 : 0.0) << row;
        }
        EXPECT_EQ(d.HasNames, v >= 4) << row;
        EXPECT_EQ(d.HasBounds, v >= 3) << row;
        EXPECT_EQ(d.HasFamily, v >= 5) << row;
        EXPECT_EQ(d.HasView, v >= 7) << row;
        if (v >= 3) {
            EXPECT_EQ(d.YPas, 0.25) << row;
        }
        if (v >= 5) {
            EXPECT_EQ(d.MMax, 3.0) << row;
            EXPECT_EQ(d.FamilySwitch, 1) << row;
        }
        EXPECT_EQ(int(d.ViewFlags), v >= 7 ? int(DOC_VIEW_3D) : int(DOC_VIEW_FLAGS_BEFORE_7)) << row;
        if (v >= 7) {
            EXPECT_EQ(d.RotX, 30.0f) << row;
            EXPECT_EQ(d.OffsetZ, -40.0f) << row; // the dialog takes its absolute value
        }
    }
}

TEST(DocumentReader, EveryTruncationOfTheExampleIsRejectedAndChangesNothing)
{
    // The loop stops one short of the full 201 bytes, which would parse. The buffer still holds
    // the bytes after n, so the size argument alone marks the end; a parser that read past it
    // would return DOC_OK and fail here.
    for (std::size_t n = 0; n < kExample201.size(); ++n) {
        GrapherDocument d = Sentinel();
        const DocumentResult err = ParseGrapherDocument(kExample201.data(), n, d);
        std::string row = "first " + std::to_string(n) + " bytes";
        EXPECT_NE(err.Reason, DOC_OK) << row;
        // A damaged file names a byte it holds; a field cut off names its
        // own first byte.
        if (n >= 3) {
            EXPECT_TRUE(err.IsDamaged() && err.Offset <= n) << row << " at " << err.Offset;
        }
        if (err == DOC_ERR_TRUNCATED) {
            // The widest field is a double of 8 bytes, so an incomplete field begins at most 7
            // bytes before the cut. Cut at 150, for instance, the double starting at 148 is named,
            // a distance of 2. An offset beyond n would wrap round to a huge unsigned number and
            // fail as well.
            EXPECT_LT(n - err.Offset, 8u) << row;
        }
        ExpectSentinel(d, row);
    }
}

TEST(DocumentReader, HostileFilesAreRejectedAndChangeNothing)
{
    // Returns the builder, not its bytes, so that a row can append a record to the header before
    // taking B.
    auto header = [](std::int32_t version, std::int32_t count) {
        CFileBuilder f;
        f.Raw("CRB", 3).Int(version).Int(count);
        return f;
    };
    struct Row {
        const char* name;
        Bytes bytes;
        DocumentReason expected;
        std::uint64_t offset; // where a damaged file is said to go wrong
    };
    // The expected offsets follow from the layout: the count is at 3+4 = 7, the first script
    // length at 11, and after the four characters of "y=x;" the name length at 11+4+4 = 19.
    std::vector<Row> rows;
    rows.push_back({"empty file", {}, DOC_ERR_NOT_A_DOCUMENT, 0});
    rows.push_back({"no magic", CFileBuilder().Raw("CRA", 3).Int(7).Int(0).B, DOC_ERR_NOT_A_DOCUMENT, 0});
    rows.push_back({"lower-case magic", CFileBuilder().Raw("crb", 3).Int(7).Int(0).B, DOC_ERR_NOT_A_DOCUMENT, 0});
    rows.push_back({"count 2^31", header(7, std::int32_t(0x80000000u)).B, DOC_ERR_BAD_COUNT, 7});
    rows.push_back({"count -1", header(7, -1).B, DOC_ERR_BAD_COUNT, 7});
    rows.push_back({"count 2^31-1", header(7, 0x7FFFFFFF).B, DOC_ERR_BAD_COUNT, 7});
    // Version 1 has the smallest record with curves in it: a script length and a colour, 8 bytes.
    // One such record is present, yet the announced count is still far beyond what the file can
    // hold.
    rows.push_back({"count 2^31-1 version 1", header(1, 0x7FFFFFFF).Int(0).Int(0).B, DOC_ERR_BAD_COUNT, 7});
    // The length rows carry enough bytes after them for one whole record,
    // so that the length itself is what gets refused.
    const Bytes padding(300, 0);
    auto padded = [&](CFileBuilder f) {
        f.B.insert(f.B.end(), padding.begin(), padding.end());
        return f.B;
    };
    rows.push_back({"script length 2^31-1", padded(header(7, 1).Int(0x7FFFFFFF)), DOC_ERR_BAD_LENGTH, 11});
    rows.push_back({"script length -1", padded(header(7, 1).Int(-1)), DOC_ERR_BAD_LENGTH, 11});
    rows.push_back({"script length 2^31", padded(header(2, 1).Int(std::int32_t(0x80000000u))), DOC_ERR_BAD_LENGTH, 11});
    // Version 1 is used because the length and the four characters make up its 8-byte minimum
    // record. The count check is thus passed, and the length of 5 with 4 bytes left is what gets
    // refused.
    rows.push_back({"script length one past the end", header(1, 1).Int(5).Raw("y=x;", 4).B, DOC_ERR_BAD_LENGTH, 11});
    rows.push_back(
        {"name length beyond the file", padded(header(7, 1).Text("y=x;").Int(0x7FFFFFF0)), DOC_ERR_BAD_LENGTH, 19});
    rows.push_back({"name length -5", padded(header(7, 1).Text("y=x;").Int(-5)), DOC_ERR_BAD_LENGTH, 19});
    {
        // Two curves announced, the bytes of one: the second record's name
        // length is read from the high half of XMin, which is negative.
        Bytes b = kExample201;
        // Byte 7 is the low byte of the little-endian count. Two version-7 records need at least 2
        // × 84 = 168 bytes and 190 follow the header, so the count is accepted. The second record
        // then starts at 100 on XMin: its low half reads as the script length, its high half at
        // 104 as the name length.
        b[7] = 2;
        rows.push_back({"more records than the file holds", b, DOC_ERR_BAD_LENGTH, 104});
    }
    {
        // A plausible count whose records would need more bytes than exist.
        CFileBuilder f = header(7, 1000);
        // A thousand version-7 records take at least 84000 bytes, and 8 follow the header. The
        // count must be refused before the first record is read, hence offset 7 and not a position
        // inside the record.
        f.Text("y=x;");
        rows.push_back({"count larger than the file", f.B, DOC_ERR_BAD_COUNT, 7});
    }
    rows.push_back(
        {"header only, cut in the count", CFileBuilder().Raw("CRB", 3).Int(7).Raw("\1\0", 2).B, DOC_ERR_TRUNCATED, 7});
    for (const Row& r : rows) {
        GrapherDocument d = Sentinel();
        const DocumentResult result = ParseGrapherDocument(r.bytes.data(), r.bytes.size(), d);
        EXPECT_EQ(result.Reason, r.expected) << r.name;
        // The offset means something for a damaged file only; for the rows that are no document at
        // all the 0 in the table is not compared.
        if (result.IsDamaged()) {
            EXPECT_EQ(result.Offset, r.offset) << r.name;
        }
        ExpectSentinel(d, r.name);
    }
}

TEST(DocumentReader, BytesAfterTheTrailerAreIgnored)
{
    Bytes b = kExample201;
    b.push_back(0xAA);
    b.push_back(0x55);
    GrapherDocument d;
    ASSERT_EQ(ParseGrapherDocument(b.data(), b.size(), d), DOC_OK);
    EXPECT_EQ(d.Curves.size(), 1u);
}

TEST(DocumentFile, ReadsWhatWasWritten)
{
    fs::path p = TempDir() / "one.crb";
    ASSERT_EQ(WriteGrapherDocument(p.c_str(), ExampleDocument()), DOC_OK);
    EXPECT_EQ(ReadFileBytes(p), kExample201);
    GrapherDocument d;
    ASSERT_EQ(ReadGrapherDocument(p.c_str(), d), DOC_OK);
    EXPECT_EQ(d.Curves.at(0).Source, "y=x;");
    fs::remove(p);
}

TEST(DocumentFile, MissingFileAndFolderAreReportedAndChangeNothing)
{
    fs::path dir = TempDir();
    // The same object goes through all the failing reads below, so a change made by one of them
    // would also show in the checks after it.
    GrapherDocument d = Sentinel();
    EXPECT_EQ(ReadGrapherDocument((dir / "none.crb").c_str(), d), DOC_ERR_NOT_FOUND);
    ExpectSentinel(d, "missing file");
    EXPECT_EQ(ReadGrapherDocument(dir.c_str(), d), DOC_ERR_NOT_A_FILE);
    ExpectSentinel(d, "a folder");
    // Neither a pipe nobody writes to nor an endless device may hold the reader.
    const fs::path fifo = dir / "pipe.crb";
    // A pipe left by a run that stopped early would make mkfifo fail, since it does not replace an
    // existing name.
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadGrapherDocument(fifo.c_str(), d), DOC_ERR_NOT_A_FILE);
    ExpectSentinel(d, "a named pipe");
    fs::remove(fifo);
    EXPECT_EQ(ReadGrapherDocument("/dev/zero", d), DOC_ERR_NOT_A_FILE);
    ExpectSentinel(d, "a device");
    // The writer does not create missing folders: a parent that does not exist is reported as not
    // found.
    EXPECT_EQ(WriteGrapherDocument((dir / "no-such-folder" / "x.crb").c_str(), ExampleDocument()), DOC_ERR_NOT_FOUND);
}

TEST(DocumentFile, ReplacingKeepsTheOldFileWhenTheNewOneCannotTakeItsPlace)
{
    fs::path dir = TempDir() / "replace";
    fs::remove_all(dir);
    // The folder called taken.crb is not empty, so it also cannot be swapped for a file by
    // removing it first without the loss being seen below.
    fs::create_directories(dir / "taken.crb" / "inside");
    // A folder stands where the document should go: the rename must fail,
    // and neither the folder nor a temporary file may be left changed.
    EXPECT_EQ(WriteGrapherDocument((dir / "taken.crb").c_str(), ExampleDocument()), DOC_ERR_NOT_A_FILE);
    EXPECT_TRUE(fs::is_directory(dir / "taken.crb" / "inside"));
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    fs::remove_all(dir);
}

TEST(DocumentFile, AWriteThatFailsPartWayLeavesTheOldDocument)
{
    fs::path dir = TempDir() / "partial";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path p = dir / "doc.crb";
    WriteFileBytes(p, kExample201);

    // Limit the size of files this process may write, so the write of a
    // large document fails half-way, as a full disk would make it.
    GrapherDocument big = ExampleDocument();
    // 100000 characters are well above the limit of 4096 bytes set below, while the 201 bytes
    // already on disk stay under it.
    big.Curves[0].Source.assign(100000, 'x');
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write call fail with an error instead, which the writer can report. This has to be in
    // place before the limit is lowered.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user may raise the soft
    // one again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and judged after the limit is restored. An ASSERT between the two
    // setrlimit calls would return early and leave the later tests of this process under the
    // limit.
    const DocumentResult err = WriteGrapherDocument(p.c_str(), big);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(err, DOC_ERR_DISK_FULL);
    EXPECT_EQ(ReadFileBytes(p), kExample201);
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "the temporary file was left behind";
    fs::remove_all(dir);
}

// Saving puts a new file in the old one's place, so the permissions do not carry over by
// themselves; the writer has to copy them. The mode here is 0640.
TEST(DocumentFile, ReplacingAFileKeepsItsPermissions)
{
    fs::path dir = TempDir();
    fs::path p = dir / "perm.crb";
    WriteFileBytes(p, {1, 2, 3});
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(WriteGrapherDocument(p.c_str(), ExampleDocument()), DOC_OK);
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadFileBytes(p), kExample201);
    fs::remove(p);
}

// A folder of its own for one test, empty.
fs::path FreshFolder(const std::string& name)
{
    const fs::path dir = TempDir() / name;
    // Emptied at the start as well as at the end of a test, because a failed ASSERT returns before
    // the closing remove_all.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The names are sorted because a directory iterator gives no fixed order. It does list names
// starting with a dot, so a hidden temporary file would turn up here too. Sorting goes by byte: a
// dot comes before letters, capitals before small letters.
std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Replacing a file by rename asks for write permission on the folder, not on the file, so the
// system alone would let a read-only document be replaced. The writer has to look at the file
// itself, and must refuse before anything in the folder changes.
TEST(DocumentFile, AReadOnlyFileIsRefusedAndKept)
{
    const fs::path dir = FreshFolder("readonly");
    const fs::path p = dir / "locked.crb";
    WriteFileBytes(p, {1, 2, 3});
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Through a link too: the link's target is what would be replaced.
    fs::create_symlink(p, dir / "link.crb");
    for (const fs::path& target : {p, dir / "link.crb"}) {
        const DocumentResult r = WriteGrapherDocument(target.c_str(), ExampleDocument());
        EXPECT_EQ(r, DOC_ERR_READ_ONLY) << target;
        EXPECT_EQ(ReadFileBytes(p), (Bytes{1, 2, 3})) << target;
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_TRUE(fs::is_symlink(dir / "link.crb"));
        EXPECT_EQ(Entries(dir), (std::vector<std::string>{"link.crb", "locked.crb"}));
    }
    EXPECT_EQ(DocumentReasonText(WriteGrapherDocument(p.c_str(), ExampleDocument())),
              u"Le fichier est en lecture seule.");
    fs::remove_all(dir);
}

TEST(DocumentFile, ReplacingAFileKeepsItsModeAndOwner)
{
    const fs::path dir = FreshFolder("owner");
    const fs::path p = dir / "shared.crb";
    struct Row {
        mode_t mode;
        bool otherOwner; // owned by someone else (only the superuser may keep that)
    };
    // The modes include ones a usual umask would not give a new file, such as 0604 and 0664, so a
    // mode that merely comes from creating the file does not pass. The row with another owner
    // needs the superuser and is skipped otherwise.
    const Row rows[] = {{0600, false}, {0640, false}, {0664, false}, {0604, false}, {0660, true}};
    for (const Row& row : rows) {
        if (row.otherOwner && ::geteuid() != 0)
            continue;
        WriteFileBytes(p, {9});
        ASSERT_EQ(::chmod(p.c_str(), row.mode), 0);
        const uid_t uid = row.otherOwner ? 4321 : ::geteuid();
        const gid_t gid = row.otherOwner ? 8765 : ::getegid();
        ASSERT_EQ(::chown(p.c_str(), uid, gid), 0);
        ASSERT_EQ(WriteGrapherDocument(p.c_str(), ExampleDocument()), DOC_OK);
        struct stat st;
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        // The mask 07777 removes the file type from st_mode and keeps the permission bits together
        // with set-uid, set-gid and sticky, so none of these may appear either.
        EXPECT_EQ(st.st_mode & 07777, row.mode) << std::oct << row.mode;
        EXPECT_EQ(st.st_uid, uid);
        EXPECT_EQ(st.st_gid, gid);
        EXPECT_EQ(ReadFileBytes(p), kExample201);
        EXPECT_EQ(Entries(dir), (std::vector<std::string>{"shared.crb"}));
    }
    // A new document takes the mode the umask leaves, however it is written.
    const mode_t oldMask = ::umask(027);
    for (ReplacingTemporary kind : {ReplacingTemporary::Automatic, ReplacingTemporary::Named}) {
        const fs::path fresh = dir / "fresh.crb";
        // The document must not exist when the save begins; otherwise the second round would keep
        // the mode of the first round's file and prove nothing about the umask.
        fs::remove(fresh);
        ASSERT_EQ(WriteFileReplacing(fresh.c_str(), kExample201.data(), kExample201.size(), kind), DOC_OK);
        struct stat st;
        ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(ReadFileBytes(fresh), kExample201);
    }
    ::umask(oldMask);
    fs::remove_all(dir);
}

// Whether one of pid's open files is in dir: the save has begun its new file.
bool HasFileOpenIn(pid_t pid, const fs::path& dir)
{
    std::error_code ec;
    // The entries of /proc/<pid>/fd are links to the open files. The child keeps opening and
    // closing files meanwhile, so a listing or a link that fails is passed over through the error
    // codes and not treated as a failure.
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code rc;
        const std::string target = fs::read_symlink(e.path(), rc).string();
        // rfind with position 0 is a test for a prefix. The added slash keeps out a neighbouring
        // folder whose name merely begins the same, and a descriptor open on dir itself.
        if (!rc && target.rfind(dir.string() + "/", 0) == 0)
            return true;
    }
    return false;
}

// A child process saves a large document over and over; it is killed while
// its new file is open. Returns whether the kill came in the middle of a save.
bool KillASaveMidway(const fs::path& dir, const fs::path& p, ReplacingTemporary temporary)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // 48 MiB take long enough to write for the polling below to catch the file open. The loop
        // has no end, so the child never returns into the test framework; it ends by the kill.
        std::vector<unsigned char> big(48u << 20, 'x');
        for (;;)
            WriteFileReplacing(p.c_str(), big.data(), big.size(), temporary);
    }
    bool midway = false;
    // At most 20000 looks with pauses of 200 microseconds, so about four seconds or somewhat more,
    // after which the child is killed anyway and the caller is told that no save was caught.
    for (int i = 0; i < 20000 && !midway; ++i) {
        midway = HasFileOpenIn(child, dir);
        if (!midway)
            ::usleep(200);
    }
    ::kill(child, SIGKILL);
    // Waiting does more than reap the child: once it returns, the child's descriptors are closed
    // and its locks released, so the caller sees the folder in its final state.
    int status = 0;
    ::waitpid(child, &status, 0);
    return midway;
}

TEST(DocumentFile, ASaveKilledMidwayLeavesOnlyTheDocument)
{
    const fs::path dir = FreshFolder("killed");
    const fs::path p = dir / "doc.crb";
    for (int round = 0; round < 3; ++round) {
        // Written afresh for each round, since the save before may have finished between the
        // sighting and the kill and left the 48 MiB document.
        WriteFileBytes(p, kExample201);
        ASSERT_TRUE(KillASaveMidway(dir, p, ReplacingTemporary::Automatic)) << "round " << round;
        EXPECT_EQ(Entries(dir), (std::vector<std::string>{"doc.crb"})) << "round " << round;
        // The document is the old one or a whole new one, never a part.
        const std::uintmax_t size = fs::file_size(p);
        EXPECT_TRUE(size == kExample201.size() || size == (48u << 20)) << size;
    }
    fs::remove_all(dir);
}

TEST(DocumentFile, ANamedTemporaryOfAKilledSaveGoesAtTheNextSaveButOneInUseStays)
{
    const fs::path dir = FreshFolder("named");
    const fs::path p = dir / "doc.crb";
    WriteFileBytes(p, kExample201);
    ASSERT_TRUE(KillASaveMidway(dir, p, ReplacingTemporary::Named));
    std::vector<std::string> left = Entries(dir);
    ASSERT_EQ(left.size(), 2u) << "the killed save's file should still be there";
    // The other name is the killed save's file, whichever of the two positions it has.
    const std::string abandoned = left[0] == "doc.crb" ? left[1] : left[0];
    ASSERT_EQ(abandoned.rfind(".grafivo-save-", 0), 0u) << abandoned;

    // A save still running: its file is locked, whatever its age.
    const fs::path running = dir / ".grafivo-save-RUNNIN";
    WriteFileBytes(running, {1});
    const int lockFd = ::open(running.c_str(), O_RDONLY);
    ASSERT_GE(lockFd, 0);
    // An flock lock belongs to the open file description, not to the process. A save made by this
    // same process opens the file anew and is refused the lock just as another process would be,
    // so the test can play the running save itself. The descriptor stays open until the results
    // are checked.
    ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
    // Both made to look old; a fresh file is never taken for an abandoned one.
    const struct timespec old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / abandoned).c_str(), old, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, running.c_str(), old, 0), 0);
    const fs::path young = dir / ".grafivo-save-YOUNG1";
    WriteFileBytes(young, {2});
    // Names a save never makes are never taken for its files.
    const fs::path user = dir / ".grafivo-save-notes.txt";
    WriteFileBytes(user, {3});
    ASSERT_EQ(::utimensat(AT_FDCWD, user.c_str(), old, 0), 0);
    // Nor is another user's: it is not this user's save to end.
    const fs::path theirs = dir / ".grafivo-save-THEIRS";
    WriteFileBytes(theirs, {4});
    ASSERT_EQ(::utimensat(AT_FDCWD, theirs.c_str(), old, 0), 0);
    // Giving a file away takes the superuser. Without that the file would still be this user's,
    // old and unlocked, exactly like an abandoned one, so it is removed and left out of the
    // expected list.
    const bool otherOwner = ::geteuid() == 0 && ::chown(theirs.c_str(), 4321, 4321) == 0;
    if (!otherOwner)
        fs::remove(theirs);

    // The clean-up is part of an ordinary save. The abandoned file is missing from the list below
    // because this call must delete it, while the others must survive it.
    ASSERT_EQ(WriteGrapherDocument(p.c_str(), ExampleDocument()), DOC_OK);
    std::vector<std::string> kept = {".grafivo-save-RUNNIN", ".grafivo-save-YOUNG1", ".grafivo-save-notes.txt",
                                     "doc.crb"};
    // Index 1 keeps the list in the byte order Entries returns: RUNNIN, THEIRS, YOUNG1, then the
    // small n of notes.txt.
    if (otherOwner)
        kept.insert(kept.begin() + 1, ".grafivo-save-THEIRS");
    EXPECT_EQ(Entries(dir), kept);
    EXPECT_EQ(ReadFileBytes(p), kExample201);
    ::close(lockFd);
    fs::remove_all(dir);
}

TEST(DocumentFile, ReasonsOfFailedOpensAndSaves)
{
    const fs::path dir = FreshFolder("reasons");
    WriteFileBytes(dir / "doc.crb", kExample201);
    WriteFileBytes(dir / "text.crb", {'h', 'e', 'l', 'l', 'o'});
    WriteFileBytes(dir / "cut.crb", Bytes(kExample201.begin(), kExample201.begin() + 150));
    GrapherDocument d;
    struct Row {
        fs::path path;
        DocumentReason open;
        DocumentReason save;
    };
    // The third row uses a document as if it were a folder, which counts as not found in both
    // directions. The last two lie in /proc, where a new file cannot be created but an existing
    // one can be read, so opening and saving fail for different reasons.
    const Row rows[] = {
        {dir / "none.crb", DOC_ERR_NOT_FOUND, DOC_OK},
        {dir / "no-folder" / "a.crb", DOC_ERR_NOT_FOUND, DOC_ERR_NOT_FOUND},
        {dir / "doc.crb" / "a.crb", DOC_ERR_NOT_FOUND, DOC_ERR_NOT_FOUND},
        {dir, DOC_ERR_NOT_A_FILE, DOC_ERR_NOT_A_FILE},
        {dir / "text.crb", DOC_ERR_NOT_A_DOCUMENT, DOC_OK},
        {dir / "cut.crb", DOC_ERR_TRUNCATED, DOC_OK},
        {"/proc/grafivo-nothing.crb", DOC_ERR_NOT_FOUND, DOC_ERR_PERMISSION},
        {"/proc/self/status", DOC_ERR_NOT_A_DOCUMENT, DOC_ERR_READ_ONLY},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ReadGrapherDocument(r.path.c_str(), d).Reason, r.open) << r.path;
        // DOC_OK in the save column means that saving is not tried. This keeps the files as they
        // were set up; cut.crb in particular is read again after the loop.
        if (r.save != DOC_OK) {
            const DocumentResult w = WriteGrapherDocument(r.path.c_str(), ExampleDocument());
            EXPECT_EQ(w.Reason, r.save) << r.path << ": " << GrapherDocumentErrorText(w);
        }
    }
    const DocumentResult cut = ReadGrapherDocument((dir / "cut.crb").c_str(), d);
    EXPECT_EQ(cut.Offset, 148u); // the first byte of MMin, the double cut off at 150
    // The superuser passes permission checks, so the case can be tested for ordinary users only.
    // Write permission without search permission on a folder is not enough to reach a file in it.
    if (::geteuid() != 0) {
        fs::create_directories(dir / "closed");
        WriteFileBytes(dir / "closed" / "doc.crb", kExample201);
        fs::permissions(dir / "closed", fs::perms::owner_write);
        EXPECT_EQ(ReadGrapherDocument((dir / "closed" / "doc.crb").c_str(), d), DOC_ERR_PERMISSION);
        // Full rights have to come back first, or remove_all could not list and empty the folder.
        fs::permissions(dir / "closed", fs::perms::owner_all);
    }
    fs::remove_all(dir);
}

TEST(DocumentPaths, NameFolderAndExtensionRules)
{
    struct Row {
        const char* path;
        const char* name;
        const char* folder;
        const char* withExtension;
    };
    // Both slashes and backslashes separate folders. The extension is added when the last part has
    // no dot at all: the dot in v1.0 belongs to a folder and does not count, while sine.v2 and
    // .hidden stay as they are. Without a separator the folder is the whole path, and for "/top"
    // it is empty.
    const Row rows[] = {
        {"\\Docs\\a", "a", "\\Docs", "\\Docs\\a.crb"},
        {"\\Docs\\a.crb", "a.crb", "\\Docs", "\\Docs\\a.crb"},
        {"/home/me/sine", "sine", "/home/me", "/home/me/sine.crb"},
        {"/home/me/v1.0/sine", "sine", "/home/me/v1.0", "/home/me/v1.0/sine.crb"},
        {"/home/me/.local/sine.v2", "sine.v2", "/home/me/.local", "/home/me/.local/sine.v2"},
        {"/home/me/.hidden", ".hidden", "/home/me", "/home/me/.hidden"},
        {"plain", "plain", "plain", "plain.crb"},
        {"/top", "top", "", "/top.crb"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DocumentFileName(r.path), r.name) << r.path;
        EXPECT_EQ(DocumentFolder(r.path), r.folder) << r.path;
        EXPECT_EQ(WithDocumentExtension(r.path), r.withExtension) << r.path;
    }
}

TEST(DocumentBounds, NonFiniteBoundsReadAsZeroAndAreNeverWritten)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Row {
        double stored;  // in the file
        double read;    // what the reader makes of it
        double written; // what the writer writes for it
    };
    // Reading turns NaN and both infinities into 0. Writing keeps the sign of an infinity by
    // taking the largest finite number instead, and only NaN becomes 0. The tiny rows are
    // subnormal numbers, there to show that they are not flushed to zero.
    const Row rows[] = {
        {nan, 0.0, 0.0},       {inf, 0.0, max},
        {-inf, 0.0, -max},     {max, max, max},
        {-max, -max, -max},    {tiny, tiny, tiny},
        {-tiny, -tiny, -tiny}, {2.2250738585072009e-308, 2.2250738585072009e-308, 2.2250738585072009e-308},
        {-0.0, -0.0, -0.0},    {1.5, 1.5, 1.5},
    };
    // Compared as bytes because == holds 0.0 and -0.0 to be equal, and the sign of zero has to
    // survive as well.
    auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Row& r : rows) {
        const std::string row = "bound " + std::to_string(r.stored);
        // Every one of the nine Bounds, in a file written field by field.
        CFileBuilder f;
        // With a count of 0 the nine Bounds follow the header at once: six for X and Y, then three
        // for the family.
        f.Raw("CRB", 3).Int(7).Int(0);
        for (int i = 0; i < 9; ++i)
            f.Dbl(r.stored);
        f.Int(0).Byte(6);
        for (int i = 0; i < 6; ++i)
            f.Flt(0);
        GrapherDocument d;
        ASSERT_EQ(ParseGrapherDocument(f.B.data(), f.B.size(), d), DOC_OK) << row;
        for (double v : {d.XMin, d.XMax, d.YMin, d.YMax, d.XPas, d.YPas, d.MMin, d.MMax, d.MPas})
            EXPECT_TRUE(sameBits(v, r.read)) << row << " read as " << v;

        GrapherDocument w;
        w.XMin = w.XMax = w.YMin = w.YMax = w.MMin = w.MMax = w.MPas = r.stored;
        w.XPas = w.YPas = r.stored;
        const Bytes out = SerializeGrapherDocument(w);
        GrapherDocument back;
        ASSERT_EQ(ParseGrapherDocument(out.data(), out.size(), back), DOC_OK) << row;
        // The two grid steps are written without their sign, so for -max they expect max and for
        // -0.0 they expect 0.0. They take positions 4 and 5 in the arrays below, which follow the
        // order of the file.
        const double grid = std::fabs(r.written);
        const double expected[] = {r.written, r.written, r.written, r.written, grid,
                                   grid,      r.written, r.written, r.written};
        const double got[] = {back.XMin, back.XMax, back.YMin, back.YMax, back.XPas,
                              back.YPas, back.MMin, back.MMax, back.MPas};
        for (int i = 0; i < 9; ++i)
            EXPECT_TRUE(sameBits(got[i], expected[i])) << row << " field " << i << " wrote " << got[i];
        // What was written reads back as itself and writes the same bytes.
        EXPECT_EQ(SerializeGrapherDocument(back), out) << row;
    }
}

TEST(DocumentReasons, EveryReasonHasItsOwnFrenchSentenceAndEnglishText)
{
    const DocumentReason reasons[] = {DOC_ERR_NOT_FOUND,      DOC_ERR_PERMISSION, DOC_ERR_NOT_A_FILE, DOC_ERR_TOO_LARGE,
                                      DOC_ERR_NOT_A_DOCUMENT, DOC_ERR_TRUNCATED,  DOC_ERR_READ,       DOC_ERR_READ_ONLY,
                                      DOC_ERR_DISK_FULL,      DOC_ERR_WRITE,      DOC_ERR_CURVE_LIMIT};
    std::vector<std::u16string> seen;
    for (DocumentReason reason : reasons) {
        DocumentResult r;
        r.Reason = reason;
        const std::u16string french = DocumentReasonText(r);
        ASSERT_FALSE(french.empty()) << reason;
        EXPECT_EQ(french.back(), u'.') << reason;
        // The sentence is looked up among the earlier ones before it is added, so two reasons
        // sharing one text are caught at the second of them.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), french), 0) << reason;
        seen.push_back(french);
        EXPECT_NE(GrapherDocumentErrorText(r), "unknown error") << reason;
    }
    // A damaged document names its byte in the sentence, so it is checked with a fixed offset,
    // apart from the table above. For the English text only the beginning is compared; what
    // follows the colon is left open.
    DocumentResult damaged;
    damaged.Reason = DOC_ERR_BAD_LENGTH;
    damaged.Offset = 104;
    EXPECT_EQ(DocumentReasonText(damaged), u"Le document est endommagé à l'octet 104.");
    EXPECT_EQ(GrapherDocumentErrorText(damaged).rfind("damaged at byte 104: ", 0), 0u);
    EXPECT_EQ(DocumentFailureText(DOC_ACTION_OPEN, u"a.crb", damaged),
              u"Impossible d'ouvrir \u00AB\u00A0a.crb\u00A0\u00BB.\nLe document est endommagé à l'octet 104.");
    DocumentResult full;
    full.Reason = DOC_ERR_DISK_FULL;
    EXPECT_EQ(DocumentFailureText(DOC_ACTION_SAVE, u"b.crb", full),
              u"Impossible d'enregistrer \u00AB\u00A0b.crb\u00A0\u00BB.\nLe disque est plein.");
}

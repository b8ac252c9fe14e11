// The document commands of the main dialog, headless: load and save, the
// path rules of the file dialogs, the title states, the question before
// changes are thrown away, and files that must leave the open document alone.
#include "ShellFixture.h"
#include "DocumentBytes.h"

#include <fstream>

#include "app/DocumentTitle.h"
#include "app/GrapherDocument.h"
#include "resources/ResourceIds.h"
#include "curves/Curve.h"
#include "platform/PlatformServices.h"
#include "platform/testmain/TestAnswers.h"

namespace fs = std::filesystem;
using namespace res;

namespace {

std::string U8(const std::u16string& s) { return WideToUtf8(s); }

// A version-7 document of two curves named b and then a.
Bytes TwoCurvesBThenA()
{
    // The chain order is the file layout: magic, version, curve count, then for each curve its
    // script, name, colour and three triples of doubles. The first triple goes maximum first and
    // step last, so 6, 1, 0.5 loads as TRange.Max 6 and TRange.Step 0.5.
    CFileBuilder f;
    f.Raw("CRB", 3).Int(7).Int(2);
    f.Text("y=x*x;").Text("b").Int(0x00FF00).Dbl(6).Dbl(1).Dbl(0.5);
    f.Dbl(10).Dbl(0).Dbl(1).Dbl(10).Dbl(0).Dbl(1);
    f.Text("y=2;").Text("a").Int(0xFF0000).Dbl(10).Dbl(0).Dbl(1);
    f.Dbl(10).Dbl(0).Dbl(1).Dbl(10).Dbl(0).Dbl(1);
    // The window bounds come as both X limits, both Y limits, then the two steps: -2, 3, -4, 6,
    // 0.5, 2 gives XMin -2, YMax 6 and YPas 2. The M triple follows, and the final Int(1) ticks
    // the family box.
    f.Dbl(-2).Dbl(3).Dbl(-4).Dbl(6).Dbl(0.5).Dbl(2);
    f.Dbl(1).Dbl(4).Dbl(0.5).Int(1);
    // The flag byte sets 3D and axes but not the grid, so a load has to switch the grid off as
    // well as switch 3D on. The negative last float is there to test how the viewing distance is
    // read.
    f.Byte(DOC_VIEW_3D | DOC_VIEW_AXES).Flt(15).Flt(25).Flt(35).Flt(1).Flt(-2).Flt(-60);
    return f.B;
}

// Everything a load could change, to compare before and after.
struct Snapshot {
    std::vector<std::string> names, sources, combo;
    std::vector<CurveColour> colours;
    std::string current, title, path, script;
    std::vector<double> bounds;
    bool family = false, show3D = false, grid = false, axes = false;
    float rotZ = 0, offsetZ = 0;
    // The defaulted comparison takes in each member declared here, with exact equality for the
    // doubles and floats. A new member joins it by itself, but Take must fill it, or both
    // snapshots hold the same default and the check proves nothing.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(CMainDialog& d, CGrapherApp& app)
{
    Snapshot s;
    // Curves are counted from 1 and combobox items from 0, hence the two loop forms. Curves are
    // recorded in document order and the combobox in its own sorted order, so a change in either
    // one shows.
    for (int i = 1; i <= app.curves.Count(); ++i) {
        CCurve* c = app.curves.CurveAt(i);
        s.names.push_back(U8(c->Name));
        s.sources.push_back(U8(c->Source));
        s.colours.push_back(c->BaseColour);
    }
    for (int i = 0; i < d.curveCombo.GetCount(); ++i)
        s.combo.push_back(U8(d.curveCombo.GetItemText(i)));
    // With no current curve a marker text is stored, so the snapshot can be taken in that state
    // without following a null pointer.
    s.current = app.CurrentCurve ? U8(app.CurrentCurve->Name) : "<none>";
    s.title = U8(d.GetWindowText());
    s.path = d.DocumentPath;
    s.script = U8(d.scriptField.GetWindowText());
    for (const CNumberEdit* f : {&d.XMin, &d.XMax, &d.XPas, &d.YMin, &d.YMax, &d.YPas, &d.MMin, &d.MMax, &d.MPas})
        s.bounds.push_back(f->Value);
    s.family = d.familyBox.GetCheck();
    s.show3D = d.Show3D;
    s.grid = d.ShowGrid;
    s.axes = d.ShowAxes;
    s.rotZ = d.view3D.View().rotZ;
    s.offsetZ = d.view3D.View().offsetZ;
    return s;
}

class DocumentTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The prepared answers are set through free functions and not held by the fixture, so one
        // left behind could answer a question in the next test of the same process.
        SetMessageBoxAnswerForTests(0);
        ClearFileDialogAnswerForTests();
        ShellTest::TearDown();
    }
    std::string P(const char* name) const { return (folder / name).string(); }

    // The one-curve example saved as file, loaded, and its script edited.
    CMainDialog& OpenEdited(const char* file, const char16_t* script)
    {
        // The file on disk stays at the example bytes while the dialog holds the new script. Tests
        // rely on that difference to tell whether a save took place, so script must differ from
        // the example's "y=x;".
        WriteFileBytes(folder / file, kExample201);
        CMainDialog& d = OpenDialog();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a reference.
        EXPECT_TRUE(d.LoadDocument(P(file)));
        d.scriptField.SetWindowText(script);
        return d;
    }
};

// --- writing and reading ------------------------------------------------------

TEST_F(DocumentTest, OneCurveDocumentIsSavedAsThe201ExampleBytes)
{
    // Only the script is set here. The rest of the 201 bytes comes from what a fresh dialog holds,
    // so changing a default of a new curve or of the window breaks this test.
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"y=x;");
    ASSERT_TRUE(d.SaveDocument(P("one.crb")));
    Bytes got = ReadFileBytes(folder / "one.crb");
    // The size is a fatal check because the loop below indexes kExample201 by the size of what was
    // read; a longer file would run past its end.
    ASSERT_EQ(got.size(), 201u);
    // Comparing byte by byte reports the offset of each difference, and the casts to int make the
    // values print as numbers.
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(int(got[i]), int(kExample201[i])) << "byte " << i;
    // The title shows the file name alone, while DocumentPath keeps the full path that a later
    // save in place needs.
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : one.crb");
    EXPECT_EQ(d.DocumentPath, P("one.crb"));
}

TEST_F(DocumentTest, TheExampleLoadsAndSavesBackUnchanged)
{
    WriteFileBytes(folder / "in.crb", kExample201);
    CMainDialog& d = OpenDialog();
    ASSERT_TRUE(d.LoadDocument(P("in.crb")));
    ASSERT_EQ(app->curves.Count(), 1);
    EXPECT_EQ(U8(app->curves.CurveAt(1)->Source), "y=x;");
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : in.crb");
    ASSERT_TRUE(d.SaveDocument(P("out.crb")));
    EXPECT_EQ(ReadFileBytes(folder / "out.crb"), kExample201);
}

TEST_F(DocumentTest, EverythingTheFileHoldsReachesTheDialog)
{
    WriteFileBytes(folder / "two.crb", TwoCurvesBThenA());
    CMainDialog& d = OpenDialog();
    ASSERT_TRUE(d.LoadDocument(P("two.crb")));
    ASSERT_EQ(app->curves.Count(), 2);
    CCurve* b = app->curves.CurveAt(1);
    CCurve* a = app->curves.CurveAt(2);
    EXPECT_EQ(U8(b->Name), "b");
    EXPECT_EQ(U8(a->Name), "a");
    EXPECT_EQ(b->BaseColour, 0x00FF00u);
    EXPECT_EQ(b->DrawColour, 0x00FF00u);
    EXPECT_EQ(b->TRange.Max, 6.0);
    EXPECT_EQ(b->TRange.Step, 0.5);
    // Loading does more than copy the text: the curve must have its code ready without the user
    // touching the script.
    EXPECT_TRUE(b->HasCode());
    // Names b then a: the combobox sorts, and its first entry becomes current.
    EXPECT_EQ(app->CurrentCurve, a);
    EXPECT_EQ(U8(d.scriptField.GetWindowText()), "y=2;");
    EXPECT_EQ(d.XMin.Value, -2.0);
    EXPECT_EQ(d.YMax.Value, 6.0);
    EXPECT_EQ(d.YPas.Value, 2.0);
    EXPECT_EQ(d.MMax.Value, 4.0);
    EXPECT_TRUE(d.familyBox.GetCheck());
    // Ticking the family box from a file must also enable the M fields, just as the box and fields
    // have to agree when used by hand.
    EXPECT_TRUE(d.MMin.IsEnabled());
    EXPECT_TRUE(d.Show3D);
    EXPECT_FALSE(d.Show2D);
    EXPECT_FALSE(d.ShowGrid);
    EXPECT_TRUE(d.ShowAxes);
    // Of the six floats 15, 25, 35, 1, -2, -60, the third is rotX and the fifth offsetY, so these
    // two checks catch a shifted or reversed reading order.
    EXPECT_EQ(d.view3D.View().rotX, 35.0f);
    EXPECT_EQ(d.view3D.View().offsetY, -2.0f);
    EXPECT_EQ(d.view3D.View().offsetZ, 60.0f) << "the distance is taken as its absolute value";
}

TEST_F(DocumentTest, VersionThreeFileKeepsTheFamilyAndTheThreeDView)
{
    // A version 3 record has no name, and the file ends after the six window bounds: no M range,
    // no family flag and no view. Each curve also has a single triple instead of three.
    CFileBuilder f;
    f.Raw("CRB", 3).Int(3).Int(2);
    f.Text("y=x;").Int(0x00FF00).Dbl(6).Dbl(-1).Dbl(0.5);
    f.Text("y=-x;").Int(0xFF0000).Dbl(3).Dbl(0).Dbl(0.25);
    f.Dbl(-2).Dbl(2).Dbl(-3).Dbl(3).Dbl(0.5).Dbl(0.75);
    WriteFileBytes(folder / "v3.crb", f.B);

    CMainDialog& d = OpenDialog();
    // These values are set before the load so that keeping them can be told apart from resetting
    // them. The M range, family flag and rotation must survive, because the file says nothing
    // about them.
    d.MMin.SetValue(2.0);
    d.familyBox.SetCheck(true);
    d.view3D.SetViewRotation(10, 20, 30);
    d.OnCommand(ID_VIEW_3D, 0);
    d.OnCommand(ID_GRID, 0);
    // Proves that the two commands really changed the view. Without this, the later checks for 2D
    // with a grid could pass on a dialog that had never left that state.
    ASSERT_TRUE(d.Show3D);
    ASSERT_FALSE(d.ShowGrid);

    ASSERT_TRUE(d.LoadDocument(P("v3.crb")));
    ASSERT_EQ(app->curves.Count(), 2);
    // Curves without a stored name are named after their position in the file, starting at 1.
    EXPECT_EQ(U8(app->curves.CurveAt(1)->Name), "1");
    EXPECT_EQ(U8(app->curves.CurveAt(2)->Name), "2");
    EXPECT_EQ(app->curves.CurveAt(2)->TRange.Step, 0.25);
    EXPECT_EQ(d.XMin.Value, -2.0);
    EXPECT_EQ(d.YPas.Value, 0.75);
    EXPECT_EQ(d.MMin.Value, 2.0);
    EXPECT_TRUE(d.familyBox.GetCheck());
    EXPECT_EQ(d.view3D.View().rotZ, 10.0f);
    EXPECT_EQ(d.view3D.View().rotX, 30.0f);
    // Unlike the rotation, the view switches are not kept: an old file opens in 2D with grid and
    // axes, whatever was shown before.
    EXPECT_TRUE(d.Show2D);
    EXPECT_FALSE(d.Show3D);
    EXPECT_TRUE(d.ShowGrid);
    EXPECT_TRUE(d.ShowAxes);
}

TEST_F(DocumentTest, NegativeGridStepIsSavedAsItsSize)
{
    CMainDialog& d = OpenDialog();
    d.XPas.SetValue(-2.0);
    ASSERT_TRUE(d.SaveDocument(P("steps.crb")));
    GrapherDocument doc;
    ASSERT_EQ(ReadGrapherDocument(P("steps.crb").c_str(), doc), DOC_OK);
    EXPECT_EQ(doc.XPas, 2.0);
}

TEST_F(DocumentTest, PathsWithSpacesQuotesAndAccentsOpenAndSave)
{
    // The quotes are part of the name, so the test needs a file system that allows them. Hex
    // escapes take as many hex digits as follow; here the next characters are "t" and a quote, so
    // each escape ends where it should.
    const std::string name = "mes courbes \"d'\xC3\xA9t\xC3\xA9\".crb"; // UTF-8
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"y=x;");
    ASSERT_TRUE(d.SaveDocument((folder / name).string()));
    EXPECT_EQ(ReadFileBytes(folder / name), kExample201);
    EXPECT_EQ(d.GetWindowText(), u"Grafivo : mes courbes \"d'\u00e9t\u00e9\".crb");
    // The script is changed first so that finding "y=x;" afterwards can only come from the load.
    d.scriptField.SetWindowText(u"y=2;");
    ASSERT_TRUE(d.LoadDocument((folder / name).string()));
    EXPECT_EQ(U8(app->curves.CurveAt(1)->Source), "y=x;");
}

// --- file dialogs and the path rules ----------------------------------------

TEST_F(DocumentTest, OpenAddsTheExtensionLoadsAndRemembersTheFolder)
{
    fs::create_directories(folder / "Docs");
    WriteFileBytes(folder / "Docs" / "a.crb", kExample201);
    CSettingsStore::WriteText("Paths", "Crb", "/start/here");
    CMainDialog& d = OpenDialog();
    // The answer has no extension, so "Docs/a" must become "Docs/a.crb" before loading. The folder
    // remembered is the one of the chosen file, not the starting folder.
    SetFileDialogAnswerForTests(true, P("Docs/a"));
    d.OnCommand(ID_OPEN, 0);
    EXPECT_EQ(d.DocumentPath, P("Docs/a.crb"));
    EXPECT_EQ(U8(app->curves.CurveAt(1)->Source), "y=x;");
    EXPECT_EQ(Setting("Paths", "Crb"), P("Docs"));
    const FileDialogOptions& o = LastFileDialogOptions();
    EXPECT_EQ(o.Filter, "Grapher files (*.crb)|*.crb||");
    EXPECT_EQ(o.Title, "Load Grapher file");
    // The dialog options still show the old folder, since they were filled in before the choice
    // replaced the setting.
    EXPECT_EQ(o.InitialFolder, "/start/here");
}

TEST_F(DocumentTest, SaveAndSaveAsAskForANameWithTheirOwnTitles)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"y=x;");
    SetFileDialogAnswerForTests(true, P("first"));
    d.OnCommand(ID_SAVE, 0);
    EXPECT_EQ(LastFileDialogOptions().Title, "Save Grapher file");
    EXPECT_EQ(LastFileDialogOptions().Filter, "Grapher files (*.crb)|*.crb||");
    EXPECT_EQ(ReadFileBytes(folder / "first.crb"), kExample201);
    EXPECT_EQ(Setting("Paths", "Crb"), folder.string());

    // Any dot in the name stops the extension from being added: "first" became "first.crb", but
    // "second.grafivo" stays as typed.
    SetFileDialogAnswerForTests(true, P("second.grafivo"));
    d.OnCommand(ID_SAVE_AS, 0);
    EXPECT_EQ(LastFileDialogOptions().Title, "Save as Grapher file");
    // The mode must be off again once the command is over, so that it does not carry over into the
    // next plain save.
    EXPECT_FALSE(d.SaveAsMode);
    EXPECT_TRUE(fs::exists(folder / "second.grafivo")) << "a path with a dot keeps its name";
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : second.grafivo");
}

TEST_F(DocumentTest, CancelledDialogsChangeNothing)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"y=x;");
    Snapshot before = Take(d, *app);
    SetFileDialogAnswerForTests(false, "");
    d.OnCommand(ID_OPEN, 0);
    d.OnCommand(ID_SAVE, 0);
    EXPECT_TRUE(Take(d, *app) == before);
    // The folder is remembered only after a choice was accepted; here the setting was never
    // written.
    EXPECT_EQ(Setting("Paths", "Crb"), "<none>");
}

// --- title states and the question ----------------------------------------------

TEST_F(DocumentTest, TitleFollowsNewChangedNamedAndSaved)
{
    WriteFileBytes(folder / "x.crb", kExample201);
    CMainDialog& d = OpenDialog();
    SetMessageBoxAnswerForTests(ANSWER_NO);

    d.OnCommand(ID_NEW, 0);
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo");
    EXPECT_EQ(d.DocumentPath, "");
    d.scriptField.SetWindowText(u"y=sin(x);");
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo *");

    ASSERT_TRUE(d.LoadDocument(P("x.crb")));
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : x.crb");
    d.scriptField.SetWindowText(u"y=2*x;");
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : x.crb *");
    d.scriptField.SetWindowText(u"y=3*x;");
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : x.crb *") << "one mark only";

    ASSERT_TRUE(d.SaveDocument(P("x.crb")));
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : x.crb");
}

TEST_F(DocumentTest, TheQuestionNamesTheDocumentOnlyWhenItHasOne)
{
    WriteFileBytes(folder / "x.crb", kExample201);
    CMainDialog& d = OpenDialog();
    SetMessageBoxAnswerForTests(ANSWER_NO);
    // The counter is compared with its starting value, because it may already have counted boxes
    // shown earlier.
    const int before = LastMessageBoxForTests().Count;

    d.OnCommand(ID_NEW, 0);
    EXPECT_EQ(LastMessageBoxForTests().Count, before) << "nothing to save: no question";
    d.scriptField.SetWindowText(u"y=1;");
    SetFileDialogAnswerForTests(false, "");
    d.OnCommand(ID_OPEN, 0);
    EXPECT_EQ(LastMessageBoxForTests().Count, before + 1);
    // U8 gives UTF-8, so the accented plain literals match only if the compiler reads and stores
    // them as UTF-8 too.
    EXPECT_EQ(U8(LastMessageBoxForTests().Caption), "Modifications non enregistrées");
    EXPECT_EQ(U8(LastMessageBoxForTests().Text), "Enregistrer les modifications avant d'ouvrir un autre document ?");

    ASSERT_TRUE(d.LoadDocument(P("x.crb")));
    d.scriptField.SetWindowText(u"y=2;");
    d.OnCommand(ID_NEW, 0);
    EXPECT_EQ(U8(LastMessageBoxForTests().Text),
              "Enregistrer les modifications de «\u00A0x.crb\u00A0» avant de commencer un nouveau document ?");
    EXPECT_EQ(U8(LastMessageBoxForTests().Caption), "Modifications non enregistrées");
}

TEST_F(DocumentTest, TitleAndQuestionTexts)
{
    EXPECT_EQ(U8(DocumentTitle(u"Grafivo", u"", false)), "Grafivo");
    EXPECT_EQ(U8(DocumentTitle(u"Grafivo", u"", true)), "Grafivo *");
    EXPECT_EQ(U8(DocumentTitle(u"Grafivo", u"my doc.crb", false)), "Grafivo : my doc.crb");
    // The mark follows from the flag alone: a star inside the file name is neither taken for it
    // nor removed.
    EXPECT_EQ(U8(DocumentTitle(u"Grafivo", u"a*b.crb", true)), "Grafivo : a*b.crb *");
    EXPECT_EQ(U8(SaveQuestionText(u"", QUESTION_BEFORE_OPEN)),
              "Enregistrer les modifications avant d'ouvrir un autre document ?");
    EXPECT_EQ(U8(SaveQuestionText(u"a.crb", QUESTION_BEFORE_QUIT)),
              "Enregistrer les modifications de «\u00A0a.crb\u00A0» avant de quitter ?");
    EXPECT_EQ(U8(kSaveQuestionCaption), "Modifications non enregistrées");
}

TEST_F(DocumentTest, YesSavesANamedDocumentInPlaceBeforeNew)
{
    CMainDialog& d = OpenEdited("x.crb", u"y=x*x;");
    SetMessageBoxAnswerForTests(ANSWER_YES);
    // No file dialog answer is prepared, since a document with a path is saved where it is. Only
    // after that does New replace it with a single curve with an empty script.
    d.OnCommand(ID_NEW, 0);
    GrapherDocument saved;
    ASSERT_EQ(ReadGrapherDocument(P("x.crb").c_str(), saved), DOC_OK);
    ASSERT_EQ(saved.Curves.size(), 1u);
    EXPECT_EQ(saved.Curves[0].Source, "y=x*x;");
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo");
    EXPECT_EQ(app->curves.Count(), 1);
    EXPECT_EQ(U8(app->curves.CurveAt(1)->Source), "");
}

TEST_F(DocumentTest, NoThrowsTheChangesAwayAndYesOnANewDocumentAsksForAName)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"y=x;");
    SetMessageBoxAnswerForTests(ANSWER_NO);
    d.OnCommand(ID_NEW, 0);
    EXPECT_EQ(U8(app->curves.CurveAt(1)->Source), "");

    d.scriptField.SetWindowText(u"y=x;");
    SetMessageBoxAnswerForTests(ANSWER_YES);
    // The document has no path, so Yes leads through the save dialog, and New goes on only after
    // the file is written. The title then drops the name just given, because it belongs to the
    // saved document.
    SetFileDialogAnswerForTests(true, P("named"));
    d.OnCommand(ID_NEW, 0);
    EXPECT_EQ(LastFileDialogOptions().Title, "Save Grapher file");
    EXPECT_EQ(ReadFileBytes(folder / "named.crb"), kExample201);
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo");
}

// --- files that are not documents, and saves that fail -----------------------------

class RejectedFileTest : public DocumentTest {
protected:
    // A loaded document with an unsaved change: the state a bad file must not touch.
    CMainDialog& OpenWithChangedDocument()
    {
        WriteFileBytes(folder / "good.crb", TwoCurvesBThenA());
        CMainDialog& d = OpenDialog();
        EXPECT_TRUE(d.LoadDocument(P("good.crb")));
        d.scriptField.SetWindowText(u"y=3;");
        return d;
    }
};

TEST_F(RejectedFileTest, EveryTruncationLeavesTheOpenDocument)
{
    CMainDialog& d = OpenWithChangedDocument();
    const Snapshot before = Take(d, *app);
    // Makes sure the snapshot includes the change mark; otherwise a rejected load that cleared it
    // would go unnoticed.
    ASSERT_EQ(before.title, "Grafivo : good.crb *");
    // Tries each length from 0 to 200, so the cut falls inside every field of the example once.
    // The full 201 bytes are left out because they load.
    for (std::size_t n = 0; n < kExample201.size(); ++n) {
        WriteFileBytes(folder / "cut.crb", Bytes(kExample201.begin(), kExample201.begin() + long(n)));
        EXPECT_FALSE(d.LoadDocument(P("cut.crb"))) << n << " bytes";
        EXPECT_TRUE(Take(d, *app) == before) << n << " bytes";
    }
}

TEST_F(RejectedFileTest, HostileFilesLeaveTheOpenDocument)
{
    CMainDialog& d = OpenWithChangedDocument();
    const Snapshot before = Take(d, *app);
    // Returned by value, so each row can go on adding fields to its own builder.
    auto header = [](std::int32_t version, std::int32_t count) {
        CFileBuilder f;
        f.Raw("CRB", 3).Int(version).Int(count);
        return f;
    };
    // Bytes after the header keep a bad count or length from being rejected merely because the
    // file ends there. A count of -1 read as no curves would otherwise find plenty of data to go
    // on with.
    const Bytes padding(400, 0x41);
    auto padded = [&](CFileBuilder f) {
        f.B.insert(f.B.end(), padding.begin(), padding.end());
        return f.B;
    };
    struct Row {
        const char* name;
        Bytes bytes;
    };
    const Row rows[] = {
        {"empty", {}},
        {"no magic", CFileBuilder().Raw("GRB", 3).Int(7).Int(0).B},
        {"a text file", CFileBuilder().Raw("y = sin(x);\n", 12).B},
        {"count 2^31", padded(header(7, std::int32_t(0x80000000u)))},
        {"count 2^31-1", padded(header(7, 0x7FFFFFFF))},
        {"count -1", padded(header(7, -1))},
        {"script length 2^31-1", padded(header(7, 1).Int(0x7FFFFFFF))},
        {"script length -1", padded(header(7, 1).Int(-1))},
        {"name length beyond the file", padded(header(7, 1).Text("y=x;").Int(100000))},
        {"second record missing",
         [] {
             // Three bytes of magic and four of version put the count at offset 7, lowest byte
             // first. Changing it from 1 to 2 announces a curve whose record is not there.
             Bytes b = kExample201;
             b[7] = 2;
             return b;
         }()},
    };
    // The same dialog goes through all rows, so a row that damages the document makes the later
    // ones fail too; the first name reported is the one to look at.
    for (const Row& r : rows) {
        WriteFileBytes(folder / "bad.crb", r.bytes);
        EXPECT_FALSE(d.LoadDocument(P("bad.crb"))) << r.name;
        EXPECT_TRUE(Take(d, *app) == before) << r.name;
    }
    EXPECT_FALSE(d.LoadDocument(P("does-not-exist.crb")));
    EXPECT_FALSE(d.LoadDocument(folder.string())) << "a folder";
    EXPECT_TRUE(Take(d, *app) == before);
}

TEST_F(RejectedFileTest, OpeningARejectedFileThroughTheMenuLeavesTheDocument)
{
    CMainDialog& d = OpenWithChangedDocument();
    const Snapshot before = Take(d, *app);
    WriteFileBytes(folder / "bad.crb", CFileBuilder().Raw("CRX", 3).B);
    // No allows the changes to be dropped, but they may go only once the new file has been read. A
    // rejected file must leave curves, title mark and path as they were.
    SetMessageBoxAnswerForTests(ANSWER_NO);
    SetFileDialogAnswerForTests(true, P("bad.crb"));
    d.OnCommand(ID_OPEN, 0);
    Snapshot after = Take(d, *app);
    EXPECT_TRUE(after == before);
}

TEST_F(RejectedFileTest, AFailedSaveKeepsTheMarkThePathAndTheOldFile)
{
    CMainDialog& d = OpenWithChangedDocument();
    const Bytes old = ReadFileBytes(folder / "good.crb");
    EXPECT_FALSE(d.SaveDocument(P("no-such-folder/x.crb")));
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : good.crb *");
    EXPECT_EQ(d.DocumentPath, P("good.crb"));

    // A folder where the file should go: the finished file cannot take its place.
    fs::create_directories(folder / "taken.crb");
    EXPECT_FALSE(d.SaveDocument(P("taken.crb")));
    EXPECT_TRUE(fs::is_directory(folder / "taken.crb"));
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : good.crb *");
    EXPECT_EQ(ReadFileBytes(folder / "good.crb"), old);
}

TEST_F(RejectedFileTest, NewDoesNotThrowAwayChangesWhoseSaveFailed)
{
    CMainDialog& d = OpenWithChangedDocument();
    const Snapshot before = Take(d, *app);
    // The document's folder has gone: saving in place cannot work.
    d.DocumentPath = P("gone/good.crb");
    SetMessageBoxAnswerForTests(ANSWER_YES);
    d.OnCommand(ID_NEW, 0);
    Snapshot after = Take(d, *app);
    // The test itself changed the path above, so it is put back before comparing; all other fields
    // must match unaided.
    after.path = before.path;
    EXPECT_TRUE(after == before) << "the curves must still be there";
    EXPECT_EQ(app->curves.Count(), 2);

    // Cancelling the save dialog of a new document keeps its changes too.
    SetMessageBoxAnswerForTests(ANSWER_NO);
    // No empties the document and its path, so the second half starts from an unnamed one and Yes
    // has to ask for a name.
    d.OnCommand(ID_NEW, 0);
    d.scriptField.SetWindowText(u"y=x;");
    SetMessageBoxAnswerForTests(ANSWER_YES);
    SetFileDialogAnswerForTests(false, "");
    d.OnCommand(ID_OPEN, 0);
    // Cancelling the name also gives up the open command that raised the question.
    EXPECT_EQ(U8(app->curves.CurveAt(1)->Source), "y=x;");
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo *");
}

// --- quitting ---------------------------------------------------------------------

TEST_F(DocumentTest, QuitWithChangesAsksAndYesSavesFirst)
{
    CMainDialog& d = OpenEdited("q.crb", u"y=-x;");
    SetMessageBoxAnswerForTests(ANSWER_YES);
    d.OnCommand(ID_QUIT, 0);
    GrapherDocument saved;
    ASSERT_EQ(ReadGrapherDocument(P("q.crb").c_str(), saved), DOC_OK);
    EXPECT_EQ(saved.Curves.at(0).Source, "y=-x;");
    // The dialog object is still read after quitting, so ending the dialog must hide it and not
    // destroy it.
    EXPECT_FALSE(d.IsShown()) << "the dialog ended";
}

TEST_F(DocumentTest, QuitWithChangesAndNoQuitsWithoutSaving)
{
    CMainDialog& d = OpenEdited("q.crb", u"y=-x;");
    SetMessageBoxAnswerForTests(ANSWER_NO);
    d.OnCommand(ID_QUIT, 0);
    EXPECT_EQ(ReadFileBytes(folder / "q.crb"), kExample201);
    EXPECT_FALSE(d.IsShown());
}

TEST_F(DocumentTest, QuitWhoseSaveFailsKeepsTheWindowAndTheChanges)
{
    CMainDialog& d = OpenEdited("q.crb", u"y=-x;");
    // Only the path is changed, not the title, which is why the title checked below still says
    // q.crb.
    d.DocumentPath = P("gone/q.crb");
    SetMessageBoxAnswerForTests(ANSWER_YES);
    // The close box must go through the same question as the quit command, and a failed save must
    // stop the closing.
    d.SendClose(); // the close box
    EXPECT_TRUE(d.IsShown());
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : q.crb *");
    EXPECT_EQ(U8(app->curves.CurveAt(1)->Source), "y=-x;");
}

TEST_F(DocumentTest, QuitWithoutChangesAsksNothing)
{
    CMainDialog& d = OpenDialog();
    // Both answers are set to accept, so a question asked by mistake would leave a never.crb
    // behind and be caught.
    SetMessageBoxAnswerForTests(ANSWER_YES);
    SetFileDialogAnswerForTests(true, P("never"));
    d.OnCommand(ID_QUIT, 0);
    EXPECT_FALSE(fs::exists(folder / "never.crb"));
    EXPECT_FALSE(d.IsShown());
}

} // namespace

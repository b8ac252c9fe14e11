// The main dialog driven by messages: start-up and settings, layout, menu
// marks, curves, the script field and the number fields.
#include "ShellFixture.h"

#include "resources/ResourceIds.h"
#include "curves/Curve.h"
#include "platform/Keys.h"
#include "platform/ManualTimerClock.h"
#include "platform/PlatformServices.h"

using namespace res;

namespace {

std::string Text(const CWindow& w) { return WideToUtf8(w.GetWindowText()); }

// --- start-up and settings ---------------------------------------------------

TEST_F(ShellTest, FirstRunShowsTheDefaultBoundsAndWritesThemAtExit)
{
    CMainDialog& d = OpenDialog();
    const CNumberEdit* fields[] = {&d.XMin, &d.XMax, &d.XPas, &d.YMin, &d.YMax, &d.YPas, &d.MMin, &d.MMax, &d.MPas};
    const char* shown[] = {"-5", "5", "1", "-5", "5", "1", "0", "1", "1"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Text(*fields[i]), shown[i]) << "field " << i;

    // The bounds are written while the dialog closes, so the settings can be checked only after
    // this call.
    CloseDialog();
    // YMax stands before YMin here, unlike in the fields above. Each pair of arrays is matched by
    // its own index, so a change in one must be made at the same place in its partner.
    const char* keys[] = {"XMin", "XMax", "XPas", "YMax", "YMin", "YPas", "MMin", "MMax", "MPas"};
    const char* stored[] = {"-5.000000", "5.000000", "1.000000", "5.000000", "-5.000000",
                            "1.000000",  "0.000000", "1.000000", "1.000000"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Setting("Bornes", keys[i]), stored[i]) << keys[i];
}

TEST_F(ShellTest, StoredBoundIsShownAndWrittenBackRounded)
{
    // Stored before OpenDialog, since the fields take their values from the settings while the
    // dialog starts.
    CSettingsStore::WriteText("Bornes", "XMin", "3.14159");
    CSettingsStore::WriteText("Bornes", "YPas", "oops"); // not a number: 0
    CMainDialog& d = OpenDialog();
    EXPECT_EQ(Text(d.XMin), "3.142");
    // Value itself is rounded to three decimals, not just the text: 3.14159 becomes 3.142 and goes
    // back to the settings as 3.142000.
    EXPECT_DOUBLE_EQ(d.XMin.Value, 3.142);
    EXPECT_EQ(Text(d.YPas), "0");
    CloseDialog();
    EXPECT_EQ(Setting("Bornes", "XMin"), "3.142000");
    EXPECT_EQ(Setting("Bornes", "YPas"), "0.000000");
}

TEST_F(ShellTest, SettingsRoundTripInTheTemporaryStore)
{
    EXPECT_EQ(Setting("Paths", "Crb"), "<none>");
    ASSERT_TRUE(CSettingsStore::WriteText("Paths", "Crb", "/tmp/docs"));
    EXPECT_EQ(Setting("Paths", "Crb"), "/tmp/docs");
    // The path must begin with the test's own folder, so the tests leave the user's real settings
    // alone.
    EXPECT_EQ(CSettingsStore::FilePath().rfind(folder.string(), 0), 0u) << CSettingsStore::FilePath();
}

TEST_F(ShellTest, DisplayScaleComesFromTheSettings)
{
    // Used as the expected result wherever no usable scale is stored: missing, zero, negative, not
    // a number, or far too large. A fraction is cut, not rounded, so 3.7 gives 3.
    const int fit = PlatformFitScale(240, 294);
    struct Row {
        const char* stored; // nullptr: no value
        int scale;
    } rows[] = {{nullptr, fit}, {"2", 2}, {"3.7", 3}, {"0", fit}, {"-2", fit}, {"abc", fit}, {"1e30", fit}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored ? r.stored : "none");
        // The row without a value has to come first. Each later row overwrites the stored text and
        // nothing removes it again.
        if (r.stored)
            CSettingsStore::WriteText("Display", "Scale", r.stored);
        EXPECT_EQ(CGrapherApp::DisplayScaleFromSettings(), r.scale);
    }
}

TEST_F(ShellTest, QuittingAfterAScriptEditWritesOnlyTheBounds)
{
    CMainDialog& d = OpenDialog();
    // The edit leaves the document changed and unsaved. Quitting must still store the bounds, and
    // must not record a document path.
    d.scriptField.SetWindowText(u"y=x;");
    d.OnCommand(ID_QUIT, 0);
    CloseDialog();
    EXPECT_EQ(Setting("Bornes", "XMin"), "-5.000000");
    EXPECT_EQ(Setting("Paths", "Crb"), "<none>");
}

TEST_F(ShellTest, StartsWithOneEmptyRedCurveAndTheTitle)
{
    CMainDialog& d = OpenDialog();
    // Curve positions count from 1, so CurveAt(1) below is the first curve and needs this count to
    // hold.
    ASSERT_EQ(app->curves.Count(), 1);
    CCurve* c = app->curves.CurveAt(1);
    EXPECT_EQ(WideToUtf8(c->Name), "1");
    EXPECT_EQ(c->BaseColour, RGB(255, 0, 0));
    EXPECT_EQ(app->CurrentCurve, c);
    EXPECT_EQ(d.currentCurveMirror, c);
    EXPECT_EQ(Text(d), "Grafivo");
    EXPECT_EQ(WideToUtf8(d.BaseTitle), "Grafivo");
    EXPECT_EQ(d.curveCombo.GetCount(), 1);
    EXPECT_TRUE(d.scriptField.HasFocus());
    EXPECT_EQ(d.GetImagePixel(230, 2), RGB(192, 192, 192)) << "dialog background";
}

TEST_F(ShellTest, StartupDocumentThatCannotBeOpenedLeavesNoCurve)
{
    CMainDialog& d = OpenDialog((folder / "missing.crb").string());
    EXPECT_EQ(app->curves.Count(), 0);
    EXPECT_EQ(app->CurrentCurve, nullptr);
    EXPECT_EQ(d.curveCombo.GetCount(), 0);
    // With no current curve the command must do nothing. It must not create the replacement curve
    // that removing the last existing one gives.
    d.OnCommand(ID_REMOVE_CURVE, 0); // nothing to remove
    EXPECT_EQ(app->curves.Count(), 0);

    // What is typed then is not lost: it is a new curve's script, drawn,
    // and the document has changed; the typing goes on where it was.
    for (char16_t c : std::u16string(u"y=x;"))
        TestTypeChar(d.scriptField, c);
    TestFlush();
    ASSERT_EQ(app->curves.Count(), 1);
    ASSERT_NE(app->CurrentCurve, nullptr);
    EXPECT_EQ(WideToUtf8(app->CurrentCurve->Name), "1");
    EXPECT_EQ(WideToUtf8(app->CurrentCurve->Source), "y=x;");
    EXPECT_TRUE(app->CurrentCurve->HasCode());
    EXPECT_EQ(d.curveCombo.GetCount(), 1);
    EXPECT_EQ(WideToUtf8(d.curveCombo.GetWindowText()), "1");
    EXPECT_EQ(Text(d), "Grafivo *");
    d.OnCommand(ID_ADD_CURVE, 0);
    ASSERT_EQ(app->curves.Count(), 2);
    EXPECT_EQ(WideToUtf8(app->CurrentCurve->Name), "2");
}

TEST_F(ShellTest, EscapeIsSwallowedAndShiftEscapeGoesToThe2DView)
{
    CMainDialog& d = OpenDialog();
    // Sent to a number field here and to the script field below, so the key is seen to be handled
    // wherever the focus is.
    TestKeyDown(d.XMin, KEY_ESCAPE);
    TestFlush();
    EXPECT_TRUE(d.IsShown()) << "Escape does not cancel the dialog";
    TestKeyDown(d.scriptField, KEY_ESCAPE, false, PEN_FLAG_SHIFT);
    TestRunFor(50); // the posted copy must not come back again and again
    EXPECT_TRUE(d.view2D.HasFocus());
    EXPECT_TRUE(d.IsShown());
}

// --- layout ----------------------------------------------------------------------

std::string Show(const Rect& r)
{
    // Rectangles are compared as text so that a failure prints both sets of coordinates.
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

struct Placed {
    int id;
    bool shown;
    Rect rect; // in the dialog's client coordinates; ignored when hidden
};

// Window rectangles are in screen coordinates and are converted to the dialog's before comparing.
// An id without a control ends the helper at that row, leaving the later rows unchecked.
void ExpectPlaced(CMainDialog& d, std::initializer_list<Placed> rows)
{
    for (const Placed& p : rows) {
        SCOPED_TRACE("control " + std::to_string(p.id));
        CWindow* w = d.GetChild(p.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->IsShown(), p.shown);
        if (p.shown) {
            EXPECT_EQ(Show(d.ScreenToClient(w->GetWindowRect())), Show(p.rect));
        }
    }
}

TEST_F(ShellTest, LayoutOfAFunctionOnTheHandheldClientArea)
{
    CMainDialog& d = OpenDialog();
    // All coordinates in the layout tests assume this client area, so another size stops the test
    // before a long list of false differences.
    ASSERT_EQ(d.GetClientRect(), (Rect{0, 0, 240, 268}));
    // The rows are anchored to the bottom edge. Each is 16 high and starts 17 below the one
    // before, at 234 and 251, so the last ends at 267, one short of 268.
    d.scriptField.SetWindowText(u"y=sin(x);");
    ExpectPlaced(d, {
                        {IDC_LABEL_X, true, {3, 234, 51, 250}},
                        {IDC_XMIN, true, {21, 234, 69, 250}},
                        {IDC_XPAS, true, {119, 234, 167, 250}},
                        {IDC_YMAX, true, {70, 251, 118, 267}},
                        {IDC_VIEW2D, true, {0, 0, 240, 161}},
                        {IDC_VIEW3D, false, {}},
                        {IDC_SCRIPT, true, {0, 161, 240, 207}},
                        {IDC_CURVE_COMBO, true, {3, 210, 120, 230}},
                        {IDC_SWATCH, true, {125, 210, 162, 230}},
                        {IDC_DRAW, true, {167, 210, 284, 230}},
                        {IDC_LABEL_M, false, {}},
                        {IDC_FAMILY, false, {}},
                        {IDC_LABEL_P, false, {}},
                    });
}

TEST_F(ShellTest, LayoutFollowsTheCurveKindAndTheResizedWindow)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"x=m*cos(t); y=sin(t);");
    // Kind is a set of flags. The mask picks out the three that matter to the layout and ignores
    // the rest.
    ASSERT_EQ(app->CurrentCurve->Kind & (KIND_USES_M | KIND_USES_T | KIND_PARAMETRIC),
              KIND_USES_M | KIND_USES_T | KIND_PARAMETRIC);
    // Using m and t adds two rows below the bounds, each 17 high with its gap, so the X row moves
    // up by 34, from 234 to 200.
    ExpectPlaced(d, {
                        {IDC_LABEL_X, true, {3, 200, 51, 216}},
                        {IDC_LABEL_M, true, {3, 234, 51, 250}},
                        {IDC_FAMILY, true, {168, 234, 216, 250}},
                        {IDC_LABEL_P, true, {3, 251, 51, 267}},
                        {IDC_PMIN, true, {21, 251, 69, 267}},
                    });
    EXPECT_EQ(Text(d.labelP), "t:");

    // A taller window moves the rows down with its bottom edge.
    TestResizeClient(d, 240, 300);
    TestFlush();
    // The client area is 32 taller, so the last row goes from 251 to 283. The view has 161 for a
    // plain function, less 34 for the two extra rows, plus 32, which makes 159.
    ExpectPlaced(d, {{IDC_LABEL_P, true, {3, 283, 51, 299}}, {IDC_VIEW2D, true, {0, 0, 240, 159}}});
}

TEST_F(ShellTest, SurfaceInUAndVShowsItsRangesAndKeepsTheBounds)
{
    CMainDialog& d = OpenDialog();
    // Set before the script hides the bounds, so the last check can tell a kept value from the
    // default of -5.
    d.XMin.SetValue(-2.0);
    d.scriptField.SetWindowText(u"x=u; y=v; z=u*v;");
    ExpectPlaced(d, {
                        {IDC_LABEL_U, true, {3, 234, 51, 250}},
                        {IDC_UMIN, true, {21, 234, 69, 250}},
                        {IDC_LABEL_V, true, {3, 251, 51, 267}},
                        {IDC_XMIN, false, {}},
                        {IDC_LABEL_Y, false, {}},
                    });
    EXPECT_EQ(Text(d.UMax), "10"); // the curve's own range
    EXPECT_DOUBLE_EQ(d.XMin.Value, -2.0);
}

TEST_F(ShellTest, PanelsOffLetTheViewFillTheClientArea)
{
    CMainDialog& d = OpenDialog();
    // Both commands are toggles and both panels start shown, so one call to each hides them and
    // the view gets the full 268.
    d.OnCommand(ID_SHOW_BOUNDS, 0);
    d.OnCommand(ID_SHOW_SCRIPT, 0);
    ExpectPlaced(d, {{IDC_VIEW2D, true, {0, 0, 240, 268}}, {IDC_SCRIPT, false, {}}, {IDC_XMIN, false, {}}});
}

// --- menu marks ------------------------------------------------------------------

TEST_F(ShellTest, MenuMarksAfterEachCommand)
{
    CMainDialog& d = OpenDialog();
    ASSERT_NE(d.barMenu, nullptr);
    const int watched[] = {ID_SHOW_BOUNDS,       ID_SHOW_SCRIPT, ID_VIEW_2D, ID_VIEW_3D,   ID_GRID,   ID_AXES,
                           ID_2D_ZOOM_SELECTION, ID_2D_ZOOM,     ID_2D_PAN,  ID_3D_ROTATE, ID_3D_PAN, ID_3D_ZOOM};
    // The steps build on one another: each starts from the marks the previous one left. Inserting
    // or moving a step changes every expected string after it.
    struct Step {
        int command;       // 0: the marks at start-up
        // At start-up, 111011001000 reads: bounds, script and 2D view on, 3D view off, grid and
        // axes on, 2D panning as the mouse mode, and nothing marked among the three 3D modes.
        const char* marks; // one digit per watched item, in its order
    } steps[] = {
        {0, "111011001000"},
        {ID_SHOW_BOUNDS, "011011001000"},
        {ID_SHOW_SCRIPT, "001011001000"},
        {ID_SHOW_BOUNDS, "101011001000"},
        {ID_3D_SWITCH, "100111001100"}, // the 2D pop-up keeps its marks
        {ID_3D_ZOOM, "100111001001"},
        {ID_2D_ZOOM, "100111001010"}, // in 3D: the 3D pop-up shows mode 2
        {ID_VIEW_2D, "101011010010"}, // the 3D pop-up keeps its marks
        {ID_2D_ZOOM_SELECTION, "101011100010"},
        {ID_GRID, "101001100010"},
        {ID_AXES, "101000100010"},
        {ID_GRID, "101010100010"},
        {ID_ORTHONORMAL, "101010100010"},
        {ID_SHOW_SCRIPT, "111010100010"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("after command " + std::to_string(s.command));
        if (s.command) {
            EXPECT_TRUE(d.OnCommand(s.command, 0));
        }
        // Only an answer of exactly 1 counts as a mark, so any other result of IsChecked shows up
        // as 0 in the string.
        std::string got;
        for (int id : watched)
            got += d.barMenu->IsChecked(id) == 1 ? '1' : '0';
        EXPECT_EQ(got, s.marks);
    }
    EXPECT_TRUE(d.Show2D);
    EXPECT_FALSE(d.Show3D);
}

TEST_F(ShellTest, MenuBarHoldsEveryItemOfMenu128)
{
    CMainDialog& d = OpenDialog();
    ASSERT_NE(d.barMenu, nullptr);
    ASSERT_EQ(d.barMenu->GetItemCount(), 4);
    // Texts are compared character for character as the menu holds them, with the & before the
    // shortcut letter and the spelling unchanged.
    struct Row {
        int id;
        const char* text;
    } rows[] = {
        {ID_REMOVE_CURVE, "&Enlève une courbe"},
        {ID_REMOVE_ALL, "Enlève toues les courbes"},
        {ID_SAVE_AS, "Enregistrer sous"},
        {ID_ORTHONORMAL, "Vue &Orthonormée"},
        {ID_2D_PAN, "&Déplacement"},
        {ID_3D_SWITCH, "Passer en &3D"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(WideToUtf8(d.barMenu->GetItemText(r.id)), r.text);
    // Separators after "Enlève toues les courbes" and "Enregistrer sous".
    CMenu* first = d.barMenu->GetPopup(0);
    // Positions count from 0 and include separators, which is why ID_QUIT stands at 9, just after
    // the separator at 8.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetItemId(2), ID_REMOVE_ALL);
    EXPECT_TRUE(first->IsSeparator(3));
    EXPECT_TRUE(first->IsSeparator(8));
    EXPECT_EQ(first->GetItemId(9), ID_QUIT);
    EXPECT_EQ(d.menuBar.GetToolButtonCount(), 2);
}

TEST_F(ShellTest, CycleMouseModeAndGridAfterALoad)
{
    CMainDialog& d = OpenDialog();
    struct Row {
        // The modes are single bits, not consecutive numbers, so the cycle goes 1, 2, 4 and back
        // to 1.
        uint8_t from, to;
    } rows[] = {{1, 2}, {2, 4}, {4, 1}};
    for (const Row& r : rows) {
        d.MouseMode = r.from;
        d.CycleMouseMode();
        EXPECT_EQ(d.MouseMode, r.to) << "from " << int(r.from);
    }
    // The grid is switched off without the menu command. The next ID_GRID must then turn it on,
    // which needs the dialog's flag, the view and the menu mark to have stayed in step.
    d.SetGridAndAxes(false, true); // as a document with the grid off does
    EXPECT_EQ(d.barMenu->IsChecked(ID_GRID), 0);
    d.OnCommand(ID_GRID, 0);
    EXPECT_TRUE(d.ShowGrid);
    EXPECT_TRUE(d.view2D.ShowGrid());
    EXPECT_EQ(d.barMenu->IsChecked(ID_GRID), 1);
}

// A document named on the command line is read before the menu bar is
// made; the marks must still tell its grid, axes, view and mouse mode.
TEST_F(ShellTest, StartupDocumentSetsTheMarksOfItsView)
{
    const std::string path = (folder / "view.crb").string();
    {
        // The inner block ends the life of this reference with the dialog it names, so the second
        // part cannot use it after CloseDialog.
        CMainDialog& d = OpenDialog();
        // The grid is on by default, so this turns it off. Together with the 3D view it makes the
        // saved document differ from a fresh one.
        d.OnCommand(ID_GRID, 0);
        d.OnCommand(ID_VIEW_3D, 0);
        ASSERT_TRUE(d.SaveDocument(path));
        CloseDialog();
    }
    CMainDialog& d = OpenDialog(path);
    ASSERT_TRUE(d.Show3D);
    ASSERT_FALSE(d.ShowGrid);
    struct Row {
        int id;
        int checked;
    } rows[] = {{ID_GRID, 0}, {ID_AXES, 1}, {ID_VIEW_3D, 1}, {ID_VIEW_2D, 0}, {ID_3D_ROTATE, 1}, {ID_3D_PAN, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(d.barMenu->IsChecked(r.id), r.checked) << "item " << r.id;
}

// --- curves ------------------------------------------------------------------------

TEST_F(ShellTest, CurveColoursByCount)
{
    CMainDialog& d = OpenDialog();
    while (app->curves.Count() < 19)
        d.OnCommand(ID_ADD_CURVE, 0);
    // The colours come in rounds of six, each round at four fifths of the one before with the
    // fraction cut: red runs 255, 204, 163, 130 for curves 1, 7, 13 and 19, and yellow 220, 176,
    // 140 for 4, 10 and 16.
    struct Row {
        int n;
        COLORREF colour;
    } rows[] = {
        {1, RGB(255, 0, 0)},    {4, RGB(220, 220, 0)}, {6, RGB(0, 220, 220)},  {7, RGB(204, 0, 0)},
        {10, RGB(176, 176, 0)}, {13, RGB(163, 0, 0)},  {16, RGB(140, 140, 0)}, {19, RGB(130, 0, 0)},
    };
    for (const Row& r : rows) {
        CCurve* c = app->curves.CurveAt(r.n);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->BaseColour, r.colour) << "curve " << r.n;
        EXPECT_EQ(c->DrawColour, r.colour) << "curve " << r.n;
    }
    EXPECT_EQ(app->CurrentCurve, app->curves.CurveAt(19));
    EXPECT_EQ(d.swatch.Colour(), RGB(130, 0, 0));
}

TEST_F(ShellTest, RenameByReturnAndTheFreshNameSequence)
{
    CMainDialog& d = OpenDialog();
    d.OnCommand(ID_ADD_CURVE, 0); // "2", now current
    ASSERT_EQ(WideToUtf8(app->CurrentCurve->Name), "2");

    // This changes only the text in the combobox. The curve keeps its name until Return is pressed
    // in another field.
    d.curveCombo.SetWindowText(u"3");
    TestKeyDown(d.scriptField, KEY_RETURN); // Return elsewhere than in the combobox renames
    TestFlush();
    EXPECT_EQ(WideToUtf8(app->CurrentCurve->Name), "3");
    ASSERT_EQ(d.curveCombo.GetCount(), 2);
    EXPECT_EQ(WideToUtf8(d.curveCombo.GetItemText(1)), "3");

    // Names 1 and 3: the candidates are 3, then 1, then 2.
    d.OnCommand(ID_ADD_CURVE, 0);
    EXPECT_EQ(WideToUtf8(app->CurrentCurve->Name), "2");
    EXPECT_EQ(app->curves.Count(), 3);

    // Return in the combobox itself does not rename.
    d.curveCombo.SetWindowText(u"zz");
    TestKeyDown(d.curveCombo, KEY_RETURN);
    TestFlush();
    EXPECT_EQ(WideToUtf8(app->CurrentCurve->Name), "2");
}

TEST_F(ShellTest, SelectingACurveBindsItsFields)
{
    CMainDialog& d = OpenDialog();
    // The range lists its maximum first: 7 is shown in PMax and -1 in PMin below.
    app->CurrentCurve->TRange = {7.0, -1.0, 0.5};
    d.OnCommand(ID_ADD_CURVE, 0);
    // Adding a curve has bound the P fields to it, so this 3 must reach curve 2 and leave the
    // range of curve 1 at 7.
    d.PMax.SetValue(3.0);                  // the new curve's range
    TestChooseComboEntry(d.curveCombo, 0); // back to "1"
    EXPECT_EQ(WideToUtf8(app->CurrentCurve->Name), "1");
    EXPECT_EQ(Text(d.PMax), "7");
    EXPECT_EQ(Text(d.PMin), "-1");
    EXPECT_DOUBLE_EQ(app->curves.CurveAt(2)->TRange.Max, 3.0);

    d.XMax.SetValue(8.0); // the Bounds go to the current curve
    EXPECT_DOUBLE_EQ(app->CurrentCurve->CurveBounds.XMax, 8.0);
}

TEST_F(ShellTest, RemovingCurves)
{
    CMainDialog& d = OpenDialog();
    CCurve* only = app->CurrentCurve;
    // An odd colour marks the old curve. Red after the removal proves that a new curve took its
    // place and that the old one was not just kept. The pointer must not be used after the
    // command.
    only->BaseColour = RGB(1, 2, 3);
    d.OnCommand(ID_REMOVE_CURVE, 0);
    ASSERT_EQ(app->curves.Count(), 1);
    EXPECT_EQ(WideToUtf8(app->CurrentCurve->Name), "1");
    EXPECT_EQ(app->CurrentCurve->BaseColour, RGB(255, 0, 0));
    EXPECT_EQ(d.curveCombo.GetCount(), 1);

    d.OnCommand(ID_ADD_CURVE, 0);
    d.OnCommand(ID_ADD_CURVE, 0);
    d.OnCommand(ID_REMOVE_CURVE, 0); // "3" goes, the first curve becomes current
    EXPECT_EQ(app->curves.Count(), 2);
    EXPECT_EQ(WideToUtf8(app->CurrentCurve->Name), "1");
    EXPECT_EQ(WideToUtf8(d.curveCombo.GetItemText(d.curveCombo.GetCurSel())), "1");

    d.OnCommand(ID_REMOVE_ALL, 0);
    EXPECT_EQ(app->curves.Count(), 1);
    EXPECT_EQ(d.curveCombo.GetCount(), 1);
    // No field is left bound to a curve that is gone.
    d.XMin.SetValue(1.0);
    // SetValue writes through the field's binding, so the value arriving in the current curve
    // shows that the field was bound again after all curves were replaced.
    EXPECT_DOUBLE_EQ(app->CurrentCurve->CurveBounds.XMin, d.XMin.Value);
}

TEST_F(ShellTest, DrawBoxAndFamilyBox)
{
    CMainDialog& d = OpenDialog();
    TestClick(d.drawBox);
    EXPECT_FALSE(app->CurrentCurve->Visible);
    EXPECT_FALSE(d.MMin.IsEnabled());
    // The family box is hidden for a script without m, so this script has to be in place before
    // the box can be clicked.
    d.scriptField.SetWindowText(u"y=m*x;");
    TestClick(d.familyBox);
    EXPECT_TRUE(d.FamilyChecked());
    EXPECT_TRUE(d.MMin.IsEnabled());
    EXPECT_TRUE(d.labelM.IsEnabled());
}

// --- script field ----------------------------------------------------------------

TEST_F(ShellTest, ScriptChangeCompilesAndMarksTheTitle)
{
    CMainDialog& d = OpenDialog();
    // A single letter is enough to mark the document as changed, although it is not yet a complete
    // script.
    TestTypeChar(d.scriptField, u'y');
    TestFlush();
    EXPECT_EQ(Text(d), "Grafivo *");
    TestTypeChar(d.scriptField, u'=');
    TestTypeChar(d.scriptField, u'x');
    TestTypeChar(d.scriptField, u';');
    TestFlush();
    EXPECT_EQ(Text(d), "Grafivo *"); // one mark only
    CCurve* c = app->CurrentCurve;
    EXPECT_TRUE(c->HasCode());
    EXPECT_EQ(c->Kind, KIND_Y);
    EXPECT_EQ(WideToUtf8(c->Source), "y=x;");

    // Source keeps the text as typed even when it does not compile, so nothing is lost. Only the
    // code is dropped.
    d.scriptField.SetWindowText(u"y=(x;"); // does not compile: no code, not drawn
    EXPECT_FALSE(c->HasCode());
    EXPECT_EQ(WideToUtf8(c->Source), "y=(x;");
}

TEST_F(ShellTest, CaseChangeRecompilesAndMarksTheTitle)
{
    CMainDialog& d = OpenDialog();
    // Source is set directly, not through the field, and the change mark is then cleared. The new
    // text differs from it in case alone, which must still count as a change.
    app->CurrentCurve->Source = u"y=x;";
    d.MarkUnchanged();
    d.scriptField.SetWindowText(u"Y=X;");
    EXPECT_EQ(Text(d), "Grafivo *") << "a save would write other bytes";
    EXPECT_TRUE(app->CurrentCurve->HasCode());
    EXPECT_EQ(WideToUtf8(app->CurrentCurve->Source), "Y=X;");
}

TEST_F(ShellTest, BraceAndReturnIndent)
{
    CMainDialog& d = OpenDialog();
    TestTypeChar(d.scriptField, u'{');
    TestKeyDown(d.scriptField, KEY_RETURN);
    TestFlush(); // the posted Tab key-downs
    // Return repeats the open brace's indent as one tab. Typing the closing brace takes that tab
    // away again and leaves the caret at 4, after the brace, the two line-break characters and the
    // closing brace.
    EXPECT_EQ(d.scriptField.GetWindowText(), u"{\r\n\t");
    TestTypeChar(d.scriptField, u'}');
    TestFlush();
    EXPECT_EQ(d.scriptField.GetWindowText(), u"{\r\n}");
    int s = 0, e = 0;
    d.scriptField.GetSelection(s, e);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(e, 4);
}

TEST_F(ShellTest, TabIndentsTheSelectedLines)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"aa\r\nbb\r\ncc");
    // Each line break takes two characters, so 1 falls between the two a's and 5 between the two
    // b's. Both lines are touched and get a tab, while cc stays as it is.
    d.scriptField.SetSelection(1, 5); // middle of line 1 to middle of line 2
    TestKeyDown(d.scriptField, KEY_TAB);
    TestFlush();
    EXPECT_EQ(d.scriptField.GetWindowText(), u"\taa\r\n\tbb\r\ncc");
    EXPECT_TRUE(d.scriptField.HasFocus()); // Tab did not move the focus
}

// --- number fields -----------------------------------------------------------------

TEST_F(ShellTest, NumberFieldCases)
{
    CMainDialog& d = OpenDialog();
    double bound = 0.0;
    d.XPas.Bind(&bound, false);
    d.XPas.SetValue(3.14159);
    EXPECT_EQ(Text(d.XPas), "3.142");
    EXPECT_DOUBLE_EQ(d.XPas.Value, 3.142);
    // The field rounds its own Value to what it shows, but the bound variable receives the number
    // in full.
    EXPECT_DOUBLE_EQ(bound, 3.14159);

    // Characters that the conversion cannot use are taken out of the text, and Value follows what
    // remains. A lone minus stays, since a number may still follow it.
    struct Row {
        std::u16string typed; // typed one character at a time into an empty field
        const char* shown;
        double value;
    } rows[] = {
        {u"-", "-", 3.142}, // only the start of a number: Value unchanged
        {u"-.", "", 0.0},   // neither character is used by the conversion
        {u"1e", "1", 1.0},  // the exponent has no digit
        {u"12abc", "12", 12.0}, {u"2.5", "2.5", 2.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(WideToUtf8(r.typed));
        d.XPas.SetValue(3.14159);
        d.XPas.SetWindowText(u"");
        d.XPas.Value = 3.142; // the empty text leaves Value alone
        d.XPas.SetFocus();
        for (char16_t ch : r.typed)
            TestTypeChar(d.XPas, ch);
        TestFlush();
        EXPECT_EQ(Text(d.XPas), r.shown);
        EXPECT_DOUBLE_EQ(d.XPas.Value, r.value);
    }
    // Arriving in one piece, the exponent already has its digit, so the text is kept whole and
    // read as 100000, unlike the row that stops at 1e.
    d.XPas.SetWindowText(u"1e5"); // pasted whole
    EXPECT_EQ(Text(d.XPas), "1e5");
    EXPECT_DOUBLE_EQ(d.XPas.Value, 100000.0);
    EXPECT_DOUBLE_EQ(bound, 100000.0);
    // The binding is undone because the field belongs to the dialog and outlives the local
    // variable it points to.
    d.XPas.Bind(nullptr, false);
}

TEST_F(ShellTest, NumberFieldWithoutWindowIgnoresSetValue)
{
    CNumberEdit field;
    double bound = 7.0;
    field.Bind(&bound, true); // stores Value (0) at once
    EXPECT_DOUBLE_EQ(bound, 0.0);
    // Put back to 7 so that a store by SetValue would be noticed. Without a window the call must
    // change neither the bound variable nor Value.
    bound = 7.0;
    field.SetValue(3.0);
    EXPECT_DOUBLE_EQ(bound, 7.0);
    EXPECT_DOUBLE_EQ(field.Value, 0.0);
}

// The menu's mark follows the view both ways: checked by the command,
// cleared with it by a Bounds field.
TEST_F(ShellTest, TypingInABoundsFieldEndsTheOrthonormalView)
{
    CMainDialog& d = OpenDialog();
    EXPECT_EQ(d.barMenu->IsChecked(ID_ORTHONORMAL), 0);
    d.OnCommand(ID_ORTHONORMAL, 0);
    EXPECT_TRUE(d.OrthonormalView());
    EXPECT_EQ(d.barMenu->IsChecked(ID_ORTHONORMAL), 1);
    TestKeyDown(d.XMin, '1', false, 0, u'1');
    TestFlush();
    EXPECT_FALSE(d.OrthonormalView());
    EXPECT_EQ(d.barMenu->IsChecked(ID_ORTHONORMAL), 0);
    d.OnCommand(ID_ORTHONORMAL, 0);
    EXPECT_EQ(d.barMenu->IsChecked(ID_ORTHONORMAL), 1);
    // A tap alone is enough to end the view; no character has to be typed.
    TestPenDown(d.YMax, Point{5, 5});
    TestPenUp(d.YMax, Point{5, 5});
    EXPECT_FALSE(d.OrthonormalView());
    EXPECT_EQ(d.barMenu->IsChecked(ID_ORTHONORMAL), 0);
    // The tap has just turned the view off, so the first command turns it on and the second turns
    // it off again.
    d.OnCommand(ID_ORTHONORMAL, 0);
    d.OnCommand(ID_ORTHONORMAL, 0);
    EXPECT_FALSE(d.OrthonormalView());
    EXPECT_EQ(d.barMenu->IsChecked(ID_ORTHONORMAL), 0) << "the command again turns it off";
}

// --- swatch and picker -------------------------------------------------------------

class RecordingPicker : public IColorPicker {
public:
    // The position comes as y first and then x. Both are plain int, so the compiler would not
    // notice a swap.
    void ShowPicker(IColorListener* l, COLORREF colour, int y, int x) override
    {
        listener = l;
        opened++;
        lastColour = colour;
        lastX = x;
        lastY = y;
    }
    IColorListener* listener = nullptr;
    int opened = 0;
    COLORREF lastColour = 0;
    int lastX = 0, lastY = 0;
};

TEST_F(ShellTest, TapOnTheSwatchOpensThePickerAndItsColourGoesToTheCurve)
{
    // The dialog is put together by hand because MakeColorPicker has to be set before
    // CreateTopLevel: by the end of start-up the picker must already have been made.
    app = std::make_unique<CGrapherApp>();
    dialog = std::make_unique<CMainDialog>(*app);
    dialog->SplashMinimumMs = 0;
    app->SetMainWindow(dialog.get());
    RecordingPicker* picker = nullptr;
    dialog->MakeColorPicker = [&picker](CMainDialog&) {
        auto p = std::make_unique<RecordingPicker>();
        // The raw pointer is kept for the checks only. Ownership goes to the dialog with the
        // returned unique_ptr, so the pointer may be used only while the dialog holds the picker.
        picker = p.get();
        return std::unique_ptr<IColorPicker>(std::move(p));
    };
    ASSERT_TRUE(dialog->CreateTopLevel(nullptr));
    TestFlush();
    CMainDialog& d = *dialog;
    ASSERT_NE(picker, nullptr);

    TestPenDown(d.swatch, Point{10, 10});
    TestPenUp(d.swatch, Point{10, 10});
    EXPECT_EQ(picker->opened, 1);
    EXPECT_EQ(picker->listener, static_cast<IColorListener*>(&d));
    EXPECT_EQ(picker->lastColour, RGB(255, 0, 0));
    EXPECT_EQ(picker->lastX, 4);
    EXPECT_EQ(picker->lastY, d.GetWindowRect().bottom - 70);

    // A preview repaints the swatch and leaves the curve's colours alone. Only OnColorChosen
    // changes BaseColour and DrawColour.
    picker->listener->OnColorPreview(RGB(0, 0, 255));
    EXPECT_EQ(d.swatch.GetImagePixel(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(app->CurrentCurve->BaseColour, RGB(255, 0, 0)); // a preview only
    picker->listener->OnColorChosen(RGB(0, 128, 0));
    EXPECT_EQ(app->CurrentCurve->BaseColour, RGB(0, 128, 0));
    EXPECT_EQ(app->CurrentCurve->DrawColour, RGB(0, 128, 0));
}

TEST_F(ShellTest, SwatchPaintsItsColourWithABlackFrame)
{
    CMainDialog& d = OpenDialog();
    TestFlush();
    EXPECT_EQ(d.swatch.GetImagePixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(d.swatch.GetImagePixel(0, 0), RGB(0, 0, 0));
    // The swatch is 37 by 20 pixels, from 125 to 162 and from 210 to 230 in the layout, so (36,
    // 19) is its bottom right corner.
    EXPECT_EQ(d.swatch.GetImagePixel(36, 19), RGB(0, 0, 0));
    d.swatch.Enable(false);
    // Invalidating and updating at once makes sure the pixels read below come from a paint in the
    // disabled state.
    d.swatch.Invalidate(true);
    d.swatch.UpdateNow();
    EXPECT_EQ(d.swatch.GetImagePixel(10, 10), COLOR_BUTTON_FACE);
    EXPECT_EQ(d.swatch.GetImagePixel(36, 0), RGB(0, 0, 0));
}

// --- scripts running ---------------------------------------------------------------

TEST_F(ShellTest, RunCommandStartsTimersAndAnyKeyStopsThem)
{
    // Timers run on simulated time here. The clock is set up before the dialog starts any, and
    // moves only when the test advances it.
    CManualTimerClock clock;
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"[Init]{ SetTimer(20); }\r\n[Timer]{ t = t + 1; }\r\n[body]{ y = t; }");
    CCurve* c = app->CurrentCurve;
    ASSERT_TRUE(c->HasCode()) << "error " << c->ErrorCode();
    // The count is taken relative to the value before the run, so the test does not depend on
    // where t starts.
    const double t0 = c->t;

    d.OnCommand(ID_RUN, 0);
    EXPECT_TRUE(d.ScriptsRunning);
    EXPECT_TRUE(d.HasTimer(1));
    clock.Advance(200);
    // 200 ms at one tick every 20 ms makes 10 ticks, and each adds 1 to t.
    EXPECT_EQ(c->t, t0 + 10) << "every 20 ms tick ran [Timer]";

    d.OnTimer(5); // no curve at position 5: ignored

    // Shift types no character and goes to a bounds field, not the script, so the key press itself
    // is what stops the scripts.
    TestKeyDown(d.XMin, KEY_SHIFT); // any key press, anywhere
    TestFlush();
    EXPECT_FALSE(d.ScriptsRunning);
    EXPECT_FALSE(d.HasTimer(1));
}

} // namespace

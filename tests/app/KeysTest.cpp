// The main dialog driven from the keyboard and the mouse as a desktop user
// drives it: the Bounds fields, the script field's Tab keys, the shortcuts
// and the wheel, all through real Qt events.
#include "ShellFixture.h"

#include <vector>

#include "platform/Keys.h"
#include "platform/PlatformServices.h"
#include "platform/testmain/TestAnswers.h"
#include "plot2d/Navigation.h"
#include "plot2d/PlotMapping.h"
#include "resources/ResourceIds.h"

#include <fstream>

namespace {

// The 2D view's backing image, row after row.
std::vector<COLORREF> Pixels(const CWindow& view)
{
    // Pixels are read from (0, 0) up to the client size, so two results are equal only when both
    // the view's size and the colour of each pixel match. The tests below compare whole pictures
    // this way instead of looking for a particular curve.
    const Rect rc = view.GetClientRect();
    std::vector<COLORREF> pixels;
    for (int y = 0; y < rc.Height(); ++y)
        for (int x = 0; x < rc.Width(); ++x)
            pixels.push_back(view.GetImagePixel(x, y));
    return pixels;
}

// Selecting the whole text first makes the first typed character replace the old content. An empty
// string types nothing and leaves the old text selected. Each byte is widened to one character on
// its own, so only ASCII text can be passed.
void TypeInto(CEditField& field, const char* text)
{
    field.SetFocus();
    field.SetSelection(0, field.GetTextLength());
    for (const char* c = text; *c; ++c)
        TestTypeChar(field, static_cast<char16_t>(*c));
}

using BoundsKeysTest = ShellTest;

// The snapshot is taken after the typing has been flushed, so only the Return key's press and
// release lie between the two pictures. A redraw caused by the typing itself cannot make the test
// pass.
TEST_F(BoundsKeysTest, ReturnInABoundsFieldRedrawsTheView)
{
    CMainDialog& d = OpenDialog();
    TestFlush();
    TypeInto(d.XMin, "-3");
    TestFlush();
    // Value already follows the text while it is typed. Return is therefore tested for the
    // repaint, not for reading the number.
    ASSERT_DOUBLE_EQ(d.XMin.Value, -3.0);
    const std::vector<COLORREF> typed = Pixels(d.view2D);
    TestKeyDown(d.XMin, KEY_RETURN);
    TestKeyUp(d.XMin, KEY_RETURN);
    TestFlush();
    EXPECT_TRUE(Pixels(d.view2D) != typed) << "the view shows the new XMin";
    // Return in a field must not act as a default button that closes the dialog.
    EXPECT_TRUE(d.IsShown());
}

// The same comparison as for Return, but here the one event between the pictures is the focus
// moving from YMax to XMax. No key is sent after the typing.
TEST_F(BoundsKeysTest, LeavingABoundsFieldRedrawsTheView)
{
    CMainDialog& d = OpenDialog();
    TestFlush();
    TypeInto(d.YMax, "2");
    TestFlush();
    ASSERT_DOUBLE_EQ(d.YMax.Value, 2.0);
    const std::vector<COLORREF> typed = Pixels(d.view2D);
    d.XMax.SetFocus();
    TestFlush();
    ASSERT_TRUE(d.XMax.HasFocus());
    EXPECT_TRUE(Pixels(d.view2D) != typed) << "the view shows the new YMax";
}

using ScriptTabKeysTest = ShellTest;

TEST_F(ScriptTabKeysTest, TabIndentsShiftTabTakesALevelAwayCtrlTabMovesTheFocus)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetFocus();
    d.scriptField.SetWindowText(u"y=x;");
    // The caret goes to the start with nothing selected, so each Tab inserts a character there:
    // two presses give two tabs before "y=x;".
    d.scriptField.SetSelection(0, 0);
    TestFlush();
    ASSERT_TRUE(d.scriptField.HasFocus());

    TestKeyDown(d.scriptField, KEY_TAB);
    TestKeyDown(d.scriptField, KEY_TAB);
    EXPECT_EQ(d.scriptField.GetWindowText(), u"\t\ty=x;");
    // The modifier travels as a flag on the Tab press. Only its release is sent as an event of its
    // own, and the other shortcut tests follow the same pattern.
    TestKeyDown(d.scriptField, KEY_TAB, false, PEN_FLAG_SHIFT);
    TestKeyUp(d.scriptField, KEY_SHIFT);
    EXPECT_EQ(d.scriptField.GetWindowText(), u"\ty=x;") << "Shift+Tab takes one level away";
    EXPECT_TRUE(d.scriptField.HasFocus());

    TestKeyDown(d.scriptField, KEY_TAB, false, PEN_FLAG_CTRL);
    TestKeyUp(d.scriptField, KEY_CONTROL);
    TestFlush();
    EXPECT_EQ(d.scriptField.GetWindowText(), u"\ty=x;") << "Ctrl+Tab inserts nothing";
    // Which control comes next is left open. The test only needs it to be some window other than
    // the script field, and sends the reverse key to whichever window it is, since that is where
    // the focus now lies.
    CWindow* next = CWindow::GetFocus();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, &d.scriptField) << "Ctrl+Tab moves the focus on";

    TestKeyDown(*next, KEY_TAB, false, PEN_FLAG_CTRL | PEN_FLAG_SHIFT);
    TestKeyUp(*next, KEY_SHIFT);
    TestKeyUp(*next, KEY_CONTROL);
    TestFlush();
    EXPECT_EQ(CWindow::GetFocus(), &d.scriptField) << "Ctrl+Shift+Tab comes back";
    EXPECT_EQ(d.scriptField.GetWindowText(), u"\ty=x;");
}

// Ctrl+Z and the two redo keys as the desktop sends them (no text).
void Undo(CWindow& w)
{
    // The last argument is the control character that goes with the letter: Z is the 26th letter,
    // hence 0x1a, and Y the 25th, hence 0x19 in RedoY. Neither may end up in the field as text.
    TestKeyDown(w, 'Z', false, PEN_FLAG_CTRL, u'\x1a');
    TestKeyUp(w, KEY_CONTROL);
}
void RedoShiftZ(CWindow& w)
{
    TestKeyDown(w, 'Z', false, PEN_FLAG_CTRL | PEN_FLAG_SHIFT, u'\x1a');
    TestKeyUp(w, KEY_SHIFT);
    TestKeyUp(w, KEY_CONTROL);
}
void RedoY(CWindow& w)
{
    TestKeyDown(w, 'Y', false, PEN_FLAG_CTRL, u'\x19');
    TestKeyUp(w, KEY_CONTROL);
}

using UndoKeysTest = ShellTest;

// Edits the field makes by itself, such as indenting after Return or taking an indent back, must
// enter the undo history just as typed characters do. Both redo keys are tried on the same edit,
// with an undo between them to give the second one something to redo.
TEST_F(UndoKeysTest, TheScriptFieldUndoesTypingAndItsOwnTabsAndRedoes)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetFocus();
    d.scriptField.SetWindowText(u"");
    TestFlush();
    TestTypeChar(d.scriptField, u'{');
    TestKeyDown(d.scriptField, KEY_RETURN); // the field indents the new line
    TestFlush();
    // Return must have added a tab, otherwise the closing brace would have no indent to take back
    // and the undo check would prove less.
    ASSERT_EQ(d.scriptField.GetWindowText().back(), u'\t');
    const WideText indented = d.scriptField.GetWindowText();
    TestTypeChar(d.scriptField, u'}'); // takes the indent back
    const WideText closed = d.scriptField.GetWindowText();
    // The brace changes the text in two ways, removing the tab and adding itself. One undo has to
    // restore the exact text from before both.
    ASSERT_NE(closed, indented);
    Undo(d.scriptField);
    EXPECT_EQ(d.scriptField.GetWindowText(), indented) << "the brace's edit is one step";
    RedoShiftZ(d.scriptField);
    EXPECT_EQ(d.scriptField.GetWindowText(), closed);
    Undo(d.scriptField);
    RedoY(d.scriptField);
    EXPECT_EQ(d.scriptField.GetWindowText(), closed);

    // Tab on a block of two lines is one step too.
    d.scriptField.SetWindowText(u"a\r\nb");
    // The text has four characters, a, CR, LF and b, so the selection from 0 to 4 covers both
    // lines. Tab then indents each line instead of replacing the selection.
    d.scriptField.SetSelection(0, 4);
    TestKeyDown(d.scriptField, KEY_TAB);
    EXPECT_EQ(d.scriptField.GetWindowText(), u"\ta\r\n\tb");
    Undo(d.scriptField);
    EXPECT_EQ(d.scriptField.GetWindowText(), u"a\r\nb") << "Tab is undone";
    RedoY(d.scriptField);
    EXPECT_EQ(d.scriptField.GetWindowText(), u"\ta\r\n\tb");
}

// TypeInto replaces the selected old text with "7", so a single undo has to bring back the whole
// former text and not just delete the digit.
TEST_F(UndoKeysTest, ABoundsFieldUndoesAndRedoesTyping)
{
    CMainDialog& d = OpenDialog();
    const WideText before = d.XMax.GetWindowText();
    TypeInto(d.XMax, "7");
    ASSERT_EQ(d.XMax.GetWindowText(), u"7");
    Undo(d.XMax);
    EXPECT_EQ(d.XMax.GetWindowText(), before);
    RedoShiftZ(d.XMax);
    EXPECT_EQ(d.XMax.GetWindowText(), u"7");
    Undo(d.XMax);
    RedoY(d.XMax);
    EXPECT_EQ(d.XMax.GetWindowText(), u"7");
    // Redo must update the number as well as the text, otherwise the field would show 7 while the
    // plot used another bound.
    EXPECT_DOUBLE_EQ(d.XMax.Value, 7.0);
}

using TooltipTest = ShellTest;

TEST_F(TooltipTest, EveryControlAndDropDownButtonHasAFrenchTooltip)
{
    CMainDialog& d = OpenDialog();
    int controls = 0;
    // The control identifiers are walked as one numeric range, and numbers without a child window
    // are skipped. A control whose identifier lies outside these two ends is not checked here.
    for (int id = res::IDC_SCRIPT; id <= res::IDC_ERROR_LINE; ++id) {
        CWindow* control = d.GetChild(id);
        if (control == nullptr)
            continue;
        ++controls;
        EXPECT_FALSE(control->GetToolTip().empty()) << "control " << id;
    }
    // Since missing controls are skipped, the loop alone would pass with no controls at all. This
    // lower bound rules that out.
    EXPECT_GE(controls, 30);
    for (int id : {res::ID_BUTTON_MENU, res::ID_BUTTON_TOOLS, res::ID_BUTTON_2D, res::ID_BUTTON_3D})
        EXPECT_FALSE(d.menuBar.GetDropDownToolTip(id).empty()) << "button " << id;
    EXPECT_EQ(d.XMin.GetToolTip(), u"Plus petite valeur de X affichée");
}

using WheelTest = ShellTest;

TEST_F(WheelTest, TheWheelZoomsTheTwoDViewAboutThePointer)
{
    CMainDialog& d = OpenDialog();
    TestFlush();
    const Point at{60, 40};
    // The point is copied but the dialog is captured by reference, so each call builds a new
    // mapping from the bounds of that moment. Calling it before and after the wheel shows which
    // plot coordinates lie under the same pixel.
    const auto under = [&d, at] {
        const CurveBoundsValues b = d.Bounds();
        const Rect rc = d.view2D.GetClientRect();
        const CPlotMapping m(b.XMin, b.XMax, b.YMin, b.YMax, rc.Width(), rc.Height());
        return std::pair(m.XOfColumn(at.x), m.YOfRow(at.y));
    };
    const CurveBoundsValues before = d.Bounds();
    const auto point = under();
    TestWheel(d.view2D, at, 120);
    TestFlush();
    const CurveBoundsValues in = d.Bounds();
    const int width = d.view2D.GetClientRect().Width();
    // The zoom drag's factor for its pixels: 1 + 2d/width, d < 0 zooming in.
    const double f = 1.0 + 2.0 * WheelZoomPixels(120) / width;
    ASSERT_LT(f, 1.0);
    EXPECT_NEAR(in.XMax - in.XMin, (before.XMax - before.XMin) * f, 1e-9);
    EXPECT_NEAR(in.YMax - in.YMin, (before.YMax - before.YMin) * f, 1e-9);
    const auto after = under();
    // The tolerance is the X range divided by the width, the share of one pixel column, so the
    // point may drift by no more than that.
    EXPECT_NEAR(after.first, point.first, (in.XMax - in.XMin) / width) << "the point under the pointer stays";
    EXPECT_NEAR(after.second, point.second, (in.YMax - in.YMin) / width);
    TestWheel(d.view2D, at, -120);
    TestFlush();
    EXPECT_GT(d.Bounds().XMax - d.Bounds().XMin, in.XMax - in.XMin) << "towards the user: out";

    // F3 held: the trace keeps the view still.
    const CurveBoundsValues held = d.Bounds();
    TestKeyDown(d.view2D, KEY_APP3);
    TestWheel(d.view2D, at, 120);
    TestKeyUp(d.view2D, KEY_APP3);
    TestFlush();
    EXPECT_EQ(d.Bounds().XMin, held.XMin);
    EXPECT_EQ(d.Bounds().XMax, held.XMax);
}

// The file dialogs asked for while the object lives, answered "cancel".
struct FileDialogRecorder {
    // The handler captures this, so the recorder must stay at the same address while it is
    // installed. Returning false stands for cancel, so the path argument is left unfilled.
    FileDialogRecorder()
    {
        SetFileDialogHandler([this](const FileDialogRequest& r, std::string&) {
            // The suffix records the direction of the request, so one string comparison checks
            // both the title and whether the dialog opens or saves.
            titles.push_back(r.Options.Title + (r.Save ? " (save)" : " (open)"));
            return false;
        });
    }
    ~FileDialogRecorder() { ClearFileDialogAnswerForTests(); }
    std::vector<std::string> titles;
};

using ShortcutTest = ShellTest;

TEST_F(ShortcutTest, TheKeysAreShownBesideTheirMenuEntries)
{
    CMainDialog& d = OpenDialog();
    const struct {
        int id;
        const char16_t* keys;
    } rows[] = {{res::ID_NEW, u"Ctrl+N"},           {res::ID_OPEN, u"Ctrl+O"},   {res::ID_SAVE, u"Ctrl+S"},
                {res::ID_SAVE_AS, u"Ctrl+Shift+S"}, {res::ID_USER_GUIDE, u"F1"}, {res::ID_QUIT, u"Ctrl+Q"}};
    for (const auto& r : rows)
        EXPECT_EQ(d.menuBar.GetMenu().GetItemShortcutText(r.id), std::u16string(r.keys)) << r.id;
    // An entry without a shortcut gives an empty text.
    EXPECT_EQ(d.menuBar.GetMenu().GetItemShortcutText(res::ID_ADD_CURVE), u"");
}

TEST_F(ShortcutTest, OpenAndSaveAsAskForTheirFileFromAnyControl)
{
    CMainDialog& d = OpenDialog();
    FileDialogRecorder dialogs;
    SetMessageBoxAnswerForTests(ANSWER_NO); // before opening: leave the changes
    const struct {
        CWindow* from;
        int key;
        unsigned modifiers;
        const char* title;
    } rows[] = {
        {&d.scriptField, 'O', PEN_FLAG_CTRL, "Load Grapher file (open)"},
        {&d.XMin, 'O', PEN_FLAG_CTRL, "Load Grapher file (open)"},
        {&d.scriptField, 'S', PEN_FLAG_CTRL | PEN_FLAG_SHIFT, "Save as Grapher file (save)"},
        // Without a name, Ctrl+S asks where, as "Enregistrer" does.
        {&d.scriptField, 'S', PEN_FLAG_CTRL, "Save Grapher file (save)"},
    };
    for (const auto& r : rows) {
        // Clearing the list for each row lets the comparison below demand exactly one dialog, with
        // neither a leftover from the row before nor a second request.
        dialogs.titles.clear();
        r.from->SetFocus();
        // The last letter depends on the key: 'O' is 79 and 79 % 26 = 1 gives "b", while 'S' is 83
        // and 83 % 26 = 5 gives "f".
        d.scriptField.SetWindowText(u"y=x; // " + std::u16string(1, static_cast<char16_t>(u'a' + r.key % 26)));
        TestFlush();
        TestKeyDown(*r.from, r.key, false, r.modifiers);
        TestKeyUp(*r.from, KEY_SHIFT);
        TestKeyUp(*r.from, KEY_CONTROL);
        TestFlush();
        EXPECT_EQ(dialogs.titles, std::vector<std::string>{r.title}) << r.title;
    }
    EXPECT_EQ(d.scriptField.GetWindowText().find(u'O'), std::u16string::npos) << "the keys type nothing";
    SetMessageBoxAnswerForTests(0);
}

// The document is saved as plot.crb, the script is emptied with Ctrl+N, and the dialog then
// answers with the bare name. Opening has to arrive at the saved file, and DocumentPath must hold
// the full name with its extension.
TEST_F(ShortcutTest, ANameTypedWithoutItsExtensionOpensTheDocument)
{
    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"y=3*x;");
    const std::string saved = (folder / "plot.crb").string();
    ASSERT_TRUE(d.SaveDocument(saved));
    TestKeyDown(d.scriptField, 'N', false, PEN_FLAG_CTRL);
    TestKeyUp(d.scriptField, KEY_CONTROL);
    TestFlush();
    // The script must be empty at this point, so that the text found at the end can only have come
    // from the file.
    ASSERT_EQ(d.scriptField.GetWindowText(), u"");
    // What the dialog hands back for "plot" typed in the folder.
    SetFileDialogAnswerForTests(true, (folder / "plot").string());
    TestKeyDown(d.scriptField, 'O', false, PEN_FLAG_CTRL);
    TestKeyUp(d.scriptField, KEY_CONTROL);
    TestFlush();
    ClearFileDialogAnswerForTests();
    EXPECT_EQ(d.DocumentPath, saved);
    EXPECT_EQ(d.scriptField.GetWindowText(), u"y=3*x;");
}

TEST_F(ShortcutTest, CtrlSSavesANamedDocumentInPlace)
{
    CMainDialog& d = OpenDialog();
    const std::string path = (folder / "kept.crb").string();
    ASSERT_TRUE(d.SaveDocument(path));
    // The name is set directly, so that Ctrl+S finds a named document and has no reason to ask for
    // one.
    d.DocumentPath = path;
    TestFlush();
    FileDialogRecorder dialogs;
    d.scriptField.SetFocus();
    TypeInto(d.scriptField, "y=2*x;");
    TestFlush();
    // Without a pending change, the check after Ctrl+S that the document is unchanged would pass
    // even if nothing had been saved.
    ASSERT_TRUE(d.DocumentChanged());
    TestKeyDown(d.scriptField, 'S', false, PEN_FLAG_CTRL);
    TestKeyUp(d.scriptField, KEY_CONTROL);
    TestFlush();
    EXPECT_TRUE(dialogs.titles.empty()) << "no dialog for a document with a name";
    EXPECT_FALSE(d.DocumentChanged());
    std::ifstream saved(path, std::ios::binary);
    // The raw bytes are searched for a fragment of the new script, so the check does not depend on
    // what else the file holds. It does need the script to be stored with one byte for each of
    // these characters.
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("2*x"), std::string::npos);
}

TEST_F(ShortcutTest, CtrlNStartsANewDocumentAndCtrlQCloses)
{
    CMainDialog& d = OpenDialog();
    d.AddCurve(u"y=x;", u"2");
    // Marking the document unchanged keeps the question about unsaved changes out of the way, as
    // this test sets no answer for it.
    d.MarkUnchanged();
    TestFlush();
    const int before = app->curves.Count();
    ASSERT_GE(before, 2);
    TestKeyDown(d.scriptField, 'N', false, PEN_FLAG_CTRL);
    TestKeyUp(d.scriptField, KEY_CONTROL);
    TestFlush();
    // A new document holds one curve, not zero.
    EXPECT_EQ(app->curves.Count(), 1);

    TestKeyDown(d.scriptField, 'Q', false, PEN_FLAG_CTRL);
    TestKeyUp(d.scriptField, KEY_CONTROL);
    TestFlush();
    // Closing may destroy the window or only hide it, and either one passes.
    EXPECT_FALSE(d.IsCreated() && d.IsShown()) << "Ctrl+Q closes the dialog";
}

TEST_F(ShortcutTest, F1OpensTheInstalledGuideOrSaysItIsMissing)
{
    CMainDialog& d = OpenDialog();
    std::vector<std::string> opened;
    // The handler writes to a local vector by reference, so it has to be removed again before the
    // test returns.
    SetFileOpenHandler([&opened](const std::string& p) {
        opened.push_back(p);
        return true;
    });
    // The message box count runs on across calls, so the test compares it with the value from
    // before the key press.
    const int boxes = LastMessageBoxForTests().Count;
    SetMessageBoxAnswerForTests(0);
    TestKeyDown(d.scriptField, KEY_F1);
    TestFlush();
    SetFileOpenHandler(nullptr);
    // The tests run from the build tree, where nothing is installed.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(LastMessageBoxForTests().Count, boxes + 1);
    EXPECT_NE(LastMessageBoxForTests().Text.find(u"introuvable"), std::u16string::npos);
}

TEST(UserGuide, IsFoundBesideTheProgramsFolder)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("grafivo-guide-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "bin");
    EXPECT_EQ(FindUserGuide((root / "bin").string()), "");
    // The files are added one after the other and the first is not removed. In the second round
    // both guides exist, so the test also fixes the order of preference: share/doc/grafivo wins
    // over share/grafivo.
    for (const char* place : {"share/grafivo", "share/doc/grafivo"}) {
        std::filesystem::create_directories(root / place);
        std::ofstream(root / place / "user-guide.md") << "# Guide\n";
        EXPECT_EQ(FindUserGuide((root / "bin").string()), (root / place / "user-guide.md").string()) << place;
    }
    std::filesystem::remove_all(root);
}

} // namespace

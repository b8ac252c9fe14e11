// No edit lost: every change a save records marks the document and is asked
// about before it is thrown away; the question has three answers, and
// Escape or its close box keep the document; a trace gives the title back;
// removing a curve with a script asks first; a long load can be cancelled.
#include "ShellFixture.h"
#include "DocumentBytes.h"

#include <functional>

#include "app/DocumentTitle.h"
#include "app/GrapherDocument.h"
#include "curves/Curve.h"
#include "platform/Keys.h"
#include "platform/PlatformServices.h"
#include "platform/testmain/TestAnswers.h"
#include "resources/ResourceIds.h"

using namespace res;

namespace {

std::string U8(const std::u16string& s) { return WideToUtf8(s); }

// Two curves, a (y=x;) and b (y=2;), shown in the 3D view with grid and axes.
Bytes TwoCurvesIn3D()
{
    CFileBuilder f;
    // The fields must follow the file's order exactly, since nothing in the bytes names them:
    // magic, version 7, number of curves, then the curves, the Bounds, the family flag and the
    // view.
    f.Raw("CRB", 3).Int(7).Int(2);
    // Each curve is its script, name and colour, then max, min and step for T, U and V in turn,
    // nine doubles in all. The colour holds red in its lowest byte, so 0x0000FF is red and
    // 0x00FF00 green.
    f.Text("y=x;").Text("a").Int(0x0000FF).Dbl(10).Dbl(0).Dbl(1);
    f.Dbl(10).Dbl(0).Dbl(1).Dbl(10).Dbl(0).Dbl(1);
    f.Text("y=2;").Text("b").Int(0x00FF00).Dbl(10).Dbl(0).Dbl(1);
    f.Dbl(10).Dbl(0).Dbl(1).Dbl(10).Dbl(0).Dbl(1);
    // XMin, XMax, YMin, YMax and the two steps come first, then MMin, MMax, MPas and the family
    // flag on the next line. Here minimum precedes maximum, the reverse of the curves' ranges.
    f.Dbl(-5).Dbl(5).Dbl(-5).Dbl(5).Dbl(1).Dbl(1);
    f.Dbl(0).Dbl(1).Dbl(1).Int(0);
    // One byte of view flags is followed by six floats: the rotations about z, y and x, then the
    // three offsets. The rotations differ from zero, so a view that is lost or reset shows up in a
    // comparison.
    f.Byte(DOC_VIEW_3D | DOC_VIEW_GRID | DOC_VIEW_AXES).Flt(10).Flt(20).Flt(30).Flt(0).Flt(0).Flt(35);
    return f.B;
}

class ChangesTest : public ShellTest {
protected:
    // A failed ASSERT leaves a test at once and skips the resets in its body, so the forced
    // answers are cleared here as well. The message box handler is put back too, because one test
    // takes it out to reach the real box.
    void TearDown() override
    {
        SetMessageBoxAnswerForTests(0);
        ClearFileDialogAnswerForTests();
        InstallTestMessageBoxAnswers();
        ShellTest::TearDown();
    }

public:
    // P and folder are public because the rows of the failed open and save test reach them through
    // a ChangesTest&. Protected access through a base class reference is not allowed from the
    // class that TEST_F derives.
    std::string P(const char* name) const { return (folder / name).string(); }
    using ShellTest::folder;

protected:
    // Writes doc.crb afresh on every call, so a row that saved over it cannot affect the next one.
    // The checks establish the common start: the file's name in the title, and no mark. Callers in
    // a loop close the dialog before they call this again.
    CMainDialog& OpenLoaded()
    {
        WriteFileBytes(folder / "doc.crb", TwoCurvesIn3D());
        CMainDialog& d = OpenDialog();
        EXPECT_TRUE(d.LoadDocument(P("doc.crb")));
        EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : doc.crb");
        EXPECT_FALSE(d.DocumentChanged());
        return d;
    }

    static void Drag(CWindow& w, Point from, Point to)
    {
        // The stop halfway makes the drag arrive as two moves, as a real one would come in
        // several: from {100, 80} to {140, 110} it passes {120, 95}. The flush lets pending work
        // finish before the caller looks at the document.
        TestPenDown(w, from);
        TestPenMove(w, Point{(from.x + to.x) / 2, (from.y + to.y) / 2});
        TestPenMove(w, to);
        TestPenUp(w, to);
        TestFlush();
    }
};

using Action = std::function<void(CMainDialog&, CGrapherApp&)>;
// Shared by two tests with opposite expectations: in the first, every act must mark the document,
// in the second none may. A new command belongs in one table or the other, depending on whether a
// save records its effect.
struct ChangeRow {
    const char* what;
    Action act;
};

// --- every change that a save records marks the document -------------------------

TEST_F(ChangesTest, EveryChangeASaveRecordsMarksTheDocumentAndIsAskedAbout)
{
    const ChangeRow rows[] = {
        {"add a curve", [](CMainDialog& d, CGrapherApp&) { d.OnCommand(ID_ADD_CURVE, 0); }},
        {"remove a curve",
         [](CMainDialog& d, CGrapherApp&) {
             // The first curve has a script, so removing it asks. The answer is forced only around
             // the command and then cleared; otherwise "Nouveau" further down would be answered
             // Yes instead of being cancelled.
             SetMessageBoxAnswerForTests(ANSWER_YES); // "Enlever"
             d.OnCommand(ID_REMOVE_CURVE, 0);
             SetMessageBoxAnswerForTests(0);
         }},
        {"remove every curve",
         [](CMainDialog& d, CGrapherApp&) {
             SetMessageBoxAnswerForTests(ANSWER_YES);
             d.OnCommand(ID_REMOVE_ALL, 0);
             SetMessageBoxAnswerForTests(0);
         }},
        {"rename a curve",
         [](CMainDialog& d, CGrapherApp&) {
             d.curveCombo.SetWindowText(u"z");
             TestKeyDown(d.XMin, KEY_RETURN); // Return outside the combobox renames
         }},
        {"type in the script", [](CMainDialog& d, CGrapherApp&) { TestTypeChar(d.scriptField, u' '); }},
        {"change only the case of the script",
         [](CMainDialog& d, CGrapherApp&) { d.scriptField.SetWindowText(u"Y=x;"); }},
        {"choose a colour", [](CMainDialog& d, CGrapherApp&) { d.OnColorChosen(RGB(1, 2, 3)); }},
        {"the Draw box", [](CMainDialog& d, CGrapherApp&) { TestClick(d.drawBox); }},
        {"type in a Bounds field", [](CMainDialog& d, CGrapherApp&) { TestTypeChar(d.XMax, u'0'); }},
        {"a Bounds field set by the 2D view",
         [](CMainDialog& d, CGrapherApp&) { d.SetBoundField(PLOT_BOUND_YMIN, 4, -2.5); }},
        {"the family box", [](CMainDialog& d, CGrapherApp&) { TestClick(d.familyBox); }},
        {"type in a range field",
         [](CMainDialog& d, CGrapherApp&) {
             d.scriptField.SetWindowText(u"x=t; y=t*t;"); // parametric: the t row shows
             // Changing the script already marks the document. Saving here clears that mark, so
             // the mark found afterwards can only come from typing in the range field.
             ASSERT_TRUE(d.SaveDocument(d.DocumentPath));
             TestTypeChar(d.PMax, u'5');
         }},
        {"the 2D view", [](CMainDialog& d, CGrapherApp&) { d.OnCommand(ID_VIEW_2D, 0); }},
        {"the grid", [](CMainDialog& d, CGrapherApp&) { d.OnCommand(ID_GRID, 0); }},
        {"the axes", [](CMainDialog& d, CGrapherApp&) { d.OnCommand(ID_AXES, 0); }},
        {"rotate the 3D view",
         [](CMainDialog& d, CGrapherApp&) {
             // The mouse mode is chosen first because it decides what a drag in the 3D view does.
             // Choosing a mode does not mark the document by itself, as the next test shows with
             // the zoom mode, so the mark comes from the drag.
             d.OnCommand(ID_3D_ROTATE, 0);
             Drag(d.view3D, {100, 80}, {140, 110});
         }},
        {"move the 3D view",
         [](CMainDialog& d, CGrapherApp&) {
             d.OnCommand(ID_3D_PAN, 0);
             Drag(d.view3D, {100, 80}, {130, 60});
         }},
        {"pan the 2D view",
         [](CMainDialog& d, CGrapherApp&) {
             // Back to 2D and saved there, so only the pan is new.
             d.OnCommand(ID_VIEW_2D, 0);
             ASSERT_TRUE(d.SaveDocument(d.DocumentPath));
             ASSERT_FALSE(d.DocumentChanged());
             d.OnCommand(ID_2D_PAN, 0);
             Drag(d.view2D, {100, 80}, {140, 110});
         }},
    };
    for (const ChangeRow& row : rows) {
        SCOPED_TRACE(row.what);
        CMainDialog& d = OpenLoaded();
        GrapherDocument before;
        d.BuildDocument(before);
        row.act(d, *app);
        TestFlush();
        EXPECT_TRUE(d.DocumentChanged());
        EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : doc.crb *");

        // "Nouveau" asks, and Cancel keeps the change where it is.
        const int asked = LastMessageBoxForTests().Count;
        // Taken after the change and before "Nouveau", so despite its name it describes the edited
        // document, not the one on disk. Comparing it again after the question shows that Cancel
        // touched nothing.
        const auto saved = d.Fingerprint();
        // No answer is forced at this point, so the question is answered as Escape would answer
        // it, which is Cancel. The count must rise by exactly one: a second box would fail the
        // test just as a missing one would.
        d.OnCommand(ID_NEW, 0);
        EXPECT_EQ(LastMessageBoxForTests().Count, asked + 1);
        EXPECT_EQ(LastMessageBoxForTests().Kind, MESSAGE_YES_NO_CANCEL);
        EXPECT_TRUE(d.Fingerprint() == saved) << "Cancel changed the document";
        EXPECT_TRUE(d.DocumentChanged());
        CloseDialog();
    }
}

TEST_F(ChangesTest, WhatASaveDoesNotRecordLeavesTheDocumentUnmarked)
{
    const ChangeRow rows[] = {
        {"select another curve", [](CMainDialog& d, CGrapherApp&) { TestChooseComboEntry(d.curveCombo, 1); }},
        {"the Min Max panel", [](CMainDialog& d, CGrapherApp&) { d.OnCommand(ID_SHOW_BOUNDS, 0); }},
        {"the mouse mode", [](CMainDialog& d, CGrapherApp&) { d.OnCommand(ID_3D_ZOOM, 0); }},
        {"run and stop the scripts",
         [](CMainDialog& d, CGrapherApp&) {
             // The same command starts the scripts and then stops them, so the pair ends in the
             // state it began with.
             d.OnCommand(ID_RUN, 0);
             d.OnCommand(ID_RUN, 0);
         }},
        {"the same script again", [](CMainDialog& d, CGrapherApp&) { d.scriptField.SetWindowText(u"y=x;"); }},
        {"keys and taps that change nothing",
         [](CMainDialog& d, CGrapherApp&) {
             // Events that reach the script field or the dialog without altering anything must not
             // count as edits. A mark set on any key or pen event would fail here.
             TestKeyDown(d.scriptField, KEY_SHIFT);
             TestKeyUp(d.scriptField, KEY_SHIFT);
             TestPenDown(d, {200, 5});
             TestPenUp(d, {200, 5});
         }},
    };
    for (const ChangeRow& row : rows) {
        SCOPED_TRACE(row.what);
        CMainDialog& d = OpenLoaded();
        row.act(d, *app);
        TestFlush();
        EXPECT_FALSE(d.DocumentChanged());
        EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : doc.crb");
        const int asked = LastMessageBoxForTests().Count;
        // Without a change "Nouveau" must go straight ahead, so the number of boxes stays what it
        // was. This checks the question separately from the title, which could be right while the
        // question still came.
        d.OnCommand(ID_NEW, 0);
        EXPECT_EQ(LastMessageBoxForTests().Count, asked) << "nothing to save: no question";
        CloseDialog();
    }
}

TEST_F(ChangesTest, LoadSaveAndNewClearTheMark)
{
    CMainDialog& d = OpenLoaded();
    d.OnCommand(ID_GRID, 0);
    ASSERT_EQ(U8(d.GetWindowText()), "Grafivo : doc.crb *");
    // Saving under another name also makes that file the open document: the title turns to
    // other.crb and loses its mark in one step.
    ASSERT_TRUE(d.SaveDocument(P("other.crb")));
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : other.crb");
    EXPECT_FALSE(d.DocumentChanged());

    // A new edit is needed here because the save has just cleared the mark; without it "Nouveau"
    // would not ask and the forced No would go unused.
    d.scriptField.SetWindowText(u"y=3;");
    SetMessageBoxAnswerForTests(ANSWER_NO);
    d.OnCommand(ID_NEW, 0);
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo");
    EXPECT_FALSE(d.DocumentChanged());
    d.OnCommand(ID_ADD_CURVE, 0);
    // A document without a file name can carry the mark too. The title then has the star directly
    // after the program's name, with no colon.
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo *");
}

// --- the question and its three answers -------------------------------------------

struct QuestionRow {
    // One row is a command paired with one of the three answers. The text of the question depends
    // on the command alone, while the answer decides what is written to disk and whether the
    // command continues.
    const char* what;
    int command;            // what throws the changes away
    int answer;             // ANSWER_YES, ANSWER_NO, ANSWER_CANCEL
    bool goesOn;            // the command does its work
    const char* savedWords; // what the question says it is about to do
};

TEST_F(ChangesTest, TheQuestionHasThreeAnswersAndNamesWhatIsAboutToHappen)
{
    const QuestionRow rows[] = {
        {"quit, save", ID_QUIT, ANSWER_YES, true, "avant de quitter ?"},
        {"quit, do not save", ID_QUIT, ANSWER_NO, true, "avant de quitter ?"},
        {"quit, cancel", ID_QUIT, ANSWER_CANCEL, false, "avant de quitter ?"},
        {"new, save", ID_NEW, ANSWER_YES, true, "avant de commencer un nouveau document ?"},
        {"new, do not save", ID_NEW, ANSWER_NO, true, "avant de commencer un nouveau document ?"},
        {"new, cancel", ID_NEW, ANSWER_CANCEL, false, "avant de commencer un nouveau document ?"},
        {"open, save", ID_OPEN, ANSWER_YES, true, "avant d'ouvrir un autre document ?"},
        {"open, do not save", ID_OPEN, ANSWER_NO, true, "avant d'ouvrir un autre document ?"},
        {"open, cancel", ID_OPEN, ANSWER_CANCEL, false, "avant d'ouvrir un autre document ?"},
    };
    for (const QuestionRow& row : rows) {
        SCOPED_TRACE(row.what);
        WriteFileBytes(folder / "next.crb", kExample201);
        CMainDialog& d = OpenLoaded();
        d.scriptField.SetWindowText(u"y=x*x;");
        SetMessageBoxAnswerForTests(row.answer);
        // Only the open rows need this file name. In the save rows the document already has a
        // path, so Yes writes doc.crb without asking where, which the reading of doc.crb below
        // confirms.
        SetFileDialogAnswerForTests(true, P("next.crb"));
        d.OnCommand(row.command, 0);
        TestFlush();

        const MessageBoxRecord& q = LastMessageBoxForTests();
        EXPECT_EQ(q.Kind, MESSAGE_YES_NO_CANCEL);
        EXPECT_EQ(U8(q.Text), std::string("Enregistrer les modifications de «\u00A0doc.crb\u00A0» ") + row.savedWords);
        EXPECT_EQ(U8(q.Caption), "Modifications non enregistrées");
        EXPECT_EQ(U8(q.Labels.Yes), "Enregistrer");
        EXPECT_EQ(U8(q.Labels.No), "Ne pas enregistrer");
        EXPECT_EQ(U8(q.Labels.Cancel), "Annuler");

        GrapherDocument onDisk;
        // The file itself is read back, not the dialog's state. Yes must have put "y=x*x;" on disk
        // before the command went on; No and Cancel must both leave the old "y=x;" there.
        ASSERT_EQ(ReadGrapherDocument(P("doc.crb").c_str(), onDisk), DOC_OK);
        EXPECT_EQ(onDisk.Curves[0].Source, row.answer == ANSWER_YES ? "y=x*x;" : "y=x;") << "saved only on Yes";

        if (!row.goesOn) {
            // Cancel: the edit, the title and the open document stay.
            EXPECT_EQ(U8(app->CurrentCurve->Source), "y=x*x;");
            EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : doc.crb *");
            EXPECT_TRUE(d.IsCreated());
        } else if (row.command == ID_NEW) {
            EXPECT_EQ(U8(d.GetWindowText()), "Grafivo");
        } else if (row.command == ID_OPEN) {
            EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : next.crb");
        }
        CloseDialog();
    }
}

TEST_F(ChangesTest, EveryWayOfEndingTheDialogAsksFirst)
{
    struct Row {
        const char* what;
        std::function<void(CMainDialog&)> end;
    };
    const Row rows[] = {
        {"the close box", [](CMainDialog& d) { d.OnClose(); }},
        {"a cancel command", [](CMainDialog& d) { d.OnCommand(CMD_CANCEL, 0); }},
        {"Quitter", [](CMainDialog& d) { d.OnCommand(ID_QUIT, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CMainDialog& d = OpenLoaded();
        d.scriptField.SetWindowText(u"y=9;");
        const int asked = LastMessageBoxForTests().Count;
        // The same ending is tried twice on one dialog. The first time the question is cancelled
        // and the window has to survive; the second time it is answered No and the window has to
        // go. This also shows that a cancelled ending can be repeated.
        row.end(d); // answered as Escape: Annuler
        EXPECT_EQ(LastMessageBoxForTests().Count, asked + 1);
        EXPECT_TRUE(d.IsShown()) << "the window stays";
        SetMessageBoxAnswerForTests(ANSWER_NO);
        row.end(d);
        SetMessageBoxAnswerForTests(0);
        EXPECT_FALSE(d.IsShown()) << "the dialog ends";
        CloseDialog();
    }
}

TEST_F(ChangesTest, TheQuestionWithoutADocumentNameSaysSo)
{
    // With an empty name the whole "de «...»" part drops out, so the sentence does not end up with
    // empty quotation marks.
    EXPECT_EQ(U8(SaveQuestionText(u"", QUESTION_BEFORE_QUIT)), "Enregistrer les modifications avant de quitter ?");
    EXPECT_EQ(U8(SaveQuestionText(u"a b.crb", QUESTION_BEFORE_NEW)),
              "Enregistrer les modifications de «\u00A0a b.crb\u00A0» avant de commencer un nouveau document ?");
}

TEST_F(ChangesTest, AFailedSaveAfterYesKeepsTheDocumentOpen)
{
    CMainDialog& d = OpenDialog();
    // This document has never been saved, so Yes has to ask for a file name first. That dialog is
    // cancelled, the save therefore fails, and "Nouveau" must give up rather than discard the
    // script.
    d.scriptField.SetWindowText(u"y=x;");
    SetMessageBoxAnswerForTests(ANSWER_YES);
    SetFileDialogAnswerForTests(false, ""); // the save dialog is cancelled
    d.OnCommand(ID_NEW, 0);
    EXPECT_EQ(U8(app->CurrentCurve->Source), "y=x;");
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo *");
}

// The real box, answered with real key and close events.
TEST_F(ChangesTest, EscapeAndTheCloseBoxOfTheRealQuestionCancel)
{
    struct Row {
        const char* what;
        int key; // 0: the close box
    };
    const Row rows[] = {{"Escape", KEY_ESCAPE}, {"close box", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CMainDialog& d = OpenLoaded();
        d.scriptField.SetWindowText(u"y=5;");
        // Without the handler the question opens as a real modal box instead of being answered by
        // the test's own code. The handler is put back right after the command, before any check
        // that could leave the test early.
        SetMessageBoxHandler(nullptr);
        TestModalSeen seen;
        // The answer has to be arranged before the command, because OnCommand does not return
        // until the modal box is closed. What the box displayed is kept in seen for the checks
        // afterwards.
        TestAnswerNextModal(row.key, &seen);
        d.OnCommand(ID_NEW, 0);
        InstallTestMessageBoxAnswers();
        ASSERT_TRUE(seen.Seen);
        EXPECT_EQ(U8(seen.Text),
                  "Enregistrer les modifications de «\u00A0doc.crb\u00A0» avant de commencer un nouveau document ?");
        std::vector<std::string> buttons;
        for (const auto& b : seen.Buttons)
            buttons.push_back(U8(b));
        // Sorting makes the comparison independent of the order in which the box lists its
        // buttons; only the set of labels matters.
        std::sort(buttons.begin(), buttons.end());
        EXPECT_EQ(buttons, (std::vector<std::string>{"Annuler", "Enregistrer", "Ne pas enregistrer"}));
        EXPECT_EQ(U8(app->CurrentCurve->Source), "y=5;") << "the edit is still there";
        EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : doc.crb *");
        CloseDialog();
    }
}

// --- the title after a trace --------------------------------------------------------

TEST_F(ChangesTest, AfterAnyTraceTheTitleIsTheTitleBeforeIt)
{
    struct Row {
        const char* what;
        // The sequences press and release two trace keys in different orders, including overlaps
        // where the first key is released before the second. A title remembered at the second
        // press would be a readout, not the real title, and putting it back would fail these rows.
        std::vector<std::pair<int, bool>> keys; // key, down; a pen move follows each
    };
    const Row rows[] = {
        {"F3", {{KEY_APP3, true}, {KEY_APP3, false}}},
        {"F4", {{KEY_APP4, true}, {KEY_APP4, false}}},
        {"F3, F4, release F4 then F3", {{KEY_APP3, true}, {KEY_APP4, true}, {KEY_APP4, false}, {KEY_APP3, false}}},
        {"F3, F4, release F3 then F4", {{KEY_APP3, true}, {KEY_APP4, true}, {KEY_APP3, false}, {KEY_APP4, false}}},
        {"F4, F3, release both", {{KEY_APP4, true}, {KEY_APP3, true}, {KEY_APP3, false}, {KEY_APP4, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CMainDialog& d = OpenDialog();
        d.scriptField.SetWindowText(u"y=x*x;");
        ASSERT_EQ(U8(d.GetWindowText()), "Grafivo *");
        d.view2D.SetFocus();
        TestPenDown(d.view2D, {100, 80});
        int x = 100;
        bool readoutSeen = false;
        for (const auto& [key, down] : row.keys) {
            if (down)
                TestKeyDown(d.view2D, key);
            else
                TestKeyUp(d.view2D, key);
            // Every key event is followed by a move of 7 pixels to the right with the pen still
            // down, giving 107, 114 and so on. The trace thus gets a new position after each press
            // and each release.
            TestPenMove(d.view2D, {x += 7, 80});
            TestFlush();
            const std::string title = U8(d.GetWindowText());
            // The rfind with position 0 tests for a prefix. The flag stays set once a readout has
            // appeared; without it the test would also pass if no trace had ever started and the
            // title had simply never changed.
            readoutSeen = readoutSeen || title.rfind("dy/dx=", 0) == 0 || title.rfind("Aire=", 0) == 0;
        }
        TestPenUp(d.view2D, {x, 80});
        TestFlush();
        EXPECT_TRUE(readoutSeen);
        EXPECT_EQ(U8(d.GetWindowText()), "Grafivo *");
        // The mark is still the record: "Nouveau" asks.
        const int asked = LastMessageBoxForTests().Count;
        d.OnCommand(ID_NEW, 0);
        EXPECT_EQ(LastMessageBoxForTests().Count, asked + 1);
        EXPECT_EQ(U8(app->CurrentCurve->Source), "y=x*x;");
        CloseDialog();
    }
}

// --- removing a curve asks first ----------------------------------------------------

TEST_F(ChangesTest, RemovingACurveWithAScriptAsksFirst)
{
    struct Row {
        const char* what;
        int command;
        int answer;
        int curvesLeft;
    };
    // Both commands ask once, and only "Enlever" removes anything. Removing all of the two curves
    // still leaves a count of 1, not 0. The Escape row forces no answer and has to act like
    // "Garder".
    const Row rows[] = {
        {"one, Enlever", ID_REMOVE_CURVE, ANSWER_YES, 1}, {"one, Garder", ID_REMOVE_CURVE, ANSWER_NO, 2},
        {"one, Escape", ID_REMOVE_CURVE, 0, 2},           {"all, Enlever", ID_REMOVE_ALL, ANSWER_YES, 1},
        {"all, Garder", ID_REMOVE_ALL, ANSWER_NO, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CMainDialog& d = OpenLoaded();
        const int asked = LastMessageBoxForTests().Count;
        SetMessageBoxAnswerForTests(row.answer);
        d.OnCommand(row.command, 0);
        SetMessageBoxAnswerForTests(0);
        EXPECT_EQ(LastMessageBoxForTests().Count, asked + 1);
        EXPECT_EQ(LastMessageBoxForTests().Kind, MESSAGE_YES_NO);
        EXPECT_EQ(app->curves.Count(), row.curvesLeft);
        EXPECT_EQ(d.DocumentChanged(), row.answer == ANSWER_YES);
        CloseDialog();
    }
    // An empty curve goes without a question.
    CMainDialog& d = OpenDialog();
    // The added curve has no script, so nothing would be lost with it. The number of boxes must
    // not change, and the count is 1 once it is removed.
    d.OnCommand(ID_ADD_CURVE, 0);
    const int asked = LastMessageBoxForTests().Count;
    d.OnCommand(ID_REMOVE_CURVE, 0);
    EXPECT_EQ(LastMessageBoxForTests().Count, asked);
    EXPECT_EQ(app->curves.Count(), 1);
}

// --- a failed open or save says which file and why ---------------------------------

TEST_F(ChangesTest, AFailedOpenOrSaveShowsTheFileAndTheReason)
{
    struct Row {
        const char* what;
        std::function<void(ChangesTest&, CMainDialog&)> act;
        const char* file;   // named in the message
        const char* reason; // part of the reason's sentence
    };
    const Row rows[] = {
        {"open a file that does not exist",
         [](ChangesTest& t, CMainDialog& d) {
             // The edit made before each act causes "Ouvrir" to ask first, so two boxes come up:
             // the question, answered No, and then the error. Only the later one is checked, as
             // the last record kept.
             SetFileDialogAnswerForTests(true, t.P("missing.crb"));
             SetMessageBoxAnswerForTests(ANSWER_NO); // "Ne pas enregistrer", then the open fails
             d.OnCommand(ID_OPEN, 0);
         },
         "missing.crb", "n'existe pas"},
        {"open a file that is no document",
         [](ChangesTest& t, CMainDialog& d) {
             WriteFileBytes(t.folder / "notes.crb", Bytes{'h', 'e', 'l', 'l', 'o'});
             SetFileDialogAnswerForTests(true, t.P("notes.crb"));
             SetMessageBoxAnswerForTests(ANSWER_NO); // "Ne pas enregistrer", then the open fails
             d.OnCommand(ID_OPEN, 0);
         },
         "notes.crb", "n'est pas un document Grafivo"},
        {"open a damaged document",
         [](ChangesTest& t, CMainDialog& d) {
             Bytes cut = kExample201;
             // The cut falls inside a field. The header takes 11 bytes, the script's length 4 and
             // the script 4, which makes 19, so byte 20 is the first of the four bytes of the
             // name's length. The magic is intact, which is why the message says damaged and not
             // foreign.
             cut.resize(20);
             WriteFileBytes(t.folder / "cut.crb", cut);
             SetFileDialogAnswerForTests(true, t.P("cut.crb"));
             SetMessageBoxAnswerForTests(ANSWER_NO); // "Ne pas enregistrer", then the open fails
             d.OnCommand(ID_OPEN, 0);
         },
         "cut.crb", "endommagé à l'octet"},
        {"save into a folder that does not exist",
         [](ChangesTest& t, CMainDialog& d) {
             // The save command asks for a file name even though the document has one, so the
             // forced path is used. Its folder was never created, which makes the write fail.
             SetFileDialogAnswerForTests(true, (t.folder / "nowhere" / "x.crb").string());
             d.OnCommand(ID_SAVE, 0);
         },
         "x.crb", "n'existe pas"},
        {"save in place after Yes, over a read-only file",
         [](ChangesTest& t, CMainDialog& d) {
             // Yes saves to the document's own path, so the file is made read-only for the save to
             // fail. The rights are given back afterwards, so that doc.crb can be written again.
             std::filesystem::permissions(t.folder / "doc.crb", std::filesystem::perms::owner_read);
             SetMessageBoxAnswerForTests(ANSWER_YES);
             d.OnCommand(ID_NEW, 0);
             SetMessageBoxAnswerForTests(0);
             std::filesystem::permissions(t.folder / "doc.crb", std::filesystem::perms::owner_all);
         },
         "doc.crb", "lecture seule"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CMainDialog& d = OpenLoaded();
        d.scriptField.SetWindowText(u"y=6;");
        row.act(*this, d);
        // The kind tells the error from the question that may have come before it: an error has a
        // single OK button, the question has three answers.
        const MessageBoxRecord& box = LastMessageBoxForTests();
        EXPECT_EQ(box.Kind, MESSAGE_OK);
        const std::string text = U8(box.Text);
        EXPECT_NE(text.find(row.file), std::string::npos) << text;
        EXPECT_NE(text.find(row.reason), std::string::npos) << text;
        // Nothing was lost: the open document and its change are still there.
        EXPECT_EQ(U8(app->CurrentCurve->Source), "y=6;");
        EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : doc.crb *");
        CloseDialog();
    }
}

TEST_F(ChangesTest, AStartupDocumentThatDoesNotOpenIsExplainedOnceTheWindowIsUp)
{
    const int shown = LastMessageBoxForTests().Count;
    OpenDialog(P("absent.crb"));
    // Exactly one box must have appeared by the time OpenDialog returns. The ASSERT stops the test
    // if there was none, since the checks below would otherwise read an older record.
    ASSERT_EQ(LastMessageBoxForTests().Count, shown + 1);
    EXPECT_EQ(LastMessageBoxForTests().Kind, MESSAGE_OK);
    EXPECT_NE(U8(LastMessageBoxForTests().Text).find("absent.crb"), std::string::npos);
}

// --- a long load --------------------------------------------------------------------

Bytes ManyCurves(int n)
{
    CFileBuilder f;
    f.Raw("CRB", 3).Int(7).Int(n);
    for (int i = 0; i < n; ++i) {
        // "[Init]" turns the background fill off and moves the 3D view.
        f.Text("[Init]{ Clear(0); Rotate(1, 2, 3); Translate(4, 5, 6); k = 0; while (k < 200) { k = k + 1; } } "
               "[body]{ y = sin(x) * " +
               std::to_string(i) + "; }");
        f.Text("c" + std::to_string(i)).Int(0x0000FF);
        // Nine doubles fill the T, U and V ranges of one curve. The number of fields has to be
        // right, or the next curve would be read from the wrong place.
        for (int k = 0; k < 9; ++k)
            f.Dbl(k);
    }
    f.Dbl(-5).Dbl(5).Dbl(-5).Dbl(5).Dbl(1).Dbl(1).Dbl(0).Dbl(1).Dbl(1).Int(0);
    f.Byte(DOC_VIEW_GRID).Flt(0).Flt(0).Flt(0).Flt(0).Flt(0).Flt(35);
    return f.B;
}

TEST_F(ChangesTest, EscapeCancelsALongLoadAndLeavesTheOpenDocumentAlone)
{
    WriteFileBytes(folder / "many.crb", ManyCurves(GRAPHER_DOCUMENT_MAX_CURVES));
    CMainDialog& d = OpenLoaded();
    // The edit makes the open document differ from its file, so the checks at the end can tell an
    // untouched document from one that was reloaded from doc.crb.
    d.scriptField.SetWindowText(u"y=7;");
    // Some curves are made (and their "[Init]" run) before the progress shows.
    d.Interactive = true;
    // The short delay brings the progress up while many curves are still to be made, so Escape
    // arrives in the middle of the load, after some scripts have already run.
    d.ProgressDelayMs = 100;
    GrapherDocument before;
    d.BuildDocument(before);
    const auto fingerprint = d.Fingerprint();

    TestModalSeen seen;
    TestAnswerNextModal(KEY_ESCAPE, &seen);
    EXPECT_FALSE(d.LoadDocument(P("many.crb")));
    // A load can also return false for other reasons, such as an unreadable file. Seeing the box
    // shows that it was the cancelling that ended this one.
    EXPECT_TRUE(seen.Seen) << "the progress showed";
    // The "[Init]" scripts that ran before the cancel had rotated and moved the 3D view and turned
    // the fill off. The fingerprint and the fill can only match if the load put these back; the
    // curves, the combobox, the script field, the title and the path must be unchanged too.
    EXPECT_TRUE(d.Fingerprint() == fingerprint) << "the 3D view came back";
    EXPECT_TRUE(d.view2D.BackgroundFill());
    EXPECT_EQ(app->curves.Count(), 2);
    EXPECT_EQ(d.curveCombo.GetCount(), 2);
    EXPECT_EQ(U8(app->CurrentCurve->Source), "y=7;");
    EXPECT_EQ(U8(d.scriptField.GetWindowText()), "y=7;");
    EXPECT_EQ(U8(d.GetWindowText()), "Grafivo : doc.crb *");
    EXPECT_EQ(d.DocumentPath, P("doc.crb"));
}

TEST_F(ChangesTest, ProgressShowsOnlyOnceItsDelayHasPassed)
{
    CMainDialog& d = OpenDialog();
    // The two delays are far from any real timing, so the test does not depend on the machine's
    // speed: a minute cannot pass before the first step, and zero has always passed. Step returns
    // true as long as the work should go on, whether or not the box is shown.
    CProgress slow(&d, u"Ouverture", u"Annuler", 10, 60000);
    EXPECT_TRUE(slow.Step(1));
    EXPECT_FALSE(slow.Shown());
    CProgress quick(&d, u"Ouverture", u"Annuler", 10, 0);
    EXPECT_TRUE(quick.Step(1));
    EXPECT_TRUE(quick.Shown());
    EXPECT_FALSE(quick.Cancelled());
}

} // namespace

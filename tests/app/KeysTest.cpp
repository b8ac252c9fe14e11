// The main dialog driven from the keyboard and the mouse as a desktop user
// drives it: the Bounds fields, the script field's Tab keys, the shortcuts
// and the wheel, all through real Qt events.
#include "ShellFixture.h"

#include <vector>

#include "platform/Keys.h"

namespace {

// The 2D view's backing image, row after row.
std::vector<COLORREF> Pixels(const CWindow& view)
{
    const Rect rc = view.GetClientRect();
    std::vector<COLORREF> pixels;
    for (int y = 0; y < rc.Height(); ++y)
        for (int x = 0; x < rc.Width(); ++x)
            pixels.push_back(view.GetImagePixel(x, y));
    return pixels;
}

void TypeInto(CEditField& field, const char* text)
{
    field.SetFocus();
    field.SetSelection(0, field.GetTextLength());
    for (const char* c = text; *c; ++c)
        TestTypeChar(field, static_cast<char16_t>(*c));
}

using BoundsKeysTest = ShellTest;

TEST_F(BoundsKeysTest, ReturnInABoundsFieldRedrawsTheView)
{
    CMainDialog& d = OpenDialog();
    TestFlush();
    TypeInto(d.XMin, "-3");
    TestFlush();
    ASSERT_DOUBLE_EQ(d.XMin.Value, -3.0);
    const std::vector<COLORREF> typed = Pixels(d.view2D);
    TestKeyDown(d.XMin, KEY_RETURN);
    TestKeyUp(d.XMin, KEY_RETURN);
    TestFlush();
    EXPECT_TRUE(Pixels(d.view2D) != typed) << "the view shows the new XMin";
    EXPECT_TRUE(d.IsShown());
}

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
    d.scriptField.SetSelection(0, 0);
    TestFlush();
    ASSERT_TRUE(d.scriptField.HasFocus());

    TestKeyDown(d.scriptField, KEY_TAB);
    TestKeyDown(d.scriptField, KEY_TAB);
    EXPECT_EQ(d.scriptField.GetWindowText(), u"\t\ty=x;");
    TestKeyDown(d.scriptField, KEY_TAB, false, PEN_FLAG_SHIFT);
    TestKeyUp(d.scriptField, KEY_SHIFT);
    EXPECT_EQ(d.scriptField.GetWindowText(), u"\ty=x;") << "Shift+Tab takes one level away";
    EXPECT_TRUE(d.scriptField.HasFocus());

    TestKeyDown(d.scriptField, KEY_TAB, false, PEN_FLAG_CTRL);
    TestKeyUp(d.scriptField, KEY_CONTROL);
    TestFlush();
    EXPECT_EQ(d.scriptField.GetWindowText(), u"\ty=x;") << "Ctrl+Tab inserts nothing";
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

} // namespace

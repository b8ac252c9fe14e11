// Controls, the menu bar and the settings store.
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Keys.h"
#include "platform/Menu.h"
#include "platform/MenuBar.h"
#include "platform/PlatformServices.h"
#include "platform/testmain/TestAnswers.h"
#include "platform/PlatformTesting.h"
#include "platform/SettingsStore.h"

#include "platform/PlatformInternal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// Logs every command that reaches the dialog, in order, then passes it on to CDialog. The log only
// grows, so a test clears it when earlier steps may have sent something.
class Host : public CDialog {
public:
    std::vector<std::pair<int, int>> commands;
    bool OnCommand(int id, int code) override
    {
        commands.emplace_back(id, code);
        return CDialog::OnCommand(id, code);
    }
};

// A real left click in the middle of a Qt widget, through the whole path.
void ClickMiddle(QWidget* widget)
{
    // A Qt mouse event carries the same point twice, relative to the widget and on the screen, and
    // the two must agree.
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(inside);
    QMouseEvent press(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The last button argument is the set still held down: the left button during the press, none
    // after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, inside, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once and goes through the application object, so event filters
    // installed there see the click as they would a real one.
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own dialog and an
// empty command log.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a window.
        ASSERT_TRUE(host.CreateTopLevel());
        TestFlush();
    }
    // Lives in the fixture, so it outlives the controls that a test body creates on it.
    Host host;
};

// Counts the change notices and still calls the base method, so the field's normal handling goes
// on.
class CountingEdit : public CEditField {
public:
    int changes = 0;
    void OnChange() override
    {
        ++changes;
        CEditField::OnChange();
    }
};

TEST_F(ControlsTest, EditChangeRunsForTypedAndSetText)
{
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(&host, Rect{21, 200, 69, 216}, 1001));
    edit.SetWindowText("-5");
    // Setting the text from the program counts as one change and reaches the host as a command,
    // just as typing does.
    EXPECT_EQ(edit.changes, 1);
    EXPECT_EQ(edit.GetWindowText(), u"-5");
    ASSERT_FALSE(host.commands.empty());
    EXPECT_EQ(host.commands.back(), (std::pair<int, int>{1001, NOTIFY_CHANGE}));
    // Position 2 is behind "-5", so the typed digit lands at the end.
    edit.SetSelection(2, 2);
    TestTypeChar(edit, u'3');
    EXPECT_EQ(edit.GetWindowText(), u"-53");
    EXPECT_EQ(edit.changes, 2);
}

TEST_F(ControlsTest, MultiLineFieldCountsEveryCharacterOfItsLineBreaks)
{
    CEditField script;
    ASSERT_TRUE(
        script.Create(&host, Rect{0, 161, 240, 207}, 1000, EDIT_MULTILINE | EDIT_WANT_RETURN | EDIT_AUTO_VSCROLL));
    script.SetWindowText(u"y=x;\r\nif(x){\r\n}");
    EXPECT_EQ(script.GetWindowText(), u"y=x;\r\nif(x){\r\n}");
    // 4 characters, a break of 2, 6 characters, a break of 2 and the closing brace make 15.
    EXPECT_EQ(script.GetTextLength(), 15);
    script.SetSelection(6, 8); // "if"
    int s = 0, e = 0;
    script.GetSelection(s, e);
    EXPECT_EQ(s, 6);
    EXPECT_EQ(e, 8);
    // 4 + 2 + 6 + 2 = 14 is the place just before the closing brace. The inserted tab moves the
    // caret to 15.
    script.SetSelection(14, 14);
    script.ReplaceSelection(u"\t");
    EXPECT_EQ(script.GetWindowText(), u"y=x;\r\nif(x){\r\n\t}");
    script.GetSelection(s, e);
    EXPECT_EQ(s, 15);
    script.SetSelection(5, 5); // between the two characters of a line break: before it
    script.GetSelection(s, e);
    EXPECT_EQ(s, 4);
    // Return reaches the field itself (it wants Return), which breaks the line.
    script.SetSelection(4, 4);
    TestKeyDown(script, KEY_RETURN);
    EXPECT_EQ(script.GetWindowText(), u"y=x;\r\n\r\nif(x){\r\n\t}");
}

// Texts as a document may hold them: every character code 1 to 255 and
// every kind of line break comes back from the field as it was given.
TEST_F(ControlsTest, MultiLineFieldGivesBackExactlyTheTextItWasGiven)
{
    CountingEdit script;
    ASSERT_TRUE(script.Create(&host, Rect{0, 161, 240, 207}, 1000, EDIT_MULTILINE | EDIT_WANT_RETURN));
    // Code 0 is left out. LF (10) and CR (13) are not neighbours here, so this string holds both
    // as lone breaks and no CR LF pair.
    std::u16string everyCode;
    for (char16_t c = 1; c <= 255; ++c)
        everyCode.push_back(c);
    const std::u16string rows[] = {
        everyCode,
        u"a\rb",
        u"a\nb",
        u"a\r\nb",
        u"\r\r\n\n\n\r\r",
        u"\n\r",
        u"x\u00A0=\u00A01;",
        u"end with a lone return\r",
        u"end with a lone line feed\n",
        u"\ty=x;\r\n\r\n",
        std::u16string(u"every code\r\n") + everyCode + u"\r" + everyCode + u"\n",
    };
    for (const std::u16string& text : rows) {
        SCOPED_TRACE(::testing::PrintToString(text.size()) + " characters");
        // The counter runs on across the rows, so each row is measured against its own start: one
        // SetWindowText must give exactly one change.
        const int before = script.changes;
        script.SetWindowText(text);
        EXPECT_EQ(script.changes, before + 1);
        EXPECT_EQ(script.GetWindowText(), text);
        EXPECT_EQ(script.GetTextLength(), static_cast<int>(text.size()));
        // Every position of the text is a position of the field.
        for (int p = 0; p <= static_cast<int>(text.size()); ++p) {
            // True between the CR and the LF of one break. In "\r\r\n\n\n\r\r" that is position 2
            // alone, which must read back as 1; the other positions come back as they were set.
            const bool insideCrLf =
                p > 0 && p < static_cast<int>(text.size()) && text[p - 1] == u'\r' && text[p] == u'\n';
            script.SetSelection(p, p);
            int s = -1, e = -1;
            script.GetSelection(s, e);
            ASSERT_EQ(s, insideCrLf ? p - 1 : p) << "position " << p;
        }
    }
}

TEST_F(ControlsTest, EditsKeepTheOtherLineBreaksAsTheyWere)
{
    CEditField script;
    ASSERT_TRUE(script.Create(&host, Rect{0, 161, 240, 207}, 1000, EDIT_MULTILINE | EDIT_WANT_RETURN));
    // Three kinds of break in one text: CR at 1, LF at 3 and CR LF at 5 and 6. Each step below
    // works on the result of the step before it, so the positions hold only in this order.
    script.SetWindowText(u"a\rb\nc\r\nd");
    // Typing in the middle line changes that line only.
    script.SetSelection(3, 3); // after "b"
    TestTypeChar(script, u'2');
    EXPECT_EQ(script.GetWindowText(), u"a\rb2\nc\r\nd");
    // Return typed in a line splits it with the field's own break.
    script.SetSelection(1, 1); // before the lone return
    TestKeyDown(script, KEY_RETURN);
    // The old lone CR stays behind the new CR LF and is not merged with it, which leaves an empty
    // line between "a" and "b2".
    EXPECT_EQ(script.GetWindowText(), u"a\r\n\rb2\nc\r\nd");
    // Text put in by the program keeps its breaks.
    script.SetSelection(0, 0);
    script.ReplaceSelection(u"p\nq\rr");
    EXPECT_EQ(script.GetWindowText(), u"p\nq\rra\r\n\rb2\nc\r\nd");
    int s = 0, e = 0;
    script.GetSelection(s, e);
    // The inserted text is five characters long with each lone break counted as one, and the caret
    // ends behind it.
    EXPECT_EQ(s, 5);
    // Replacing a selection over a break removes just that break.
    script.SetSelection(8, 10); // "\rb"
    script.ReplaceSelection(u"");
    EXPECT_EQ(script.GetWindowText(), u"p\nq\rra\r\n2\nc\r\nd");
    // Keys that join lines remove the break they cross, and only that one.
    script.SetSelection(2, 2); // the start of "q"
    // Removes the LF at position 1 and joins "p" with "q".
    TestKeyDown(script, KEY_BACK);
    EXPECT_EQ(script.GetWindowText(), u"pq\rra\r\n2\nc\r\nd");
    // One character went with the LF, so "2" is at 7 and the LF behind it at 8.
    script.SetSelection(8, 8); // the end of "2"
    TestKeyDown(script, KEY_DELETE);
    EXPECT_EQ(script.GetWindowText(), u"pq\rra\r\n2c\r\nd");
    // Return at the very end adds the field's own break after the others.
    script.SetSelection(-1, -1);
    TestKeyDown(script, KEY_RETURN);
    EXPECT_EQ(script.GetWindowText(), u"pq\rra\r\n2c\r\nd\r\n");
}

TEST_F(ControlsTest, DeliverKeyNowLetsTheFieldInsertItsLineBreak)
{
    CEditField script;
    ASSERT_TRUE(script.Create(&host, Rect{0, 161, 240, 207}, 1000, EDIT_MULTILINE | EDIT_WANT_RETURN));
    script.SetWindowText(u"{");
    script.SetSelection(1, 1);
    // A key message built by hand. The result is checked straight after the call, with no flush
    // between, because the field has to handle the key before DeliverKeyNow returns.
    Message m;
    m.type = MSG_KEY_DOWN;
    m.window = &script;
    m.key = KEY_RETURN;
    script.DeliverKeyNow(m);
    EXPECT_EQ(script.GetWindowText(), u"{\r\n");
    int s = 0, e = 0;
    script.GetSelection(s, e);
    // One brace and the two characters of the break put the caret at 3.
    EXPECT_EQ(s, 3);
}

TEST_F(ControlsTest, ComboboxSortsFindsByPrefixAndNotifiesUserChoices)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(&host, Rect{3, 210, 120, 230}, 1011));
    // Added out of order on purpose of the check below: sorting is by text, so "10" comes before
    // "3".
    const char16_t* names[] = {u"3", u"b", u"1", u"A", u"10"};
    for (const char16_t* n : names)
        combo.AddString(n);
    std::vector<WideText> order;
    for (int i = 0; i < combo.GetCount(); ++i)
        order.push_back(combo.GetItemText(i));
    EXPECT_EQ(order, (std::vector<WideText>{u"1", u"10", u"3", u"A", u"b"}));

    struct Find {
        const char16_t* prefix;
        int index;
    };
    // Matching ignores case, as "a" finds "A" and "B" finds "b". The prefix "1" fits both "1" and
    // "10" and gives the earlier one, and an empty prefix fits the first entry.
    const Find finds[] = {{u"1", 0}, {u"10", 1}, {u"a", 3}, {u"B", 4}, {u"x", -1}, {u"", 0}};
    for (const Find& f : finds)
        EXPECT_EQ(combo.FindString(-1, f.prefix), f.index) << "prefix " << WideToUtf8(f.prefix);
    // Starting after entry 0, the search meets "10" at 1 first. Starting after 1, it passes the
    // end and comes back to "1" at 0.
    EXPECT_EQ(combo.FindString(0, u"1"), 1) << "search starts after the given entry";
    EXPECT_EQ(combo.FindString(1, u"1"), 0) << "and wraps around";

    host.commands.clear();
    EXPECT_EQ(combo.SetCurSel(2), 2);
    EXPECT_EQ(combo.GetWindowText(), u"3");
    EXPECT_TRUE(host.commands.empty()) << "the program's selection sends nothing";
    // A choice made as the user sends exactly one notice, unlike SetCurSel above.
    TestChooseComboEntry(combo, 3);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0], (std::pair<int, int>{1011, NOTIFY_SELCHANGE}));
    EXPECT_EQ(combo.GetCurSel(), 3);

    // Rename: the edit text replaces the entry at its index, unsorted.
    combo.SetWindowText(u"zeta");
    // Taken before the entry is deleted, so the new name does not depend on what the field shows
    // afterwards.
    const WideText edit = combo.GetWindowText();
    // DeleteString returns the number of entries left, 4 of 5, or -1 when there is nothing at the
    // index, as checked at the end.
    EXPECT_EQ(combo.DeleteString(3), 4);
    // InsertString keeps the given index: "zeta" stays at 3, before "b", where sorting would have
    // put it last.
    EXPECT_EQ(combo.InsertString(3, edit), 3);
    EXPECT_EQ(combo.GetItemText(3), u"zeta");
    EXPECT_EQ(combo.GetItemText(4), u"b");
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    // With no entries even the empty prefix finds nothing, while it gave 0 on the filled list.
    EXPECT_EQ(combo.FindString(-1, u""), -1);
    EXPECT_EQ(combo.DeleteString(0), -1);
}

TEST_F(ControlsTest, CheckBoxClickTogglesAndNotifies)
{
    CCheckBox box;
    ASSERT_TRUE(box.Create(&host, Rect{167, 210, 284, 230}, 1012));
    box.SetWindowText("Draw");
    box.SetCheck(true);
    EXPECT_TRUE(box.GetCheck());
    // Setting the check from the program sends no command; only the click below does.
    EXPECT_TRUE(host.commands.empty());
    TestClick(box);
    EXPECT_FALSE(box.GetCheck());
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0], (std::pair<int, int>{1012, NOTIFY_CLICKED}));
    EXPECT_EQ(box.GetWindowText(), u"Draw");
}

TEST_F(ControlsTest, StaticsPaintTextGreyWhenDisabledAndNotifyWhenAsked)
{
    CStaticControl label;
    ASSERT_TRUE(label.Create(&host, Rect{3, 100, 51, 116}, 1020, STYLE_DISABLED));
    label.SetWindowText("M:");
    TestFlush();
    bool grey = false, black = false;
    // The loops cover the whole label, 48 by 16 pixels from its rectangle. At least one pixel must
    // be the exact grey of disabled text and none may be black.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) {
            grey = grey || label.GetImagePixel(x, y) == RGB(128, 128, 128);
            black = black || label.GetImagePixel(x, y) == RGB(0, 0, 0);
        }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(black);
    // The last pixel in the lower right corner lies clear of the text and shows the background.
    EXPECT_EQ(label.GetImagePixel(47, 15), COLOR_BUTTON_FACE);

    CStaticControl swatch;
    ASSERT_TRUE(swatch.Create(&host, Rect{125, 210, 162, 230}, 1013, STYLE_NOTIFY));
    TestClick(swatch);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0], (std::pair<int, int>{1013, NOTIFY_CLICKED}));
    TestClick(label); // disabled, and without the notify style
    // Still one command, the one from the swatch.
    EXPECT_EQ(host.commands.size(), 1u);
}

TEST_F(ControlsTest, PictureControlShowsItsPicture)
{
    // The picture has the size of the control's rectangle, 11 by 36, so pixels can be compared one
    // to one. The fill leaves a black frame one pixel wide.
    CPixelImage ramp(11, 36, RGB(0, 0, 0));
    for (int y = 1; y < 35; ++y)
        for (int x = 1; x < 10; ++x)
            ramp.SetPixel(x, y, RGB(255 - y * 7, 255 - y * 7, 255 - y * 7));
    CPictureControl picture;
    ASSERT_TRUE(picture.Create(&host, Rect{4, 0, 15, 36}, 1015));
    picture.SetPicture(ramp);
    TestFlush();
    // The samples take in the frame on all four sides as well as points inside it.
    for (int y : {0, 1, 20, 35})
        for (int x : {0, 1, 5, 10})
            EXPECT_EQ(picture.GetImagePixel(x, y), ramp.GetPixel(x, y)) << x << "," << y;
}

TEST(Menu, CheckMarksByIdentifierAcrossPopups)
{
    // Identifiers are looked up from the bar through its pop-ups, so the checks below need not
    // know which pop-up holds an item.
    CMenu bar;
    CMenu* outils = bar.AppendPopup(1, u"&Outils");
    outils->AppendItem(32775, u"&Min Max", true);
    outils->AppendItem(32776, u"&Script", true);
    outils->AppendSeparator();
    outils->AppendItem(32777, u"&2D", true);
    outils->AppendItem(32803, u"3D");
    CMenu* twoD = bar.AppendPopup(32790, u"&2D");
    twoD->AppendItem(32784, u"&Déplacement", true);

    struct Row {
        int id;
        bool set;
        int previous;
        int after;
    };
    // previous is what CheckItem returns and after is the state read back: 0 or 1 for an item, -1
    // for an unknown identifier. The row for 32775 sets a mark that is already there and must
    // leave it at 1.
    const Row rows[] = {
        {32803, true, 0, 1}, {32777, false, 1, 0}, {32784, false, 1, 0}, {32775, true, 1, 1}, {99999, true, -1, -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(bar.CheckItem(r.id, r.set), r.previous) << r.id;
        EXPECT_EQ(bar.IsChecked(r.id), r.after) << r.id;
    }
    EXPECT_EQ(bar.IsChecked(32776), 1) << "untouched";
    // The separator counts as an item and takes index 2, so 32777 is at 3.
    EXPECT_EQ(outils->GetItemCount(), 5);
    EXPECT_TRUE(outils->IsSeparator(2));
    EXPECT_EQ(outils->GetItemId(3), 32777);
    EXPECT_EQ(bar.GetItemText(32784), u"&Déplacement");
    EXPECT_EQ(bar.IsChecked(1), -1) << "a pop-up's own identifier is no item";
}

TEST_F(ControlsTest, MenuBarSendsItemsAndToolButtonsToTheOwner)
{
    CMenuBar bar;
    ASSERT_TRUE(bar.Create(host));
    // The temporary bar is refused because the host already has one.
    EXPECT_FALSE(CMenuBar().Create(host)) << "one bar per dialog";
    EXPECT_EQ(host.GetClientRect(), (Rect{0, 0, 240, 268})) << "the bar lies below the client area";
    CMenu* menu = bar.GetMenu().AppendPopup(106, u"&Menu");
    menu->AppendItem(32779, u"&Ajoute une courbe");
    menu->AppendSeparator();
    menu->AppendItem(32778, u"&Quitter");
    CPixelImage run(16, 16, RGB(255, 255, 255));
    ASSERT_TRUE(bar.AddToolButton(32804, run));
    bar.AddToolSeparator();
    ASSERT_TRUE(bar.AddToolButton(57664, run));
    // The separator between the two buttons is not counted.
    EXPECT_EQ(bar.GetToolButtonCount(), 2);

    host.commands.clear();
    EXPECT_TRUE(bar.Trigger(32779));
    EXPECT_TRUE(bar.Trigger(57664));
    // 106 belongs to the pop-up itself, 4242 to nothing, and 32778 is disabled below. Trigger
    // returns false for all three and no command may reach the host.
    EXPECT_FALSE(bar.Trigger(106)) << "drop-down buttons carry no command";
    EXPECT_FALSE(bar.Trigger(4242));
    bar.GetMenu().EnableItem(32778, false);
    EXPECT_FALSE(bar.Trigger(32778));
    // The commands arrive in the order they were triggered, with code 0.
    EXPECT_EQ(host.commands, (std::vector<std::pair<int, int>>{{32779, 0}, {57664, 0}}));
}

// Real presses on the bar must reach its Qt buttons rather than become pen
// events of the dialog below: a click on a tool button sends its command.
TEST_F(ControlsTest, MouseClicksOnTheBarReachItsButtons)
{
    CMenuBar bar;
    ASSERT_TRUE(bar.Create(host));
    CPixelImage run(16, 16, RGB(255, 255, 255));
    ASSERT_TRUE(bar.AddToolButton(32804, run));
    TestFlush();

    // The bar has no pop-up here, so the tool button is the only QToolButton under the frame.
    const QList<QToolButton*> buttons = host.Impl()->frame->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 1);
    QToolButton* button = buttons.front();
    host.commands.clear();
    ClickMiddle(button);
    TestFlush();
    EXPECT_EQ(host.commands, (std::vector<std::pair<int, int>>{{32804, 0}}));
}

// The file dialogs and the question box are Qt's own windows over the main
// dialog: their buttons and fields must get the pointer and the keys, not
// the dialog below them as pen and key messages.
TEST_F(ControlsTest, QtDialogsOverAWindowGetTheirOwnInput)
{
    // Declared after the fixture's host, so the box is destroyed before its parent frame. The
    // field and the button are children of the box and are deleted with it.
    QDialog box(host.Impl()->frame);
    auto* field = new QLineEdit(&box);
    auto* button = new QPushButton(QStringLiteral("Cancel"), &box);
    button->move(0, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, button, [&clicks] { ++clicks; });
    box.show();
    TestFlush();

    host.commands.clear();
    ClickMiddle(button);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Sent straight to the field, so the test does not depend on which widget has the focus.
    QApplication::sendEvent(field, &key);
    TestFlush();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    // The host has seen nothing of the click or the key.
    EXPECT_TRUE(host.commands.empty());
    box.hide();
}

// At the scale of a desktop screen the longest items of a menu must be drawn
// whole, not with an ellipsis in their middle: the menu is drawn as it opens
// and as a much wider menu of the same items, and the two pictures must
// agree left of its edge.
TEST_F(ControlsTest, MenuItemsAreDrawnWholeAtLargeScales)
{
    for (int scale : {1, 3, 5}) {
        // Set before the dialog is created, and a new dialog is made for each scale, because the
        // fixture's host already exists by then.
        PlatformSetScale(scale);
        Host owner;
        ASSERT_TRUE(owner.CreateTopLevel());
        CMenuBar bar;
        ASSERT_TRUE(bar.Create(owner));
        CMenu* menu = bar.GetMenu().AppendPopup(106, u"&Menu");
        menu->AppendItem(32779, u"&Ajoute une courbe");
        menu->AppendItem(32780, u"Enlève toues les courbes");
        CMenu* tools = bar.GetMenu().AppendPopup(1, u"&Outils");
        tools->AppendItem(32775, u"&Min Max", true);
        tools->AppendSeparator();
        tools->AppendItem(32785, u"Vue &Orthonormée");
        TestFlush();

        const QList<QToolButton*> buttons = owner.Impl()->frame->findChildren<QToolButton*>();
        // Each pop-up has its own drop-down button on the bar.
        ASSERT_EQ(buttons.size(), 2);
        // Each menu twice: a menu is built again every time it opens.
        for (QToolButton* button : {buttons[0], buttons[1], buttons[0], buttons[1]}) {
            QMenu* qm = button->menu();
            ASSERT_NE(qm, nullptr);
            // popup returns at once, where exec would wait for a choice.
            qm->popup(QPoint(0, 0));
            TestFlush();
            const QSize opened = qm->size();
            QImage asOpened(opened, QImage::Format_ARGB32);
            // Both pictures start out white, so places a menu does not paint compare equal.
            asOpened.fill(Qt::white);
            qm->render(&asOpened);
            qm->hide();
            QMenu reference;
            reference.setFont(qm->font());
            // The reference menu shows the same action objects without owning them. With the same
            // font, width is the only thing that differs.
            reference.addActions(qm->actions());
            // 400 pixels more than the opened menu leave the reference ample room for its texts.
            reference.setMinimumWidth(opened.width() + 400);
            reference.resize(reference.sizeHint());
            QImage wide(reference.size(), QImage::Format_ARGB32);
            wide.fill(Qt::white);
            reference.render(&wide);

            // The strip at the right edge, 30 pixels at scale 5, is left out: the opened menu ends
            // there while the wide one goes on.
            const int edge = 6 * scale;
            int differing = 0;
            // An ellipsis in the opened menu would replace letters that the wide one shows, and
            // those pixels would be counted.
            for (int y = 0; y < opened.height(); ++y)
                for (int x = 0; x < opened.width() - edge; ++x)
                    if (asOpened.pixel(x, y) != wide.pixel(x, y))
                        ++differing;
            EXPECT_EQ(differing, 0) << "scale " << scale << ", menu " << button->text().toStdString();
        }
    }
    // The scale is set by a free function and not on one dialog, so it goes back to 1 for the
    // tests that follow.
    PlatformSetScale(1);
}

// A check box's square grows with the scale like the text beside it.
TEST_F(ControlsTest, CheckBoxSquareGrowsWithTheScale)
{
    for (int scale : {1, 3}) {
        PlatformSetScale(scale);
        // A new box for each round, created after the scale is set.
        CCheckBox box;
        ASSERT_TRUE(box.Create(&host, Rect{167, 210, 284, 230}, 1011));
        box.SetWindowText(u"Draw");
        TestFlush();
        auto* b = qobject_cast<QCheckBox*>(box.Impl()->widget.data());
        ASSERT_NE(b, nullptr);
        QStyleOptionButton opt;
        // Copies the widget's rectangle, font and state into the option, from which the style
        // works out where it would draw the square.
        opt.initFrom(b);
        const QRect square = b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, b);
        // At least 11 pixels for each step of scale, so 33 at scale 3. The style may draw it
        // larger.
        EXPECT_GE(square.width(), 11 * scale) << "scale " << scale;
        EXPECT_GE(square.height(), 11 * scale) << "scale " << scale;
    }
    PlatformSetScale(1);
}

// A tool button's picture grows with the display scale like everything else
// on the bar: a 4 x 4 square of the picture covers 12 x 12 pixels at scale 3.
TEST_F(ControlsTest, ToolButtonPicturesGrowWithTheScale)
{
    for (int scale : {1, 3}) {
        PlatformSetScale(scale);
        Host owner;
        ASSERT_TRUE(owner.CreateTopLevel());
        CMenuBar bar;
        ASSERT_TRUE(bar.Create(owner));
        CPixelImage picture(16, 16, RGB(255, 255, 255));
        // Pixels 6 to 9 both ways make the 4 by 4 blue square in the middle of the white picture.
        for (int y = 6; y < 10; ++y)
            for (int x = 6; x < 10; ++x)
                picture.SetPixel(x, y, RGB(0, 0, 255));
        ASSERT_TRUE(bar.AddToolButton(32804, picture));
        TestFlush();

        const QList<QToolButton*> buttons = owner.Impl()->frame->findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 1);
        const QImage shown = buttons.front()->grab().toImage();
        int blue = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFFu) == 0x0000FFu)
                    ++blue;
        // 16 pixels at scale 1 and 144 at scale 3. The count is exact, so smoothing that blends
        // the square's edge with the white around it would fail the test.
        EXPECT_EQ(blue, 16 * scale * scale) << "scale " << scale;
    }
    PlatformSetScale(1);
}

TEST(Settings, RoundTripInTheTemporaryStore)
{
    const std::string path = CSettingsStore::FilePath();
    // Shows that the store's file lies under a folder made for tests.
    EXPECT_NE(path.find("grafivo-test-"), std::string::npos) << path;
    EXPECT_NE(path.find("Grafivo/Grafivo.conf"), std::string::npos) << path;

    struct Row {
        const char* section;
        const char* key;
        const char* value;
    };
    const Row rows[] = {
        {"Bornes", "XMin", "-5.000000"}, {"Bornes", "XMax", "3.142000"}, {"Paths", "Crb", "/home/u/Mes courbes"},
        {"Display", "Scale", "2"},       {"Paths", "Empty", ""},
    };
    // All rows are written before the first is read, so a row that overwrote another would show
    // up.
    for (const Row& r : rows)
        EXPECT_TRUE(CSettingsStore::WriteText(r.section, r.key, r.value)) << r.key;
    // An empty value that was stored counts as present: "Empty" must give "" and not the default.
    for (const Row& r : rows)
        EXPECT_EQ(WideToUtf8(CSettingsStore::ReadText(r.section, r.key, "default")), r.value) << r.key;
    EXPECT_EQ(CSettingsStore::ReadText("Bornes", "Missing", "-5.0"), u"-5.0");
    // The key exists in another section, which must not be found from here.
    EXPECT_EQ(CSettingsStore::ReadText("Nowhere", "XMin", "1.0"), u"1.0");
    EXPECT_TRUE(CSettingsStore::WriteText(u"Paths", u"Crb", u"dossier é"));
    EXPECT_EQ(CSettingsStore::ReadText(u"Paths", u"Crb", u""), u"dossier é");

    // A value edited by hand into a list still reads as its text.
    {
        // Written past the store, directly into its file. The inner block closes the stream, so
        // the line is on disk before the store reads again.
        std::ofstream f(path, std::ios::app);
        f << "\n[Hand]\nList=1,5\n";
    }
    // The same folder as before, cut out of the file's path. The reads after this call must find
    // both the line added by hand and the values stored earlier.
    CSettingsStore::SetFolder(path.substr(0, path.find("/Grafivo/Grafivo.conf")));
    EXPECT_EQ(CSettingsStore::ReadText("Hand", "List", ""), u"1,5");
    EXPECT_EQ(CSettingsStore::ReadText("Bornes", "XMax", ""), u"3.142000") << "values persist";
}

TEST(Services, PresetAnswersMakeQuestionsAndFileDialogsTestable)
{
    // A preset answer stands in for the user, so no window needs to be shown. Setting 0 takes the
    // preset away again, and the question is then answered with no.
    SetMessageBoxAnswerForTests(ANSWER_YES);
    EXPECT_EQ(MessageBoxYesNo(nullptr, u"Save before ?", u"Grafivo"), ANSWER_YES);
    SetMessageBoxAnswerForTests(ANSWER_NO);
    EXPECT_EQ(MessageBoxYesNo(nullptr, u"Save before ?", u"Grafivo"), ANSWER_NO);
    SetMessageBoxAnswerForTests(0);
    EXPECT_EQ(MessageBoxYesNo(nullptr, u"Save before ?", u"Grafivo"), ANSWER_NO) << "headless: no one to answer";

    FileDialogOptions o;
    o.Filter = "Grapher Files (*.crb)|*.crb|";
    o.InitialFolder = "/tmp";
    o.Title = "Open";
    std::string path;
    EXPECT_FALSE(OpenFileDialog(nullptr, o, path)) << "headless without a preset answer";
    // The preset is not tied to one kind of dialog: it answers the save dialog here, and its path
    // is copied to the caller.
    SetFileDialogAnswerForTests(true, "/tmp/a.crb");
    EXPECT_TRUE(SaveFileDialog(nullptr, o, path));
    EXPECT_EQ(path, "/tmp/a.crb");
    EXPECT_EQ(LastFileDialogOptions().InitialFolder, "/tmp");
    // A preset of false plays a user who cancels.
    SetFileDialogAnswerForTests(false, "");
    EXPECT_FALSE(OpenFileDialog(nullptr, o, path));
    // Removes the preset so that it cannot answer a dialog in a later test.
    ClearFileDialogAnswerForTests();
    {
        // Nothing is compared here: the wait cursor only has to be created and destroyed without
        // trouble in the test environment.
        CWaitCursor wait;
    }
}

} // namespace

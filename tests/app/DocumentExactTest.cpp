// Documents kept exactly: a document loaded into the main dialog, each of its
// scripts shown in the script field, and saved again gives back its bytes,
// whatever characters and line breaks the scripts hold.
#include "ShellFixture.h"
#include "DocumentBytes.h"

#include "app/GrapherDocument.h"
#include "curves/Curve.h"
#include "platform/Keys.h"
#include "platform/PlatformTesting.h"

namespace fs = std::filesystem;

namespace {

std::string EveryByte()
{
    std::string s;
    for (int c = 1; c <= 255; ++c)
        s.push_back(static_cast<char>(c));
    return s;
}

// A version-7 document of these scripts, Bounds the fields show as they are.
Bytes DocumentOf(const std::vector<std::string>& scripts)
{
    CFileBuilder f;
    f.Raw("CRB", 3).Int(7).Int(static_cast<std::int32_t>(scripts.size()));
    int n = 0;
    for (const std::string& script : scripts) {
        const std::string name = "c" + std::to_string(++n);
        f.Int(static_cast<std::int32_t>(script.size())).Raw(script.data(), script.size());
        f.Text(name.c_str()).Int(0x0000FF + n);
        f.Dbl(10).Dbl(0).Dbl(0.5).Dbl(1).Dbl(-1).Dbl(0.25).Dbl(2).Dbl(-2).Dbl(0.125);
    }
    f.Dbl(-5).Dbl(5).Dbl(-4).Dbl(4).Dbl(1).Dbl(0.5);
    f.Dbl(0).Dbl(1).Dbl(0.25).Int(0);
    f.Byte(6).Flt(0).Flt(0).Flt(0).Flt(0).Flt(0).Flt(35);
    return f.B;
}

const std::vector<std::string>& HostileScripts()
{
    static const std::vector<std::string> scripts = {
        EveryByte(),
        "y=x;\ry=2*x;",       // a lone CR
        "y=x;\ny=2*x;",       // a lone LF
        "y=x;\r\ny=2*x;\r\n", // the field's own breaks
        "\r\r\n\n\n\r",       // every break, side by side
        "x\xA0=\xA0"
        "1;\xA0\r\ny=x;", // no-break spaces
        "y=x;\r",         // ends with a lone CR
        "",               // empty
        EveryByte() + "\r\n" + EveryByte() + "\n" + EveryByte() + "\r",
    };
    return scripts;
}

class ExactDocumentTest : public ShellTest {
protected:
    // Shows curve i (0-based, in list order) in the script field as a choice
    // in the combobox does.
    void ShowCurve(CMainDialog& d, int i)
    {
        const std::u16string name = app->curves.CurveAt(i + 1)->Name;
        const int index = d.curveCombo.FindString(-1, name);
        ASSERT_GE(index, 0);
        d.curveCombo.SetCurSel(index);
        d.OnCurveSelected();
        TestFlush();
    }
};

TEST_F(ExactDocumentTest, LoadingShowingAndSavingKeepsEveryByteOfEveryScript)
{
    const Bytes original = DocumentOf(HostileScripts());
    WriteFileBytes(folder / "in.crb", original);
    CMainDialog& d = OpenDialog();
    ASSERT_TRUE(d.LoadDocument((folder / "in.crb").string()));
    const int count = static_cast<int>(HostileScripts().size());
    ASSERT_EQ(app->curves.Count(), count);
    // Each script passes through the field, there and back.
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("curve " + std::to_string(i + 1));
        ShowCurve(d, i);
        const std::u16string shown = d.scriptField.GetWindowText();
        const std::string& script = HostileScripts()[i];
        ASSERT_EQ(shown.size(), script.size());
        for (std::size_t k = 0; k < script.size(); ++k)
            ASSERT_EQ(static_cast<unsigned>(shown[k]), static_cast<unsigned char>(script[k])) << "character " << k;
    }
    ShowCurve(d, 0);
    // Showing is no edit: nothing is marked to be saved.
    d.NoteChange();
    EXPECT_FALSE(d.DocumentChanged());
    ASSERT_TRUE(d.SaveDocument((folder / "out.crb").string()));
    EXPECT_EQ(ReadFileBytes(folder / "out.crb"), original);
}

TEST_F(ExactDocumentTest, AnEditChangesOnlyWhatTheUserTyped)
{
    const std::vector<std::string> scripts = {"y=x;\ry=2*x;\ny=3*x;\r\n"};
    WriteFileBytes(folder / "in.crb", DocumentOf(scripts));
    CMainDialog& d = OpenDialog();
    ASSERT_TRUE(d.LoadDocument((folder / "in.crb").string()));
    ShowCurve(d, 0);
    // A character typed after "y=2*x" and taken back again, then one kept.
    d.scriptField.SetFocus();
    d.scriptField.SetSelection(10, 10);
    TestTypeChar(d.scriptField, u'0');
    TestFlush();
    TestKeyDown(d.scriptField, KEY_BACK);
    TestFlush();
    ASSERT_TRUE(d.SaveDocument((folder / "same.crb").string()));
    EXPECT_EQ(ReadFileBytes(folder / "same.crb"), DocumentOf(scripts));

    d.scriptField.SetSelection(10, 10);
    TestTypeChar(d.scriptField, u'+');
    TestTypeChar(d.scriptField, u'1');
    TestFlush();
    d.NoteChange();
    EXPECT_TRUE(d.DocumentChanged());
    ASSERT_TRUE(d.SaveDocument((folder / "edited.crb").string()));
    EXPECT_EQ(ReadFileBytes(folder / "edited.crb"), DocumentOf({"y=x;\ry=2*x+1;\ny=3*x;\r\n"}));
}

} // namespace

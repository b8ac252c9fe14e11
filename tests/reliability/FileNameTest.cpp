// File names beyond the accents of Latin-1 (Greek, CJK, an emoji of two
// UTF-16 units), with spaces and both quotes, through the menu's file
// dialogs and the start-up document; and a folder that cannot be written,
// which leaves the open document, its path and its title as they were.
#include "ShellFixture.h"
#include "DocumentBytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/GrapherDocument.h"
#include "resources/ResourceIds.h"
#include "curves/Curve.h"
#include "platform/PlatformServices.h"
#include "platform/testmain/TestAnswers.h"

namespace fs = std::filesystem;
using namespace res;

namespace {

class FileNameTest : public ShellTest {
protected:
    void TearDown() override
    {
        SetMessageBoxAnswerForTests(0);
        ClearFileDialogAnswerForTests();
        std::error_code ignored;
        fs::permissions(folder / "locked", fs::perms::owner_all, ignored);
        ShellTest::TearDown();
    }
};

TEST_F(FileNameTest, NamesBeyondLatinOneSaveOpenAndStartThroughTheMenu)
{
    // UTF-8: "dossier λ 曲線" and "courbe "🙂" d'été.crb"
    const std::string folderName = "dossier \xCE\xBB \xE6\x9B\xB2\xE7\xB7\x9A";
    const std::string fileName = "courbe \"\xF0\x9F\x99\x82\" d'\xC3\xA9t\xC3\xA9.crb";
    fs::create_directories(folder / folderName);
    const std::string path = (folder / folderName / fileName).string();

    CMainDialog& d = OpenDialog();
    d.scriptField.SetWindowText(u"y=x*x;");
    SetFileDialogAnswerForTests(true, path);
    d.OnCommand(ID_SAVE_AS, 0);
    ASSERT_TRUE(fs::exists(fs::u8path(path)));
    EXPECT_EQ(d.DocumentPath, path);
    EXPECT_EQ(WideToUtf8(d.GetWindowText()), "Grafivo : " + fileName);

    d.scriptField.SetWindowText(u"y=1;");
    SetMessageBoxAnswerForTests(ANSWER_NO);
    SetFileDialogAnswerForTests(true, path);
    d.OnCommand(ID_OPEN, 0);
    EXPECT_EQ(WideToUtf8(app->curves.CurveAt(1)->Source), "y=x*x;");
    EXPECT_EQ(WideToUtf8(d.GetWindowText()), "Grafivo : " + fileName);
    // The folder of the last document is remembered as it is spelt.
    EXPECT_EQ(Setting("Paths", "Crb"), (folder / folderName).string());
    CloseDialog();
    app.reset();

    // The same name given on the command line.
    app = std::make_unique<CGrapherApp>();
    app->startupDocument = path;
    dialog = std::make_unique<CMainDialog>(*app);
    dialog->SplashMinimumMs = 0;
    app->SetMainWindow(dialog.get());
    ASSERT_TRUE(dialog->CreateTopLevel(nullptr));
    TestFlush();
    EXPECT_EQ(WideToUtf8(app->curves.CurveAt(1)->Source), "y=x*x;");
    EXPECT_EQ(WideToUtf8(dialog->GetWindowText()), "Grafivo : " + fileName);
}

TEST_F(FileNameTest, AFolderThatCannotBeWrittenLeavesTheDocumentAndTitle)
{
    WriteFileBytes(folder / "open.crb", [] {
        CFileBuilder f;
        f.Raw("CRB", 3).Int(1).Int(1).Text("y=x;").Int(0xFF);
        return f.B;
    }());
    CMainDialog& d = OpenDialog();
    ASSERT_TRUE(d.LoadDocument((folder / "open.crb").string()));
    d.scriptField.SetWindowText(u"y=3*x;");
    const std::u16string title = d.GetWindowText();
    ASSERT_EQ(WideToUtf8(title), "Grafivo : open.crb *");

    // A folder without write permission stops only an ordinary user; the
    // process file system refuses everyone.
    std::vector<std::string> targets;
    fs::create_directories(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0)
        targets.push_back((folder / "locked" / "x.crb").string());
    targets.push_back("/proc/grafivo-cannot-write.crb");
    targets.push_back((folder / "open.crb" / "under-a-file.crb").string());

    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        SetFileDialogAnswerForTests(true, target);
        d.OnCommand(ID_SAVE_AS, 0);
        EXPECT_EQ(d.GetWindowText(), title);
        EXPECT_EQ(d.DocumentPath, (folder / "open.crb").string());
        EXPECT_EQ(WideToUtf8(app->curves.CurveAt(1)->Source), "y=3*x;");
        EXPECT_FALSE(fs::exists(target));
    }
    // The file on disk is the one loaded; the folder holds no stray temporary.
    GrapherDocument onDisk;
    ASSERT_EQ(ReadGrapherDocument((folder / "open.crb").c_str(), onDisk), DOC_OK);
    EXPECT_EQ(onDisk.Curves[0].Source, "y=x;");
    EXPECT_TRUE(fs::is_empty(folder / "locked"));
}

} // namespace

// The file dialogs as the platform sets them up: a name typed without its
// extension is handed back for the caller to complete, not refused.
#include "platform/FileDialogSetup.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

// Accepts the dialog with name typed into it; any box it raises instead
// (a "not found" warning) is closed so that the test fails, not hangs.
bool AcceptWithTypedName(QFileDialog& dialog, const QString& name)
{
    dialog.show();
    dialog.selectFile(name);
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(3000);
    static_cast<QDialog&>(dialog).accept();
    return dialog.result() == QDialog::Accepted;
}

struct TypedNameCase {
    const char* typed;
    const char* existing; // a file made in the folder first, or nullptr
    bool save;
    const char* extension;
    const char* handedBack;
};

TEST(FileDialogSetup, TypedNamesAreHandedBack)
{
    const TypedNameCase cases[] = {
        {"plot", "plot.crb", false, "", "plot"}, // the caller adds ".crb"
        {"plot.crb", "plot.crb", false, "", "plot.crb"},
        {"absent", nullptr, false, "", "absent"}, // the caller reports it
        {"picture", nullptr, true, "png", "picture.png"},
    };
    for (const TypedNameCase& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        if (c.existing) {
            QFile f(QDir(folder.path()).filePath(QString::fromUtf8(c.existing)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        FileDialogOptions o;
        o.Filter = "Grapher files (*.crb)|*.crb||";
        o.InitialFolder = folder.path().toStdString();
        o.DefaultExtension = c.extension;
        o.Title = "t";
        QFileDialog dialog;
        platform::ConfigureFileDialog(dialog, o, c.save);
        ASSERT_TRUE(AcceptWithTypedName(dialog, QString::fromUtf8(c.typed))) << c.typed;
        ASSERT_EQ(dialog.selectedFiles().size(), 1) << c.typed;
        EXPECT_EQ(dialog.selectedFiles().first(), QDir(folder.path()).filePath(QString::fromUtf8(c.handedBack)))
            << c.typed;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("t"));
    }
}

TEST(FileDialogSetup, StartsInTheHomeFolderWithoutAFolderThatExists)
{
    QTemporaryDir existing;
    ASSERT_TRUE(existing.isValid());
    const struct {
        std::string folder;
        QString shown;
    } cases[] = {
        {"", QDir::homePath()},
        {existing.path().toStdString() + "/gone", QDir::homePath()},
        {existing.path().toStdString(), existing.path()},
    };
    for (const auto& c : cases) {
        FileDialogOptions o;
        o.InitialFolder = c.folder;
        QFileDialog dialog;
        platform::ConfigureFileDialog(dialog, o, false);
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(c.shown).canonicalPath()) << c.folder;
    }
}

} // namespace

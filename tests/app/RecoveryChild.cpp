// A Grafivo session for the recovery test to kill: it opens the document
// named by its second argument (when not empty), types the script of its
// third argument into the current curve, waits until the recovery copy of
// that unsaved edit is on disk, says "ready" on its standard output and runs
// until it is killed. Its settings live in the folder of its first
// argument; its state folder is the one XDG_STATE_HOME names.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GrapherApp.h"
#include "app/MainDialog.h"
#include "app/RecoveryStore.h"
#include "platform/Application.h"
#include "platform/PlatformServices.h"
#include "platform/PlatformTesting.h"
#include "platform/SettingsStore.h"

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PlatformStart(argc, argv);
    CSettingsStore::SetFolder(argv[1]);
    // Nobody answers: every question is cancelled.
    SetMessageBoxHandler([](const MessageBoxRequest&) { return int(ANSWER_CANCEL); });

    auto app = std::make_unique<CGrapherApp>();
    auto dialog = std::make_unique<CMainDialog>(*app);
    dialog->SplashMinimumMs = 0;
    dialog->Interactive = true;
    app->SetMainWindow(dialog.get());
    if (!dialog->CreateTopLevel(nullptr))
        return 3;
    TestFlush();
    if (argv[2][0] != '\0' && !dialog->LoadDocument(argv[2]))
        return 4;
    dialog->scriptField.SetWindowText(WidenText(argv[3]));
    TestFlush();

    for (int waited = 0; !(dialog->Recovery() && dialog->Recovery()->HasCopy()); waited += 20) {
        if (waited > 20000)
            return 5;
        TestRunFor(20);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        TestRunFor(1000);
}

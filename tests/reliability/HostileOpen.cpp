// hostile_open DOC: opens DOC in the program's main dialog as "Ouvrir" does,
// with the window shown (on the offscreen platform: it lays out and paints
// as on a screen), paints both views, and prints the number of curves it
// then holds. Exit 0 when the document loaded, 1 when it was refused. Run by
// HostileDocumentCostTest, which measures its time and peak memory.
#include <cstdio>

#include "app/GrapherApp.h"
#include "app/MainDialog.h"
#include "cli/HeadlessShell.h"
#include "platform/DeviceContext.h"
#include "platform/PixelImage.h"
#include "platform/PlatformTesting.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hostile_open DOC.crb\n");
        return 64;
    }
    CHeadlessShell shell;
    if (!shell.Open())
        return 2;
    CMainDialog& d = shell.Dialog();
    d.Show(true);
    TestFlush();
    DocumentResult why;
    const bool loaded = d.LoadDocument(argv[1], &why);
    TestFlush();
    {
        const Rect rc = d.view2D.GetClientRect();
        CPixelImage picture(rc.Width() > 0 ? rc.Width() : 1, rc.Height() > 0 ? rc.Height() : 1);
        CDeviceContext dc(picture);
        d.view2D.OnEraseBackground(dc);
        d.view2D.OnPaint(dc);
    }
    d.OnView3D();
    TestFlush();
    d.OnView2D();
    TestFlush();
    std::printf("%d\n", shell.App().curves.Count());
    return loaded ? 0 : 1;
}

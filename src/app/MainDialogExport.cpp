// The main dialog's picture commands: the shown view as a picture file, on
// the clipboard, and the running animation as an animated GIF.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/MainDialog.h"
#include "platform/Application.h"
#include "platform/Clipboard.h"
#include "platform/DeviceContext.h"
#include "platform/GifWriter.h"
#include "platform/ManualTimerClock.h"
#include "platform/Picture.h"
#include "platform/PixelImage.h"
#include "platform/PlatformServices.h"

namespace {

// What "Exporter l'animation…" writes: two seconds at 20 frames a second.
constexpr int kAnimationFrames = 40;
constexpr int kAnimationFramesPerSecond = 20;

const char16_t kExportCaption[] = u"Grafivo";

const char kImageFilter[] = "PNG (*.png)|*.png|SVG (*.svg)|*.svg|PDF (*.pdf)|*.pdf|";
const char kAnimationFilter[] = "GIF (*.gif)|*.gif|";

// The save dialog of an export, named after the document ("grafivo"
// without one) with the default extension (without its dot).
bool AskExportPath(CWindow* owner, const char* title, const char* filter, const char* extension,
                   const std::string& documentPath, std::string& path)
{
    std::string stem = std::filesystem::path(documentPath).stem().string();
    if (stem.empty())
        stem = "grafivo";
    FileDialogOptions o;
    o.Filter = filter;
    o.Title = title;
    o.DefaultExtension = extension;
    o.InitialName = stem + "." + extension;
    return SaveFileDialog(owner, o, path);
}

} // namespace

// The 3D frame reaches the view's own pixels through the direct display, so
// the view paints itself; a picture carries no frame-rate readout, so that
// the same input gives the same bytes however long its frames take.
static void PaintFrameWithoutReadout(CPlot3DWnd& view)
{
    const bool readout = view.ReadoutShown();
    view.SetReadoutShown(false);
    {
        CDeviceContext dc(view);
        view.OnPaint(dc);
    }
    view.SetReadoutShown(readout);
    if (readout)
        view.Invalidate(false); // the window shows its readout again
}

CPixelImage CMainDialog::ShownViewImage()
{
    if (Show3D) {
        PaintFrameWithoutReadout(view3D);
        const Rect rc = view3D.GetClientRect();
        std::vector<uint32_t> pixels(static_cast<std::size_t>(std::max(rc.Width(), 0)) *
                                     static_cast<std::size_t>(std::max(rc.Height(), 0)));
        if (pixels.empty() || !view3D.CopyImage(pixels.data(), rc.Width(), rc.Height()))
            return CPixelImage();
        return CPixelImage(rc.Width(), rc.Height(), pixels.data());
    }
    const Rect rc = view2D.GetClientRect();
    CPixelImage picture(rc.Width(), rc.Height());
    if (!picture.IsEmpty()) {
        CDeviceContext dc(picture);
        view2D.OnEraseBackground(dc);
        view2D.OnPaint(dc);
    }
    return picture;
}

bool CMainDialog::DrawShownView(CPicture& picture)
{
    CWindow& view = Show3D ? static_cast<CWindow&>(view3D) : static_cast<CWindow&>(view2D);
    const Rect rc = view.GetClientRect();
    if (rc.Width() != picture.Width() || rc.Height() != picture.Height())
        return false;
    if (Show3D)
        PaintFrameWithoutReadout(view3D);
    CDeviceContext dc(picture);
    if (!dc.IsValid())
        return false;
    if (Show3D) {
        dc.DrawWindowImage(view3D, rc);
    } else {
        view2D.OnEraseBackground(dc);
        view2D.OnPaint(dc);
    }
    return true;
}

bool CMainDialog::RecordAnimation(int frames, uint32_t frameMs, const std::function<bool(const CPixelImage&)>& frameOut)
{
    const bool wasRunning = ScriptsRunning;
    if (wasRunning)
        OnRun(); // stops them: their timers run on the wall clock
    bool ok = true;
    {
        // Timers started while the clock lives tick on it alone, so each
        // frame is the same picture however long the drawing takes.
        CManualTimerClock clock;
        OnRun(); // "[Init]" again, and the timers start on the clock
        ProcessPendingMessages();
        for (int i = 0; i < frames && ok; ++i) {
            if (i > 0)
                clock.Advance(frameMs);
            ok = frameOut(ShownViewImage());
        }
        if (ScriptsRunning)
            OnRun(); // no timer may outlive the clock it ticks on
    }
    if (wasRunning)
        OnRun();
    RepaintShownViews();
    return ok;
}

bool CMainDialog::WriteAnimation(const std::string& path, int frames, int framesPerSecond,
                                 const std::function<bool()>& stop)
{
    if (frames < 1 || framesPerSecond < 1 || framesPerSecond > 100)
        return false;
    const int delay = std::max(1, (100 + framesPerSecond / 2) / framesPerSecond); // hundredths of a second
    CWindow& view = Show3D ? static_cast<CWindow&>(view3D) : static_cast<CWindow&>(view2D);
    const Rect rc = view.GetClientRect();
    CGifWriter gif;
    if (!gif.Open(path, rc.Width(), rc.Height(), delay))
        return false;
    const bool recorded = RecordAnimation(frames, static_cast<uint32_t>(delay) * 10u, [&](const CPixelImage& frame) {
        return gif.AddFrame(frame) && !(stop && stop());
    });
    const bool closed = gif.Close();
    if (recorded && closed)
        return true;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

void CMainDialog::OnExportImage()
{
    std::string path;
    if (!AskExportPath(this, "Exporter l'image", kImageFilter, "png", DocumentPath, path))
        return;
    PictureFormat format;
    if (!PictureFormatOfPath(path, &format)) {
        MessageBoxWarning(this,
                          u"L'image s'exporte en PNG, SVG ou PDF : donnez au fichier l'extension .png, .svg ou .pdf.",
                          kExportCaption);
        return;
    }
    bool saved = false;
    {
        CWaitCursor wait;
        CWindow& view = Show3D ? static_cast<CWindow&>(view3D) : static_cast<CWindow&>(view2D);
        const Rect rc = view.GetClientRect();
        // A PNG has the pixels the screen shows; SVG and PDF are vectors.
        CPicture picture(format, rc.Width(), rc.Height(), format == PICTURE_PNG ? view.DeviceScale() : 1);
        saved = !rc.IsEmpty() && DrawShownView(picture) && picture.Save(path);
    }
    if (!saved)
        MessageBoxWarning(this, u"L'image n'a pas pu être écrite dans " + Utf8ToWide(path) + u".", kExportCaption);
}

void CMainDialog::OnCopyImage()
{
    const CPixelImage picture = ShownViewImage();
    if (!CopyImageToClipboard(picture))
        MessageBoxWarning(this, u"L'image n'a pas pu être copiée.", kExportCaption);
}

void CMainDialog::OnExportAnimation()
{
    std::string path;
    if (!AskExportPath(this, "Exporter l'animation", kAnimationFilter, "gif", DocumentPath, path))
        return;
    bool written = false;
    {
        CWaitCursor wait;
        written = WriteAnimation(path, kAnimationFrames, kAnimationFramesPerSecond);
    }
    if (!written)
        MessageBoxWarning(this, u"L'animation n'a pas pu être écrite dans " + Utf8ToWide(path) + u".", kExportCaption);
}

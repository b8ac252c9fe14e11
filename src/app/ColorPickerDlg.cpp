/*
 * Picks a colour by sampling the pixels of two pictures. Pen events over either picture go up to
 * the dialog in its own coordinates; PreviewFrom maps the point back to a picture pixel and
 * reports its colour, and pen-up commits currentColor. Committing and cancelling both end in
 * ClosePicker, which makes the single OnColorChosen call. ShowPicker has to come first, since it
 * sets the listener, the opening colour and the pen capture that the other handlers rely on.
 */
#include "app/ColorPickerDlg.h"

#include "platform/Keys.h"
#include "resources/Pictures.h"
#include "resources/ResourceIds.h"

namespace {

CPixelImage PictureImage(int id)
{
    res::Picture p = res::LoadPicture(id);
    // data() of an empty vector need not be null, so an empty picture is passed as null
    // explicitly.
    return CPixelImage(p.width, p.height, p.pixels.empty() ? nullptr : p.pixels.data());
}

} // namespace

bool CColorPickerDlg::CreatePicker(CWindow* parent)
{
    // The corner (0, 0) does not matter: ShowPicker moves the strip before showing it.
    return Create(parent, Rect{0, 0, PICKER_WIDTH, PICKER_HEIGHT}, res::IDD_COLOR_PICKER, STYLE_HIDDEN);
}

bool CColorPickerDlg::OnInitialise()
{
    CDialog::OnInitialise();
    CPixelImage grey = PictureImage(res::IDB_GREY_RAMP);
    CPixelImage hues = PictureImage(res::IDB_SPECTRUM);
    bool ok = ramp.Create(this, Rect{PICKER_RAMP_LEFT, 0, PICKER_RAMP_LEFT + grey.Width(), grey.Height()},
                          res::IDC_PICKER_RAMP);
    // Create stands to the left of && so that the spectrum is created even when the ramp failed.
    ok = spectrum.Create(this, Rect{PICKER_SPECTRUM_LEFT, 0, PICKER_SPECTRUM_LEFT + hues.Width(), hues.Height()},
                         res::IDC_PICKER_SPECTRUM) &&
         ok;
    ramp.SetPicture(grey);
    spectrum.SetPicture(hues);
    return ok;
}

void CColorPickerDlg::ShowPicker(IColorListener* newListener, COLORREF colour, int y, int x)
{
    if (newListener == nullptr)
        return;
    listener = newListener;
    openingColor = currentColor = colour;
    // The signature takes y before x, while Move takes x first.
    Move(x, y, PICKER_WIDTH, PICKER_HEIGHT);
    Show();
    // Every pen event comes here while the strip is up, so that a pen-down
    // outside it cancels instead of reaching the controls beneath.
    penInStrip = previewed = false;
    SetCapture();
}

void CColorPickerDlg::ClosePicker(COLORREF colour)
{
    // Capture, flags and visibility are settled before the listener is called, so a handler that
    // looks at the picker finds it already closed.
    ReleaseCapture();
    penInStrip = previewed = false;
    Hide();
    if (listener != nullptr)
        listener->OnColorChosen(colour);
}

bool CColorPickerDlg::CancelPicker()
{
    if (!IsCreated() || !IsVisible())
        return false;
    ClosePicker(openingColor);
    return true;
}

void CColorPickerDlg::OnOK() {}

void CColorPickerDlg::OnCancel()
{
    ClosePicker(openingColor);
    CDialog::OnCancel();
}

bool CColorPickerDlg::PreviewFrom(CPictureControl& picture, Point p)
{
    if (!picture.IsCreated())
        return false;
    // The control's rectangle comes in screen coordinates; after conversion it shrinks by one
    // pixel on each side to leave out the frame.
    Rect inside = ScreenToClient(picture.GetWindowRect());
    inside.Inflate(-1, -1);
    if (!inside.Contains(p))
        return false;
    Point local = picture.ScreenToClient(ClientToScreen(p));
    COLORREF c = picture.GetPicture().GetPixel(local.x, local.y);
    // An invalid pixel leaves currentColor at the last good preview.
    if (c == COLOR_INVALID)
        return false;
    currentColor = c;
    // Callers check listener for null before calling PreviewFrom.
    listener->OnColorPreview(currentColor);
    return true;
}

void CColorPickerDlg::OnPenDown(Point p, unsigned flags)
{
    if (!IsVisible()) {
        CDialog::OnPenDown(p, flags);
        return;
    }
    if (!GetClientRect().Contains(p)) {
        CancelPicker();
        return;
    }
    penInStrip = true;
    if (listener != nullptr) {
        // PreviewFrom stands before || so that it runs even when previewed is already true; the
        // other way round, previews would stop after the first one.
        previewed = PreviewFrom(ramp, p) || previewed;
        previewed = PreviewFrom(spectrum, p) || previewed;
    }
    CDialog::OnPenDown(p, flags);
}

void CColorPickerDlg::OnPenMove(Point p, unsigned flags)
{
    SetCursorShape(CURSOR_CROSS);
    // Moves preview only while the left flag is set; penInStrip is not required, so a drag that
    // began elsewhere still counts.
    if (listener != nullptr && (flags & PEN_FLAG_LEFT) != 0) {
        previewed = PreviewFrom(ramp, p) || previewed;
        previewed = PreviewFrom(spectrum, p) || previewed;
    }
    CDialog::OnPenMove(p, flags);
}

void CColorPickerDlg::OnPenUp(Point p, unsigned flags)
{
    // The end of the tap that opened the strip chooses nothing; a click on
    // the strip, or a drag that went over it, chooses.
    if (IsVisible() && (penInStrip || previewed))
        ClosePicker(currentColor);
    CDialog::OnPenUp(p, flags);
}

namespace {

Point ToParent(CWindow& child, Point p)
{
    CWindow* parent = child.GetParent();
    return parent != nullptr ? parent->ScreenToClient(child.ClientToScreen(p)) : p;
}

} // namespace

void CColorPickerDlg::CStripPicture::OnPenDown(Point p, unsigned flags)
{
    if (CWindow* parent = GetParent())
        parent->OnPenDown(ToParent(*this, p), flags);
}

void CColorPickerDlg::CStripPicture::OnPenMove(Point p, unsigned flags)
{
    if (CWindow* parent = GetParent())
        parent->OnPenMove(ToParent(*this, p), flags);
}

void CColorPickerDlg::CStripPicture::OnPenUp(Point p, unsigned flags)
{
    if (CWindow* parent = GetParent())
        parent->OnPenUp(ToParent(*this, p), flags);
}

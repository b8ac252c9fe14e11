/*
 * Shows the start-up window and hands its closing back to the caller. ShowStartupSplash creates
 * the dialog and pumps it for about 150 ms; the function it returns then keeps the dialog alive.
 * OnInitialise places the picture control, and OnPaint draws the white ground and the version
 * line.
 */
#include "app/SplashDlg.h"

#include <memory>

#include "app/SplashPicture.h"
#include "platform/DeviceContext.h"
#include "platform/PlatformServices.h"
#include "resources/ResourceIds.h"
#include "resources/Version.h"

const char16_t* const kSplashVersionText = u"Version " GRAFIVO_VERSION_NUMBER;

// With the 200 x 244 client and the 200 x 246 picture, x is 0 and y is 122 - 123 + 1 = 0, so the
// picture's last two rows fall below the client area.
Point SplashPictureOrigin(const Rect& client, const Rect& picture)
{
    return Point{client.Width() / 2 - picture.Width() / 2, client.Height() / 2 - picture.Height() / 2 + 1};
}

bool CSplashDlg::ShowSplash(CWindow* owner)
{
    SetInitialClientSize(SPLASH_CLIENT_WIDTH, SPLASH_CLIENT_HEIGHT);
    return CreateTopLevel(owner, 0);
}

bool CSplashDlg::OnInitialise()
{
    CDialog::OnInitialise();
    res::Picture art = MakeSplashPicture();
    // Created at the top-left, then placed by the rule below, as the
    // template's own position is not what the screen shows.
    if (!picture.Create(this, Rect{0, 0, art.width, art.height}, res::IDC_SPLASH_PICTURE))
        return true;
    picture.SetPicture(CPixelImage(art.width, art.height, art.pixels.data()));
    Rect c = GetClientRect();
    Rect p = picture.GetWindowRect();
    Point at = SplashPictureOrigin(c, p);
    picture.Move(at.x, at.y, p.Width(), p.Height());
    return true;
}

void CSplashDlg::OnPaint(CDeviceContext& dc)
{
    Rect client = GetClientRect();
    dc.FillSolidRect(client, RGB(255, 255, 255));
    CFont old = dc.SelectFont(CFont("Arial", 12, 200));
    int oldMode = dc.SetBkMode(BK_TRANSPARENT);
    COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
    Rect r;
    dc.DrawText(kSplashVersionText, r, TEXT_CALC_RECT);
    // The measuring call left the text's height in r; only the sides are widened, so that the text
    // is centred over the whole client width.
    r.left = 0;
    r.right = client.right;
    dc.DrawText(kSplashVersionText, r, TEXT_CENTER);
    dc.SelectFont(old);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColour);
}

std::function<void()> ShowStartupSplash(CWindow& owner)
{
    if (PlatformIsHeadless())
        return {};
    auto splash = std::make_shared<CSplashDlg>();
    if (!splash->ShowSplash(&owner))
        return {};
    // The start-up goes on without a message loop until the splash closes,
    // so let the window appear and paint itself now.
    const uint32_t shown = GetTickCountMs();
    while (GetTickCountMs() - shown < 150) {
        PlatformPollInput();
        splash->UpdateNow();
        splash->Picture().UpdateNow();
        SleepMs(10);
    }
    // The shared pointer captured here keeps the dialog alive until the last copy of the function
    // goes. Callers must test for the empty function returned above, since calling that throws.
    return [splash]() {
        splash->SendClose();
        splash->Destroy();
    };
}

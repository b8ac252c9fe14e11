/*
 * Exchanges pictures between CPixelImage and the Qt clipboard, reporting failure as false.
 */
#include "platform/Clipboard.h"

#include "platform/PlatformInternal.h"

#include <QClipboard>
#include <QGuiApplication>

bool CopyImageToClipboard(const CPixelImage& picture)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || picture.IsEmpty())
        return false;
    clipboard->setImage(picture.Impl()->image);
    return true;
}

bool ClipboardImage(CPixelImage& out)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    const QImage image = clipboard->image();
    if (image.isNull())
        return false;
    // Whatever format the clipboard offers becomes 32-bit RGB, so transparency is lost.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Built at this size to learn whether CPixelImage accepts it: differing dimensions mean
    // refusal, otherwise its image is replaced by the converted one.
    CPixelImage copy(rgb.width(), rgb.height());
    if (copy.Width() != rgb.width() || copy.Height() != rgb.height())
        return false; // beyond the largest picture the platform holds
    copy.Impl()->image = rgb;
    out = copy;
    return true;
}

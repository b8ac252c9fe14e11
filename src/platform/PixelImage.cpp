/*
 * Keeps a picture as a 32-bit QImage and converts between its pixels and COLORREF as they are read
 * and written. Sized construction and Resize both go through MakeImage, which yields either a
 * filled image or, when a side clamps to 0, a null one. A null image reports zero width and
 * height, so the bounds checks reject every coordinate before a row is touched.
 */
#include "platform/PlatformInternal.h"

#include <algorithm>

namespace {
constexpr int kMaxSide = 8192;
int ClampSide(int v) { return std::clamp(v, 0, kMaxSide); }

QImage MakeImage(int width, int height, COLORREF fill)
{
    width = ClampSide(width);
    height = ClampSide(height);
    if (width == 0 || height == 0)
        return QImage();
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(platform::ToImagePixel(fill));
    return img;
}
} // namespace

CPixelImage::CPixelImage() : m_impl(std::make_unique<ImageImpl>()) {}

CPixelImage::CPixelImage(int width, int height, COLORREF fill) : CPixelImage()
{
    m_impl->image = MakeImage(width, height, fill);
}

CPixelImage::CPixelImage(int width, int height, const uint32_t* pixels) : CPixelImage(width, height, RGB(255, 255, 255))
{
    if (!pixels)
        return;
    QImage& img = m_impl->image;
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        // The source index uses the width as passed, not the clamped one: with 10000 colours a row
        // and an image 8192 wide, row 1 still starts at index 10000. The mask drops the top byte
        // of each colour.
        for (int x = 0; x < img.width(); ++x)
            row[x] = platform::ToImagePixel(
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFFu);
    }
}

CPixelImage::CPixelImage(const CPixelImage& other) : CPixelImage() { m_impl->image = other.m_impl->image.copy(); }

CPixelImage& CPixelImage::operator=(const CPixelImage& other)
{
    if (this != &other)
        m_impl->image = other.m_impl->image.copy();
    return *this;
}

CPixelImage::~CPixelImage() = default;

void CPixelImage::Resize(int width, int height, COLORREF fill) { m_impl->image = MakeImage(width, height, fill); }

int CPixelImage::Width() const { return m_impl->image.width(); }
int CPixelImage::Height() const { return m_impl->image.height(); }

COLORREF CPixelImage::GetPixel(int x, int y) const
{
    const QImage& img = m_impl->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return COLOR_INVALID;
    return platform::FromImagePixel(reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x]);
}

void CPixelImage::SetPixel(int x, int y, COLORREF colour)
{
    QImage& img = m_impl->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return;
    reinterpret_cast<uint32_t*>(img.scanLine(y))[x] = platform::ToImagePixel(colour);
}

void CPixelImage::Fill(COLORREF colour)
{
    if (!m_impl->image.isNull())
        m_impl->image.fill(platform::ToImagePixel(colour));
}

bool CPixelImage::Load(const std::string& pathUtf8)
{
    QImage loaded;
    if (!loaded.load(QString::fromStdString(pathUtf8)))
        return false;
    // Both checks run on a local image, so a refusal keeps the old picture. Oversized files are
    // refused, not cut down.
    if (loaded.width() > kMaxSide || loaded.height() > kMaxSide)
        return false;
    // GetPixel and SetPixel treat rows as 32-bit words, so whatever format the file had must
    // become RGB32 here.
    m_impl->image = loaded.convertToFormat(QImage::Format_RGB32);
    return true;
}

bool CPixelImage::Save(const std::string& pathUtf8) const
{
    if (m_impl->image.isNull())
        return false;
    return m_impl->image.save(QString::fromStdString(pathUtf8), "PNG");
}

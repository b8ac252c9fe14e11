// CPixelImage: an owned picture of 24-bit pixels in logical size, for
// bitmaps (tool-bar images, picture controls) and off-screen drawing.
#pragma once

#include "platform/PlatformTypes.h"

#include <cstdint>
#include <memory>

struct ImageImpl;

class CPixelImage {
public:
    CPixelImage();
    CPixelImage(int width, int height, COLORREF fill = RGB(255, 255, 255));
    // From width * height colours, row after row from the top (a picture of
    // the resources). A null pixels pointer gives a white image.
    CPixelImage(int width, int height, const uint32_t* pixels);
    CPixelImage(const CPixelImage& other);
    CPixelImage& operator=(const CPixelImage& other);
    ~CPixelImage();

    // Sizes are clamped to 0 .. 8192; an image of zero size holds nothing.
    void Resize(int width, int height, COLORREF fill = RGB(255, 255, 255));
    int Width() const;
    int Height() const;
    bool IsEmpty() const { return Width() == 0 || Height() == 0; }

    // Pixel access outside the image reads COLOR_INVALID and writes nothing.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF colour);
    void Fill(COLORREF colour);

    // PNG files (UTF-8 path); false on failure, the image unchanged on a failed load.
    bool Load(const std::string& pathUtf8);
    bool Save(const std::string& pathUtf8) const;

    ImageImpl* Impl() const { return m_impl.get(); }

private:
    std::unique_ptr<ImageImpl> m_impl;
};

// CPicture: a picture to be written to a file, drawn through a device
// context in logical pixels like a window. A PNG holds scale device pixels
// per logical pixel (at scale 1 exactly the pixels a window of that size
// shows); SVG and PDF hold the figures as vectors and text as text, at the
// logical size.
#pragma once

#include <memory>
#include <string>

struct PictureImpl;

enum PictureFormat : int { PICTURE_PNG, PICTURE_SVG, PICTURE_PDF };

// The format named by a file name's extension (".png", ".svg", ".pdf", in
// any case); false for any other name.
bool PictureFormatOfPath(const std::string& pathUtf8, PictureFormat* format);

class CPicture {
public:
    // Sizes are clamped to 1 .. 8192 logical pixels and the scale so that a
    // PNG stays within 16384 pixels a side.
    CPicture(PictureFormat format, int width, int height, int scale = 1);
    ~CPicture();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    PictureFormat Format() const;
    int Width() const;  // logical
    int Height() const; // logical
    int Scale() const;  // device pixels per logical pixel of a PNG; 1 otherwise

    // Writes the file (UTF-8 path). Every context on the picture must be
    // gone; the picture takes no drawing afterwards. False on failure.
    bool Save(const std::string& pathUtf8);
    // The file's bytes, as Save would write them.
    std::string Bytes();

    PictureImpl* Impl() const { return m_impl.get(); }

private:
    std::unique_ptr<PictureImpl> m_impl;
};

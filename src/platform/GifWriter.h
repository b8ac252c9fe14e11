// CGifWriter: an animated GIF written frame by frame, looping forever.
#pragma once

#include <cstdint>
#include <string>

class CPixelImage;
struct GifFileType;

class CGifWriter {
public:
    CGifWriter() = default;
    ~CGifWriter(); // an unfinished file is closed as it stands
    CGifWriter(const CGifWriter&) = delete;
    CGifWriter& operator=(const CGifWriter&) = delete;

    // Every frame is width x height and shows for delayCentiseconds
    // (1 .. 65535). False when the file cannot be made or the values are
    // out of range.
    bool Open(const std::string& pathUtf8, int width, int height, int delayCentiseconds);
    // One frame of width * height colours 0x00BBGGRR, row after row from the
    // top. A frame of at most 256 colours keeps them exactly; one of more is
    // reduced to 256 by median cut. The first frame's colours are the file's
    // global table; a later frame with other colours carries its own.
    bool AddFrame(const uint32_t* pixels);
    // The same from a picture of the size given to Open.
    bool AddFrame(const CPixelImage& picture);
    // Writes the trailer; false when anything written failed.
    bool Close();

    int Frames() const { return frames_; }

private:
    bool Fail();

    GifFileType* file_ = nullptr;
    int width_ = 0, height_ = 0, delay_ = 0, frames_ = 0;
    bool failed_ = false;
    uint32_t globalColours_[256] = {};
    int globalCount_ = 0;
};

/*
 * Encodes frames of 0x00BBGGRR pixels into one animated GIF through giflib. Open only creates the
 * file and notes the size and delay; the screen descriptor, global colour table and loop extension
 * wait for the first AddFrame, because the table comes from that frame's colours. Every frame then
 * adds a graphics control block, an image descriptor and its rows. An encoding error inside a
 * frame sets failed_, which turns later frames away and makes Close report false.
 */
#include "platform/GifWriter.h"

#include "platform/PixelImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using MapPtr = std::unique_ptr<ColorMapObject, MapDeleter>;

// A colour table of the given colours (0x00BBGGRR), padded with black to the
// power of two a GIF table must have.
MapPtr MakeMap(const uint32_t* colours, int count)
{
    // Doubles until the table fits: 5 colours give 8 entries, 1 colour still gives 2.
    int size = 2;
    while (size < count)
        size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (int i = 0; i < count; ++i) {
        entries[static_cast<std::size_t>(i)].Red = static_cast<GifByteType>(colours[i] & 0xFF);
        entries[static_cast<std::size_t>(i)].Green = static_cast<GifByteType>((colours[i] >> 8) & 0xFF);
        entries[static_cast<std::size_t>(i)].Blue = static_cast<GifByteType>((colours[i] >> 16) & 0xFF);
    }
    return MapPtr(GifMakeMapObject(size, entries.data()));
}

} // namespace

// Close sets file_ to null, so a finished file is not closed a second time here.
CGifWriter::~CGifWriter()
{
    if (file_ != nullptr) {
        int error = 0;
        EGifCloseFile(file_, &error);
    }
}

// Marks the file as failed until the next Open and returns false, so a caller can do both in one
// statement. A half-written block leaves nothing a later frame could be appended to.
bool CGifWriter::Fail()
{
    failed_ = true;
    return false;
}

bool CGifWriter::Open(const std::string& pathUtf8, int width, int height, int delayCentiseconds)
{
    // GIF stores width, height and delay in 16 bits, hence the limit of 65535. A file still open
    // is refused too, which keeps its handle from being lost.
    if (file_ != nullptr || width < 1 || height < 1 || width > 65535 || height > 65535 || delayCentiseconds < 1 ||
        delayCentiseconds > 65535)
        return false;
    int error = 0;
    // The false lets giflib overwrite a file that already exists.
    file_ = EGifOpenFileName(pathUtf8.c_str(), false, &error);
    if (file_ == nullptr)
        return false;
    // Selects GIF89a, the version that defines the extension blocks used for looping and delays.
    EGifSetGifVersion(file_, true);
    width_ = width;
    height_ = height;
    delay_ = delayCentiseconds;
    frames_ = 0;
    failed_ = false;
    globalCount_ = 0;
    return true;
}

bool CGifWriter::AddFrame(const uint32_t* pixels)
{
    if (file_ == nullptr || failed_ || pixels == nullptr)
        return false;
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);

    // The frame's colours, sorted, so that two frames of the same colours
    // have the same table whatever their order on screen.
    std::vector<uint32_t> colours;
    {
        std::vector<uint32_t> seen(pixels, pixels + count);
        // The top byte is dropped, or pixels differing only there would count as separate colours.
        for (uint32_t& c : seen)
            c &= 0x00FFFFFF;
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        colours.swap(seen);
    }
    std::vector<GifByteType> indices(count);
    if (colours.size() <= 256) {
        // Neighbouring pixels are often equal, so the binary search runs only when the colour
        // changes. The start values are a valid pair: the first sorted colour has index 0.
        uint32_t last = colours.front();
        GifByteType lastIndex = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const uint32_t c = pixels[i] & 0x00FFFFFF;
            if (c != last) {
                last = c;
                lastIndex =
                    static_cast<GifByteType>(std::lower_bound(colours.begin(), colours.end(), c) - colours.begin());
            }
            indices[i] = lastIndex;
        }
    } else {
        std::vector<GifByteType> red(count), green(count), blue(count);
        for (std::size_t i = 0; i < count; ++i) {
            red[i] = static_cast<GifByteType>(pixels[i] & 0xFF);
            green[i] = static_cast<GifByteType>((pixels[i] >> 8) & 0xFF);
            blue[i] = static_cast<GifByteType>((pixels[i] >> 16) & 0xFF);
        }
        // Goes in as the largest table allowed and comes back as the number of entries the
        // quantizer used.
        int size = 256;
        GifColorType table[256] = {};
        if (GifQuantizeBuffer(static_cast<unsigned>(width_), static_cast<unsigned>(height_), &size, red.data(),
                              green.data(), blue.data(), indices.data(), table) != GIF_OK)
            return Fail();
        // The reduced table is packed back into 0x00BBGGRR so that both branches end alike. It
        // must keep the quantizer's order, since indices already refer to it.
        colours.resize(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i)
            colours[static_cast<std::size_t>(i)] = static_cast<uint32_t>(table[i].Red) |
                                                   (static_cast<uint32_t>(table[i].Green) << 8) |
                                                   (static_cast<uint32_t>(table[i].Blue) << 16);
    }
    const int colourCount = static_cast<int>(colours.size());

    // The header blocks must precede all images and appear once. The colours are also kept in
    // globalColours_ for comparison with later frames.
    if (frames_ == 0) {
        std::copy(colours.begin(), colours.end(), globalColours_);
        globalCount_ = colourCount;
        MapPtr global = MakeMap(globalColours_, globalCount_);
        if (!global || EGifPutScreenDesc(file_, width_, height_, 8, 0, global.get()) != GIF_OK)
            return Fail();
        // Loop forever: the application extension every viewer knows.
        static const char kLoopName[] = "NETSCAPE2.0";
        const GifByteType loop[3] = {1, 0, 0}; // sub-block 1, repeat count 0
        if (EGifPutExtensionLeader(file_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            EGifPutExtensionBlock(file_, 11, kLoopName) != GIF_OK || EGifPutExtensionBlock(file_, 3, loop) != GIF_OK ||
            EGifPutExtensionTrailer(file_) != GIF_OK)
            return Fail();
    }

    // A graphics control block applies to the image that follows it, so it is written before each
    // image descriptor. Nothing needs clearing between frames, as each covers the whole screen.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay_;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    const std::size_t blockLength = EGifGCBToExtension(&control, block);
    if (EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(blockLength), block) != GIF_OK)
        return Fail();

    // The counts are compared first, so std::equal reads only filled entries. A first frame always
    // matches; if it had 2 colours and a later one has 3, the later one gets a local table of 4
    // entries.
    const bool sameAsGlobal = colourCount == globalCount_ && std::equal(colours.begin(), colours.end(), globalColours_);
    MapPtr local;
    if (!sameAsGlobal) {
        local = MakeMap(colours.data(), colourCount);
        if (!local)
            return Fail();
    }
    // A null local table makes viewers use the global one.
    if (EGifPutImageDesc(file_, 0, 0, width_, height_, false, local.get()) != GIF_OK)
        return Fail();
    for (int y = 0; y < height_; ++y)
        if (EGifPutLine(file_, indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                        width_) != GIF_OK)
            return Fail();
    // Counted only once all rows are written, so a frame that broke off is not included.
    ++frames_;
    return true;
}

bool CGifWriter::AddFrame(const CPixelImage& picture)
{
    // A picture of the wrong size is turned away without setting failed_, so the file can still
    // take further frames.
    if (picture.Width() != width_ || picture.Height() != height_)
        return false;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    std::size_t i = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            pixels[i++] = picture.GetPixel(x, y);
    return AddFrame(pixels.data());
}

bool CGifWriter::Close()
{
    if (file_ == nullptr)
        return false;
    int error = 0;
    const bool closed = EGifCloseFile(file_, &error) == GIF_OK;
    // Cleared even when closing failed: giflib's handle is finished with, and Open may be called
    // again. A file without a single frame also counts as a failure.
    file_ = nullptr;
    return closed && !failed_ && frames_ > 0;
}

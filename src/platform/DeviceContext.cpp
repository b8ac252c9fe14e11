// Drawing on backing images. At one device pixel per logical pixel figures
// are rasterized here pixel by pixel rather than by QPainter, so that the
// pixel rules are exact: end points of lines left out, right and bottom
// edges left out, and every pixel of a figure touched exactly once (which
// keeps XOR reversible). Only text goes through QPainter, and most of it
// only once per line (see TextLine below). At higher resolutions and in
// vector files the figures go through VectorDrawing.cpp instead, except
// the XOR and NOT ones, which stay exact in blocks of device pixels.
#include "platform/PlatformInternal.h"
#include "platform/VectorDrawing.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

using platform::FromImagePixel;
using platform::ToImagePixel;

bool CBrush::Covers(int x, int y) const
{
    if (IsNull)
        return false;
    if (!Hatched)
        return true;
    const int hx = x & 7;
    const int hy = y & 7;
    switch (Hatch) {
    case HATCH_HORIZONTAL:
        return hy == 4;
    case HATCH_VERTICAL:
        return hx == 4;
    case HATCH_FDIAGONAL:
        return ((hx - hy) & 7) == 0;
    case HATCH_BDIAGONAL:
        return ((hx + hy) & 7) == 7;
    case HATCH_CROSS:
        return hx == 4 || hy == 4;
    case HATCH_DIAGCROSS:
        return ((hx - hy) & 7) == 0 || ((hx + hy) & 7) == 7;
    }
    return false;
}

namespace {

// The clip box, never beyond the image (a handler may have resized the
// window while a context was open).
Rect Clip(const DcImpl& d) { return d.clip.Intersect(Rect{0, 0, d.Logical().cx, d.Logical().cy}); }

// The image's pixels for writing. Taking them through scanLine() costs a
// detach check per pixel, so they are taken once and kept while the image
// keeps its cache key (which changes when the image is replaced, resized or
// written through another QImage accessor) and is not shared (a copy taken
// meanwhile, a screen capture say, keeps the pixels it saw).
bool TakePixels(DcImpl& d)
{
    QImage& img = *d.image;
    d.pixelKey = 0;
    d.pixels = img.bits();
    if (!d.pixels)
        return false;
    d.stride = img.bytesPerLine();
    d.pixelBound = Clip(d);
    d.pixelKey = img.cacheKey();
    return true;
}

inline bool Pixels(DcImpl& d)
{
    if (d.pixelKey != 0 && d.image->cacheKey() == d.pixelKey && d.image->isDetached())
        return true;
    return TakePixels(d);
}

// Plots pixel (x, y) of colour c under a mix mode, inside the clip box.
void Put(DcImpl& d, int x, int y, COLORREF c, int mix)
{
    if (!Pixels(d) || !d.pixelBound.Contains(Point{x, y}))
        return;
    auto apply = [&](uint32_t& p) {
        switch (mix) {
        case MIX_XOR:
            p ^= (ToImagePixel(c) & 0x00FFFFFFu);
            break;
        case MIX_NOT:
            p ^= 0x00FFFFFFu;
            break;
        default:
            p = ToImagePixel(c);
            break;
        }
    };
    if (d.scale == 1) {
        apply(reinterpret_cast<uint32_t*>(d.pixels + y * d.stride)[x]);
    } else {
        // The logical pixel's block of device pixels.
        const int s = d.scale;
        for (int j = 0; j < s; ++j) {
            uint32_t* row = reinterpret_cast<uint32_t*>(d.pixels + (int64_t(y) * s + j) * d.stride) + int64_t(x) * s;
            for (int i = 0; i < s; ++i)
                apply(row[i]);
        }
    }
    d.drewSomething = true;
}

// The pixels of a line from (x0, y0) towards (x1, y1), the end point left
// out, as the usual midpoint stepping gives them (a tie steps the minor
// axis only when the major one runs forward). Pixel i of the major axis is
// computed in closed form, so only the steps whose major coordinate lies in
// bound are visited: a line with far-away ends costs no more than one that
// crosses the image.
template <class F>
void LinePixels(int x0, int y0, int x1, int y1, const Rect& bound, F plot)
{
    using Wide = __int128;
    const int64_t dx = std::abs(static_cast<int64_t>(x1) - x0);
    const int64_t dy = std::abs(static_cast<int64_t>(y1) - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t n = xMajor ? dx : dy; // pixels drawn
    const int64_t m = xMajor ? dy : dx; // minor span
    const int sMajor = xMajor ? sx : sy;
    const int sMinor = xMajor ? sy : sx;
    const int64_t major0 = xMajor ? x0 : y0;
    const int64_t minor0 = xMajor ? y0 : x0;
    const int64_t lo = xMajor ? bound.left : bound.top;
    const int64_t hi = xMajor ? bound.right : bound.bottom; // exclusive
    if (n == 0 || lo >= hi)
        return;
    // Steps i in [first, last) with major0 + sMajor * i in [lo, hi).
    int64_t first;
    int64_t last;
    if (sMajor > 0) {
        first = lo - major0;
        last = hi - major0;
    } else {
        first = major0 - hi + 1;
        last = major0 - lo + 1;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, n);
    if (first >= last)
        return;
    const int64_t tie = sMajor > 0 ? 0 : 1;
    // k(i) = (2 m i + n - tie) / (2 n), divided out once at the first step
    // and then carried as quotient and remainder: since m <= n, each step
    // adds 2 m to the remainder and moves the quotient by at most one.
    const Wide start = Wide(2) * m * first + n - tie;
    const int64_t twoN = 2 * n;
    const int64_t twoM = 2 * m;
    int64_t k = static_cast<int64_t>(start / twoN);
    int64_t rem = static_cast<int64_t>(start % twoN);
    for (int64_t i = first; i < last; ++i) {
        const int64_t major = major0 + sMajor * i;
        const int64_t minor = minor0 + sMinor * k;
        if (minor >= INT32_MIN && minor <= INT32_MAX) {
            if (xMajor)
                plot(static_cast<int>(major), static_cast<int>(minor));
            else
                plot(static_cast<int>(minor), static_cast<int>(major));
        }
        rem += twoM;
        if (rem >= twoN) {
            rem -= twoN;
            ++k;
        }
    }
}

// A set of pixels over a box, so that a figure touches each pixel once.
class PixelMask {
public:
    explicit PixelMask(const Rect& box) : m_box(box)
    {
        if (!m_box.IsEmpty())
            m_bits.assign(static_cast<size_t>(m_box.Width()) * static_cast<size_t>(m_box.Height()), 0);
    }
    void Set(int x, int y, uint8_t v)
    {
        if (!m_box.Contains(Point{x, y}))
            return;
        uint8_t& b = m_bits[Index(x, y)];
        if (v > b)
            b = v;
    }
    uint8_t Get(int x, int y) const { return m_box.Contains(Point{x, y}) ? m_bits[Index(x, y)] : 0; }
    const Rect& Box() const { return m_box; }

private:
    size_t Index(int x, int y) const
    {
        return static_cast<size_t>(y - m_box.top) * static_cast<size_t>(m_box.Width()) +
               static_cast<size_t>(x - m_box.left);
    }
    Rect m_box;
    std::vector<uint8_t> m_bits;
};

// A pen pixel: a square of the pen's width around (x, y) (one pixel for width 1).
template <class F>
void PenSquare(int x, int y, int width, F plot)
{
    if (width <= 1) {
        plot(x, y);
        return;
    }
    const int x0 = x - width / 2;
    const int y0 = y - width / 2;
    for (int j = 0; j < width; ++j)
        for (int i = 0; i < width; ++i)
            plot(x0 + i, y0 + j);
}

// Brush pixel (x, y): the brush colour where its pattern covers the pixel,
// the background colour in the gaps of a hatch when opaque.
void PutBrush(DcImpl& d, const CBrush& brush, int x, int y, int mix)
{
    if (brush.IsNull)
        return;
    if (brush.Covers(x, y))
        Put(d, x, y, brush.Colour, mix);
    else if (brush.Hatched && d.bkMode == BK_OPAQUE)
        Put(d, x, y, d.bkColour, mix);
}

// A closed figure given by an inside test: outline pixels (inside, with a
// pixel outside within the pen's width) take the pen, the rest the brush.
template <class Inside>
void FillFigure(DcImpl& d, const Rect& box, Inside inside)
{
    const Rect area = box.Intersect(Clip(d));
    const bool pen = !d.pen.IsNull;
    const int w = d.pen.Width;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!inside(x, y))
                continue;
            bool edge = false;
            if (pen) {
                for (int k = 1; k <= w && !edge; ++k)
                    edge = !inside(x - k, y) || !inside(x + k, y) || !inside(x, y - k) || !inside(x, y + k);
            }
            if (edge)
                Put(d, x, y, d.pen.Colour, d.mix);
            else
                PutBrush(d, d.brush, x, y, d.mix);
        }
    }
}

// "&&" shows as "&"; a single "&" marks a mnemonic and is dropped.
QString StripPrefix(const QString& line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('&')) {
            if (i + 1 < line.size() && line[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += line[i];
    }
    return out;
}

QStringList SplitLines(const WideText& text, unsigned format)
{
    QString s = platform::ToQString(text);
    // Most texts are one line: nothing to replace or split.
    if (!s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
        return QStringList{s};
    if (format & TEXT_SINGLE_LINE) {
        s.replace(QLatin1String("\r\n"), QLatin1String(" "));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QStringList one;
        one << s;
        return one;
    }
    s.remove(QLatin1Char('\r'));
    QStringList lines = s.split(QLatin1Char('\n'));
    return lines;
}

} // namespace

namespace platform {

QFont ResolveFont(const CFont& font)
{
    using Key = std::tuple<WideText, int, int, bool>;
    static std::map<Key, QFont> cache;
    const Key key{font.Face, font.Height, font.Weight, font.Italic};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;

    QString face = ToQString(font.Face);
    if (face.isEmpty() || face.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        face = QStringLiteral("Liberation Sans");
    QFont f(face);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.Weight <= 0 ? 400 : font.Weight, 100, 900)));
    f.setItalic(font.Italic);
    int h = font.Height;
    if (h == 0)
        h = 13;
    if (h < 0) {
        f.setPixelSize(std::clamp(-h, 1, 1000));
    } else {
        // The height names the cell (ascent plus descent): the largest pixel
        // size whose cell fits.
        int px = std::clamp(h, 1, 1000);
        f.setPixelSize(px);
        while (px > 1 && QFontMetrics(f).height() > h) {
            --px;
            f.setPixelSize(px);
        }
    }
    cache.emplace(key, f);
    return f;
}

} // namespace platform

// ---------------------------------------------------------------------------

CDeviceContext::CDeviceContext() : m_impl(std::make_unique<DcImpl>()) {}

CDeviceContext::CDeviceContext(CWindow& window) : CDeviceContext()
{
    WindowImpl* w = window.Impl();
    if (w && w->Drawn())
        platform::AttachWindow(*m_impl, *w, w->LogicalImageRect());
}

CDeviceContext::CDeviceContext(CPixelImage& image) : CDeviceContext()
{
    if (!image.Impl()->image.isNull()) {
        m_impl->image = &image.Impl()->image;
        m_impl->logical = Size{image.Width(), image.Height()};
        m_impl->clip = Rect{0, 0, image.Width(), image.Height()};
    }
}

CDeviceContext::CDeviceContext(CPicture& picture) : CDeviceContext()
{
    PictureImpl* p = picture.Impl();
    if (p->finished)
        return;
    DcImpl& d = *m_impl;
    d.logical = Size{p->width, p->height};
    d.clip = Rect{0, 0, p->width, p->height};
    d.picture = p;
    d.device = p->Device();
    if (p->format == PICTURE_PNG) {
        d.image = &p->image;
        d.scale = p->scale;
    }
    // A PNG at scale 1 takes the exact pixels a window of its size shows.
    d.vector = d.scale > 1 || !d.image;
}

namespace platform {

void AttachWindow(DcImpl& d, WindowImpl& w, const Rect& clip)
{
    d.image = &w.image;
    d.window = &w;
    d.windowSerial = w.serial;
    d.scale = w.imageScale;
    d.logical = Size{w.image.width() / w.imageScale, w.image.height() / w.imageScale};
    d.clip = clip;
    d.device = &w.image;
    d.vector = w.imageScale > 1;
}

} // namespace platform

CDeviceContext::~CDeviceContext()
{
    if (m_impl->window && !WindowImpl::FromSerial(m_impl->windowSerial)) {
        // The window went while the context was open: its image with it.
        platform::DropPath(*m_impl);
        m_impl->device = nullptr;
    }
    platform::EndPainter(*m_impl);
    if (m_impl->window && m_impl->drewSomething) {
        // The window may have gone while the context was open.
        if (WindowImpl* w = WindowImpl::FromSerial(m_impl->windowSerial)) {
            if (w->paintDepth == 0)
                w->ShowImage();
        }
    }
}

bool CDeviceContext::IsValid() const { return m_impl->image != nullptr || m_impl->device != nullptr; }
Rect CDeviceContext::GetClipBox() const { return m_impl->clip; }
Size CDeviceContext::GetSize() const { return IsValid() ? m_impl->Logical() : Size{}; }
int CDeviceContext::DeviceScale() const { return m_impl->scale; }

namespace {
// The exact code is about to write the image: lines waiting to be stroked
// go first, so the picture keeps the order of the calls.
inline void BeforeExact(DcImpl& d)
{
    if (d.vector)
        platform::FlushPath(d);
}
} // namespace

CPen CDeviceContext::SelectPen(const CPen& pen)
{
    CPen old = m_impl->pen;
    m_impl->pen = pen;
    return old;
}
CBrush CDeviceContext::SelectBrush(const CBrush& brush)
{
    CBrush old = m_impl->brush;
    m_impl->brush = brush;
    return old;
}
CFont CDeviceContext::SelectFont(const CFont& font)
{
    CFont old = m_impl->font;
    m_impl->font = font;
    return old;
}
const CPen& CDeviceContext::GetPen() const { return m_impl->pen; }

COLORREF CDeviceContext::SetTextColor(COLORREF colour) { return std::exchange(m_impl->textColour, colour & 0xFFFFFFu); }
COLORREF CDeviceContext::SetBkColor(COLORREF colour) { return std::exchange(m_impl->bkColour, colour & 0xFFFFFFu); }
int CDeviceContext::SetBkMode(int mode)
{
    if (mode != BK_OPAQUE && mode != BK_TRANSPARENT)
        return m_impl->bkMode;
    return std::exchange(m_impl->bkMode, mode);
}
int CDeviceContext::SetMixMode(int mode)
{
    if (mode != MIX_COPY && mode != MIX_XOR && mode != MIX_NOT)
        return m_impl->mix;
    return std::exchange(m_impl->mix, mode);
}
int CDeviceContext::GetMixMode() const { return m_impl->mix; }

Point CDeviceContext::MoveTo(int x, int y) { return std::exchange(m_impl->position, Point{x, y}); }

Point CDeviceContext::GetCurrentPosition() const { return m_impl->position; }

void CDeviceContext::LineTo(int x, int y)
{
    DcImpl& d = *m_impl;
    const Point from = d.position;
    d.position = Point{x, y};
    if (d.vector && (d.mix == MIX_COPY || !d.image)) {
        vec::LineTo(d, from, d.position);
        return;
    }
    if (!d.image || d.pen.IsNull)
        return;
    BeforeExact(d);
    const int w = d.pen.Width;
    if (d.mix == MIX_COPY && w == 1 && d.scale == 1) {
        // The common pen: the image's rows and the pixel value are looked up
        // once per line rather than once per pixel.
        const Rect clip = Clip(d);
        if (clip.IsEmpty())
            return;
        uchar* const bits = d.image->bits();
        const qsizetype stride = d.image->bytesPerLine();
        const uint32_t value = ToImagePixel(d.pen.Colour);
        // A row or a column (the grid, the axes) is one span: the pixels
        // from the start towards the end, the end left out.
        if (from.y == y || from.x == x) {
            const bool row = from.y == y;
            const int64_t a = row ? from.x : from.y;
            const int64_t b = row ? x : y;
            int64_t lo = a < b ? a : b + 1;
            int64_t hi = a < b ? b : a + 1;
            const int fixed = row ? y : x;
            if (a == b || fixed < (row ? clip.top : clip.left) || fixed >= (row ? clip.bottom : clip.right))
                return;
            lo = std::max<int64_t>(lo, row ? clip.left : clip.top);
            hi = std::min<int64_t>(hi, row ? clip.right : clip.bottom);
            if (lo >= hi)
                return;
            if (row) {
                uint32_t* p = reinterpret_cast<uint32_t*>(bits + fixed * stride);
                std::fill(p + lo, p + hi, value);
            } else {
                for (int64_t py = lo; py < hi; ++py)
                    reinterpret_cast<uint32_t*>(bits + py * stride)[fixed] = value;
            }
            d.drewSomething = true;
            return;
        }
        bool drew = false;
        LinePixels(from.x, from.y, x, y, clip, [&](int px, int py) {
            if (!clip.Contains(Point{px, py}))
                return;
            reinterpret_cast<uint32_t*>(bits + py * stride)[px] = value;
            drew = true;
        });
        if (drew)
            d.drewSomething = true;
        return;
    }
    if (d.mix == MIX_COPY && w > 1 && d.scale == 1 && (from.y == y || from.x == x)) {
        // A wide row or column (the axes): the pen squares of its pixels
        // overlap into one band, and copying needs no touched-once mask.
        if (from.x == x && from.y == y)
            return;
        const bool row = from.y == y;
        const int64_t a = row ? from.x : from.y;
        const int64_t b = row ? x : y;
        const int64_t lo = a < b ? a : b + 1;
        const int64_t hi = a < b ? b : a + 1;
        const int64_t half = w / 2;
        const int64_t fixed = row ? y : x;
        const int64_t alongLo = lo - half, alongHi = hi - half + w - 1;
        const int64_t acrossLo = fixed - half, acrossHi = fixed - half + w;
        const Rect clip = Clip(d);
        const int64_t left = std::max<int64_t>(row ? alongLo : acrossLo, clip.left);
        const int64_t right = std::min<int64_t>(row ? alongHi : acrossHi, clip.right);
        const int64_t top = std::max<int64_t>(row ? acrossLo : alongLo, clip.top);
        const int64_t bottom = std::min<int64_t>(row ? acrossHi : alongHi, clip.bottom);
        if (left >= right || top >= bottom)
            return;
        uchar* const bits = d.image->bits();
        const qsizetype stride = d.image->bytesPerLine();
        const uint32_t value = ToImagePixel(d.pen.Colour);
        for (int64_t py = top; py < bottom; ++py) {
            uint32_t* p = reinterpret_cast<uint32_t*>(bits + py * stride);
            std::fill(p + left, p + right, value);
        }
        d.drewSomething = true;
        return;
    }
    // Wide or XOR lines: collect the pixels first so each is touched once.
    auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    const Rect box =
        Rect{clampInt(int64_t(std::min(from.x, x)) - w), clampInt(int64_t(std::min(from.y, y)) - w),
             clampInt(int64_t(std::max(from.x, x)) + w + 1), clampInt(int64_t(std::max(from.y, y)) + w + 1)}
            .Intersect(Clip(d));
    if (box.IsEmpty())
        return;
    Rect reach = box;
    reach.Inflate(w, w);
    PixelMask mask(box);
    LinePixels(from.x, from.y, x, y, reach,
               [&](int px, int py) { PenSquare(px, py, w, [&](int qx, int qy) { mask.Set(qx, qy, 1); }); });
    for (int py = box.top; py < box.bottom; ++py)
        for (int px = box.left; px < box.right; ++px)
            if (mask.Get(px, py))
                Put(d, px, py, d.pen.Colour, d.mix);
}

void CDeviceContext::Ellipse(int left, int top, int right, int bottom)
{
    DcImpl& d = *m_impl;
    if (!d.image && !d.vector)
        return;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (d.vector && (d.mix == MIX_COPY || !d.image)) {
        if (int64_t(right) - left >= 1 && int64_t(bottom) - top >= 1)
            vec::Figure(d, vec::FIGURE_ELLIPSE, Rect{left, top, right, bottom});
        return;
    }
    if (int64_t(right) - left < 1 || int64_t(bottom) - top < 1)
        return;
    BeforeExact(d);
    const double a = (static_cast<double>(right) - left) / 2.0;
    const double b = (static_cast<double>(bottom) - top) / 2.0;
    const double cx = left + a;
    const double cy = top + b;
    auto inside = [&](int x, int y) {
        const double u = (x + 0.5 - cx) / a;
        const double v = (y + 0.5 - cy) / b;
        return u * u + v * v <= 1.0;
    };
    FillFigure(d, Rect{left, top, right, bottom}, inside);
}

void CDeviceContext::Rectangle(int left, int top, int right, int bottom)
{
    DcImpl& d = *m_impl;
    if (!d.image && !d.vector)
        return;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const Rect r{left, top, right, bottom};
    if (d.vector && (d.mix == MIX_COPY || !d.image)) {
        if (!r.IsEmpty())
            vec::Figure(d, vec::FIGURE_RECTANGLE, r);
        return;
    }
    BeforeExact(d);
    FillFigure(d, r, [&](int x, int y) { return r.Contains(Point{x, y}); });
}

void CDeviceContext::Polygon(const Point* points, int count)
{
    DcImpl& d = *m_impl;
    if (!points || count < 2)
        return;
    if (d.vector && (d.mix == MIX_COPY || !d.image)) {
        vec::Polygon(d, points, count);
        return;
    }
    if (!d.image)
        return;
    BeforeExact(d);
    int minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    const int w = d.pen.Width;
    auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    Rect box{clampInt(int64_t(minX) - w), clampInt(int64_t(minY) - w), clampInt(int64_t(maxX) + w + 1),
             clampInt(int64_t(maxY) + w + 1)};
    box = box.Intersect(Clip(d));
    if (box.IsEmpty())
        return;
    PixelMask mask(box); // 1: inside, 2: outline

    // Inside: pixel centres, alternate rule.
    std::vector<double> xs;
    for (int y = box.top; y < box.bottom; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const Point& p = points[i];
            const Point& q = points[(i + 1) % count];
            if ((p.y <= yc && yc < q.y) || (q.y <= yc && yc < p.y))
                xs.push_back(p.x + (yc - p.y) * (static_cast<double>(q.x) - p.x) / (static_cast<double>(q.y) - p.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            const int x0 = static_cast<int>(std::ceil(xs[k] - 0.5));
            const int x1 = static_cast<int>(std::ceil(xs[k + 1] - 0.5));
            for (int x = std::max(x0, box.left); x < std::min(x1, box.right); ++x)
                mask.Set(x, y, 1);
        }
    }
    if (!d.pen.IsNull) {
        for (int i = 0; i < count; ++i) {
            const Point& p = points[i];
            const Point& q = points[(i + 1) % count];
            Rect reach = box;
            reach.Inflate(w, w);
            LinePixels(p.x, p.y, q.x, q.y, reach,
                       [&](int px, int py) { PenSquare(px, py, w, [&](int qx, int qy) { mask.Set(qx, qy, 2); }); });
        }
    }
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const uint8_t m = mask.Get(x, y);
            if (m == 2)
                Put(d, x, y, d.pen.Colour, d.mix);
            else if (m == 1)
                PutBrush(d, d.brush, x, y, d.mix);
        }
    }
}

void CDeviceContext::SetPixel(int x, int y, COLORREF colour)
{
    if (m_impl->vector) {
        const ColouredPixel one{x, y, colour};
        vec::SetPixels(*m_impl, &one, 1);
    } else if (m_impl->image) {
        Put(*m_impl, x, y, colour, MIX_COPY);
    }
}

void CDeviceContext::SetPixels(const ColouredPixel* pixels, int count)
{
    DcImpl& d = *m_impl;
    if (d.vector && pixels && count > 0) {
        vec::SetPixels(d, pixels, count);
        return;
    }
    if (!d.image || !pixels || count <= 0 || !Pixels(d))
        return;
    const Rect bound = d.pixelBound;
    uchar* const bits = d.pixels;
    const qsizetype stride = d.stride;
    bool drew = false;
    // One unsigned comparison per axis: a coordinate left of the bound wraps
    // to a large number.
    const unsigned width = static_cast<unsigned>(bound.right - bound.left);
    const unsigned height = static_cast<unsigned>(bound.bottom - bound.top);
    for (const ColouredPixel* p = pixels; p != pixels + count; ++p) {
        const unsigned x = static_cast<unsigned>(p->x) - static_cast<unsigned>(bound.left);
        const unsigned y = static_cast<unsigned>(p->y) - static_cast<unsigned>(bound.top);
        if (x >= width || y >= height)
            continue;
        reinterpret_cast<uint32_t*>(bits + int64_t(p->y) * stride)[p->x] = ToImagePixel(p->colour);
        drew = true;
    }
    if (drew)
        d.drewSomething = true;
}

COLORREF CDeviceContext::GetPixel(int x, int y) const
{
    DcImpl& d = *m_impl;
    const QImage* img = d.image;
    if (!img || x < 0 || y < 0 || x >= d.Logical().cx || y >= d.Logical().cy)
        return COLOR_INVALID;
    BeforeExact(d);
    // A logical pixel of a finer image reads as its block's first pixel.
    return FromImagePixel(reinterpret_cast<const uint32_t*>(img->constScanLine(y * d.scale))[x * d.scale]);
}

void CDeviceContext::FillRect(const Rect& rect, const CBrush& brush)
{
    DcImpl& d = *m_impl;
    if (d.vector) {
        vec::FillRect(d, rect, brush);
        return;
    }
    if (!d.image)
        return;
    const Rect area = rect.Intersect(Clip(d));
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            PutBrush(d, brush, x, y, MIX_COPY);
}

void CDeviceContext::FillSolidRect(const Rect& rect, COLORREF colour)
{
    DcImpl& d = *m_impl;
    if (d.vector) {
        vec::FillRect(d, rect, CBrush(colour));
        return;
    }
    if (!d.image)
        return;
    const Rect area = rect.Intersect(Clip(d));
    const uint32_t p = ToImagePixel(colour);
    for (int y = area.top; y < area.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(d.image->scanLine(y));
        std::fill(row + area.left, row + area.right, p);
    }
    if (!area.IsEmpty())
        d.drewSomething = true;
}

void CDeviceContext::FillRows(const Rect& rect, const COLORREF* row)
{
    DcImpl& d = *m_impl;
    if (d.vector && row) {
        vec::FillRows(d, rect, row);
        return;
    }
    if (!d.image || !row)
        return;
    const Rect area = rect.Intersect(Clip(d));
    if (area.IsEmpty())
        return;
    std::vector<uint32_t> pixels(static_cast<size_t>(area.Width()));
    for (int x = area.left; x < area.right; ++x)
        pixels[static_cast<size_t>(x - area.left)] = ToImagePixel(row[int64_t(x) - rect.left]);
    uchar* const bits = d.image->bits();
    const qsizetype stride = d.image->bytesPerLine();
    for (int y = area.top; y < area.bottom; ++y)
        std::copy(pixels.begin(), pixels.end(), reinterpret_cast<uint32_t*>(bits + y * stride) + area.left);
    d.drewSomething = true;
}

void CDeviceContext::Draw3dRect(const Rect& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.IsEmpty())
        return;
    FillSolidRect(Rect{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSolidRect(Rect{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSolidRect(Rect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    FillSolidRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

void CDeviceContext::DrawDragRect(const Rect& rect, Size border, const Rect* last, Size lastBorder)
{
    DcImpl& d = *m_impl;
    if (!d.image)
        return;
    BeforeExact(d);
    auto invertOutline = [&](Rect r, Size b) {
        if (r.right < r.left)
            std::swap(r.left, r.right);
        if (r.bottom < r.top)
            std::swap(r.top, r.bottom);
        if (r.IsEmpty())
            return;
        const Rect inner{r.left + b.cx, r.top + b.cy, r.right - b.cx, r.bottom - b.cy};
        const Rect area = r.Intersect(Clip(d));
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (inner.IsEmpty() || !inner.Contains(Point{x, y}))
                    Put(d, x, y, 0, MIX_NOT);
    };
    if (last)
        invertOutline(*last, lastBorder);
    invertOutline(rect, border);
}

namespace {

// Text is drawn without antialiasing, so the painter sets each pixel of a
// line's glyphs to the text colour or leaves it alone, and the set pixels
// depend only on the font and the characters, shifted with the line's
// integer origin. A line is therefore rasterized once, kept as the runs of
// pixels it sets, and copied in the text colour afterwards: a QPainter per
// call costs far more than the few dozen runs of an axis label.
struct TextRun {
    int dy;     // row below the top of the line
    int x0, x1; // columns right of the line's start, x1 left out
};

struct TextLine {
    int advance = 0;
    enum State : uint8_t { UNRASTERIZED, RUNS, DIRECT } state = UNRASTERIZED;
    std::vector<TextRun> runs;
};

struct QStringHash {
    size_t operator()(const QString& s) const noexcept { return qHash(s); }
};

struct TextFace {
    QFont font;
    int height = 0;
    int ascent = 0;
    // Node-based, so that the lines of one call stay put while more are added.
    std::unordered_map<QString, TextLine, QStringHash> lines;
};

// Labels change with every pan and zoom: past this many lines a face starts
// afresh rather than growing without end.
constexpr size_t kTextLinesPerFace = 1024;
// Longer lines and taller fonts are drawn directly (their picture would be
// large and they are seldom drawn twice).
constexpr int kTextRunsMaxWidth = 4096;
constexpr int kTextRunsMaxHeight = 256;

bool textRunsEnabled = true;
long textLinesFromRuns = 0;

TextFace& FaceOf(const CFont& font)
{
    using Key = std::tuple<WideText, int, int, bool>;
    static std::map<Key, TextFace> faces;
    const Key key{font.Face, font.Height, font.Weight, font.Italic};
    auto it = faces.find(key);
    if (it != faces.end())
        return it->second;
    TextFace face;
    face.font = platform::ResolveFont(font);
    const QFontMetrics fm(face.font);
    face.height = fm.height();
    face.ascent = fm.ascent();
    return faces.emplace(key, std::move(face)).first->second;
}

void SetUpTextPainter(QPainter& painter, const QFont& font, COLORREF colour)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(platform::ToQColor(colour));
}

TextLine& LineOf(TextFace& face, const QString& text)
{
    auto it = face.lines.find(text);
    if (it != face.lines.end())
        return it->second;
    TextLine line;
    line.advance = QFontMetrics(face.font).horizontalAdvance(text);
    return face.lines.emplace(text, std::move(line)).first->second;
}

// Draws the line white on black with a margin all round, then keeps the
// white runs. Anything else than pure black and white (some font drawn
// with grey levels after all), or a pixel on the margin's outer edge (a
// glyph reaching further than the margin), leaves the line to the painter.
void Rasterize(const TextFace& face, const QString& text, TextLine& line)
{
    line.state = TextLine::DIRECT;
    const int margin = face.height + 4;
    if (line.advance < 0 || line.advance > kTextRunsMaxWidth || face.height > kTextRunsMaxHeight)
        return;
    const int width = line.advance + 2 * margin;
    const int height = face.height + 2 * margin;
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 0));
    {
        QPainter painter(&picture);
        SetUpTextPainter(painter, face.font, RGB(255, 255, 255));
        painter.drawText(margin, margin + face.ascent, text);
    }
    std::vector<TextRun> runs;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        int x = 0;
        while (x < width) {
            const uint32_t p = row[x] & 0x00FFFFFFu;
            if (p == 0) {
                ++x;
                continue;
            }
            if (p != 0x00FFFFFFu)
                return;
            const int start = x;
            while (x < width && (row[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                ++x;
            if (y == 0 || y == height - 1 || start == 0 || x == width)
                return;
            runs.push_back(TextRun{y - margin, start - margin, x - margin});
        }
    }
    line.runs = std::move(runs);
    line.state = TextLine::RUNS;
}

// Fills columns [x0, x1) of row y, inside the clip box, with one pixel value.
void FillSpan(uchar* bits, qsizetype stride, const Rect& clip, int64_t y, int64_t x0, int64_t x1, uint32_t value)
{
    if (y < clip.top || y >= clip.bottom)
        return;
    x0 = std::max<int64_t>(x0, clip.left);
    x1 = std::min<int64_t>(x1, clip.right);
    if (x0 >= x1)
        return;
    uint32_t* row = reinterpret_cast<uint32_t*>(bits + y * stride);
    std::fill(row + x0, row + x1, value);
}

} // namespace

namespace platform {

void SetTextRunsEnabled(bool enabled) { textRunsEnabled = enabled; }
long TextLinesFromRuns() { return textLinesFromRuns; }

} // namespace platform

int CDeviceContext::GetLineHeight() const { return FaceOf(m_impl->font).height; }

int CDeviceContext::DrawText(const WideText& text, Rect& rect, unsigned format)
{
    DcImpl& d = *m_impl;
    TextFace& face = FaceOf(d.font);
    QStringList lines = SplitLines(text, format);
    if (!(format & TEXT_NO_PREFIX))
        for (QString& l : lines)
            l = StripPrefix(l);
    const int lineHeight = face.height;
    const int height = lineHeight * static_cast<int>(lines.size());
    if (face.lines.size() + static_cast<size_t>(lines.size()) > kTextLinesPerFace)
        face.lines.clear();
    std::vector<TextLine*> entries;
    entries.reserve(static_cast<size_t>(lines.size()));
    for (const QString& l : lines)
        entries.push_back(&LineOf(face, l));
    if (format & TEXT_CALC_RECT) {
        int widest = 0;
        for (const TextLine* e : entries)
            widest = std::max(widest, e->advance);
        rect.right = rect.left + widest;
        rect.bottom = rect.top + height;
        return height;
    }
    if (d.vector) {
        std::vector<int> advances;
        advances.reserve(entries.size());
        for (const TextLine* e : entries)
            advances.push_back(e->advance);
        vec::DrawTextLines(d, face.font, face.ascent, lineHeight, lines, advances, rect, format);
        return height;
    }
    if (!d.image)
        return height;
    Rect clip = Clip(d);
    if (!(format & TEXT_NO_CLIP))
        clip = clip.Intersect(rect);
    if (clip.IsEmpty())
        return height;

    auto lineLeft = [&](int w) {
        if (format & TEXT_CENTER)
            return rect.left + (rect.Width() - w) / 2;
        if (format & TEXT_RIGHT)
            return rect.right - w;
        return rect.left;
    };
    bool runs = textRunsEnabled && d.image->format() == QImage::Format_RGB32 && d.image->devicePixelRatio() == 1.0;
    BeforeExact(d);
    for (size_t i = 0; runs && i < entries.size(); ++i) {
        if (entries[i]->state == TextLine::UNRASTERIZED)
            Rasterize(face, lines[static_cast<qsizetype>(i)], *entries[i]);
        runs = entries[i]->state == TextLine::RUNS;
    }
    if (runs) {
        const uint32_t ink = ToImagePixel(d.textColour);
        const uint32_t paper = ToImagePixel(d.bkColour);
        uchar* const bits = d.image->bits();
        const qsizetype stride = d.image->bytesPerLine();
        int64_t y = rect.top;
        for (const TextLine* e : entries) {
            const int64_t x = lineLeft(e->advance);
            if (d.bkMode == BK_OPAQUE)
                for (int64_t row = y; row < y + lineHeight; ++row)
                    FillSpan(bits, stride, clip, row, x, x + e->advance, paper);
            for (const TextRun& r : e->runs)
                FillSpan(bits, stride, clip, y + r.dy, x + r.x0, x + r.x1, ink);
            ++textLinesFromRuns;
            y += lineHeight;
        }
        d.drewSomething = true;
        return height;
    }

    QPainter painter(d.image);
    SetUpTextPainter(painter, face.font, d.textColour);
    painter.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()));
    int y = rect.top;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int w = entries[i]->advance;
        const int x = lineLeft(w);
        if (d.bkMode == BK_OPAQUE)
            painter.fillRect(QRect(x, y, w, lineHeight), platform::ToQColor(d.bkColour));
        painter.drawText(x, y + face.ascent, lines[static_cast<qsizetype>(i)]);
        y += lineHeight;
    }
    d.drewSomething = true;
    return height;
}

void CDeviceContext::DrawWindowImage(const CWindow& window, const Rect& dest)
{
    DcImpl& d = *m_impl;
    const WindowImpl* w = window.Impl();
    if (!w || !w->Drawn() || dest.IsEmpty() || (!d.image && !d.vector))
        return;
    if (d.vector) {
        vec::DrawImage(d, w->image, dest);
        return;
    }
    // One device pixel per logical pixel: the window's pixels as they are
    // (every device pixel the first of its block when the window is finer).
    const Rect area = dest.Intersect(Clip(d));
    const int ws = w->imageScale;
    const Size src{w->image.width() / ws, w->image.height() / ws};
    for (int y = area.top; y < area.bottom; ++y) {
        const int64_t sy = int64_t(y - dest.top) * src.cy / dest.Height();
        const auto* in = reinterpret_cast<const uint32_t*>(w->image.constScanLine(static_cast<int>(sy * ws)));
        auto* out = reinterpret_cast<uint32_t*>(d.image->scanLine(y));
        for (int x = area.left; x < area.right; ++x)
            out[x] = in[int64_t(x - dest.left) * src.cx / dest.Width() * ws];
    }
    d.drewSomething = true;
}

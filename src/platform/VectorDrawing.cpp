// Vector mode of the device context: figures in logical coordinates through
// a painter whose transform takes them to the target's own resolution (an
// image at several device pixels per logical pixel, an SVG, a PDF), with
// antialiasing. A pixel (x, y) covers the square [x, x + 1) × [y, y + 1), so
// a pen of odd width runs through pixel centres and one of even width along
// pixel edges, where the exact rules put its square of pixels.
#include "platform/Picture.h"
#include "platform/PlatformInternal.h"
#include "platform/VectorDrawing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>

struct DcImpl::PendingPath {
    QPainterPath path;
    CPen pen;
    QPointF end;
    bool active = false;
    int segments = 0;
};

DcImpl::DcImpl() : path(std::make_unique<PendingPath>()) {}

DcImpl::~DcImpl() { platform::EndPainter(*this); }

namespace {

// The context holding a painter on each device: a device takes one
// painter at a time.
std::map<QPaintDevice*, DcImpl*>& Holders()
{
    static std::map<QPaintDevice*, DcImpl*> holders;
    return holders;
}

// Where the pen of width w runs for pixel coordinate v.
double PenCentre(int v, int w) { return v + ((w & 1) ? 0.5 : 0.0); }

QPen QtPen(const CPen& pen)
{
    return QPen(platform::ToQColor(pen.Colour), pen.Width, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
}

// A hatch as an 8 × 8 tile from the client origin: the brush colour where
// the hatch covers, the background colour in the gaps when opaque.
QBrush QtBrush(const CBrush& brush, const DcImpl& d)
{
    if (brush.IsNull)
        return Qt::NoBrush;
    if (!brush.Hatched)
        return QBrush(platform::ToQColor(brush.Colour));
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            if (brush.Covers(x, y))
                tile.setPixelColor(x, y, platform::ToQColor(brush.Colour));
            else if (d.bkMode == BK_OPAQUE)
                tile.setPixelColor(x, y, platform::ToQColor(d.bkColour));
        }
    return QBrush(tile);
}

// The painter of a context on an image needs its lines stroked before the
// exact code writes the image's pixels.
void Begin(DcImpl& d)
{
    if (d.painter)
        return;
    if (d.picture) {
        d.painter = d.picture->Painter();
        if (!d.painter)
            return;
        d.painter->save();
    } else {
        platform::ReleasePainterOn(d.device);
        d.ownPainter = std::make_unique<QPainter>(d.device);
        d.painter = d.ownPainter.get();
        Holders()[d.device] = &d;
    }
    QPainter& p = *d.painter;
    const Size logical = d.Logical();
    const double sx = logical.cx > 0 ? static_cast<double>(d.device->width()) / logical.cx : 1.0;
    const double sy = logical.cy > 0 ? static_cast<double>(d.device->height()) / logical.cy : 1.0;
    p.setTransform(QTransform::fromScale(sx, sy));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const Rect c = d.clip.Intersect(Rect{0, 0, d.Logical().cx, d.Logical().cy});
    p.setClipRect(QRectF(c.left, c.top, c.Width(), c.Height()));
}

} // namespace

namespace platform {

QPainter& PainterOf(DcImpl& d)
{
    Begin(d);
    return *d.painter;
}

void FlushPath(DcImpl& d)
{
    DcImpl::PendingPath& pp = *d.path;
    if (!pp.active)
        return;
    pp.active = false;
    pp.segments = 0;
    if (d.painter || d.device) {
        QPainter& p = platform::PainterOf(d);
        p.strokePath(pp.path, QtPen(pp.pen));
    }
    pp.path = QPainterPath();
}

void DropPath(DcImpl& d)
{
    d.path->active = false;
    d.path->segments = 0;
    d.path->path = QPainterPath();
}

void EndPainter(DcImpl& d)
{
    if (d.path->active && (d.painter || d.device))
        FlushPath(d);
    if (!d.painter)
        return;
    if (d.picture) {
        d.painter->restore();
    } else {
        d.ownPainter->end();
        d.ownPainter.reset();
        auto it = Holders().find(d.device);
        if (it != Holders().end() && it->second == &d)
            Holders().erase(it);
    }
    d.painter = nullptr;
}

void ReleasePainterOn(QPaintDevice* device)
{
    auto it = Holders().find(device);
    if (it != Holders().end())
        EndPainter(*it->second);
}

} // namespace platform

namespace vec {

void LineTo(DcImpl& d, Point from, Point to)
{
    if (d.pen.IsNull)
        return;
    DcImpl::PendingPath& pp = *d.path;
    if (pp.active && (pp.pen.Width != d.pen.Width || pp.pen.Colour != d.pen.Colour))
        platform::FlushPath(d);
    // A long curve is stroked in pieces: the stroker's cost grows faster
    // than the path.
    if (pp.active && pp.segments >= 1024)
        platform::FlushPath(d);
    const int w = d.pen.Width;
    const QPointF a(PenCentre(from.x, w), PenCentre(from.y, w));
    const QPointF b(PenCentre(to.x, w), PenCentre(to.y, w));
    if (!pp.active) {
        pp.active = true;
        pp.pen = d.pen;
        pp.path.moveTo(a);
    } else if (pp.end != a) {
        pp.path.moveTo(a);
    }
    pp.path.lineTo(b);
    pp.end = b;
    ++pp.segments;
    d.drewSomething = true;
}

void Figure(DcImpl& d, FigureKind kind, const Rect& r)
{
    QPainter& p = platform::PainterOf(d);
    platform::FlushPath(d);
    const QRectF box(r.left, r.top, r.Width(), r.Height());
    p.setPen(Qt::NoPen);
    p.setBrush(QtBrush(d.brush, d));
    if (!d.brush.IsNull) {
        if (kind == FIGURE_ELLIPSE)
            p.drawEllipse(box);
        else
            p.drawRect(box);
    }
    if (!d.pen.IsNull) {
        const double inset = d.pen.Width / 2.0;
        const QRectF line = box.adjusted(inset, inset, -inset, -inset);
        p.setPen(QtPen(d.pen));
        p.setBrush(Qt::NoBrush);
        if (line.width() > 0 && line.height() > 0) {
            if (kind == FIGURE_ELLIPSE)
                p.drawEllipse(line);
            else
                p.drawRect(line);
        }
    }
    d.drewSomething = true;
}

void Polygon(DcImpl& d, const Point* points, int count)
{
    QPainter& p = platform::PainterOf(d);
    platform::FlushPath(d);
    QPolygonF inside, outline;
    const int w = d.pen.Width;
    for (int i = 0; i < count; ++i) {
        inside << QPointF(points[i].x + 0.5, points[i].y + 0.5);
        outline << QPointF(PenCentre(points[i].x, w), PenCentre(points[i].y, w));
    }
    if (!d.brush.IsNull) {
        p.setPen(Qt::NoPen);
        p.setBrush(QtBrush(d.brush, d));
        p.drawPolygon(inside, Qt::OddEvenFill);
    }
    if (!d.pen.IsNull) {
        p.setPen(QtPen(d.pen));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(outline, Qt::OddEvenFill);
    }
    d.drewSomething = true;
}

void FillRect(DcImpl& d, const Rect& rect, const CBrush& brush)
{
    if (brush.IsNull || rect.IsEmpty())
        return;
    QPainter& p = platform::PainterOf(d);
    platform::FlushPath(d);
    p.fillRect(QRectF(rect.left, rect.top, rect.Width(), rect.Height()), QtBrush(brush, d));
    d.drewSomething = true;
}

void FillRows(DcImpl& d, const Rect& rect, const COLORREF* row)
{
    if (rect.IsEmpty())
        return;
    QPainter& p = platform::PainterOf(d);
    platform::FlushPath(d);
    // Runs of one colour, each a rectangle the height of rect.
    int start = 0;
    const int width = rect.Width();
    for (int x = 1; x <= width; ++x) {
        if (x < width && row[x] == row[start])
            continue;
        p.fillRect(QRectF(rect.left + start, rect.top, x - start, rect.Height()), platform::ToQColor(row[start]));
        start = x;
    }
    d.drewSomething = true;
}

void SetPixels(DcImpl& d, const ColouredPixel* pixels, int count)
{
    const Rect bound = d.clip.Intersect(Rect{0, 0, d.Logical().cx, d.Logical().cy});
    if (d.image) {
        // Each logical pixel is a block of device pixels, written directly:
        // a fractal's cells cost the same at every scale but the block size.
        platform::FlushPath(d);
        const int s = d.scale;
        uchar* bits = d.image->bits();
        const qsizetype stride = d.image->bytesPerLine();
        bool drew = false;
        for (int i = 0; i < count; ++i) {
            const ColouredPixel& px = pixels[i];
            if (!bound.Contains(Point{px.x, px.y}))
                continue;
            const uint32_t v = platform::ToImagePixel(px.colour);
            for (int j = 0; j < s; ++j) {
                auto* line = reinterpret_cast<uint32_t*>(bits + (int64_t(px.y) * s + j) * stride) + int64_t(px.x) * s;
                std::fill(line, line + s, v);
            }
            drew = true;
        }
        d.drewSomething = d.drewSomething || drew;
        return;
    }
    QPainter& p = platform::PainterOf(d);
    platform::FlushPath(d);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < count; ++i)
        if (bound.Contains(Point{pixels[i].x, pixels[i].y}))
            p.fillRect(QRectF(pixels[i].x, pixels[i].y, 1, 1), platform::ToQColor(pixels[i].colour));
    p.restore();
    d.drewSomething = true;
}

void DrawTextLines(DcImpl& d, const QFont& font, int ascent, int lineHeight, const QStringList& lines,
                   const std::vector<int>& advances, const Rect& rect, unsigned format)
{
    QPainter& p = platform::PainterOf(d);
    platform::FlushPath(d);
    p.save();
    if (!(format & TEXT_NO_CLIP))
        p.setClipRect(QRectF(rect.left, rect.top, rect.Width(), rect.Height()), Qt::IntersectClip);
    QFont smooth = font;
    smooth.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(smooth);
    p.setPen(platform::ToQColor(d.textColour));
    int y = rect.top;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int w = advances[static_cast<size_t>(i)];
        int x = rect.left;
        if (format & TEXT_CENTER)
            x = rect.left + (rect.Width() - w) / 2;
        else if (format & TEXT_RIGHT)
            x = rect.right - w;
        if (d.bkMode == BK_OPAQUE)
            p.fillRect(QRectF(x, y, w, lineHeight), platform::ToQColor(d.bkColour));
        p.drawText(QPointF(x, y + ascent), lines[i]);
        y += lineHeight;
    }
    p.restore();
    d.drewSomething = true;
}

void DrawImage(DcImpl& d, const QImage& image, const Rect& dest)
{
    QPainter& p = platform::PainterOf(d);
    platform::FlushPath(d);
    p.drawImage(QRectF(dest.left, dest.top, dest.Width(), dest.Height()), image);
    d.drewSomething = true;
}

} // namespace vec

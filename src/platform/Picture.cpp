/*
 * Collects the drawing for one picture and turns it into the bytes of a PNG, SVG or PDF file. The
 * constructor prepares one paint device for the format, Painter begins a single painter on it when
 * first asked, and Finish ends that painter and sets a flag after which Painter gives null. Bytes
 * and Save go through Finish, so drawing must come before them. PNG data is encoded from the image
 * on request, while the vector formats collect in a byte array.
 */
#include "platform/Picture.h"

#include "platform/PlatformInternal.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>

namespace {
constexpr int kMaxSide = 8192;
constexpr int kMaxDeviceSide = 16384;
} // namespace

PictureImpl::PictureImpl(PictureFormat f, int w, int h, int s) : format(f)
{
    width = std::clamp(w, 1, kMaxSide);
    height = std::clamp(h, 1, kMaxSide);
    // The longer side limits the scale: at 8192 x 100 with a requested scale of 4, 16384 / 8192
    // allows 2, so the image becomes 16384 x 200.
    scale = f == PICTURE_PNG ? std::clamp(s, 1, std::max(1, kMaxDeviceSide / std::max(width, height))) : 1;
    buffer.setBuffer(&bytes);
    switch (format) {
    case PICTURE_PNG:
        image = QImage(width * scale, height * scale, QImage::Format_RGB32);
        image.fill(platform::ToImagePixel(RGB(255, 255, 255)));
        break;
    case PICTURE_SVG:
        svg = std::make_unique<QSvgGenerator>();
        svg->setOutputDevice(&buffer);
        svg->setSize(QSize(width, height));
        svg->setViewBox(QRect(0, 0, width, height));
        svg->setTitle(QStringLiteral("Grafivo"));
        break;
    case PICTURE_PDF:
        buffer.open(QIODevice::WriteOnly);
        pdf = std::make_unique<QPdfWriter>(&buffer);
        pdf->setCreator(QStringLiteral("Grafivo"));
        // At 72 dots per inch one painter unit is one point, so a page of width x height points
        // needs no further scaling.
        pdf->setResolution(72);
        pdf->setPageLayout(
            QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        break;
    }
}

PictureImpl::~PictureImpl() = default;

QPaintDevice* PictureImpl::Device()
{
    if (svg)
        return svg.get();
    if (pdf)
        return pdf.get();
    return &image;
}

QPainter* PictureImpl::Painter()
{
    if (finished)
        return nullptr;
    if (!painter) {
        painter = std::make_unique<QPainter>();
        // A failed begin also sets finished, so later calls return null instead of trying again.
        if (!painter->begin(Device())) {
            painter.reset();
            finished = true;
            return nullptr;
        }
        if (format != PICTURE_PNG) // a vector page starts white, as the picture's image does
            painter->fillRect(QRectF(0, 0, width, height), Qt::white);
    }
    return painter.get();
}

void PictureImpl::Finish()
{
    if (finished)
        return;
    if (format != PICTURE_PNG)
        Painter(); // an empty picture is still a whole file
    if (painter) {
        painter->end();
        painter.reset();
    }
    finished = true;
}

bool PictureFormatOfPath(const std::string& path, PictureFormat* format)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: in a.b/pic the dot is at 1 and the slash
    // at 3, so the name has no extension. *format keeps its value on false.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "png")
        *format = PICTURE_PNG;
    else if (ext == "svg")
        *format = PICTURE_SVG;
    else if (ext == "pdf")
        *format = PICTURE_PDF;
    else
        return false;
    return true;
}

CPicture::CPicture(PictureFormat format, int width, int height, int scale)
    : m_impl(std::make_unique<PictureImpl>(format, width, height, scale))
{}

CPicture::~CPicture() { m_impl->Finish(); }

PictureFormat CPicture::Format() const { return m_impl->format; }
int CPicture::Width() const { return m_impl->width; }
int CPicture::Height() const { return m_impl->height; }
int CPicture::Scale() const { return m_impl->scale; }

std::string CPicture::Bytes()
{
    m_impl->Finish();
    if (m_impl->format == PICTURE_PNG) {
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        if (!m_impl->image.save(&out, "PNG"))
            return {};
        return png.toStdString();
    }
    return m_impl->bytes.toStdString();
}

bool CPicture::Save(const std::string& pathUtf8)
{
    // The bytes are made before the file is opened, because Truncate would otherwise empty an
    // existing file even when encoding fails.
    const std::string bytes = Bytes();
    if (bytes.empty())
        return false;
    QFile file(QString::fromStdString(pathUtf8));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 wrote = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Closing flushes what QFile still buffers, so a write error may appear only here; that is why
    // error() is read afterwards.
    file.close();
    return wrote == static_cast<qint64>(bytes.size()) && file.error() == QFileDevice::NoError;
}

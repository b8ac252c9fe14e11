// Pictures for files: SVG and PDF well formed, with lines as paths and
// text as text; PNG at a scale, byte for byte the same for the same
// drawing; the format named by the file's extension.
#include "platform/DeviceContext.h"
#include "platform/Picture.h"
#include "platform/PixelImage.h"

#include <QByteArray>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Checks finished picture bytes from the outside, with an XML reader, a walk through the PDF
// structure and Qt's PNG loader. One routine draws a fixed scene on a 120 by 80 device context; a
// helper wraps it in a picture of the asked format, closes the context and takes the bytes. The
// SVG and PDF tests count line segments against the 60 the scene draws, and the PNG test compares
// pixels with the same scene on a pixel image. The remaining tests cover drawing after saving and
// the format chosen from a path.
constexpr COLORREF kRed = RGB(255, 0, 0);

// A curve of many short segments, a grid line of another pen, a label.
void DrawCurveAndLabel(CDeviceContext& dc)
{
    dc.FillSolidRect(Rect{0, 0, 120, 80}, RGB(255, 255, 255));
    dc.SelectPen(CPen(1, RGB(192, 192, 192)));
    dc.MoveTo(60, 80);
    dc.LineTo(60, 0);
    dc.SelectPen(CPen(1, kRed));
    dc.MoveTo(0, 40);
    // Gives 60 segments, x = 2 to 120 in steps of 2, which the SVG and PDF tests count. The line
    // is a sawtooth, so no two neighbours merge into one straight run at the jumps: x = 18 gives y
    // = 22 and x = 20 gives y = 43.
    for (int x = 2; x <= 120; x += 2)
        dc.LineTo(x, 40 - (x % 20) + (x / 20) * 3);
    dc.SelectFont(CFont(u"Arial", 12, 400));
    dc.SetBkMode(BK_OPAQUE);
    Rect r{4, 60, 40, 74};
    dc.DrawText("-2.5", r, TEXT_LEFT | TEXT_SINGLE_LINE | TEXT_NO_PREFIX);
}

std::string Draw(PictureFormat format, int scale = 1)
{
    // The scale changes the pixels of a PNG but not the drawing coordinates: the context below
    // reports 120 by 80 even at scale 3.
    CPicture picture(format, 120, 80, scale);
    {
        // The inner scope ends the context before the bytes are asked for, so the drawing is
        // complete by then.
        CDeviceContext dc(picture);
        EXPECT_TRUE(dc.IsValid());
        EXPECT_EQ(dc.GetSize(), (Size{120, 80}));
        DrawCurveAndLabel(dc);
    }
    return picture.Bytes();
}

TEST(PictureTest, SvgIsWellFormedWithTheCurveAsOnePathAndTheLabelAsText)
{
    const std::string svg = Draw(PICTURE_SVG);
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    int redPaths = 0, curveSegments = 0;
    bool labelFound = false, rootSized = false;
    QString stroke;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("svg"))
            rootSized = a.value(QLatin1String("viewBox")) == QLatin1String("0 0 120 80");
        // A path takes its colour from the group around it, so the last stroke seen on a group is
        // remembered for the paths that follow.
        if (xml.name() == QLatin1String("g") && a.hasAttribute(QLatin1String("stroke")))
            stroke = a.value(QLatin1String("stroke")).toString();
        if (xml.name() == QLatin1String("path") && stroke == QLatin1String("#ff0000")) {
            ++redPaths;
            // Each L in the path data is one line-to, so the count must equal the number of LineTo
            // calls for the curve.
            curveSegments += static_cast<int>(a.value(QLatin1String("d")).count(QLatin1Char('L')));
        }
        if (xml.name() == QLatin1String("polyline") || xml.name() == QLatin1String("line"))
            ADD_FAILURE() << "a line drawn other than as a path";
        // The text may sit in nested elements, so these are read too. Reading moves the parser on
        // to the end of the element, which is why this comes after the attribute checks.
        if (xml.name() == QLatin1String("text"))
            labelFound = labelFound ||
                         xml.readElementText(QXmlStreamReader::IncludeChildElements).contains(QLatin1String("-2.5"));
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(rootSized);
    EXPECT_EQ(redPaths, 1) << "the curve's segments are one path";
    EXPECT_EQ(curveSegments, 60);
    EXPECT_TRUE(labelFound);
}

// The object offsets of the cross-reference table each point at their
// object, and the table is where startxref says.
void ExpectCrossReferencesHold(const std::string& pdf)
{
    // The search runs from the end because the last startxref is the one that counts. The 9 below
    // is the length of that word.
    const std::size_t start = pdf.rfind("startxref");
    ASSERT_NE(start, std::string::npos);
    const long table = std::strtol(pdf.c_str() + start + 9, nullptr, 10);
    ASSERT_GT(table, 0);
    ASSERT_EQ(pdf.compare(static_cast<std::size_t>(table), 4, "xref"), 0);
    int first = 0, count = 0;
    ASSERT_EQ(std::sscanf(pdf.c_str() + table + 4, " %d %d", &first, &count), 2);
    ASSERT_GT(count, 2);
    // The entries begin after two line ends, that of the xref line and that of the line with the
    // first number and the count.
    const std::size_t entries = pdf.find('\n', pdf.find('\n', static_cast<std::size_t>(table)) + 1) + 1;
    // An entry is 20 bytes long by the PDF format, so entry i is found by multiplication. Entry 0
    // is skipped, being the head of the list of free objects.
    for (int i = 1; i < count; ++i) {
        const char* e = pdf.c_str() + entries + static_cast<std::size_t>(i) * 20;
        long offset = 0;
        char kind = 0;
        ASSERT_EQ(std::sscanf(e, "%ld %*d %c", &offset, &kind), 2) << "entry " << i;
        if (kind != 'n')
            continue;
        // With first = 0, entry 3 must point at the text "3 0 obj".
        const std::string head = std::to_string(first + i) + " 0 obj";
        EXPECT_EQ(pdf.compare(static_cast<std::size_t>(offset), head.size(), head), 0) << "object " << first + i;
    }
}

// Every content stream, inflated where it is compressed.
std::string PageContents(const std::string& pdf)
{
    std::string all;
    std::size_t at = 0;
    while ((at = pdf.find("stream\n", at)) != std::string::npos) {
        const std::size_t begin = at + 7;
        const std::size_t end = pdf.find("endstream", begin);
        if (end == std::string::npos)
            break;
        const std::string dict = pdf.substr(pdf.rfind("<<", at), at - pdf.rfind("<<", at));
        QByteArray body = QByteArray::fromStdString(pdf.substr(begin, end - begin));
        if (dict.find("FlateDecode") != std::string::npos) {
            // qUncompress takes zlib data after a four-byte length.
            QByteArray framed(4, '\0');
            // The length goes in front with its high byte first, so 1 << 24 becomes the bytes 1,
            // 0, 0, 0. It is a generous guess, as the inflated size is not known here.
            const quint32 room = 1u << 24;
            framed[0] = char(room >> 24);
            framed[1] = char((room >> 16) & 0xFF);
            framed[2] = char((room >> 8) & 0xFF);
            framed[3] = char(room & 0xFF);
            body = qUncompress(framed + body);
        }
        // Image data stays out, since its bytes could look like the operators the caller searches
        // for.
        if (dict.find("/Subtype /Image") == std::string::npos && dict.find("/Subtype/Image") == std::string::npos)
            all += body.toStdString();
        at = end;
    }
    return all;
}

TEST(PictureTest, PdfIsWellFormedWithTheCurveAsAStrokedPath)
{
    const std::string pdf = Draw(PICTURE_PDF);
    ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    // Looking from 8 bytes before the end leaves room for the 5 characters of the marker and up to
    // 3 more, such as a line end.
    EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
    ExpectCrossReferencesHold(pdf);
    const std::string page = PageContents(pdf);
    const QString ops = QString::fromStdString(page);
    // In PDF a lone l is the line-to operator; the white space on both sides keeps letters inside
    // words from counting. The bound is a minimum because the grid line can add to the number.
    const auto lineTos = ops.count(QRegularExpression(QStringLiteral("\\sl\\s")));
    EXPECT_GE(lineTos, 60) << "the curve's segments are path operators";
    EXPECT_TRUE(ops.contains(QRegularExpression(QStringLiteral("\\sS\\s")))) << "and stroked";
    EXPECT_TRUE(ops.contains(QStringLiteral("BT"))) << "the label is text";
}

TEST(PictureTest, PngAtAScaleHoldsThatManyPixelsAndTheSameBytesEachTime)
{
    const std::string once = Draw(PICTURE_PNG, 3);
    // Two separate drawings must agree byte for byte, so nothing that varies from run to run may
    // enter the file.
    EXPECT_EQ(once, Draw(PICTURE_PNG, 3));
    QImage image;
    ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(once), "PNG"));
    EXPECT_EQ(image.size(), QSize(360, 240));

    // At scale 1 the picture has exactly the pixels of an image drawn alike.
    const std::string exact = Draw(PICTURE_PNG, 1);
    EXPECT_EQ(exact, Draw(PICTURE_PNG, 1));
    CPixelImage reference(120, 80);
    {
        CDeviceContext dc(reference);
        DrawCurveAndLabel(dc);
    }
    ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(exact), "PNG"));
    ASSERT_EQ(image.size(), QSize(120, 80));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const QRgb p = image.pixel(x, y);
            // The channels are repacked because a QRgb also carries alpha and cannot be compared
            // with a COLORREF as it stands. The assertion stops at the first wrong pixel instead
            // of reporting up to 9600.
            ASSERT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), reference.GetPixel(x, y)) << x << "," << y;
        }
}

TEST(PictureTest, AWrittenPictureTakesNoMoreDrawing)
{
    // The process id keeps test runs going on at the same time from using the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("grafivo-picture-" + std::to_string(::getpid()) + ".svg")).string();
    CPicture picture(PICTURE_SVG, 40, 30);
    ASSERT_TRUE(picture.Save(path));
    EXPECT_GT(std::filesystem::file_size(path), 100u) << "an empty picture is still a whole file";
    std::filesystem::remove(path);
    // Saving finishes the picture, so a context opened on it afterwards must be invalid, and
    // drawing on that context must do nothing.
    CDeviceContext late(picture);
    EXPECT_FALSE(late.IsValid());
    late.LineTo(10, 10); // harmless
}

TEST(PictureTest, FormatByExtension)
{
    // Case does not matter, and only the last extension of the last path component counts:
    // "dir.svg/file" has none and "archive.pdf.gz" ends in gz. The format column is not compared
    // where the path is unknown.
    const struct {
        const char* path;
        bool known;
        PictureFormat format;
    } cases[] = {
        {"out.png", true, PICTURE_PNG},  {"OUT.PNG", true, PICTURE_PNG},         {"a/b.svg", true, PICTURE_SVG},
        {"x.Pdf", true, PICTURE_PDF},    {"picture", false, PICTURE_PNG},        {"dir.svg/file", false, PICTURE_PNG},
        {"out.gif", false, PICTURE_PNG}, {"archive.pdf.gz", false, PICTURE_PNG},
    };
    for (const auto& c : cases) {
        PictureFormat f = PICTURE_PNG;
        EXPECT_EQ(PictureFormatOfPath(c.path, &f), c.known) << c.path;
        if (c.known) {
            EXPECT_EQ(f, c.format) << c.path;
        }
    }
}

} // namespace

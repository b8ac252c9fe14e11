// Inside the platform layer only: the Qt side of windows, images and the
// event path. Nothing outside src/platform/ includes this file.
#pragma once

#include "platform/Application.h"
#include "platform/DeviceContext.h"
#include "platform/Dialog.h"
#include "platform/Picture.h"
#include "platform/PixelImage.h"
#include "platform/Window.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

class CMenuBar;

namespace platform {

// Set on the menu bar's widget: presses inside it go to Qt's buttons.
inline constexpr const char* kMenuBarProperty = "grafivoMenuBar";

// Kinds of windows: the drawn ones own a backing image.
enum WindowKind : int {
    KIND_PLAIN = 0,
    KIND_DIALOG,
    KIND_STATIC,
    KIND_EDIT,
    KIND_COMBO,
    KIND_CHECK,
};

inline bool KindIsDrawn(int kind) { return kind == KIND_PLAIN || kind == KIND_DIALOG || kind == KIND_STATIC; }

// 0x00BBGGRR <-> the image's 0xFFRRGGBB.
inline uint32_t ToImagePixel(COLORREF c) { return px::ImagePixelFromRgb(c); }
inline COLORREF FromImagePixel(uint32_t p) { return px::RgbFromImagePixel(p); }
inline QColor ToQColor(COLORREF c) { return QColor(GetRed(c), GetGreen(c), GetBlue(c)); }

QString ToQString(const WideText& text);
WideText FromQString(const QString& text);

// The Qt font for a font description (cell height matched to Height).
QFont ResolveFont(const CFont& font);
// The font of controls, at the display scale.
QFont ControlFont();
// Off, every line of text goes through the painter instead of the kept
// runs of its pixels: the tests compare the two.
void SetTextRunsEnabled(bool enabled);
long TextLinesFromRuns(); // lines drawn from kept runs so far

// Key mapping between Qt and virtual keys.
int VirtualKeyFromQt(int qtKey);
int QtKeyFromVirtualKey(int virtualKey);
char16_t CharacterForVirtualKey(int virtualKey, bool shift);
void NoteKeyState(int virtualKey, bool down);
void NoteModifiers(Qt::KeyboardModifiers modifiers);
// The pointer's last position seen in a pen event (desktop coordinates), and
// the window it was over: the cursor position of headless runs.
void NotePointer(const QPointF& global, uint64_t windowSerial);
bool LastPointer(QPointF& global, uint64_t& windowSerial);

// True while PlatformPollInput runs its pass of the event loop.
bool Polling();
int Scale();

} // namespace platform

// Image shared by a CPixelImage and its contexts.
struct ImageImpl {
    QImage image;
};

// The widget of every drawn window: shows the backing image, scaled.
class DrawnWidget : public QWidget {
public:
    DrawnWidget(WindowImpl* owner, QWidget* parent);
    WindowImpl* owner;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The outer widget of a top-level window: holds the client widget and the
// menu bar below it.
class FrameWidget : public QWidget {
public:
    explicit FrameWidget(WindowImpl* owner);
    WindowImpl* owner;
    void PlaceChildren();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

struct WindowImpl {
    CWindow* self = nullptr;
    uint64_t serial = 0;
    int kind = platform::KIND_PLAIN;
    int id = 0;
    unsigned style = 0;
    CWindow* parent = nullptr;
    std::vector<CWindow*> children;

    QPointer<QWidget> widget;    // the client widget (drawn) or the Qt control
    QPointer<FrameWidget> frame; // top-level windows only
    QImage image;                // drawn windows: client size times imageScale
    // Device pixels per logical pixel of the image: 1, or the display scale
    // (times the screen's own ratio) for a window drawn at device resolution.
    int imageScale = 1;
    bool atDeviceResolution = false;

    Rect place; // child: position in the parent's client; top-level: (0, 0, w, h)
    bool shown = true;
    bool enabled = true;
    bool topLevel = false;
    bool resizable = false;
    Size minimumClient; // top-level windows: the smallest client a resize may give

    Rect invalid; // empty when nothing waits for paint
    bool eraseNeeded = false;
    int paintDepth = 0;

    COLORREF background = RGB(255, 255, 255);
    bool backgroundIsDialog = false;
    WideText title;

    std::map<int, int> timers; // identifier -> Qt timer id

    // Set by the base handlers of controls: let Qt process the event.
    bool passToControl = false;

    CMenuBar* menuBar = nullptr;
    int menuBarHeight = 0; // logical pixels

    // Modal run of a dialog.
    bool inModal = false;
    bool endRequested = false;
    int modalResult = 0;

    // Handlers that were due while input was being polled.
    bool sizePending = false;

    static WindowImpl* FromWidget(QWidget* widget); // the registered window of a widget or its ancestors in its window
    static WindowImpl* FromSerial(uint64_t serial);

    void Register();
    void Unregister();
    bool Drawn() const { return platform::KindIsDrawn(kind) && !image.isNull(); }
    void ApplyGeometry(); // logical place -> widget geometry at the scale
    void ResizeImage(int width, int height);
    int WantedImageScale() const; // what imageScale should be now
    Rect LogicalImageRect() const { return Rect{0, 0, image.width() / imageScale, image.height() / imageScale}; }
    void ApplyClientSize(int width, int height); // a new logical client size: image, OnSize
    void SchedulePaint();
    void PaintNow();
    void ShowImage(); // the image changed: show it on the screen
    bool VisibleNow() const;
    void Dispatch(const Message& msg); // calls the handler of a pen or key message
    bool ActiveAncestorsEnabled() const;

    static void PaintAllPending();
    static void ForAll(void (*fn)(WindowImpl*));
};

class QSvgGenerator;
class QPdfWriter;

// A picture for a file: the image of a PNG, or an SVG or PDF generator
// writing into bytes. Its painter is begun by the first context that draws
// and ended when the file is made (a PDF takes one painter in its life).
struct PictureImpl {
    PictureImpl(PictureFormat format, int width, int height, int scale);
    ~PictureImpl();
    PictureFormat format;
    int width = 0, height = 0, scale = 1;
    QImage image;
    QByteArray bytes;
    QBuffer buffer;
    std::unique_ptr<QSvgGenerator> svg;
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<QPainter> painter;
    bool finished = false;
    QPaintDevice* Device();
    QPainter* Painter(); // null once finished
    void Finish();
};

// Device context state. A context draws its figures pixel by pixel on an
// image at one device pixel per logical pixel (the exact rules), or through
// a painter under a scale transform (vector mode): an image at several
// device pixels per logical pixel, an SVG or a PDF. XOR and NOT figures are
// always rasterized by the exact rules, each logical pixel a block of
// scale × scale device pixels, so that drawing one twice restores the image.
struct DcImpl {
    DcImpl();
    ~DcImpl();
    QImage* image = nullptr; // null for a vector file
    int scale = 1;           // device pixels per logical pixel of image
    Size logical;            // the target's logical size when it has no image
    // The logical size now: an image may be resized while a context is open.
    Size Logical() const { return image ? Size{image->width() / scale, image->height() / scale} : logical; }
    bool vector = false; // figures go through the painter
    QPaintDevice* device = nullptr;
    PictureImpl* picture = nullptr; // the picture's painter is used, not one of our own
    std::unique_ptr<QPainter> ownPainter;
    QPainter* painter = nullptr; // begun lazily in vector mode
    // Consecutive lines of one pen are stroked as one path.
    struct PendingPath;
    std::unique_ptr<PendingPath> path;
    WindowImpl* window = nullptr; // set for window contexts: shown on release
    uint64_t windowSerial = 0;
    Rect clip;
    CPen pen;
    CBrush brush;
    CFont font;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = BK_OPAQUE;
    int mix = MIX_COPY;
    Point position;
    bool drewSomething = false;
    // The image's pixels as the context last took them for writing (see
    // DeviceContext.cpp), good while the image's cacheKey() is pixelKey and
    // nothing shares them; pixelBound is the clip box within the image.
    uchar* pixels = nullptr;
    qsizetype stride = 0;
    Rect pixelBound;
    qint64 pixelKey = 0;
};

namespace platform {

// Vector mode: the painter of a context, begun on first use with the
// context's transform and clip; FlushPath strokes the pending lines.
QPainter& PainterOf(DcImpl& d);
void FlushPath(DcImpl& d);
void DropPath(DcImpl& d); // forgets the pending lines
void EndPainter(DcImpl& d);
// Ends the painter any context holds on this device (before the device is
// replaced, or another context paints on it).
void ReleasePainterOn(QPaintDevice* device);
// Sets a context up on a window's image (clip in logical pixels).
void AttachWindow(DcImpl& d, WindowImpl& w, const Rect& clip);
bool Smooth();

// Run queued work (posted commands, deferred ticks) after the current handler.
void PostToRouter(uint64_t serial, int what, int a, int b);
// Lays every window out again at the display scale and makes the images
// drawn at the screen's resolution again where their scale changed.
void RepaintAllForScale();
// A window went to another screen (its pixel ratio may differ): once the
// event loop runs, RepaintAllForScale.
void RescaleSoon();
enum RouterWhat : int {
    ROUTE_COMMAND = 1,
    ROUTE_CLOSE,
    ROUTE_TICK,
    ROUTE_SIZE,
    ROUTE_FOCUS_IN,
    ROUTE_FOCUS_OUT,
    ROUTE_PAINT,
    ROUTE_RESCALE
};

// Timers on the shared host object. The handle is nonzero on success.
int StartQtTimer(WindowImpl* window, int id, unsigned intervalMs);
void StopQtTimer(int qtTimerId);

// Where window timers get their time from: Qt's own timers (no source), or
// a clock that only moves when it is told to, so that tests of timed
// behaviour neither wait nor depend on the machine's load. A source's
// handles are negative, Qt's positive, so timers started before a change
// of source still stop where they were started.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    virtual int Start(unsigned intervalMs) = 0; // a negative handle, or 0
    virtual void Stop(int handle) = 0;
    virtual uint32_t NowMs() const = 0; // the time its timers tick on
};
void SetTimerSource(TimerSource* source); // null: Qt's timers again
// A source's timer is due: the window's tick, as a Qt timer event gives it.
void DeliverTimerTick(int handle);

// A command from a menu or control: the window, its parents, then the application.
void RouteCommand(CWindow* window, int id, int code);

// The application filter chain for a message (application object or the
// top-level window's FilterMessage).
bool FilterThroughApplication(const Message& msg);

QWidget* DialogParentWidget(CWindow* owner);

// While polling: keep an event (a copy) for after the poll; ask for the
// paints to be scheduled again after it.
void DeferEvent(QObject* receiver, QEvent* clone);
void PaintAfterPoll();

} // namespace platform

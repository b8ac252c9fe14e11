// Windows: the registry, geometry at the display scale, backing images,
// paints, timers and queued messages.
#include "platform/MenuBar.h"
#include "platform/PlatformInternal.h"
#include "platform/PlatformServices.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace {

constexpr int kTopBarHeight = 26; // screen rows above a top-level client area
// Largest client side in logical pixels; sizes asked for are clamped to it.
constexpr int kMaxImageSide = 8192;
// Largest image side in device pixels. It limits the scale: a client 8192 wide gets at most 16384
// / 8192 = 2 device pixels per logical pixel.
constexpr int kMaxDeviceImageSide = 16384;

std::vector<WindowImpl*> g_windows; // creation order: parents before children
// Serials count up from 1 and are not reused, so an event or a loop that holds a serial can find
// out that its window is gone, where a stored pointer would dangle.
std::unordered_map<uint64_t, WindowImpl*> g_bySerial;
// A top-level window has two entries here, its frame and the drawn widget inside it, both leading
// to the same WindowImpl.
QHash<QWidget*, WindowImpl*> g_byWidget;
uint64_t g_nextSerial = 1;
// True while a paint event is queued: any number of invalidations then share that one event. It
// must be cleared before the painting starts, or an invalidation made by a paint would post
// nothing.
bool g_paintPosted = false;
bool g_rescalePosted = false;
CWindow* g_capture = nullptr;

// Posted work for windows, delivered as events to one router object.
class RoutedEvent : public QEvent {
public:
    static QEvent::Type Kind()
    {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }
    RoutedEvent(uint64_t s, int w, int a_, int b_) : QEvent(Kind()), serial(s), what(w), a(a_), b(b_) {}
    uint64_t serial;
    int what;
    int a;
    int b;
};

class Router : public QObject {
public:
    void customEvent(QEvent* event) override;
};

Router& TheRouter()
{
    // Not deleted, so that windows destroyed late in the process still find it. The timer host
    // below is kept the same way.
    static Router* router = new Router;
    return *router;
}

// Maps timer handles back to a window serial and the window's own timer id. Handles above 0 are Qt
// timers and those below 0 belong to the replaceable source; 0 stands for a failed start.
class TimerHost : public QObject {
public:
    struct Entry {
        uint64_t serial;
        int id;
    };
    std::unordered_map<int, Entry> byQtId;
    std::set<std::pair<uint64_t, int>> pendingTicks; // ticks due while polling
    std::set<std::pair<uint64_t, int>> queuedTicks;  // posted and not yet delivered
    platform::TimerSource* source = nullptr;
    void timerEvent(QTimerEvent* event) override;
    void Tick(int handle);
};

TimerHost& TheTimerHost()
{
    static TimerHost* host = new TimerHost;
    return *host;
}

void TimerHost::timerEvent(QTimerEvent* event) { Tick(event->timerId()); }

// Runs the handler of one due timer, or notes the tick while input is polled. The notes are a set,
// so a timer that comes due ten times during one poll leaves a single tick. A handle no longer in
// the map is ignored.
void TimerHost::Tick(int handle)
{
    auto it = byQtId.find(handle);
    if (it == byQtId.end())
        return;
    // A copy, because OnTimer() may stop this timer and so erase the map entry.
    const Entry e = it->second;
    if (platform::Polling()) {
        pendingTicks.insert({e.serial, e.id});
        return;
    }
    if (WindowImpl* w = WindowImpl::FromSerial(e.serial))
        w->self->OnTimer(e.id);
}

// Delivers one posted item. Work for all windows (paint, rescale) is handled first; the rest needs
// a live window and is dropped when the serial no longer finds one.
void Router::customEvent(QEvent* event)
{
    if (event->type() != RoutedEvent::Kind())
        return;
    auto* r = static_cast<RoutedEvent*>(event);
    if (platform::Polling()) {
        // Nothing queued runs while input is polled; it comes back afterwards.
        if (r->what == platform::ROUTE_PAINT) {
            // The event is used up here without painting. Were the flag left set, SchedulePaint()
            // would wait for an event that is no longer queued.
            g_paintPosted = false;
            platform::PaintAfterPoll();
        } else {
            // A new event, as Qt deletes the delivered one when this function returns.
            platform::DeferEvent(this, new RoutedEvent(r->serial, r->what, r->a, r->b));
        }
        return;
    }
    if (r->what == platform::ROUTE_PAINT) {
        g_paintPosted = false;
        WindowImpl::PaintAllPending();
        return;
    }
    if (r->what == platform::ROUTE_RESCALE) {
        // Cleared before the work, so that a scale change made by a handler during it can post
        // another round.
        g_rescalePosted = false;
        platform::RepaintAllForScale();
        return;
    }
    // Erased before the window is looked up: a tick for a destroyed window must leave the set too,
    // and a new tick for a live one must be able to queue again.
    if (r->what == platform::ROUTE_TICK)
        TheTimerHost().queuedTicks.erase({r->serial, r->a});
    WindowImpl* w = WindowImpl::FromSerial(r->serial);
    if (!w)
        return;
    switch (r->what) {
    case platform::ROUTE_COMMAND:
        platform::RouteCommand(w->self, r->a, r->b);
        break;
    case platform::ROUTE_CLOSE:
        w->self->OnClose();
        break;
    case platform::ROUTE_TICK:
        // The timer may have been killed after its tick was posted; the tick is then dropped.
        if (w->timers.count(r->a))
            w->self->OnTimer(r->a);
        break;
    case platform::ROUTE_SIZE:
        // PlaceChildren() reads the frame's size as it is now, so several resizes during one poll
        // end in one layout at the last size.
        if (w->sizePending) {
            w->sizePending = false;
            if (w->frame)
                w->frame->PlaceChildren();
        }
        break;
    case platform::ROUTE_FOCUS_IN:
        w->self->OnSetFocus();
        break;
    case platform::ROUTE_FOCUS_OUT:
        w->self->OnKillFocus();
        break;
    default:
        break;
    }
}

} // namespace

namespace platform {

void RescaleSoon()
{
    if (g_rescalePosted)
        return;
    g_rescalePosted = true;
    // Serial 0 names no window, since serials start at 1; the router handles this item before it
    // looks for one.
    PostToRouter(0, ROUTE_RESCALE, 0, 0);
}

void PostToRouter(uint64_t serial, int what, int a, int b)
{
    // Qt takes ownership of the event. Paints go in at low priority, behind commands, sizes and
    // ticks, so that what those invalidate is drawn by the same paint.
    QCoreApplication::postEvent(&TheRouter(), new RoutedEvent(serial, what, a, b),
                                what == ROUTE_PAINT ? Qt::LowEventPriority : Qt::NormalEventPriority);
}

int StartQtTimer(WindowImpl* window, int id, unsigned intervalMs)
{
    TimerHost& host = TheTimerHost();
    // startTimer() takes an int, so longer intervals are cut to the largest one instead of turning
    // negative.
    const unsigned interval = std::min<unsigned>(intervalMs, 0x7FFFFFFF);
    const int handle =
        host.source ? host.source->Start(interval) : host.startTimer(static_cast<int>(interval), Qt::PreciseTimer);
    if (handle != 0)
        host.byQtId[handle] = TimerHost::Entry{window->serial, id};
    return handle;
}

// Goes by the sign of the handle and not by whether a source is set, so a Qt timer started before
// SetTimerSource() is still killed correctly. A source's handle with no source present is simply
// forgotten.
void StopQtTimer(int qtTimerId)
{
    TimerHost& host = TheTimerHost();
    if (qtTimerId > 0)
        host.killTimer(qtTimerId);
    else if (host.source)
        host.source->Stop(qtTimerId);
    host.byQtId.erase(qtTimerId);
}

void SetTimerSource(TimerSource* source) { TheTimerHost().source = source; }

// Entry for ticks of the timer source. Positive handles are refused because Qt delivers those
// through timerEvent().
void DeliverTimerTick(int handle)
{
    if (handle < 0)
        TheTimerHost().Tick(handle);
}

// Ticks that came due while input was polled, delivered after the poll.
void FlushPendingTicks()
{
    TimerHost& host = TheTimerHost();
    // A tick still waiting from an earlier poll stands for the new one too: a
    // long run polls many times, and one posted tick per poll would queue
    // runs without end.
    for (const auto& tick : host.pendingTicks)
        if (host.queuedTicks.insert(tick).second)
            PostToRouter(tick.first, ROUTE_TICK, tick.second, 0);
    host.pendingTicks.clear();
}

// Offers a command to the window, then to each parent in turn until a handler returns true; the
// application gets it when none did.
void RouteCommand(CWindow* window, int id, int code)
{
    for (CWindow* w = window; w; w = w->GetParent()) {
        // Read before the handler runs, since afterwards the window may be gone. If it is, the
        // route ends there even when the handler returned false: the parents and the application
        // do not see the command.
        const uint64_t serial = w->Impl()->serial;
        if (w->OnCommand(id, code))
            return;
        if (!WindowImpl::FromSerial(serial))
            return; // the handler destroyed the window
    }
    if (CApplication* app = CApplication::Current())
        app->OnCommand(id, code);
}

} // namespace platform

// With a timer source set, the clock comes from the same source as the ticks, so elapsed times
// agree with the ticks delivered.
uint32_t GetTimerClockMs()
{
    const platform::TimerSource* source = TheTimerHost().source;
    return source ? source->NowMs() : GetTickCountMs();
}

// Places the bar's widget inside its frame (MenuBar.cpp).
void PlaceMenuBar(CMenuBar* bar, int x, int y, int w, int h);

// --- widgets -----------------------------------------------------------------

DrawnWidget::DrawnWidget(WindowImpl* o, QWidget* parent) : QWidget(parent), owner(o)
{
    // Tells Qt not to clear the widget before a paint, as paintEvent() covers it with the backing
    // image; clearing first could flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Moves are reported without a button held down as well.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

// Copies the backing image to the screen and runs no window handler: OnPaint() has drawn into the
// image earlier, in PaintNow(). The owner is null between Destroy() and the deferred deletion of
// the widget.
void DrawnWidget::paintEvent(QPaintEvent*)
{
    if (!owner || owner->image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // An image at device resolution lands pixel for pixel; one in logical
    // pixels is enlarged by whole blocks.
    const int s = platform::Scale();
    const Rect logical = owner->LogicalImageRect();
    p.drawImage(QRect(0, 0, logical.Width() * s, logical.Height() * s), owner->image);
}

// Closing must not delete the frame; Destroy() does that, after the window has been unregistered.
FrameWidget::FrameWidget(WindowImpl* o) : QWidget(nullptr), owner(o) { setAttribute(Qt::WA_DeleteOnClose, false); }

// Splits the frame into the client area above and the menu bar below. A frame of 500 × 620 at
// scale 2 with a bar of 20 gives a client of 250 × 290 logical pixels: the widget takes 500 × 580
// and the bar starts at row 580, 40 high. The division rounds down, so an odd last column stays
// outside the client.
void FrameWidget::PlaceChildren()
{
    if (!owner)
        return;
    const int s = platform::Scale();
    const int bar = owner->menuBarHeight;
    const int w = std::max(0, width() / s);
    const int h = std::max(0, height() / s - bar);
    if (owner->widget)
        owner->widget->setGeometry(0, 0, w * s, h * s);
    if (owner->menuBar)
        PlaceMenuBar(owner->menuBar, 0, h * s, width(), bar * s);
    owner->ApplyClientSize(w, h);
}

void FrameWidget::resizeEvent(QResizeEvent*)
{
    if (!owner)
        return;
    if (platform::Polling()) {
        // The new size is laid out after the work in progress, not during it.
        if (!owner->sizePending) {
            owner->sizePending = true;
            platform::PostToRouter(owner->serial, platform::ROUTE_SIZE, 0, 0);
        }
        return;
    }
    PlaceChildren();
}

void FrameWidget::closeEvent(QCloseEvent* event)
{
    // Ignored so that Qt leaves the window open. OnClose() runs later from the queue and decides
    // whether the window goes.
    event->ignore();
    if (owner)
        owner->self->PostClose();
}

// --- WindowImpl ----------------------------------------------------------------

WindowImpl* WindowImpl::FromWidget(QWidget* widget)
{
    // Climbs through the parents, so that a widget nested inside a control finds the control's
    // window. The map is asked before isWindow(), or a frame, itself a Qt window, would not be
    // found.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = g_byWidget.find(w);
        if (it != g_byWidget.end())
            return it.value();
        // A window of Qt's own over one of ours (a file dialog, a question
        // box) belongs to none of ours: its input is its own.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

WindowImpl* WindowImpl::FromSerial(uint64_t serial)
{
    auto it = g_bySerial.find(serial);
    return it == g_bySerial.end() ? nullptr : it->second;
}

// Needs widget and frame already set. Each creation takes a new serial, so events queued for an
// earlier life of the same object do not reach the new one.
void WindowImpl::Register()
{
    serial = g_nextSerial++;
    g_windows.push_back(this);
    g_bySerial[serial] = this;
    if (widget)
        g_byWidget.insert(widget.data(), this);
    if (frame)
        g_byWidget.insert(frame.data(), this);
}

void WindowImpl::Unregister()
{
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), this), g_windows.end());
    g_bySerial.erase(serial);
    // Searched by value, so that the frame's and the widget's entries both go without relying on
    // either pointer.
    for (auto it = g_byWidget.begin(); it != g_byWidget.end();) {
        if (it.value() == this)
            it = g_byWidget.erase(it);
        else
            ++it;
    }
}

// Brings the Qt widgets to the logical place times the display scale. A child at (10, 20) of 30 ×
// 15 goes to (20, 40) with 60 × 30 at scale 2. For a top-level window the menu bar's rows are
// added to the client height.
void WindowImpl::ApplyGeometry()
{
    const int s = platform::Scale();
    if (topLevel) {
        if (frame) {
            const QSize size(place.Width() * s, (place.Height() + menuBarHeight) * s);
            if (resizable) {
                frame->setMinimumSize(minimumClient.cx * s, (minimumClient.cy + menuBarHeight) * s);
                frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                frame->resize(size);
            } else {
                frame->setFixedSize(size);
            }
            // Called directly because Qt sends no resize event when the size stays the same, and
            // holds it back while the frame is hidden.
            frame->PlaceChildren();
        }
    } else if (widget) {
        widget->setGeometry(place.left * s, place.top * s, place.Width() * s, place.Height() * s);
        if (!platform::KindIsDrawn(kind))
            widget->setFont(platform::ControlFont());
        // The style sizes a check box's square in screen pixels, not by the
        // font: it is given the scale here like the text beside it.
        if (kind == platform::KIND_CHECK)
            widget->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(11 * s));
    }
}

int WindowImpl::WantedImageScale() const
{
    if (!atDeviceResolution || !platform::Smooth())
        return 1;
    double ratio = 1.0;
    if (widget)
        ratio = widget->devicePixelRatioF();
    int s = std::max(1, static_cast<int>(std::lround(platform::Scale() * std::max(1.0, ratio))));
    // Held to what an image may be on a side.
    const int side = std::max({place.Width(), place.Height(), 1});
    return std::clamp(s, 1, std::max(1, kMaxDeviceImageSide / side));
}

// Replaces the backing image when its size or scale changes, keeping the old picture. An empty
// client has a null image, and drawing code must expect that.
void WindowImpl::ResizeImage(int width, int height)
{
    if (!platform::KindIsDrawn(kind))
        return;
    width = std::clamp(width, 0, kMaxImageSide);
    height = std::clamp(height, 0, kMaxImageSide);
    // Limited again by the sides given here, which need not be those of place that
    // WantedImageScale() used.
    const int s = std::clamp(WantedImageScale(), 1, std::max(1, kMaxDeviceImageSide / std::max({width, height, 1})));
    const Rect logical = image.isNull() ? Rect{} : LogicalImageRect();
    if (width == logical.Width() && height == logical.Height() && s == imageScale && !image.isNull())
        return;
    // A painter must not stay open on an image that is about to be replaced; this also strokes its
    // pending lines.
    platform::ReleasePainterOn(&image);
    if (width == 0 || height == 0) {
        image = QImage();
        imageScale = s;
        return;
    }
    QImage fresh(width * s, height * s, QImage::Format_RGB32);
    fresh.fill(platform::ToImagePixel(background));
    if (!image.isNull()) {
        QPainter p(&fresh);
        // The old picture is stretched to the new scale. Going from 100 × 50 at scale 1 to 120 ×
        // 50 at scale 2, it fills 200 × 100 of the new 240 × 100 pixels, and the 40 columns at the
        // right keep the background.
        p.drawImage(QRect(0, 0, logical.Width() * s, logical.Height() * s), image);
    }
    image = fresh;
    imageScale = s;
}

// Takes over a client size, renews the image and reports OnSize().
void WindowImpl::ApplyClientSize(int width, int height)
{
    // This early return ends the round from Move() through ApplyGeometry() and PlaceChildren()
    // back to here, so that one change is not reported twice. It also checks that the image exists
    // exactly when the client is not empty.
    if (width == place.Width() && height == place.Height() && (image.isNull() == (width == 0 || height == 0)) &&
        imageScale == WantedImageScale())
        return;
    place.right = place.left + width;
    place.bottom = place.top + height;
    ResizeImage(width, height);
    self->Invalidate(true);
    self->OnSize(width, height);
}

// Uses the windows' own shown flags, from this window up to the top: one hidden ancestor is enough
// to make it false.
bool WindowImpl::VisibleNow() const
{
    for (const WindowImpl* w = this; w; w = w->parent ? w->parent->Impl() : nullptr)
        if (!w->shown)
            return false;
    return true;
}

// A disabled parent blocks its children here although their own enabled flags stay set.
bool WindowImpl::ActiveAncestorsEnabled() const
{
    for (const WindowImpl* w = this; w; w = w->parent ? w->parent->Impl() : nullptr) {
        if (!w->enabled)
            return false;
        if (w->topLevel)
            break;
    }
    return true;
}

void WindowImpl::SchedulePaint()
{
    if (g_paintPosted)
        return;
    g_paintPosted = true;
    platform::PostToRouter(0, platform::ROUTE_PAINT, 0, 0);
}

// Draws the invalid area into the backing image at once, the background first if an erase was
// asked for, then asks Qt to show the result.
void WindowImpl::PaintNow()
{
    if (!Drawn() || invalid.IsEmpty())
        return;
    const Rect r = invalid.Intersect(LogicalImageRect());
    const bool erase = eraseNeeded;
    // Cleared before the handlers run: what they invalidate belongs to the next paint and would be
    // lost if this came afterwards.
    invalid = Rect{};
    eraseNeeded = false;
    if (r.IsEmpty())
        return;
    // Kept in a local variable because a handler may destroy this object; after each handler only
    // the serial tells whether members may still be touched.
    const uint64_t mySerial = serial;
    ++paintDepth;
    {
        // The inner scope ends the context before ShowImage(), so that lines still pending in it
        // are stroked into the image first.
        CDeviceContext dc;
        platform::AttachWindow(*dc.m_impl, *this, r);
        if (erase)
            self->OnEraseBackground(dc);
        if (FromSerial(mySerial))
            self->OnPaint(dc);
    }
    if (!FromSerial(mySerial))
        return; // destroyed by its own paint
    --paintDepth;
    ShowImage();
}

void WindowImpl::ShowImage()
{
    // Only queues a Qt paint; the copy to the screen happens later, in paintEvent().
    if (widget && platform::KindIsDrawn(kind))
        widget->update();
}

void WindowImpl::PaintAllPending()
{
    if (platform::Polling())
        return; // the poll schedules the paints again afterwards
    // Handlers may create or destroy windows, which changes g_windows, so the loop runs over
    // serials noted beforehand. The creation order is kept, so parents are painted before their
    // children.
    std::vector<uint64_t> serials;
    serials.reserve(g_windows.size());
    for (WindowImpl* w : g_windows)
        serials.push_back(w->serial);
    for (uint64_t s : serials) {
        WindowImpl* w = FromSerial(s);
        // A hidden window keeps its invalid area, and Show(true) schedules the paint again.
        if (w && !w->invalid.IsEmpty() && w->VisibleNow())
            w->PaintNow();
    }
}

// Works on serials for the same reason as PaintAllPending(). Windows created by fn during the walk
// are not visited.
void WindowImpl::ForAll(void (*fn)(WindowImpl*))
{
    std::vector<uint64_t> serials;
    for (WindowImpl* w : g_windows)
        serials.push_back(w->serial);
    for (uint64_t s : serials)
        if (WindowImpl* w = FromSerial(s))
            fn(w);
}

void WindowImpl::Dispatch(const Message& msg)
{
    // The key field has several uses: it carries the character for MSG_CHAR and the middle
    // argument of OnWheel() for MSG_WHEEL.
    switch (msg.type) {
    case MSG_KEY_DOWN:
        self->OnKeyDown(msg.key, msg.repeat, msg.flags);
        break;
    case MSG_KEY_UP:
        self->OnKeyUp(msg.key, msg.flags);
        break;
    case MSG_CHAR:
        self->OnChar(static_cast<char16_t>(msg.key));
        break;
    case MSG_PEN_DOWN:
        self->OnPenDown(msg.point, msg.flags);
        break;
    case MSG_PEN_MOVE:
        self->OnPenMove(msg.point, msg.flags);
        break;
    case MSG_PEN_UP:
        self->OnPenUp(msg.point, msg.flags);
        break;
    case MSG_WHEEL:
        self->OnWheel(msg.point, msg.key, msg.flags);
        break;
    }
}

namespace platform {
// Made by Controls.cpp for the control kinds.
QWidget* MakeControlWidget(WindowImpl* impl, int kind, QWidget* parent);
} // namespace platform

// Children come first and frames second. The first pass has already renewed the images, so when
// the second resizes the frames, ApplyClientSize() finds an unchanged size and scale and does not
// call OnSize() again.
void platform::RepaintAllForScale()
{
    WindowImpl::ForAll([](WindowImpl* w) {
        if (!w->topLevel)
            w->ApplyGeometry();
        // A window drawn at device resolution draws again at the new one.
        if (w->Drawn() && w->imageScale != w->WantedImageScale()) {
            w->ResizeImage(w->place.Width(), w->place.Height());
            w->self->Invalidate(true);
            w->self->OnSize(w->place.Width(), w->place.Height());
        }
    });
    WindowImpl::ForAll([](WindowImpl* w) {
        if (w->topLevel)
            w->ApplyGeometry();
        w->ShowImage();
    });
}

// --- CWindow -------------------------------------------------------------------

CWindow::CWindow() : m_impl(std::make_unique<WindowImpl>()) { m_impl->self = this; }

CWindow::~CWindow()
{
    // Destroy() removes the widgets but keeps the links between windows, so those are cut below.
    // Child objects are not deleted with their parent: they remain as windows without widgets and
    // without a parent.
    Destroy();
    if (m_impl->parent) {
        auto& siblings = m_impl->parent->m_impl->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (CWindow* child : m_impl->children)
        child->m_impl->parent = nullptr;
    if (g_capture == this)
        g_capture = nullptr;
}

bool CWindow::Create(CWindow* parent, const Rect& rect, int id, unsigned style)
{
    return CreateOn(parent, rect, id, style, platform::KIND_PLAIN);
}

// Common creation for all kinds. A refused request returns false from the checks at the top,
// before any member has changed.
bool CWindow::CreateOn(CWindow* parent, const Rect& rect, int id, unsigned style, int kind)
{
    WindowImpl& w = *m_impl;
    if (w.widget || !PlatformStarted())
        return false;
    if (parent && !parent->IsCreated())
        return false;
    // Controls made by Qt need a parent; only the drawn kinds can stand as a top-level window.
    if (!parent && !platform::KindIsDrawn(kind))
        return false;
    if (parent == this)
        return false;

    w.kind = kind;
    w.id = id;
    w.style = style;
    w.parent = parent;
    w.topLevel = parent == nullptr;
    w.shown = !(style & STYLE_HIDDEN);
    w.enabled = !(style & STYLE_DISABLED);
    // Reset because the same object may be created again after Destroy().
    w.invalid = Rect{};
    w.eraseNeeded = false;
    w.paintDepth = 0;
    const int width = std::clamp(rect.Width(), 0, kMaxImageSide);
    const int height = std::clamp(rect.Height(), 0, kMaxImageSide);
    // A top-level window keeps only its size: {10, 10, 110, 60} becomes {0, 0, 100, 50}. A child
    // keeps its position in the parent.
    w.place = w.topLevel ? Rect{0, 0, width, height} : Rect{rect.left, rect.top, rect.left + width, rect.top + height};
    if (kind == platform::KIND_DIALOG || kind == platform::KIND_STATIC) {
        w.backgroundIsDialog = true;
        w.background = GetDialogBackgroundColor();
    }
    // A label's text is drawn at the screen's resolution like the controls'
    // beside it, not enlarged from its logical pixels.
    if (kind == platform::KIND_STATIC)
        w.atDeviceResolution = true;

    if (w.topLevel) {
        w.frame = new FrameWidget(&w);
        w.frame->setWindowTitle(platform::ToQString(w.title));
        w.widget = new DrawnWidget(&w, w.frame);
    } else {
        QWidget* parentWidget = parent->m_impl->widget;
        if (platform::KindIsDrawn(kind))
            w.widget = new DrawnWidget(&w, parentWidget);
        else
            w.widget = platform::MakeControlWidget(&w, kind, parentWidget);
        parent->m_impl->children.push_back(this);
    }
    if (!w.widget)
        return false;
    w.Register();
    // The image comes before the geometry, so that ApplyClientSize() finds the size already met
    // and stays silent. OnSize() is then called once, at the end, when the window is complete.
    w.ResizeImage(width, height);
    w.ApplyGeometry();
    w.widget->setEnabled(w.enabled);
    if (w.topLevel) {
        // The inner widget stays shown; the frame alone decides whether a top-level window is
        // visible.
        w.widget->show();
        w.frame->setVisible(w.shown);
    } else {
        w.widget->setVisible(w.shown);
    }
    if (w.Drawn()) {
        w.invalid = Rect{0, 0, width, height};
        w.eraseNeeded = true;
        w.SchedulePaint();
    }
    OnSize(width, height);
    return true;
}

// Takes down the widgets, timers and image but keeps the object with its title, id and links. A
// second call does nothing.
void CWindow::Destroy()
{
    WindowImpl& w = *m_impl;
    if (!w.widget && !w.frame)
        return;
    // Walks a copy, as the list itself could change while the children go.
    for (CWindow* child : std::vector<CWindow*>(w.children))
        child->Destroy();
    for (const auto& [id, qtId] : w.timers)
        platform::StopQtTimer(qtId);
    w.timers.clear();
    if (g_capture == this)
        g_capture = nullptr;
    // From here on no serial or widget leads to this window, so events still queued for it are
    // dropped.
    w.Unregister();
    // For a top-level window the frame is enough: Qt deletes the drawn widget as its child.
    QWidget* top = w.frame ? static_cast<QWidget*>(w.frame.data()) : w.widget.data();
    if (w.widget)
        static_cast<void>(w.widget->disconnect());
    if (top) {
        top->hide();
        // Deferred because Destroy() may be running inside an event handler of this very widget.
        top->deleteLater();
    }
    // The widget lives a little longer than the window, so its way back is cut. Controls made by
    // Qt are not a DrawnWidget, and the cast gives null for them.
    if (auto* d = dynamic_cast<DrawnWidget*>(w.widget.data()))
        d->owner = nullptr;
    if (w.frame)
        w.frame->owner = nullptr;
    w.widget = nullptr;
    w.frame = nullptr;
    platform::ReleasePainterOn(&w.image);
    w.image = QImage();
    w.imageScale = 1;
    w.menuBar = nullptr;
    w.menuBarHeight = 0;
    w.invalid = Rect{};
}

bool CWindow::IsCreated() const { return m_impl->widget != nullptr; }
int CWindow::GetId() const { return m_impl->id; }
CWindow* CWindow::GetParent() const { return m_impl->parent; }

CWindow* CWindow::GetTopLevel()
{
    CWindow* w = this;
    while (w->m_impl->parent)
        w = w->m_impl->parent;
    return w;
}

// Looks at direct children only; if two share an id, the first in the list is returned.
CWindow* CWindow::GetChild(int id) const
{
    for (CWindow* c : m_impl->children)
        if (c->m_impl->id == id)
            return c;
    return nullptr;
}

void CWindow::Invalidate(bool erase) { InvalidateRect(GetClientRect(), erase); }

void CWindow::InvalidateRect(const Rect& rect, bool erase)
{
    WindowImpl& w = *m_impl;
    if (!w.Drawn()) {
        if (w.widget)
            w.widget->update(); // a control draws itself
        return;
    }
    const Rect r = rect.Intersect(GetClientRect());
    if (r.IsEmpty())
        return;
    // One rectangle holds everything invalid: {0, 0, 10, 10} and {90, 90, 100, 100} together
    // become {0, 0, 100, 100}. Once one request asks for an erase, the whole of it is erased.
    w.invalid = w.invalid.Union(r);
    w.eraseNeeded = w.eraseNeeded || erase;
    w.SchedulePaint();
}

// Paints without waiting for the queued event, even while input is polled. That event later finds
// nothing invalid here.
void CWindow::UpdateNow()
{
    if (m_impl->VisibleNow())
        m_impl->PaintNow();
}

bool CWindow::IsInvalid() const { return !m_impl->invalid.IsEmpty(); }

// Moves the picture inside the image and invalidates what the move uncovers. With dx = 5 on a
// width of 100, columns 5 to 99 take the old columns 0 to 94, and columns 0 to 4 must be drawn
// again.
void CWindow::ScrollPixels(int dx, int dy, const Rect* scroll, const Rect* clip)
{
    WindowImpl& w = *m_impl;
    if (!w.Drawn() || (dx == 0 && dy == 0))
        return;
    const Rect client = GetClientRect();
    const Rect src = scroll ? scroll->Intersect(client) : client;
    // Pixels may be read from anywhere in src, but are written only where clip and src overlap.
    const Rect dest = (clip ? clip->Intersect(client) : client).Intersect(src);
    if (dest.IsEmpty())
        return;
    if (w.imageScale != 1) {
        // The finer picture is drawn again rather than moved in blocks.
        InvalidateRect(dest, false);
        return;
    }
    platform::ReleasePainterOn(&w.image);
    // A separate copy to read from: the areas overlap, and reading the image being written would
    // pick up pixels already moved.
    const QImage before = w.image.copy();
    Rect uncovered;
    for (int y = dest.top; y < dest.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(w.image.scanLine(y));
        const int sy = y - dy;
        for (int x = dest.left; x < dest.right; ++x) {
            const int sx = x - dx;
            if (src.Contains(Point{sx, sy}))
                row[x] = reinterpret_cast<const uint32_t*>(before.constScanLine(sy))[sx];
            else
                uncovered = uncovered.Union(Rect{x, y, x + 1, y + 1});
        }
    }
    w.ShowImage();
    // This is the box around all uncovered pixels. A diagonal move uncovers an L shape, whose box
    // is the whole of dest. No erase is asked for, so OnPaint() has to cover it.
    if (!uncovered.IsEmpty())
        InvalidateRect(uncovered, false);
}

void CWindow::SetCapture()
{
    // Recorded without a screen too, so GetCapture() answers alike in both cases; only the real
    // mouse grab is left out when headless.
    g_capture = this;
    if (m_impl->widget && !PlatformIsHeadless())
        m_impl->widget->grabMouse();
}

void CWindow::ReleaseCapture()
{
    // Only the holder can release, so a late call from another window does not take the capture
    // away.
    if (g_capture != this)
        return;
    g_capture = nullptr;
    if (m_impl->widget && !PlatformIsHeadless())
        m_impl->widget->releaseMouse();
}

CWindow* CWindow::GetCapture() { return g_capture; }

void CWindow::SetFocus()
{
    if (!m_impl->widget)
        return;
    // Drawn widgets start with no focus at all. Click focus lets them take the keyboard without
    // joining the Tab order.
    if (m_impl->widget->focusPolicy() == Qt::NoFocus)
        m_impl->widget->setFocusPolicy(Qt::ClickFocus);
    QWidget* top = m_impl->widget->window();
    if (top && !top->isActiveWindow())
        top->activateWindow();
    m_impl->widget->setFocus(Qt::OtherFocusReason);
}

bool CWindow::HasFocus() const
{
    if (!m_impl->widget)
        return false;
    QWidget* f = QApplication::focusWidget();
    // Focus on a widget nested inside a control counts as the control's. Focus in a child window
    // does not count for its parent, as the search stops at the nearest registered window.
    return f && WindowImpl::FromWidget(f) == m_impl.get();
}

CWindow* CWindow::GetFocus()
{
    WindowImpl* w = WindowImpl::FromWidget(QApplication::focusWidget());
    return w ? w->self : nullptr;
}

void CWindow::SetWindowText(const WideText& text)
{
    // Kept whether or not the window exists yet; CreateOn() puts it on the frame.
    m_impl->title = text;
    if (m_impl->frame)
        m_impl->frame->setWindowTitle(platform::ToQString(text));
}

WideText CWindow::GetWindowText() const { return m_impl->title; }

void CWindow::SetToolTip(const WideText& text)
{
    // Stored in the widget alone, so a text set before creation has no effect and one set earlier
    // is gone after Destroy().
    if (m_impl->widget)
        m_impl->widget->setToolTip(platform::ToQString(text));
}

WideText CWindow::GetToolTip() const
{
    return m_impl->widget ? platform::FromQString(m_impl->widget->toolTip()) : WideText{};
}

void CWindow::Show(bool show)
{
    WindowImpl& w = *m_impl;
    w.shown = show;
    if (w.frame)
        w.frame->setVisible(show);
    else if (w.widget)
        w.widget->setVisible(show);
    // What was invalidated while the window was hidden is still waiting, so a paint is scheduled.
    if (show && w.widget)
        w.SchedulePaint();
    if (!show && g_capture == this)
        ReleaseCapture();
}

// Looks at the window's own flag only; IsVisible() below asks the ancestors as well.
bool CWindow::IsShown() const { return m_impl->widget && m_impl->shown; }
bool CWindow::IsVisible() const { return m_impl->widget && m_impl->VisibleNow(); }

void CWindow::Enable(bool enable)
{
    WindowImpl& w = *m_impl;
    if (w.enabled == enable)
        return;
    w.enabled = enable;
    if (w.widget)
        w.widget->setEnabled(enable);
    // Qt's own repaint would only copy the old image, so a label is drawn again.
    if (w.kind == platform::KIND_STATIC)
        Invalidate(true);
}

bool CWindow::IsEnabled() const { return m_impl->enabled; }

// For a top-level window x and y are ignored and only the client size changes. A child is moved at
// its old size first and resized afterwards, so a plain move keeps the image and causes no
// OnSize().
void CWindow::Move(int x, int y, int width, int height, bool repaint)
{
    WindowImpl& w = *m_impl;
    if (!w.widget)
        return;
    width = std::clamp(width, 0, kMaxImageSide);
    height = std::clamp(height, 0, kMaxImageSide);
    if (w.topLevel) {
        // The size is applied first and the frame follows; PlaceChildren() then finds the client
        // already right.
        w.place = Rect{0, 0, w.place.Width(), w.place.Height()};
        w.ApplyClientSize(width, height);
        w.ApplyGeometry();
        return;
    }
    const int oldWidth = w.place.Width(), oldHeight = w.place.Height();
    const bool resized = width != oldWidth || height != oldHeight;
    w.place.left = x;
    w.place.top = y;
    // Moving {10, 10, 60, 30} to (20, 10) with 80 × 20 gives {20, 10, 70, 30} here and {20, 10,
    // 100, 30} in the resize step.
    w.place.right = x + oldWidth;
    w.place.bottom = y + oldHeight;
    w.ApplyGeometry();
    if (resized) {
        w.place.right = x + width;
        w.place.bottom = y + height;
        w.ResizeImage(width, height);
        w.ApplyGeometry();
        if (repaint)
            Invalidate(true);
        else if (w.Drawn()) {
            w.invalid = GetClientRect(); // fresh pixels must be drawn once
            w.eraseNeeded = true;
            w.SchedulePaint();
        }
        OnSize(width, height);
    }
}

Rect CWindow::GetClientRect() const { return Rect{0, 0, m_impl->place.Width(), m_impl->place.Height()}; }

// Adds the position in each parent up to the top-level window, then the bar's rows. For a child at
// (10, 20) of a top-level window, (1, 2) becomes (11, 22) and then (11, 48). The result is in
// logical pixels and does not depend on where the frame is on the desktop.
Point CWindow::ClientToScreen(Point p) const
{
    const WindowImpl& w = *m_impl;
    if (w.topLevel || !w.parent)
        return Point{p.x, p.y + kTopBarHeight};
    return w.parent->ClientToScreen(Point{p.x + w.place.left, p.y + w.place.top});
}

Point CWindow::ScreenToClient(Point p) const
{
    // The mapping is a pure shift, so the screen position of the client origin is enough to undo
    // it.
    const Point origin = ClientToScreen(Point{0, 0});
    return Point{p.x - origin.x, p.y - origin.y};
}

Rect CWindow::ClientToScreen(const Rect& r) const
{
    const Point a = ClientToScreen(Point{r.left, r.top});
    return Rect{a.x, a.y, a.x + r.Width(), a.y + r.Height()};
}

Rect CWindow::ScreenToClient(const Rect& r) const
{
    const Point a = ScreenToClient(Point{r.left, r.top});
    return Rect{a.x, a.y, a.x + r.Width(), a.y + r.Height()};
}

Rect CWindow::GetWindowRect() const { return ClientToScreen(GetClientRect()); }

bool CWindow::SetTimer(int id, unsigned intervalMs)
{
    WindowImpl& w = *m_impl;
    if (!w.widget)
        return false;
    // Setting an id already in use restarts it with the new interval. The old timer is gone even
    // if the new one fails to start.
    KillTimer(id);
    // As on the handheld, no timer ticks faster than every 10 ms.
    const int qtId = platform::StartQtTimer(&w, id, std::max(intervalMs, 10u));
    if (qtId == 0)
        return false;
    w.timers[id] = qtId;
    return true;
}

// A tick already posted is dropped on delivery, unless the same id has been set again by then.
void CWindow::KillTimer(int id)
{
    auto it = m_impl->timers.find(id);
    if (it == m_impl->timers.end())
        return;
    platform::StopQtTimer(it->second);
    m_impl->timers.erase(it);
}

bool CWindow::HasTimer(int id) const { return m_impl->timers.count(id) != 0; }

// Runs later from the queue, starting at this window and going up its parents; dropped if the
// window is destroyed first.
void CWindow::PostCommand(int id, int code)
{
    if (m_impl->widget)
        platform::PostToRouter(m_impl->serial, platform::ROUTE_COMMAND, id, code);
}

void CWindow::PostClose()
{
    if (m_impl->widget)
        platform::PostToRouter(m_impl->serial, platform::ROUTE_CLOSE, 0, 0);
}

// Closes within the call, where PostClose() waits for the queue. The window may be gone on return.
void CWindow::SendClose() { OnClose(); }

void CWindow::SetCursorShape(CursorShape shape)
{
    if (!m_impl->widget)
        return;
    switch (shape) {
    case CURSOR_CROSS:
        m_impl->widget->setCursor(Qt::CrossCursor);
        break;
    case CURSOR_WAIT:
        m_impl->widget->setCursor(Qt::WaitCursor);
        break;
    default:
        // Without a cursor of its own the widget shows its parent's.
        m_impl->widget->unsetCursor();
        break;
    }
}

void CWindow::SetIcon(const CPixelImage& icon)
{
    if (m_impl->frame && !icon.IsEmpty())
        m_impl->frame->setWindowIcon(QIcon(QPixmap::fromImage(icon.Impl()->image)));
}

COLORREF CWindow::GetImagePixel(int x, int y) const
{
    const QImage& img = m_impl->image;
    const int s = m_impl->imageScale;
    const Rect logical = m_impl->LogicalImageRect();
    if (img.isNull() || !logical.Contains(Point{x, y}))
        return COLOR_INVALID;
    // Reads the first device pixel of the logical pixel's block: at scale 3, (2, 1) is read at (6,
    // 3).
    return platform::FromImagePixel(reinterpret_cast<const uint32_t*>(img.constScanLine(y * s))[x * s]);
}

COLORREF CWindow::GetDevicePixel(int x, int y) const
{
    const QImage& img = m_impl->image;
    if (img.isNull() || x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return COLOR_INVALID;
    return platform::FromImagePixel(reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x]);
}

int CWindow::DeviceScale() const { return m_impl->imageScale; }

void CWindow::SetMinimumClientSize(int width, int height)
{
    WindowImpl& w = *m_impl;
    // Stored in any case; ApplyGeometry() uses it when a resizable frame is sized later.
    w.minimumClient = Size{std::clamp(width, 0, kMaxImageSide), std::clamp(height, 0, kMaxImageSide)};
    if (w.topLevel && w.frame && w.resizable) {
        const int s = platform::Scale();
        w.frame->setMinimumSize(w.minimumClient.cx * s, (w.minimumClient.cy + w.menuBarHeight) * s);
        // A window already smaller grows to the minimum at once.
        if (w.place.Width() < w.minimumClient.cx || w.place.Height() < w.minimumClient.cy)
            Move(0, 0, std::max(w.place.Width(), w.minimumClient.cx), std::max(w.place.Height(), w.minimumClient.cy));
    }
}

void CWindow::SetDrawnAtDeviceResolution(bool on)
{
    WindowImpl& w = *m_impl;
    if (w.atDeviceResolution == on)
        return;
    w.atDeviceResolution = on;
    if (w.Drawn()) {
        // The old picture is carried over at the new scale until the scheduled paint replaces it.
        w.ResizeImage(w.place.Width(), w.place.Height());
        Invalidate(true);
    }
}

namespace {
bool g_smooth = true;
} // namespace

bool platform::Smooth() { return g_smooth; }

void PlatformSetSmooth(bool on)
{
    if (on == g_smooth)
        return;
    g_smooth = on;
    // Windows drawn at device resolution change their image scale here, dropping to 1 when
    // smoothing goes off.
    platform::RepaintAllForScale();
}

bool PlatformSmooth() { return g_smooth; }

int PlatformDisplayScale() { return platform::Scale(); }

namespace {
// The window with its children (controls drawn by Qt included), at logical size.
QImage ComposeImage(const WindowImpl& w)
{
    // A drawn window without children gives its own image as it stands: at imageScale pixels per
    // logical pixel, and without first painting what is still invalid.
    if (w.children.empty() && w.Drawn())
        return w.image;
    if (!w.widget)
        return QImage();
    // grab() copies the backing images, so they have to be up to date before it. While input is
    // polled this call paints nothing.
    WindowImpl::PaintAllPending();
    QImage grabbed = w.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int width = w.place.Width();
    const int height = w.place.Height();
    if (width <= 0 || height <= 0)
        return QImage();
    // The grab has the size shown on screen. Fast scaling picks existing pixels, so no blended
    // colours appear.
    if (grabbed.size() != QSize(width, height))
        grabbed = grabbed.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return grabbed;
}
} // namespace

bool CWindow::SaveImage(const std::string& pngPathUtf8) const
{
    const QImage img = ComposeImage(*m_impl);
    if (img.isNull())
        return false;
    return img.save(QString::fromStdString(pngPathUtf8), "PNG");
}

// Copies the picture row by row without padding; pixels must have room for width × height values.
// The size has to match exactly, or false is returned and nothing is written.
bool CWindow::CopyImage(uint32_t* pixels, int width, int height) const
{
    const QImage img = ComposeImage(*m_impl);
    // Sizes in logical pixels take a finer image's first pixel of each block.
    const int s = img.width() == width * m_impl->imageScale ? m_impl->imageScale : 1;
    if (img.isNull() || !pixels || width * s != img.width() || height * s != img.height())
        return false;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y * s));
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                platform::FromImagePixel(row[x * s]);
    }
    return true;
}

// --- default handlers ------------------------------------------------------------

void CWindow::OnPaint(CDeviceContext&) {}

bool CWindow::OnEraseBackground(CDeviceContext& dc)
{
    // Dialogs ask for the colour at each erase and do not use the copy stored at creation.
    const COLORREF bg = m_impl->backgroundIsDialog ? GetDialogBackgroundColor() : m_impl->background;
    dc.FillSolidRect(dc.GetClipBox(), bg);
    return true;
}

void CWindow::OnSize(int, int) {}
void CWindow::OnTimer(int) {}
bool CWindow::OnCommand(int, int) { return false; }
// The default key and pen handlers mark the input as not handled by setting passToControl. An
// override that does not call the base version leaves the flag alone.
void CWindow::OnKeyDown(int, bool, unsigned) { m_impl->passToControl = true; }
void CWindow::OnKeyUp(int, unsigned) { m_impl->passToControl = true; }
void CWindow::OnChar(char16_t) { m_impl->passToControl = true; }
void CWindow::OnPenDown(Point, unsigned) { m_impl->passToControl = true; }
void CWindow::OnPenMove(Point, unsigned) { m_impl->passToControl = true; }
void CWindow::OnPenUp(Point, unsigned) { m_impl->passToControl = true; }
void CWindow::OnSetFocus() {}
void CWindow::OnKillFocus() {}
void CWindow::OnWheel(Point, int, unsigned) {}
// By default closing destroys the window at once; an override that does not call this keeps it
// open. The object itself remains and can be created again.
void CWindow::OnClose() { Destroy(); }
bool CWindow::FilterMessage(const Message&) { return false; }

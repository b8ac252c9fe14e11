/*
 * Puts message boxes, file dialogs, progress, the wait cursor, the pointer position and the user
 * guide on top of Qt. Boxes and file dialogs funnel through one runner apiece, which asks an
 * installed handler first, then checks that the platform can show a dialog, and last runs a Qt
 * dialog parented to the owner's top-level window. The handlers are process-wide, so installing
 * one affects every later request of its kind. Calls made before the platform has started return a
 * neutral answer instead of touching Qt's GUI.
 */
#include "platform/PlatformServices.h"

#include "platform/FileDialogSetup.h"
#include "platform/PlatformInternal.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QMessageBox>

#include <algorithm>
#include <cmath>

namespace {

// These start empty, and an empty std::function tests false, which is how the code below decides
// to go on to the real dialog or desktop.
MessageBoxHandler g_messageBoxHandler;
FileDialogHandler g_fileDialogHandler;
FileOpenHandler g_fileOpenHandler;

// "Desc|*.a;*.b|All|*.*|" -> Qt's "Desc (*.a *.b);;All (*.*)".
QStringList NameFilters(const std::string& filter)
{
    // The closing "|" yields an empty last part. "Desc|*.a;*.b|All|*.*|" gives five parts, and the
    // i + 1 test stops the loop after the pairs at 0 and 2, so an unpaired tail is dropped.
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (desc.isEmpty() && patterns.isEmpty())
            continue;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses, so a description that already has them, such
        // as "Grapher Files (*.crb)", is passed on whole and its separate pattern half goes
        // unused.
        out << (desc.contains(QLatin1Char('(')) ? desc : desc + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out;
}

// Returns true with path set only on acceptance; when the real dialog is cancelled, or cannot be
// shown, path keeps the caller's value.
bool RunFileDialog(CWindow* owner, const FileDialogOptions& options, std::string& path, bool save)
{
    // Asked before the platform checks, so a handler can answer even when headless or not started.
    if (g_fileDialogHandler)
        return g_fileDialogHandler(FileDialogRequest{owner, options, save}, path);
    // With no display nobody could close the dialog and exec would block, so the request counts as
    // cancelled.
    if (!PlatformStarted() || PlatformIsHeadless())
        return false;
    QFileDialog dialog(platform::DialogParentWidget(owner));
    platform::ConfigureFileDialog(dialog, options, save);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    path = chosen.first().toStdString();
    return true;
}

} // namespace

namespace platform {

// Applies the options to a dialog without running it. Empty filter, extension and name are
// skipped, which leaves Qt's defaults for them.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogOptions& options, bool save)
{
    dialog.setWindowTitle(QString::fromStdString(options.Title));
    // No folder remembered yet, or one that has gone: the home folder, not
    // the list of drives an empty directory would show.
    const QString folder = QString::fromStdString(options.InitialFolder);
    dialog.setDirectory(!folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Not ExistingFile for opening: it refuses "plot" when the caller would
    // open "plot.crb".
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = NameFilters(options.Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!options.DefaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(options.DefaultExtension));
    if (!options.InitialName.empty())
        dialog.selectFile(QString::fromStdString(options.InitialName));
}

// Finds the widget a dialog should be modal to: the top-level window's frame if it has one, else
// its plain widget. Returns null for no owner or an owner without a widget, and the dialog then
// has no parent.
QWidget* DialogParentWidget(CWindow* owner)
{
    if (!owner || !owner->Impl()->widget)
        return nullptr;
    CWindow* top = owner->GetTopLevel();
    WindowImpl* w = top->Impl();
    return w->frame ? static_cast<QWidget*>(w->frame.data()) : w->widget.data();
}

} // namespace platform

namespace {

// Returns the raw answer for all three kinds of box. There is no headless check here, unlike in
// RunFileDialog: once the platform has started, exec runs offscreen too and waits until something
// answers the box.
int RunMessageBox(const MessageBoxRequest& request)
{
    if (g_messageBoxHandler)
        return g_messageBoxHandler(request);
    // No box can be shown yet, so the answer is what dismissing it would give: Cancel if offered,
    // else No, else OK.
    if (!PlatformStarted())
        return request.Kind == MESSAGE_YES_NO_CANCEL ? ANSWER_CANCEL
               : request.Kind == MESSAGE_YES_NO      ? ANSWER_NO
                                                     : ANSWER_OK;

    QMessageBox box(request.Kind == MESSAGE_OK ? QMessageBox::Warning : QMessageBox::Question,
                    platform::ToQString(request.Caption), platform::ToQString(request.Text), QMessageBox::NoButton,
                    platform::DialogParentWidget(request.Owner));
    // An empty text leaves the button's standard word in place.
    const auto label = [](QAbstractButton* b, const WideText& text) {
        if (b && !text.empty())
            b->setText(platform::ToQString(text));
    };
    if (request.Kind == MESSAGE_OK) {
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        return ANSWER_OK;
    }
    const bool three = request.Kind == MESSAGE_YES_NO_CANCEL;
    // The buttons must exist before they can be relabelled, since box.button returns null for one
    // that has not been added.
    box.setStandardButtons(three ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                 : QMessageBox::Yes | QMessageBox::No);
    label(box.button(QMessageBox::Yes), request.Labels.Yes);
    label(box.button(QMessageBox::No), request.Labels.No);
    if (three)
        label(box.button(QMessageBox::Cancel), request.Labels.Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the close box take the escape button.
    box.setEscapeButton(three ? QMessageBox::Cancel : QMessageBox::No);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == box.button(QMessageBox::Yes))
        return ANSWER_YES;
    if (clicked == box.button(QMessageBox::No))
        return ANSWER_NO;
    // Reached for Cancel, and for any ending where neither Yes nor No was the clicked button, so
    // an unclear result does not turn into consent.
    return three ? ANSWER_CANCEL : ANSWER_NO;
}

MessageBoxRequest Request(CWindow* owner, const WideText& text, const WideText& caption, MessageBoxKind kind,
                          const MessageBoxLabels& labels)
{
    MessageBoxRequest r;
    r.Owner = owner;
    r.Text = text;
    r.Caption = caption;
    r.Kind = kind;
    r.Labels = labels;
    return r;
}

} // namespace

int MessageBoxYesNo(CWindow* owner, const WideText& text, const WideText& caption, const MessageBoxLabels& labels)
{
    const int answer = RunMessageBox(Request(owner, text, caption, MESSAGE_YES_NO, labels));
    // Narrows whatever a handler returns to the two documented answers: ANSWER_CANCEL or ANSWER_OK
    // from a handler becomes ANSWER_NO.
    return answer == ANSWER_YES ? ANSWER_YES : ANSWER_NO;
}

int MessageBoxYesNoCancel(CWindow* owner, const WideText& text, const WideText& caption, const MessageBoxLabels& labels)
{
    const int answer = RunMessageBox(Request(owner, text, caption, MESSAGE_YES_NO_CANCEL, labels));
    // Same narrowing for three answers; anything other than Yes or No becomes ANSWER_CANCEL.
    return answer == ANSWER_YES || answer == ANSWER_NO ? answer : ANSWER_CANCEL;
}

void MessageBoxWarning(CWindow* owner, const WideText& text, const WideText& caption)
{
    RunMessageBox(Request(owner, text, caption, MESSAGE_OK, {}));
}

void SetMessageBoxHandler(MessageBoxHandler handler) { g_messageBoxHandler = std::move(handler); }

bool OpenFileDialog(CWindow* owner, const FileDialogOptions& options, std::string& path)
{
    return RunFileDialog(owner, options, path, false);
}

bool SaveFileDialog(CWindow* owner, const FileDialogOptions& options, std::string& path)
{
    return RunFileDialog(owner, options, path, true);
}

void SetFileDialogHandler(FileDialogHandler handler) { g_fileDialogHandler = std::move(handler); }

namespace {

// The window behind CProgress. It is shown without exec, so the working code keeps control and the
// window reacts only while CProgress::Step processes events.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget* parent, const QString& text, const QString& cancel, int total) : QDialog(parent)
    {
        setWindowTitle(text);
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(text, this);
        bar = new QProgressBar(this);
        // A total of zero or less gives the range 0..0, which Qt draws as a busy indicator without
        // a percentage.
        bar->setRange(0, total > 0 ? total : 0);
        button = new QPushButton(cancel.isEmpty() ? QStringLiteral("Cancel") : cancel, this);
        layout->addWidget(label);
        layout->addWidget(bar);
        layout->addWidget(button);
        // Escape and the close box reject the dialog; so does the button.
        QObject::connect(button, &QPushButton::clicked, this, &QDialog::reject);
        // Rejecting hides the dialog but does not destroy it, so the flag is still there for Step
        // to read once the events have run.
        QObject::connect(this, &QDialog::rejected, this, [this] { cancelled = true; });
    }
    QLabel* label;
    QProgressBar* bar;
    QPushButton* button;
    bool cancelled = false;
};

} // namespace

// The delay counts from construction, so create the object right before the work begins.
CProgress::CProgress(CWindow* owner, const WideText& text, const WideText& cancelLabel, int total, uint32_t delayMs)
    : owner_(owner),
      text_(text),
      cancelLabel_(cancelLabel),
      total_(total),
      delayMs_(delayMs),
      start_(GetTickCountMs())
{}

CProgress::~CProgress()
{
    // window_ is a void pointer, and deleting needs the real type, hence the cast. It is null when
    // the work ended before the delay ran out.
    if (auto* w = static_cast<ProgressWindow*>(window_)) {
        w->hide();
        delete w;
    }
}

// The work calls this often, and must stop when it returns false. The window is created lazily
// here, so work that makes no call after the delay shows nothing.
bool CProgress::Step(int done)
{
    // Cancelling is final: later calls return false at once. Without a started platform the answer
    // is true, so the work runs on without a window.
    if (cancelled_ || !PlatformStarted())
        return !cancelled_;
    const uint32_t now = GetTickCountMs();
    if (!window_) {
        // Unsigned subtraction stays right across the clock's wrap: a start of 0xFFFFFFF0 and a
        // now of 0x10 give 32 ms.
        if (now - start_ < delayMs_)
            return true;
        auto* w = new ProgressWindow(platform::DialogParentWidget(owner_), platform::ToQString(text_),
                                     platform::ToQString(cancelLabel_), total_);
        w->show();
        window_ = w;
        // Backdates the last poll beyond the 30 ms limit below, so the new window is filled in and
        // painted in this same call.
        lastPoll_ = now - 100;
    }
    auto* w = static_cast<ProgressWindow*>(window_);
    // The bar and the keys a few dozen times a second are enough.
    if (now - lastPoll_ < 30)
        return true;
    lastPoll_ = now;
    // QProgressBar ignores a value above its maximum, so a done beyond total is capped to show as
    // full.
    w->bar->setValue(std::min(done, total_));
    // Delivers paints and clicks, for about 20 ms at most, so a steady flow of events cannot hold
    // up the work. A cancel arrives during this call, which is why the flag is copied after it.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    cancelled_ = w->cancelled;
    return !cancelled_;
}

// Qt stacks override cursors, so nested objects work: each destructor takes off one entry and the
// arrow returns with the outermost.
CWaitCursor::CWaitCursor()
{
    if (PlatformStarted())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor()
{
    if (PlatformStarted())
        QGuiApplication::restoreOverrideCursor();
}

// Takes the pointer in desktop pixels, maps it into a reference window, divides by the scale and
// lets that window turn the logical point into screen coordinates. Returns a default Point when
// there is no pointer or no window to measure from.
Point GetCursorScreenPos()
{
    if (!PlatformStarted())
        return Point{};
    QPointF global;
    uint64_t pointerWindow = 0;
    const bool seen = platform::LastPointer(global, pointerWindow);
    // With a display the real cursor replaces the recorded position; headless, only a recorded
    // pointer event can supply one.
    if (!PlatformIsHeadless())
        global = QCursor::pos();
    else if (!seen)
        return Point{};
    // The reference: the main window, else the window the pointer was last over.
    CWindow* ref = CApplication::Current() ? CApplication::Current()->GetMainWindow() : nullptr;
    if (!ref || !ref->Impl()->widget) {
        WindowImpl* w = WindowImpl::FromSerial(pointerWindow);
        // The last resort, when the pointer's window no longer exists, is the window with the
        // focus.
        ref = w ? w->self->GetTopLevel() : CWindow::GetFocus();
    }
    if (!ref || !ref->Impl()->widget)
        return Point{};
    ref = ref->GetTopLevel();
    const QPointF local = ref->Impl()->widget->mapFromGlobal(global);
    const double s = platform::Scale();
    // floor, not a plain cast, keeps points left of or above the window outside it: -1 at scale 2
    // is -0.5, which floors to -1 but would truncate to 0.
    return ref->ClientToScreen(
        Point{static_cast<int>(std::floor(local.x() / s)), static_cast<int>(std::floor(local.y() / s))});
}

std::string FindUserGuide(const std::string& programFolder)
{
    const QDir bin(QString::fromStdString(programFolder));
    // Tried in order, and the first regular file wins. From /opt/app/bin the first candidate
    // cleans up to /opt/app/share/doc/grafivo/user-guide.md.
    for (const char* place : {"../share/doc/grafivo/user-guide.md", "../share/grafivo/user-guide.md"}) {
        const QFileInfo guide(bin.filePath(QString::fromLatin1(place)));
        if (guide.isFile())
            return QDir::cleanPath(guide.absoluteFilePath()).toStdString();
    }
    return {};
}

void SetFileOpenHandler(FileOpenHandler handler) { g_fileOpenHandler = std::move(handler); }

// The guide is looked up before the handler is asked, so a missing guide gives GUIDE_NOT_FOUND
// whether or not a handler is installed.
UserGuideResult OpenUserGuide()
{
    if (!PlatformStarted())
        return GUIDE_NOT_OPENED;
    const std::string guide = FindUserGuide(QCoreApplication::applicationDirPath().toStdString());
    if (guide.empty())
        return GUIDE_NOT_FOUND;
    if (g_fileOpenHandler)
        return g_fileOpenHandler(guide) ? GUIDE_OPENED : GUIDE_NOT_OPENED;
    if (PlatformIsHeadless())
        return GUIDE_NOT_OPENED;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(guide))) ? GUIDE_OPENED
                                                                                         : GUIDE_NOT_OPENED;
}

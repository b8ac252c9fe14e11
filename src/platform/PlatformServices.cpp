#include "platform/PlatformServices.h"

#include "platform/PlatformInternal.h"

#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include <cmath>

namespace {

int g_presetAnswer = 0;
MessageBoxRecord g_lastQuestion;
bool g_fileAnswerSet = false;
bool g_fileAnswerOk = false;
std::string g_fileAnswerPath;
FileDialogOptions g_lastOptions;

// "Desc|*.a;*.b|All|*.*|" -> Qt's "Desc (*.a *.b);;All (*.*)".
QStringList NameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (desc.isEmpty() && patterns.isEmpty())
            continue;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << (desc.contains(QLatin1Char('(')) ? desc : desc + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out;
}

bool RunFileDialog(CWindow* owner, const FileDialogOptions& options, std::string& path, bool save)
{
    g_lastOptions = options;
    if (g_fileAnswerSet) {
        if (g_fileAnswerOk)
            path = g_fileAnswerPath;
        return g_fileAnswerOk;
    }
    if (!PlatformStarted() || PlatformIsHeadless())
        return false;
    QFileDialog dialog(platform::DialogParentWidget(owner), QString::fromStdString(options.Title),
                       QString::fromStdString(options.InitialFolder));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = NameFilters(options.Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!options.DefaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(options.DefaultExtension));
    if (!options.InitialName.empty())
        dialog.selectFile(QString::fromStdString(options.InitialName));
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

QWidget* DialogParentWidget(CWindow* owner)
{
    if (!owner || !owner->Impl()->widget)
        return nullptr;
    CWindow* top = owner->GetTopLevel();
    WindowImpl* w = top->Impl();
    return w->frame ? static_cast<QWidget*>(w->frame.data()) : w->widget.data();
}

} // namespace platform

int MessageBoxYesNo(CWindow* owner, const WideText& text, const WideText& caption)
{
    g_lastQuestion.Text = text;
    g_lastQuestion.Caption = caption;
    ++g_lastQuestion.Count;
    if (g_presetAnswer == ANSWER_YES || g_presetAnswer == ANSWER_NO)
        return g_presetAnswer;
    if (!PlatformStarted() || PlatformIsHeadless())
        return ANSWER_NO;
    const auto choice =
        QMessageBox::question(platform::DialogParentWidget(owner), platform::ToQString(caption),
                              platform::ToQString(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return choice == QMessageBox::Yes ? ANSWER_YES : ANSWER_NO;
}

void SetMessageBoxAnswerForTests(int answer) { g_presetAnswer = answer; }

const MessageBoxRecord& LastMessageBoxForTests() { return g_lastQuestion; }

bool OpenFileDialog(CWindow* owner, const FileDialogOptions& options, std::string& path)
{
    return RunFileDialog(owner, options, path, false);
}

bool SaveFileDialog(CWindow* owner, const FileDialogOptions& options, std::string& path)
{
    return RunFileDialog(owner, options, path, true);
}

void SetFileDialogAnswerForTests(bool ok, const std::string& path)
{
    g_fileAnswerSet = true;
    g_fileAnswerOk = ok;
    g_fileAnswerPath = path;
}

void ClearFileDialogAnswerForTests()
{
    g_fileAnswerSet = false;
    g_fileAnswerOk = false;
    g_fileAnswerPath.clear();
}

const FileDialogOptions& LastFileDialogOptions() { return g_lastOptions; }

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

Point GetCursorScreenPos()
{
    if (!PlatformStarted())
        return Point{};
    QPointF global;
    uint64_t pointerWindow = 0;
    const bool seen = platform::LastPointer(global, pointerWindow);
    if (!PlatformIsHeadless())
        global = QCursor::pos();
    else if (!seen)
        return Point{};
    // The reference: the main window, else the window the pointer was last over.
    CWindow* ref = CApplication::Current() ? CApplication::Current()->GetMainWindow() : nullptr;
    if (!ref || !ref->Impl()->widget) {
        WindowImpl* w = WindowImpl::FromSerial(pointerWindow);
        ref = w ? w->self->GetTopLevel() : CWindow::GetFocus();
    }
    if (!ref || !ref->Impl()->widget)
        return Point{};
    ref = ref->GetTopLevel();
    const QPointF local = ref->Impl()->widget->mapFromGlobal(global);
    const double s = platform::Scale();
    return ref->ClientToScreen(
        Point{static_cast<int>(std::floor(local.x() / s)), static_cast<int>(std::floor(local.y() / s))});
}

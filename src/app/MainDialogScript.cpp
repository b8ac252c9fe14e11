// The main dialog's line under the script field: what is wrong with the
// current curve's script and where, or that a script is running long; and
// the script field's colours.
#include "app/MainDialog.h"

#include "app/GrapherApp.h"
#include "app/SafePoints.h"
#include "curves/Curve.h"
#include "platform/PlatformServices.h"
#include "resources/ResourceIds.h"
#include "resources/Tooltips.h"
#include "script/ScriptColours.h"

#include <string>
#include <string_view>

namespace {

// The colours of the kinds of words, on the field's white.
COLORREF SpanColour(uint8_t kind)
{
    switch (kind) {
    case SPAN_KEYWORD:
        return RGB(0, 0, 200);
    case SPAN_NUMBER:
        return RGB(150, 0, 150);
    case SPAN_COMMENT:
        return RGB(0, 128, 0);
    case SPAN_STRING:
        return RGB(170, 85, 0);
    case SPAN_SECTION:
        return RGB(140, 0, 0);
    case SPAN_BUILTIN:
        return RGB(0, 120, 150);
    default: // SPAN_HOST
        return RGB(190, 0, 90);
    }
}

constexpr char16_t kBusyText[] = u"Script en cours... Échap pour l'arrêter.";
constexpr char16_t kStoppedText[] = u"Script arrêté.";

std::u16string PlaceText(const std::u16string& script, int offset)
{
    const ScriptPlace p = ScriptTextPlace(script, offset);
    return u"Ligne " + Utf8ToWide(std::to_string(p.Line)) + u", colonne " + Utf8ToWide(std::to_string(p.Column)) +
           u" : ";
}

} // namespace

std::u16string CMainDialog::ScriptLineText() const
{
    return errorLine.IsCreated() ? errorLine.GetWindowText() : std::u16string();
}

void CMainDialog::ShowScriptLine()
{
    const bool had = !ScriptLineText().empty();
    const std::u16string text = busyCursor_ ? std::u16string(kBusyText) : errorText_;
    errorLine.SetWindowText(text);
    // A message longer than the line shows whole in its tooltip.
    const char* tip = res::ControlTooltip(res::IDC_ERROR_LINE);
    errorLine.SetToolTip(!text.empty() ? text : Utf8ToWide(tip != nullptr ? tip : ""));
    if (scriptField.IsCreated())
        scriptField.SetMarkedRange(busyCursor_ ? -1 : errorStart_, errorEnd_);
    if (had != !ScriptLineText().empty())
        LayoutScriptLine();
}

void CMainDialog::SetScriptError(const std::u16string& text, int start, int end, const std::string& section)
{
    // Every drawing asks for the line again: an unchanged answer only puts
    // the mark back (the field's text may have been replaced under it).
    if (text == errorText_ && start == errorStart_ && end == errorEnd_ && section == errorSection_) {
        if (scriptField.IsCreated() && !busyCursor_)
            scriptField.SetMarkedRange(errorStart_, errorEnd_);
        return;
    }
    errorText_ = text;
    errorStart_ = start;
    errorEnd_ = end;
    errorSection_ = section;
    ShowScriptLine();
}

void CMainDialog::ClearScriptError() { SetScriptError({}, -1, -1, {}); }

void CMainDialog::ShowSetupResult(CCurve& curve, int offset)
{
    const int code = curve.ErrorCode();
    if (code == ERR_NONE) {
        // A body error stays until the drawing of the new code has said
        // whether it still fails: no line goes and comes back per keystroke.
        if (errorSection_ != "[body]")
            ClearScriptError();
        return;
    }
    // Setup compiles into an empty machine: with code, the compilation
    // succeeded and "[Init]" failed.
    if (curve.HasCode()) {
        ShowRunError(curve, "[Init]");
        return;
    }
    const std::u16string& script = curve.Source;
    const int length = static_cast<int>(script.size());
    // The character where the compiler stopped; at the very end, the last.
    const int start = std::max(0, std::min(offset, length - 1));
    SetScriptError(PlaceText(script, offset) + Utf8ToWide(ScriptErrorMessage(code)), start, std::min(start + 1, length),
                   {});
}

void CMainDialog::ShowRunError(CCurve& curve, const char* section)
{
    const int code = curve.ErrorCode();
    if (code == ERR_NONE || code == ERR_NO_SECTION || &curve != app_.CurrentCurve)
        return;
    if (code == ERR_STOPPED) {
        // A stopped "[Timer]" leaves the curve drawn: only a stopped
        // "[Init]" (the curve is then not drawn) needs saying.
        if (std::string_view(section) == "[Init]")
            SetScriptError(kStoppedText, -1, -1, section);
        return;
    }
    ShowSectionError(curve, section, code);
}

void CMainDialog::ShowSectionError(CCurve& curve, const char* section, int code)
{
    int length = 0;
    const int at = FindSectionHeader(curve.Source, section, length);
    std::u16string text = PlaceText(curve.Source, std::max(at, 0)) + Utf8ToWide(ScriptErrorMessage(code));
    // A script without a "[body]" runs whole for each point: no section to name.
    if (curve.FindSection(section) >= 0)
        text += u" (" + Utf8ToWide(section) + u")";
    SetScriptError(text, at, at + length, section);
}

void CMainDialog::CurvesDrawn()
{
    drawingComplete_ = !AbortDrawing;
    // The line is laid out from the event loop, never inside a paint; one
    // request stands for every drawing until it runs.
    if (!drawingComplete_ || bodyErrorPosted_ || !IsCreated())
        return;
    bodyErrorPosted_ = true;
    PostCommand(kBodyErrorCommand);
}

void CMainDialog::ShowBodyError()
{
    CCurve* c = app_.CurrentCurve;
    // Without code no body ran: a compile error or a stopped "[Init]" stays.
    if (c == nullptr || !c->HasCode())
        return;
    // Another section's error stays until its own next run or the next
    // script.
    if (!errorText_.empty() && errorSection_ != "[body]")
        return;
    const int code = c->BodyError();
    if (code == ERR_STOPPED)
        return; // a key cut the drawing short: the body did not fail
    if (code == ERR_NONE)
        ClearScriptError();
    else
        ShowSectionError(*c, "[body]", code);
}

void CMainDialog::ShowScriptBusy()
{
    if (busyCursor_ || !errorLine.IsCreated())
        return;
    busyCursor_ = std::make_unique<CWaitCursor>();
    ShowScriptLine();
    // The work in progress holds the event loop: paint the line now. The
    // posted command comes back once that work has returned.
    errorLine.UpdateNow();
    PostCommand(kBusyEndCommand);
}

void CMainDialog::EndScriptBusy()
{
    if (!busyCursor_)
        return;
    busyCursor_.reset();
    SafePointsWorkReturned();
    ShowScriptLine();
}

void CMainDialog::ColourScriptField()
{
    if (!colourTable_) {
        colourTable_ = std::make_shared<CCurve>();
        colourTable_->Setup(nullptr);
        colours_ = std::make_shared<const CScriptColours>(colourTable_.get());
    }
    scriptField.SetLineColourer([table = colourTable_, colours = colours_, spans = std::vector<ScriptSpan>()](
                                    const WideText& line, int state, std::vector<TextColourSpan>& out) mutable {
        spans.clear();
        const int next = colours->ColourLine(line, state, spans);
        for (const ScriptSpan& s : spans)
            out.push_back(TextColourSpan{s.Start, s.Length, SpanColour(s.Kind)});
        return next;
    });
}

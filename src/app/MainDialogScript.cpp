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
        LayoutControls();
}

void CMainDialog::ClearScriptError()
{
    if (errorText_.empty() && errorStart_ < 0)
        return;
    errorText_.clear();
    errorStart_ = errorEnd_ = -1;
    ShowScriptLine();
}

void CMainDialog::ShowSetupResult(CCurve& curve, int offset)
{
    const int code = curve.ErrorCode();
    if (code == ERR_NONE) {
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
    errorText_ = PlaceText(script, offset) + Utf8ToWide(ScriptErrorMessage(code));
    // The character where the compiler stopped; at the very end, the last.
    errorStart_ = std::max(0, std::min(offset, length - 1));
    errorEnd_ = std::min(errorStart_ + 1, length);
    ShowScriptLine();
}

void CMainDialog::ShowRunError(CCurve& curve, const char* section)
{
    const int code = curve.ErrorCode();
    if (code == ERR_NONE || code == ERR_NO_SECTION || &curve != app_.CurrentCurve)
        return;
    if (code == ERR_STOPPED) {
        // A stopped "[Timer]" leaves the curve drawn: only a stopped
        // "[Init]" (the curve is then not drawn) needs saying.
        if (std::string_view(section) != "[Init]")
            return;
        errorText_ = kStoppedText;
        errorStart_ = errorEnd_ = -1;
    } else {
        int length = 0;
        const int at = FindSectionHeader(curve.Source, section, length);
        errorText_ = PlaceText(curve.Source, std::max(at, 0)) + Utf8ToWide(ScriptErrorMessage(code)) + u" (" +
                     Utf8ToWide(section) + u")";
        errorStart_ = at;
        errorEnd_ = at + length;
    }
    ShowScriptLine();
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

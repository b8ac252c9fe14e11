#include "app/SafePoints.h"

#include "app/MainDialog.h"
#include "curves/CurveHost.h"
#include "platform/Application.h"
#include "platform/PlatformServices.h"
#include "script/ScriptMachine.h"

namespace {

int g_installs = 0;
bool g_polling = false;

// The work in progress: the hook is called many times a millisecond while
// anything runs, so a gap since its last call means a new piece of work.
uint32_t g_lastCall = 0;
uint32_t g_workStart = 0;
constexpr uint32_t NEW_WORK_GAP_MS = SAFE_POINT_QUIET_MS;

// A key stopped the work in progress: the rest of it stops at its next safe
// point too (a document of curves whose "[Init]" never ends is loaded with
// one key press, not one per curve and compilation).
bool g_keyStopped = false;
// The work in progress is shown as running.
bool g_busyShown = false;

bool g_limitArmed = false;
uint32_t g_limitStart = 0;
uint32_t g_limitMs = 0;
bool g_limitReached = false;

// The stop path of a key press: the main dialog's StopAllScripts (every curve
// of the list and AbortDrawing), then the machine running now.
void StopEverything(CScriptMachine& machine)
{
    if (CApplication* app = CApplication::Current())
        if (auto* dialog = dynamic_cast<CMainDialog*>(app->GetMainWindow()))
            dialog->StopAllScripts();
    AbortDrawing = true;
    machine.RequestStop();
}

void ShowBusy()
{
    g_busyShown = true;
    if (CApplication* app = CApplication::Current())
        if (auto* dialog = dynamic_cast<CMainDialog*>(app->GetMainWindow()))
            dialog->ShowScriptBusy();
}

} // namespace

void InstallSafePoints()
{
    if (g_installs++ == 0)
        CScriptMachine::SetDefaultStatementHook(&SafePointHook, nullptr, SAFE_POINT_INTERVAL);
}

void RemoveSafePoints()
{
    if (g_installs > 0 && --g_installs == 0)
        CScriptMachine::SetDefaultStatementHook(nullptr, nullptr);
}

bool InSafePointPoll() { return g_polling; }

void SafePointsWorkReturned()
{
    g_lastCall = GetCoarseTickCountMs() - 2 * NEW_WORK_GAP_MS;
    g_busyShown = false;
}

void SetSafePointTimeLimit(uint32_t milliseconds)
{
    g_limitArmed = milliseconds != 0;
    g_limitStart = GetCoarseTickCountMs();
    g_limitMs = milliseconds;
    g_limitReached = false;
}

bool SafePointTimeLimitReached() { return g_limitReached; }

void SafePointHook(CScriptMachine& machine, void*)
{
    // Called every few hundred statements: a precise clock read would be a
    // good part of the statements' own time, and the thresholds below are
    // tens of milliseconds.
    const uint32_t now = GetCoarseTickCountMs();
    if (g_limitArmed && now - g_limitStart >= g_limitMs) {
        g_limitReached = true;
        StopEverything(machine);
        return;
    }
    if (now - g_lastCall > NEW_WORK_GAP_MS) {
        g_workStart = now;
        g_keyStopped = false;
        g_busyShown = false;
    }
    g_lastCall = now;
    if (g_keyStopped) {
        AbortDrawing = true;
        machine.RequestStop();
        return;
    }
    if (g_polling || now - g_workStart < SAFE_POINT_QUIET_MS)
        return;
    if (!g_busyShown && now - g_workStart >= SAFE_POINT_BUSY_MS)
        ShowBusy();
    g_polling = true;
    const bool sawKey = PlatformPollInput();
    g_polling = false;
    g_lastCall = GetCoarseTickCountMs(); // a slow pass of the event loop is not a gap
    // The filter has stopped the list's curves and raised AbortDrawing; it
    // skips that when AbortDrawing was already up (a keystroke's own Setup
    // runs with it raised), so the machine running now is stopped here.
    if (sawKey && AbortDrawing) {
        g_keyStopped = true;
        machine.RequestStop();
    }
}

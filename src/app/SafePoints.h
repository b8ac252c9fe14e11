#pragma once
// Safe points: how a script or a drawing that runs too long is interrupted.
//
// Everything runs on the one user-interface thread, so while a handler runs
// a script, nothing else can raise the stop request or AbortDrawing. The
// safe points are the script machine's statement boundaries: every machine
// made while the safe points are installed calls SafePointHook every
// SAFE_POINT_INTERVAL statements (the drawing loops run a statement or more
// per sample, so they reach it too). Once the work in progress has lasted
// SAFE_POINT_QUIET_MS, the hook lets the platform take the waiting input
// (PlatformPollInput): a key-down goes through the application's message
// filter, which stops every script and raises AbortDrawing, and the hook
// then stops the machine it was called from as well (it may be one that no
// curve list holds, such as a curve being loaded). The rest of that work,
// until the program is idle again, stops at each of its safe points as well,
// so one key ends a whole load of endless curves. Every other event waits
// until the handler returns, so no handler is re-entered.
//
// Without a keyboard (the command-line tools) a time limit does the same:
// once it has passed, every safe point stops its machine through the same
// path (the main dialog's StopAllScripts when there is one, AbortDrawing,
// RequestStop).

#include <cstdint>

class CScriptMachine;

// Statements between two calls of the hook: rare enough to cost nothing,
// often enough that even heavy statements reach it many times a millisecond.
inline constexpr uint32_t SAFE_POINT_INTERVAL = 256;
// Work shorter than this never polls: paints and short runs stay as they were.
inline constexpr uint32_t SAFE_POINT_QUIET_MS = 30;
// Work that has lasted this long is shown as running (the main dialog's
// busy line and cursor) until it returns.
inline constexpr uint32_t SAFE_POINT_BUSY_MS = 500;

// Installs the hook as every new machine's default; nests (each install
// wants its remove). Machines made before keep what they had.
void InstallSafePoints();
void RemoveSafePoints();

// The work shown as running has returned to the message loop: whatever
// reaches a safe point next is new work, however soon it comes.
void SafePointsWorkReturned();

// The statement hook itself (for machines made before the install).
void SafePointHook(CScriptMachine& machine, void* context);

// True while a safe point is taking input: the message filter must then stop
// the scripts and do nothing else, since the handler that polls is still in
// the middle of its work.
bool InSafePointPoll();

// A time limit from now, in milliseconds (0: none). Once it has passed every
// safe point stops its machine and the drawing in progress.
void SetSafePointTimeLimit(uint32_t milliseconds);
// The time limit has passed and work was stopped because of it.
bool SafePointTimeLimitReached();

// The installed hook while it lives.
class CSafePoints {
public:
    CSafePoints() { InstallSafePoints(); }
    ~CSafePoints() { RemoveSafePoints(); }
    CSafePoints(const CSafePoints&) = delete;
    CSafePoints& operator=(const CSafePoints&) = delete;
};

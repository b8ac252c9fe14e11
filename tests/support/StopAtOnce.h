#pragma once
// A statement hook that stops at its first call the way a key press does:
// AbortDrawing raised and the machine stopped. Tests of drawings that wait
// on worker threads set it with a huge interval, so that the drawing
// thread's own runs never reach it and only its waits call it.
#include "curves/CurveHost.h"
#include "script/ScriptMachine.h"

struct StopAtOnceHook {
    int Calls = 0;

    static void Stop(CScriptMachine& machine, void* context)
    {
        ++static_cast<StopAtOnceHook*>(context)->Calls;
        AbortDrawing = true;
        machine.RequestStop();
    }
    void SetOn(CScriptMachine& machine) { machine.SetStatementHook(&Stop, this, 1u << 30); }
};

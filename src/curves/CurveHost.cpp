#include "curves/CurveHost.h"

namespace {
ICurveHost* g_host = nullptr;
}

bool AbortDrawing = false;

ICurveHost* CurveHost() { return g_host; }

void SetCurveHost(ICurveHost* host) { g_host = host; }

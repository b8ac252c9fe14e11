#pragma once
// The 21 built-in functions every script can call, in function-table order.
#include "script/ScriptMachine.h"

extern const FunctionEntry BuiltinFunctions[BUILTIN_FUNCTION_COUNT];

// The generator behind "rnd(" and "srnd(": one per process, as the C
// library's is, with 15-bit results.
void SeedScriptRandom(unsigned seed);
int NextScriptRandom();

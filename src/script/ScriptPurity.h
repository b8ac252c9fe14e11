#pragma once
// What one run of compiled code does to the machine's variables, read from
// the code words alone: which slots it may read before writing them, which
// it may write, which it writes on every path to the end of the run, and
// which functions it calls. A drawing loop uses this to decide whether the
// runs of a per-cell section depend on one another.
//
// The analysis is conservative: code it cannot follow (an exec, a jump out
// of the code, a run with no end, a reference argument that is not a plain
// slot number) is reported as not followed, and the caller then treats the
// run as depending on everything.

#include <bitset>
#include <cstdint>

#include "script/ScriptMachine.h"

// How a host function uses its arguments when they are "&name" references.
enum EReferenceUse : uint8_t {
    REFERENCES_NONE = 0,       // plain values
    REFERENCES_READ = 1,       // each argument is a slot the function reads
    REFERENCES_READ_WRITE = 2, // each argument is a slot the function reads, then writes
};

struct RunEffects {
    static constexpr int SlotCount = 0x100;
    // Every word understood; otherwise nothing below is meaningful.
    bool Followed = false;
    // Slots read on some path at a point where this run has not written
    // them on every path there.
    std::bitset<SlotCount> ReadFirst;
    // Slots written on some path.
    std::bitset<SlotCount> Written;
    // Slots written on every path that ends the run.
    std::bitset<SlotCount> AlwaysWritten;
    // Function-table indices called on some path, and on every path.
    std::bitset<MAX_FUNCTIONS> Called;
    std::bitset<MAX_FUNCTIONS> AlwaysCalled;
};

// The effects of Run(start) on machine. referenceUse, when given, holds one
// entry per function-table index.
RunEffects AnalyseRunEffects(const CScriptMachine& machine, int start, const EReferenceUse* referenceUse = nullptr);

// The code index of the word that ends the run starting at start (its
// T_END_SECTION or T_END_PROGRAM, found by walking statements), or -1 when
// the walk cannot follow the code.
int RunEnd(const CScriptMachine& machine, int start);

// Slots that the code outside the words [from, to) names as variables or
// passes as literal references to functions whose referenceUse says so.
// Conservative the other way round: any literal argument of such a function
// that could be a slot counts.
std::bitset<RunEffects::SlotCount> SlotsUsedOutside(const CScriptMachine& machine, int from, int to,
                                                    const EReferenceUse* referenceUse = nullptr);

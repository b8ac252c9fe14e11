#pragma once
// Machine code for the postfix form. Each statement whose operations it
// knows becomes straight-line code working on the values in SSE registers
// (the postfix stack maps one to one onto xmm0 upwards) and on the variable
// cells through the machine's slot table, exactly as the postfix operations
// do: the same operations in the same order, so the same results to the bit.
// Statements it leaves alone (raw host calls, exec, the ends of sections,
// anything deeper than the registers) stay with the postfix interpreter,
// which enters the code again at the next statement that has it.
//
// The code reads and writes the machine only at fixed offsets (slot table,
// countdown, stop request, position, error); the statement countdown lives
// in a register, is written back before every host call and at every exit,
// and is counted down once for each stretch of statements that run straight
// on. The position of the statement running is written only where
// something can read it: before a host call, at every exit, and on the ways
// into a statement that branches reach; straight-line code in between
// leaves it owed. Every write to a variable goes to its cell at once; the
// variables used most also keep their last value in a register of their
// own while straight-line code runs and around loops, so that a statement
// reads what the one before wrote without waiting for memory. Those copies
// are given up at every call and wherever the code cannot tell what ran
// before. Code is written into memory that is then made executable and
// never writable again; the constants it reads lie in pages of their own
// right after it, readable only. Only 64-bit x86 Linux (the System V
// calling convention, 64-bit pointers, the Itanium C++ ABI) has a code
// generator, and only in a build with GRAFIVO_NATIVE on; elsewhere Build
// returns nullptr and everything runs interpreted. GRAFIVO_NATIVE=0 in the
// environment turns it off at run time.

#include <cstddef>
#include <cstdint>
#include <vector>

#if (!defined(GRAFIVO_NATIVE) || GRAFIVO_NATIVE) && defined(__x86_64__) && defined(__LP64__) && defined(__linux__) &&  \
    defined(__GXX_ABI_VERSION)
#define GRAFIVO_NATIVE_CODE 1
#else
#define GRAFIVO_NATIVE_CODE 0
#endif

struct PostfixOp;
struct FunctionEntry;
class CScriptMachine;

// How machine code is entered: each statement's entry is a function of the
// machine of its own, which sets up what the code keeps in registers and
// goes on into the statement.
using NativeEntryFunction = int (*)(CScriptMachine*);
// What the code returns when it ran up to the end of its section.
constexpr int NATIVE_RUN_FINISHED = INT32_MIN;

// Byte offsets of the machine's fields from its address.
struct NativeLayout {
    int32_t Slots;
    int32_t Countdown;
    int32_t StopRequest;
    int32_t InstructionPosition;
    int32_t Error;
};

class CNativeCode {
public:
    // Translates Count postfix operations; nullptr when there is no code
    // generator here, the environment turns it off, the system refuses
    // executable memory (remembered: later builds do not try again) or no
    // statement translates. The function table and the cells of the slot
    // table (Cells, which tells the code which slots share a cell) must
    // stay as they are while the code lives.
    static CNativeCode* Build(const PostfixOp* Ops, int Count, const FunctionEntry* Functions, double* const* Cells,
                              const NativeLayout& Layout);
    // Whether Build may still give code: a code generator, not turned off
    // by GRAFIVO_NATIVE=0, executable memory not refused so far.
    static bool Available();
    ~CNativeCode();
    CNativeCode(const CNativeCode&) = delete;
    CNativeCode& operator=(const CNativeCode&) = delete;

    // Where the statement at a postfix index is entered, or nullptr when it
    // runs interpreted.
    NativeEntryFunction EntryAt(int Index) const { return Entries[Index]; }
    // Runs from a statement's entry until the code meets a statement it
    // leaves to the interpreter, returning that statement's postfix index
    // (the statement not begun: its countdown step not taken),
    // NATIVE_RUN_FINISHED at the end of the section, or, when a host call
    // set the machine's error, -1 - the index of that call.
    static int Run(CScriptMachine* Machine, NativeEntryFunction Entry) { return Entry(Machine); }
    // How many statements were translated (for tests and measurements).
    int StatementCount() const { return Statements; }

private:
    CNativeCode() = default;
    void* Memory = nullptr; // the code's pages, then its constants' pages
    size_t Size = 0;
    std::vector<NativeEntryFunction> Entries;
    int Statements = 0;
};

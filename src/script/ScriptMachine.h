#pragma once
// CScriptMachine holds one compiled script: its name, function and section
// tables, its code words (ScriptCodes.h) and its string pool. It compiles
// text, runs sections of it, and lets its owner bind doubles as variables and
// add methods as functions. Pure computation: nothing here knows a window.
//
// Usual order of calls: construct; SetGlobalTable(shared table or nullptr)
// and keep the returned table; then for every (re)compilation: Reset,
// RegisterFunction for each host function, BindVariable for each host
// variable, Compile, then RunSection as often as wanted.
//
// Failures are integer codes (EScriptError) kept in the machine; nothing is
// thrown. No script text can make the machine write outside its tables or
// recurse without bound: every limit below has an error code of its own.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "script/ScriptCodes.h"
#include "script/ScriptNative.h"

// --- limits ------------------------------------------------------------
constexpr int MAX_NAMES = 99;     // name table (and slot table)
constexpr int MAX_LOCALS = 64;    // cells of the script's own variables
constexpr int MAX_FUNCTIONS = 99; // built-in + host functions
constexpr int MAX_SECTIONS = 8;
constexpr int MAX_GLOBALS = 48;              // shared by every machine of the process
constexpr int MAX_CODE_WORDS = 2048;         // produced by one compilation
constexpr int MAX_NAME_LENGTH = 20;          // variable and global names
constexpr int MAX_FUNCTION_NAME_LENGTH = 19; // without its "(" (20 with it)
constexpr int MAX_SECTION_NAME_LENGTH = 19;  // brackets included
constexpr int MAX_ARGUMENTS = 4;
constexpr int BUILTIN_FUNCTION_COUNT = 21;
// Nesting limit, counted in levels: while compiling, each statement inside
// another and each expression level (the whole expression, a parenthesis, a
// call argument) takes one; while running, each run (the outermost and every
// exec) and each expression level takes one, a run refused beyond the limit
// and an expression level beyond it plus one. Code that compiles therefore
// always runs from a top-level run; ERR_TOO_DEEP otherwise. The deepest
// allowed nesting uses well under 1 MiB of stack, sanitizers on.
constexpr int MAX_NESTING_DEPTH = 256;
constexpr uint16_t SECTION_NOT_DEFINED = 0xFFFF; // offset of a section named only by a forward exec

static_assert(MAX_FUNCTIONS <= 0x80, "T_CALL + index must stay in its range");
static_assert(MAX_NAMES <= 0x100, "T_VARIABLE + slot must stay in its range");
static_assert(MAX_CODE_WORDS < 0x8000, "jump offsets are signed 16-bit");
static_assert(MAX_CODE_WORDS < SECTION_NOT_DEFINED, "section offsets are 16-bit");

enum EFunctionKind : uint8_t {
    FN_HOST = 4,      // method of the host object, evaluated arguments
    FN_BUILTIN = 8,   // plain function of doubles
    FN_HOST_RAW = 16, // method of the host object receiving its argument unevaluated
};

enum EScriptError {
    ERR_NONE = 0,
    ERR_UNDEFINED_VARIABLE = 1,
    ERR_UNKNOWN_OPERATOR = 2,
    ERR_UNDEFINED_FUNCTION = 3,
    ERR_NO_SECTION = 4,
    ERR_UNBALANCED = 5,
    ERR_EXPRESSION_EXPECTED = 6,
    ERR_DIVISION = 7,
    ERR_TOO_MANY_LOCALS = 8,
    ERR_NO_TERMINATOR = 9,
    ERR_NO_OPEN_PAREN = 10,
    ERR_SECTION_EXISTS = 11,
    ERR_NO_GLOBAL_SPACE = 12,
    ERR_NO_SEMICOLON = 13,
    ERR_NO_CLOSE_PAREN = 14,
    ERR_NO_COMMA = 15,
    ERR_EMPTY_SCRIPT = 16,
    ERR_STOPPED = 34,
    // Beyond the limits.
    ERR_TOO_MANY_NAMES = 35,
    ERR_TOO_MANY_FUNCTIONS = 36,
    ERR_TOO_MANY_SECTIONS = 37,
    ERR_TOO_MANY_GLOBALS = 38,
    ERR_CODE_TOO_LONG = 39,
    ERR_NAME_TOO_LONG = 40,
    ERR_SECTION_NAME_TOO_LONG = 41,
    ERR_TOO_DEEP = 42,
    ERR_LAST = ERR_TOO_DEEP,
};

// The French message of an error code; "" for a code without text (34 and
// the unused numbers in between).
const char* ScriptErrorMessage(int code);

struct NameEntry {
    char Name[MAX_NAME_LENGTH]; // as first written; zero-terminated when shorter
    uint8_t Length;
    uint8_t Slot; // number of names the table held when this entry was added
};

struct SectionEntry {
    char Name[20];       // header text with both brackets, zero-terminated
    uint8_t Length;      // brackets included
    uint16_t CodeOffset; // word index of the first statement, or SECTION_NOT_DEFINED
};

struct GlobalEntry {
    double Value;
    char Name[MAX_NAME_LENGTH]; // zero-terminated when shorter
    uint8_t Length;             // 0 marks a free entry
};

// The process-wide table of script globals. Entries are taken in order and
// never given back; the first free entry ends every search. Whoever creates
// it through SetGlobalTable() frees it with delete at the end.
struct GlobalTable {
    GlobalEntry Entries[MAX_GLOBALS] = {};
};

class CScriptMachine;
struct PostfixOp;
class CNativeCode;

// Functions callable from scripts. Built-ins are plain functions of doubles;
// host functions are methods of a class derived from CScriptMachine, stored
// as methods of the base (RegisterFunction converts them).
union ScriptMethod {
    double (*Builtin0)();
    double (*Builtin1)(double);
    double (*Builtin2)(double, double);
    double (*Builtin3)(double, double, double);
    double (*Builtin4)(double, double, double, double);
    double (CScriptMachine::*Host0)();
    double (CScriptMachine::*Host1)(double);
    double (CScriptMachine::*Host2)(double, double);
    double (CScriptMachine::*Host3)(double, double, double);
    double (CScriptMachine::*Host4)(double, double, double, double);
    // FN_HOST_RAW: Position is the code index of the first word of the
    // argument; the method evaluates it itself (EvaluateExpression with
    // T_CLOSE, as often as it likes, restoring Position in between) and
    // leaves Position just after the argument's T_CLOSE; anywhere else ends
    // the run with ERR_UNBALANCED. Each evaluation of the argument runs its
    // nested calls again: a method that evaluates twice costs 2^n for n
    // nested calls of itself, so such hosts should bound their nesting.
    double (CScriptMachine::*HostRaw)(int& Position);
};

struct FunctionEntry {
    char Name[20];          // the name followed by "(", e.g. "sin("; not terminated at 20
    uint8_t Length;         // "(" included
    uint8_t ArgumentCount;  // 0 to 4
    uint8_t Kind;           // EFunctionKind
    CScriptMachine* Object; // host object; nullptr for built-ins
    ScriptMethod Method;
};

// Called at a statement boundary every Interval statements (see
// SetStatementHook). It may call RequestStop; the statement about to run
// then does not run and the run ends with ERR_STOPPED.
using StatementHook = void (*)(CScriptMachine& Machine, void* Context);

class CScriptMachine {
public:
    CScriptMachine();
    // First virtual slot. With a table: attach it. Without: create a new
    // table of free entries and attach it. Returns the table now in use.
    virtual GlobalTable* SetGlobalTable(GlobalTable* Table = nullptr);
    // Frees the code and the string pool; never the shared global table.
    virtual ~CScriptMachine();

    CScriptMachine(const CScriptMachine&) = delete;
    CScriptMachine& operator=(const CScriptMachine&) = delete;

    // Empties names, local cells (all back to 0.0), sections and code,
    // reloads the 21 built-in functions and clears the error. The global
    // table stays attached.
    void Reset();

    // Compiles a zero-terminated 8-bit text. Returns 0 on success, else the
    // character offset of ErrorPosition() (0 also for an error at the first
    // character: test ErrorCode()). On failure the old code stays; a text
    // without any statement succeeds and leaves the old code in place.
    int Compile(const char* Text);

    // Adds Name with a slot pointing at the caller's double, which must
    // outlive the machine's code. False when the name already exists (it
    // keeps its binding) or cannot be added (name table full, name empty or
    // too long; the next Compile then fails with that code).
    bool BindVariable(const char* Name, double* Cell);

    // Adds "Name(" to the function table at its sorted place. Register host
    // functions after Reset and before Compile: code refers to functions by
    // their table position. False (and the next Compile fails with that code)
    // when the table is full, the name is empty or longer than 19
    // characters, the count is above 4, or a raw function does not take
    // exactly one argument.
    bool RegisterFunction(const char* Name, int ArgumentCount, int Kind, CScriptMachine* Object, ScriptMethod Method);
    // Host methods of a class derived from CScriptMachine, e.g.
    //   RegisterFunction("SetColor", 3, FN_HOST, this, &CCurve::SetColor);
    //   RegisterFunction("Derivate", 1, FN_HOST_RAW, this, &CCurve::Derivate);
    template <class THost, class... TArgs>
    bool RegisterFunction(const char* Name, int ArgumentCount, int Kind, THost* Object,
                          double (THost::*Method)(TArgs...));

    // Index of the first section whose bracketed name equals the start of
    // Name (case ignored), or -1.
    int FindSection(const char* Name) const;
    // nullptr: 0, the start of the code. A name: its code offset, or -1
    // when the section does not exist.
    int SectionStart(const char* Name = nullptr) const;
    // Runs the section as Run does; ERR_NO_SECTION without running anything
    // when it does not exist.
    int RunSection(const char* Name = nullptr);
    // Clears the stop request and the error, then runs statements from
    // Position up to T_END_SECTION or T_END_PROGRAM or the first error.
    // Returns the error code. A machine without code runs nothing.
    int Run(int Position = 0)
    {
        // Curves run one section once per point. When the last outermost run
        // of this position went into machine code at once, this one goes
        // straight there: nothing of the checks below can have changed
        // without the code being built again.
        if (Position == NativeRunPosition && Depth == 0) {
            StopRequest = 0;
            Error = ERR_NONE;
            Depth = 1;
            const int left = NativeRunEntry(this);
            if (left != NATIVE_RUN_FINISHED)
                RunPostfix(left, true);
            Depth = 0;
            return Error;
        }
        return RunFrom(Position);
    }

    // A plain "=" assignment to the variable appears in the code.
    bool IsAssigned(const char* Name) const;
    // The code refers to the variable in any other way.
    bool IsUsed(const char* Name) const;

    // The running code stops before its next statement with ERR_STOPPED.
    void RequestStop();

    // Calls Hook(*this, Context) at a statement boundary once every Interval
    // statements of any run (Interval 0 counts as 1); nullptr removes it.
    // Without a hook the per-statement cost is one decrement and one branch,
    // shared with the stop request.
    void SetStatementHook(StatementHook Hook, void* Context, uint32_t Interval = 1);
    // The hook every machine made after this call starts with, as if
    // SetStatementHook had been called on it (nullptr: none). The shell puts
    // its safe points here once, so that every curve, companion and tool
    // machine of the process answers a key press or a time limit while it
    // runs. Machines made before keep what they have.
    static void SetDefaultStatementHook(StatementHook Hook, void* Context, uint32_t Interval = 1);
    // Calls the hook now, as a statement boundary would: for a caller that
    // waits on work done elsewhere and must still answer the hook's checks.
    void CallStatementHook()
    {
        if (Hook)
            Hook(*this, HookContext);
    }

    // Code runs from a postfix form of its words by default; with false it
    // runs the infix words directly. Both give the same results to the bit;
    // the switch is for tests and measurements. Takes effect at the next
    // Compile.
    void SetPostfixEnabled(bool Enabled) { PostfixEnabled = Enabled; }
    bool RunsPostfix() const { return Postfix != nullptr; }
    // The postfix operations (nullptr without them), for listings.
    const PostfixOp* PostfixOps() const { return Postfix; }
    int PostfixLength() const { return Postfix ? PostfixSize : 0; }
    // Where the machine has a code generator, the postfix form runs as
    // machine code by default; with false it is interpreted. The same to
    // the bit either way. Takes effect at the next Compile.
    void SetNativeEnabled(bool Enabled) { NativeEnabled = Enabled; }
    bool RunsNative() const { return Native != nullptr; }
    int NativeStatementCount() const; // statements that run as machine code

    bool HasCode() const { return Code != nullptr; }
    int ErrorCode() const { return Error; }
    // Where compilation stopped, inside the text given to Compile (valid
    // while that text lives); ErrorOffset() is the same as an index.
    const char* ErrorPosition() const { return ErrorText; }
    int ErrorOffset() const { return ErrorIndex; }
    // Host functions report failures here; the run then stops.
    void SetErrorCode(int Code) { Error = Code; }

    // Evaluates the expression at Position up to Terminator (T_CLOSE,
    // T_COMMA or T_SEMICOLON) and moves Position past it. 0.0 and an error
    // code on failure. Raw host functions call it with T_CLOSE.
    double EvaluateExpression(int& Position, uint16_t Terminator);

    // --- read access for hosts, tools and tests -------------------------
    const uint16_t* CodeWords() const { return Code; }
    int CodeLength() const { return CodeSize; }
    int NameCount() const { return NameTotal; }
    const NameEntry& NameAt(int Index) const { return Names[Index]; }
    int FunctionCount() const { return FunctionTotal; }
    const FunctionEntry& FunctionAt(int Index) const { return Functions[Index]; }
    int FindFunction(const char* Name) const; // index of "Name(" or -1
    int SectionCount() const { return SectionTotal; }
    const SectionEntry& SectionAt(int Index) const { return Sections[Index]; }
    int LocalCount() const { return LocalsUsed; }
    GlobalTable* Globals() const { return GlobalVariables; }
    // Slot of a variable, or -1.
    int FindVariable(const char* Name) const;
    // The cell of a slot or of a name, nullptr when there is none. Used by
    // host functions that take references ("&name" gives a slot number).
    double* SlotCell(int Slot) const { return Slot < 0 || Slot >= NameTotal ? nullptr : Slots[Slot]; }
    double* VariableCell(const char* Name) const;
    const char* StringPool() const { return Strings.data(); }
    int StringPoolLength() const { return static_cast<int>(Strings.size()); }

protected:
    // The tables, in the order the machine keeps them.
    NameEntry Names[MAX_NAMES];
    int NameTotal;
    // Slot -> cell. Sized for every slot a T_VARIABLE word can encode; the
    // slots no name holds point at a spare cell, so no code word can reach
    // outside the table.
    double* Slots[0x100];
    double Locals[MAX_LOCALS];
    int LocalsUsed;
    FunctionEntry Functions[MAX_FUNCTIONS];
    int FunctionTotal;
    SectionEntry Sections[MAX_SECTIONS];
    int SectionTotal;
    uint16_t* Code; // owned: CodeSize words ending with T_END_PROGRAM, then padding
    int CodeSize;
    int InstructionPosition;      // start of the statement running now
    GlobalTable* GlobalVariables; // shared, not owned
    std::vector<char> Strings;    // string pool: literal texts, each zero-terminated
    uint8_t StopRequest;
    int Error;
    const char* ErrorText;
    int ErrorIndex;

private:
    friend class CScriptCompiler;

    const uint16_t* ExecuteStatement(const uint16_t* Ip);
    const uint16_t* StatementBody(const uint16_t* Ip);
    int RunFrom(int Position);
    void RunCode(int Index);
    [[gnu::noinline]] void RunWords(int Position);
    void RunPostfix(int Index, bool Resumed = false);
    void BuildPostfix();
    void FreePostfix();
    bool SimpleValue(const uint16_t*& Ip, uint16_t Terminator, double& Value);
    double Evaluate(const uint16_t*& Ip, uint16_t Terminator);
    bool Operand(uint16_t Word, const uint16_t*& Ip, double& Value);
    double Call(uint16_t Word, const uint16_t*& Ip);
    double Invoke(const FunctionEntry& Function, const double* Arguments);
    bool PostfixExpression(int& Index, uint16_t Terminator, int Level, void* Builder);
    bool StatementBoundarySlow();
    bool UsesVariable(const char* Name, bool Assigned) const;
    // Binary searches over the sorted tables: the index, or -1 with the
    // insertion place in *Insert.
    int SearchName(const char* Name, int Length, int* Insert) const;
    int SearchFunction(const char* Text, int* Insert) const;
    // Inserts a name at its sorted place; its slot points at Cell.
    int InsertName(const char* Name, int Length, int Insert, double* Cell);
    void FreeCode();

    int PendingError;   // a refused BindVariable/RegisterFunction, reported by Compile
    int Depth;          // nesting of sub-expressions, arguments and runs
    uint32_t Countdown; // statements until the slow statement-boundary path
    StatementHook Hook;
    void* HookContext;
    uint32_t HookInterval;
    double SpareCell;
    // The same code as postfix operations, which run faster than the infix
    // words; built after each compilation, dropped when the function table
    // changes under existing code.
    PostfixOp* Postfix;
    int32_t* PostfixAt; // code index -> postfix index of the statement starting there, or -1
    int PostfixSize;    // operations in Postfix
    int PostfixLevel;   // deepest level of any postfix statement
    bool PostfixEnabled;
    // Machine code for the statements of the postfix form that have it.
    CNativeCode* Native;
    bool NativeEnabled;
    // The position of Run's way straight into machine code and the entry of
    // its statement. Without one, a value no int position can equal.
    static constexpr int64_t NO_NATIVE_RUN = INT64_MIN;
    int64_t NativeRunPosition;
    NativeEntryFunction NativeRunEntry;
};

template <class THost, class... TArgs>
bool CScriptMachine::RegisterFunction(const char* Name, int ArgumentCount, int Kind, THost* Object,
                                      double (THost::*Method)(TArgs...))
{
    static_assert(sizeof...(TArgs) <= MAX_ARGUMENTS, "at most four arguments");
    ScriptMethod m{};
    using Base = double (CScriptMachine::*)(TArgs...);
    Base base = static_cast<Base>(Method);
    if constexpr (sizeof...(TArgs) == 1 && (std::is_same_v<TArgs, int&> && ...))
        m.HostRaw = base;
    else if constexpr (sizeof...(TArgs) == 0)
        m.Host0 = base;
    else if constexpr (sizeof...(TArgs) == 1)
        m.Host1 = base;
    else if constexpr (sizeof...(TArgs) == 2)
        m.Host2 = base;
    else if constexpr (sizeof...(TArgs) == 3)
        m.Host3 = base;
    else
        m.Host4 = base;
    const bool raw = sizeof...(TArgs) == 1 && (std::is_same_v<TArgs, int&> && ...);
    if (raw != (Kind == FN_HOST_RAW) || (!raw && static_cast<int>(sizeof...(TArgs)) != ArgumentCount)) {
        PendingError = ERR_UNDEFINED_FUNCTION;
        return false;
    }
    return RegisterFunction(Name, ArgumentCount, Kind, static_cast<CScriptMachine*>(Object), m);
}

// The machine's tables: construction, reset, names, functions, globals and
// the queries hosts make on compiled code.
#include "script/ScriptMachine.h"

#include <cstring>

#include "script/ScriptBuiltins.h"
#include "script/ScriptLexer.h"

using ScriptLexer::CompareNoCase;

namespace {

// Keeps the tables that compiled code refers to and answers lookups by name. Names and functions
// are sorted without regard to case and found by one binary search, which also yields the place
// for a new entry. Variable words hold slot numbers, which stay fixed, but call words hold
// positions in the function table, so functions belong in it before a text is compiled. Reset
// drops the code and all bindings and registrations, so a host adds its own again afterwards. The
// statement hook is separate from these tables and survives a reset.
struct DefaultStatementHook {
    StatementHook Hook = nullptr;
    void* Context = nullptr;
    uint32_t Interval = 1;
};
// Copied into each machine as it is constructed; a later change does not reach existing machines.
DefaultStatementHook DefaultHook;

} // namespace

CScriptMachine::CScriptMachine()
    : NameTotal(0),
      LocalsUsed(0),
      FunctionTotal(0),
      SectionTotal(0),
      Code(nullptr),
      CodeSize(0),
      InstructionPosition(0),
      GlobalVariables(nullptr),
      StopRequest(0),
      Error(ERR_NONE),
      ErrorText(nullptr),
      ErrorIndex(0),
      PendingError(ERR_NONE),
      Depth(0),
      Countdown(UINT32_MAX),
      Hook(nullptr),
      HookContext(nullptr),
      HookInterval(1),
      SpareCell(0.0),
      Postfix(nullptr),
      PostfixAt(nullptr),
      PostfixSize(0),
      PostfixLevel(0),
      PostfixEnabled(true),
      Native(nullptr),
      NativeEnabled(true),
      NativeRunPosition(NO_NATIVE_RUN),
      NativeRunEntry(nullptr)
{
    if (DefaultHook.Hook)
        SetStatementHook(DefaultHook.Hook, DefaultHook.Context, DefaultHook.Interval);
    // Relies on the null pointers set above, since Reset frees the code before any exists.
    Reset();
}

CScriptMachine::~CScriptMachine() { FreeCode(); }

void CScriptMachine::FreeCode()
{
    FreePostfix();
    delete[] Code;
    // A null Code makes RunFrom return without an error and lets FreeCode be called again.
    Code = nullptr;
    CodeSize = 0;
}

GlobalTable* CScriptMachine::SetGlobalTable(GlobalTable* Table)
{
    // Null asks for a new table; the returned pointer lets the caller pass the same one to other
    // machines.
    GlobalVariables = Table ? Table : new GlobalTable();
    return GlobalVariables;
}

void CScriptMachine::Reset()
{
    std::memset(Names, 0, sizeof Names);
    NameTotal = 0;
    SpareCell = 0.0;
    // Evaluation dereferences slots without a null test, so unbound ones share a spare cell.
    for (double*& slot : Slots)
        slot = &SpareCell;
    for (double& cell : Locals)
        cell = 0.0;
    LocalsUsed = 0;
    // The built-in table must already be in CompareNoCase order, because SearchFunction bisects
    // the copy as it stands.
    std::memcpy(Functions, BuiltinFunctions, sizeof BuiltinFunctions);
    FunctionTotal = BUILTIN_FUNCTION_COUNT;
    std::memset(Sections, 0, sizeof Sections);
    SectionTotal = 0;
    FreeCode();
    InstructionPosition = 0;
    // Nothing reads literal texts back, and the editor resets before every
    // compilation: keeping old texts would only grow the pool.
    Strings.clear();
    Error = ERR_NONE;
    ErrorText = nullptr;
    ErrorIndex = 0;
    PendingError = ERR_NONE;
}

namespace {

// Binary search over a sorted table: Order(entry) is below, at or above zero
// as the key sorts before, equal to or after the entry. The index, or -1 with
// the insertion place in *Insert.
template <class TEntry, class TOrder>
int SearchSorted(const TEntry* Table, int Count, TOrder Order, int* Insert)
{
    // The range is [low, high). Searching e in b, d, f, h: f lowers high to 2, d raises low to 2,
    // and the insertion place is 2. A hit leaves *Insert untouched.
    int low = 0;
    int high = Count;
    while (low < high) {
        const int mid = (low + high) / 2;
        const int c = Order(Table[mid]);
        if (c == 0)
            return mid;
        if (c < 0)
            high = mid;
        else
            low = mid + 1;
    }
    if (Insert)
        *Insert = low;
    return -1;
}

} // namespace

int CScriptMachine::SearchName(const char* Name, int Length, int* Insert) const
{
    auto order = [&](const NameEntry& e) {
        // Only the entry's length is compared here: "speed2" equals "speed" over five characters,
        // then 6 > 5 places it after.
        const int c = CompareNoCase(Name, e.Name, e.Length);
        if (c != 0 || Length == e.Length)
            return c;
        return Length > e.Length ? 1 : -1; // a name sorts after its own prefix
    };
    return SearchSorted(Names, NameTotal, order, Insert);
}

int CScriptMachine::InsertName(const char* Name, int Length, int Insert, double* Cell)
{
    // The caller has checked the length and that a place is free. Entries move but their slots do
    // not: with b in slot 0 and d in slot 1, adding c shifts d to index 2 and gives c slot 2.
    std::memmove(&Names[Insert + 1], &Names[Insert], sizeof(NameEntry) * (NameTotal - Insert));
    NameEntry& e = Names[Insert];
    std::memset(e.Name, 0, sizeof e.Name);
    std::memcpy(e.Name, Name, Length);
    e.Length = static_cast<uint8_t>(Length);
    e.Slot = static_cast<uint8_t>(NameTotal);
    Slots[NameTotal] = Cell;
    ++NameTotal;
    return e.Slot;
}

bool CScriptMachine::BindVariable(const char* Name, double* Cell)
{
    const int length = Name ? static_cast<int>(std::strlen(Name)) : 0;
    if (length == 0 || length > MAX_NAME_LENGTH || !Cell) {
        PendingError = length > MAX_NAME_LENGTH ? ERR_NAME_TOO_LONG : ERR_UNDEFINED_VARIABLE;
        return false;
    }
    int insert = 0;
    // A duplicate keeps its first cell and returns false without setting PendingError. The machine
    // stores the pointer itself, so the cell must live as long as the binding.
    if (SearchName(Name, length, &insert) >= 0)
        return false;
    if (NameTotal == MAX_NAMES) {
        PendingError = ERR_TOO_MANY_NAMES;
        return false;
    }
    InsertName(Name, length, insert, Cell);
    return true;
}

int CScriptMachine::SearchFunction(const char* Text, int* Insert) const
{
    // The stored name ends with "(", so equal means the text calls exactly it.
    auto order = [&](const FunctionEntry& e) { return CompareNoCase(Text, e.Name, e.Length); };
    return SearchSorted(Functions, FunctionTotal, order, Insert);
}

bool CScriptMachine::RegisterFunction(const char* Name, int ArgumentCount, int Kind, CScriptMachine* Object,
                                      ScriptMethod Method)
{
    const int length = Name ? static_cast<int>(std::strlen(Name)) : 0;
    // A raw host function takes exactly one argument because Call hands it the code position
    // instead of evaluated values.
    const bool shapeOk = ArgumentCount >= 0 && ArgumentCount <= MAX_ARGUMENTS &&
                         ((Kind == FN_BUILTIN && !Object) || (Kind == FN_HOST && Object) ||
                          (Kind == FN_HOST_RAW && Object && ArgumentCount == 1));
    if (length == 0 || length > MAX_FUNCTION_NAME_LENGTH || !shapeOk) {
        PendingError = length > MAX_FUNCTION_NAME_LENGTH ? ERR_NAME_TOO_LONG : ERR_UNDEFINED_FUNCTION;
        return false;
    }
    // Filled only after the length check, as the key needs two characters more than the name.
    char key[21];
    std::memcpy(key, Name, length);
    key[length] = '(';
    key[length + 1] = 0;
    int insert = 0;
    if (SearchFunction(key, &insert) >= 0)
        return false; // the first registration of a name stays
    if (FunctionTotal == MAX_FUNCTIONS) {
        PendingError = ERR_TOO_MANY_FUNCTIONS;
        return false;
    }
    // Code refers to functions by position; the postfix form also by kind.
    // Neither should meet a table that changed, but only the infix words
    // follow such a change faithfully.
    FreePostfix();
    std::memmove(&Functions[insert + 1], &Functions[insert], sizeof(FunctionEntry) * (FunctionTotal - insert));
    FunctionEntry& e = Functions[insert];
    std::memset(e.Name, 0, sizeof e.Name);
    std::memcpy(e.Name, key, length + 1);
    e.Length = static_cast<uint8_t>(length + 1);
    e.ArgumentCount = static_cast<uint8_t>(ArgumentCount);
    e.Kind = static_cast<uint8_t>(Kind);
    e.Object = Object;
    e.Method = Method;
    ++FunctionTotal;
    return true;
}

// The position returned holds only until the next registration, which may shift it.
int CScriptMachine::FindFunction(const char* Name) const
{
    const int length = Name ? static_cast<int>(std::strlen(Name)) : 0;
    if (length == 0 || length > MAX_FUNCTION_NAME_LENGTH)
        return -1;
    char key[21];
    std::memcpy(key, Name, length);
    key[length] = '(';
    key[length + 1] = 0;
    return SearchFunction(key, nullptr);
}

int CScriptMachine::FindVariable(const char* Name) const
{
    const int length = Name ? static_cast<int>(std::strlen(Name)) : 0;
    if (length == 0 || length > MAX_NAME_LENGTH)
        return -1;
    const int index = SearchName(Name, length, nullptr);
    // The slot, not the index in the sorted table, is what code words carry.
    return index < 0 ? -1 : Names[index].Slot;
}

double* CScriptMachine::VariableCell(const char* Name) const { return SlotCell(FindVariable(Name)); }

bool CScriptMachine::UsesVariable(const char* Name, bool Assigned) const
{
    if (!Code)
        return false;
    const int slot = FindVariable(Name);
    if (slot < 0)
        return false;
    // Every word alike, literal words included, as the kind detection of
    // curves has always seen it.
    const uint16_t word = VariableWord(slot);
    // Starts at 1 because each match looks at the word before it. Only the assign word of index 0
    // counts as assigning; a target after another assign word counts as used.
    for (int i = 1; i < CodeSize && Code[i] != T_END_PROGRAM; ++i) {
        if (Code[i] != word)
            continue;
        if ((Code[i - 1] == AssignWord(0)) == Assigned)
            return true;
    }
    return false;
}

bool CScriptMachine::IsAssigned(const char* Name) const { return UsesVariable(Name, true); }
bool CScriptMachine::IsUsed(const char* Name) const { return UsesVariable(Name, false); }

// Only sets a flag, which the next statement boundary turns into ERR_STOPPED. RunFrom clears it on
// starting, so a request made before a run has no effect.
void CScriptMachine::RequestStop() { StopRequest = 1; }

void CScriptMachine::SetDefaultStatementHook(StatementHook NewHook, void* Context, uint32_t Interval)
{
    DefaultHook.Hook = NewHook;
    DefaultHook.Context = NewHook ? Context : nullptr;
    DefaultHook.Interval = Interval;
}

void CScriptMachine::SetStatementHook(StatementHook NewHook, void* Context, uint32_t Interval)
{
    Hook = NewHook;
    HookContext = Context;
    // The countdown is decremented before it is tested, so 0 would not fire at the next statement.
    // With 3, the hook runs just before the third statement.
    HookInterval = Interval == 0 ? 1 : Interval;
    Countdown = Hook ? HookInterval : UINT32_MAX;
}

// Translating the postfix form into x86-64 code (see ScriptNative.h).
#include "script/ScriptNative.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#include "script/ScriptMachine.h"
#include "script/ScriptOperators.h"
#include "script/ScriptPostfix.h"

#include <atomic>
#include <cstdlib>

#if GRAFIVO_NATIVE_CODE
#include <sys/mman.h>
#include <unistd.h>

#include "script/X64Assembler.h"
#endif

#if GRAFIVO_NATIVE_CODE

namespace {

using namespace x64;

// Values of the postfix stack live in xmm0 upwards; the last two registers
// are scratch. A statement that needs more stays interpreted.
constexpr int VALUE_REGISTERS = 14;
constexpr int SCRATCH = 14;
constexpr int SCRATCH2 = 15;
// Room below the saved registers for the values a call would destroy; with
// the two pushes it keeps the stack 16-byte aligned at every call.
constexpr int FRAME = 8 * VALUE_REGISTERS + 8;
static_assert((8 + 2 * 8 + FRAME) % 16 == 0, "the return address, two pushes and the frame keep calls aligned");

// The operators that have no instruction, as the interpreter computes them.
double NativeModulo(double a, double b) { return Apply(OP_MODULO, a, b); }
double NativePower(double a, double b) { return Apply(OP_POWER, a, b); }

// Host methods, reached through their table entry as the interpreter does.
double NativeHost0(const FunctionEntry* f) { return (f->Object->*f->Method.Host0)(); }
double NativeHost1(const FunctionEntry* f, double a) { return (f->Object->*f->Method.Host1)(a); }
double NativeHost2(const FunctionEntry* f, double a, double b) { return (f->Object->*f->Method.Host2)(a, b); }
double NativeHost3(const FunctionEntry* f, double a, double b, double c)
{
    return (f->Object->*f->Method.Host3)(a, b, c);
}
double NativeHost4(const FunctionEntry* f, double a, double b, double c, double d)
{
    return (f->Object->*f->Method.Host4)(a, b, c, d);
}

// Under the Itanium C++ ABI (every x86-64 Unix compiler) a pointer to a
// member function is the function's address, or its table offset + 1 when
// it is virtual, and an adjustment of the object. A method that is not
// virtual and needs no adjustment (its class derives from the machine
// alone, as hosts do) is called straight with the object; any other goes
// through its table entry, as the interpreter calls it.
struct MethodPointer {
    uintptr_t Function;
    ptrdiff_t Adjust;
};

bool DirectMethod(const FunctionEntry& f, uint64_t& function)
{
    static_assert(sizeof(f.Method.Host0) == sizeof(MethodPointer), "a member pointer is two words");
    MethodPointer p;
    std::memcpy(&p, &f.Method, sizeof p); // every HostN shares these bytes
    if ((p.Function & 1) != 0 || p.Adjust != 0)
        return false;
    function = p.Function;
    return true;
}

template <class F>
uint64_t Address(F* f)
{
    return reinterpret_cast<uint64_t>(f);
}

uint64_t BuiltinAddress(const FunctionEntry& f)
{
    switch (f.ArgumentCount) {
    case 0:
        return Address(f.Method.Builtin0);
    case 1:
        return Address(f.Method.Builtin1);
    case 2:
        return Address(f.Method.Builtin2);
    case 3:
        return Address(f.Method.Builtin3);
    default:
        return Address(f.Method.Builtin4);
    }
}

class CTranslator {
public:
    CTranslator(const PostfixOp* ops, int count, const FunctionEntry* functions, double* const* cells,
                const NativeLayout& layout)
        : Ops(ops),
          Count(count),
          Functions(functions),
          Cells(cells),
          Layout(layout)
    {}

    // The whole code: the way out, then every statement that translates, in
    // order, then the statements' ways in, then the exits. Offsets of the
    // ways in are in Entries (-1 for the others). The constants the code
    // reads are in Pool, to lie in pages of their own right after the code,
    // readable only, and reached relative to the instruction: PoolUses lists
    // the displacements to point at them. False when the code cannot be
    // assembled.
    bool Translate(bool leaf)
    {
        // Code that calls nothing keeps the machine and the countdown in
        // registers the caller gives up anyway, and needs no frame: a short
        // run then saves and restores nothing.
        Leaf = leaf;
        if (Leaf) {
            Machine = RDI;
            Counter = RDX;
        }
        Entries.assign(Count, -1);
        Epilogue = A.Size();
        Leave();
        FindStopTests();
        ChooseHomes();
        Internal.assign(Count, -1);
        Body.assign(Count, -1);
        StretchOf.assign(Count, -1);
        PlaceIn.assign(Count, 0);
        for (int i = 0; i < Count; ++i)
            if (IsStatementHead(Ops[i].Op) && Statement(i))
                ++Statements;
        // The other statements' ways in, then on into the statement.
        for (const Stub& stub : Stubs) {
            Entries[stub.Head] = A.Size();
            WayIn(stub.Head, stub.Homes);
            A.Bind(A.Jmp(), Body[stub.Head]);
        }
        for (const Use& u : Steps)
            A.Patch(u.At, StepsFrom(u.Value));
        for (const Use& u : Exits)
            A.Bind(u.At, Exit(u.Value, u.Restore ? StepsFrom(u.Value) : 0, u.Owed));
        for (const Use& u : Branches)
            A.Bind(u.At, Internal[u.Value] >= 0     ? Enter(u.Value, u.Owed)
                         : Ops[u.Value].Op == P_END ? Exit(NATIVE_RUN_FINISHED, 0, u.Owed)
                                                    : Exit(u.Value, 0, u.Owed));
        return A.LabelsResolved();
    }

    Assembler A;
    bool Called = false; // code made as a leaf met a call
    std::vector<int> Entries;
    int Statements = 0;
    std::vector<double> Pool;
    struct PoolUse {
        int At;    // the displacement
        int Index; // the constant
    };
    std::vector<PoolUse> PoolUses;

    // Whether any operation may call a function: host and built-in calls,
    // the operators and the assignment that have no instruction.
    bool MayCall() const
    {
        for (int j = 0; j < Count; ++j) {
            const int op = Ops[j].Op;
            const int family = FamilyOf(op);
            const EPostfixFamily kind = PostfixFamilies[PostfixOpOf.Family[op]].Family;
            if (family == P_CALL || family == P_CALL_HOST || family == P_CALL_BUILTIN1 || family == P_CALL_RAW ||
                family == P_CONSTANT_PAIR_CALL_HOST2 ||
                (kind == FAMILY_OPERATOR && (MemberOf(op) == OP_MODULO || MemberOf(op) == OP_POWER)) ||
                (kind == FAMILY_ASSIGN && MemberOf(op) == ASSIGN_MODULO))
                return true;
        }
        return false;
    }

private:
    // The position owed to the machine: the start of the statement that
    // ran last, while the code has not written it yet, or NO_POSITION.
    static constexpr int NO_POSITION = -1;
    struct Use {
        int At;    // displacement to patch
        int Value; // postfix index, exit code or constant index
        bool Restore = false;
        int Owed = NO_POSITION; // what the way there owes
    };

    // Whether the code makes no call; the registers that hold the machine
    // and the countdown.
    bool Leaf = false;
    int Machine = RBX, Counter = R12;
    const PostfixOp* Ops;
    int Count;
    const FunctionEntry* Functions;
    double* const* Cells;
    NativeLayout Layout;
    // Homes: the variables used most each have a register of their own,
    // xmm13 downwards, that holds the variable's value while Valid has the
    // home's bit. Slots that share a cell share a home. The values of the
    // statement's stack grow from xmm0 upwards into the homes: a home that
    // a value takes over is no longer valid.
    static constexpr int MAX_HOMES = 8;
    static constexpr int NO_HOME = -1;
    int HomeOfSlot[0x100];
    int SlotOfHome[MAX_HOMES];
    uint32_t Valid = 0;
    uint32_t Masks = 0; // stack registers holding a truth value as a mask
    // Statements a branch goes to, and the homes a loop's head expects to
    // hold their values whichever way it is reached.
    std::vector<bool> BranchTarget;
    std::vector<uint32_t> Expected;
    // The homes worth keeping valid at a statement's start and after it:
    // those read again before a call or a branch takes them back.
    std::vector<uint32_t> LiveFrom, LiveAfter;
    std::vector<uint32_t> OpHomes; // the homes each operation refers to
    // The statement being translated, its operation, and a home that
    // operation itself reads next.
    int CurrentHead = 0, CurrentLast = 0, CurrentOp = 0;
    uint32_t ReadNext = 0;
    // Where branches inside the code enter statements, and where each
    // statement's own work starts after its countdown step and stop test;
    // Entries, where the interpreter enters, goes through a way in of the
    // statement's own that does those and loads the homes it expects.
    std::vector<int> Internal, Body;
    struct Stub {
        int Head;
        uint32_t Homes;
    };
    std::vector<Stub> Stubs;
    uint32_t TrailingValid = 0; // Valid at the last plain jump
    std::vector<bool> StopTest; // statements that test for a stop
    int Epilogue = 0;
    int Depth = 0; // values held, in xmm0 .. xmm(Depth - 1)
    bool Ok = true;
    // The statement's position is written only where something can read
    // it: before a host call, at every way out, and on every way into a
    // statement that branches reach. Straight-line code in between owes it.
    int Owed = NO_POSITION;
    // Stretches: statements that follow one another straight, with no
    // branch target among them and no branch or host call before the last,
    // take their countdown steps together at their head. The countdown is
    // never 0 at a statement's start, so it reaches 0 within the stretch
    // exactly when it is at most the stretch's count: the code then leaves
    // at the head, steps untaken, and the interpreter takes them one by one
    // up to the hook. A statement entered from outside takes the steps from
    // itself to the stretch's end. Steps lists the immediates to fill with
    // those counts once every stretch is known.
    std::vector<int> Stretches;          // the statements each stretch has
    std::vector<int> StretchOf, PlaceIn; // by statement: its stretch and its place in it
    int OpenStretch = -1;                // the stretch the next statement may join
    std::vector<Use> Steps;
    int StepsFrom(int head) const { return Stretches[static_cast<size_t>(StretchOf[head])] - PlaceIn[head]; }
    // Whether a statement ends its stretch: a branch, a jump or a host
    // call (after which the countdown must be as the interpreter keeps it).
    bool EndsStretch(int head, int last) const
    {
        for (int j = head + 1; j <= last; ++j) {
            const int op = Ops[j].Op;
            if (IsBranch(op) || FamilyOf(op) == P_CALL_HOST || FamilyOf(op) == P_CALL_RAW ||
                FamilyOf(op) == P_CONSTANT_PAIR_CALL_HOST2 || (op == P_CALL && Functions[Ops[j].Target].Object))
                return true;
        }
        return false;
    }
    // The last plain jump written, to the statement at Value, and the
    // position written just before it (Flush bytes, what was owed): when the
    // next statement's code comes right after it, neither is needed.
    struct Trailing {
        int At = -1;
        int Value = -1;
        int Flush = 0;
        int Owed = NO_POSITION;
    };
    Trailing TrailingJump;
    std::unordered_map<uint64_t, int> PoolIndex;
    std::vector<Use> Branches, Exits;
    std::map<std::tuple<int, int, int>, int> ExitAt; // value, steps given back, owed
    std::map<std::pair<int, int>, int> EnterAt;      // statement, owed

    Mem Field(int32_t offset) const { return Mem{Machine, offset}; }
    // Returns to the caller with the value in eax.
    void Leave()
    {
        A.MovStore32(Field(Layout.Countdown), Counter);
        if (!Leaf) {
            A.AddRsp(FRAME);
            A.Pop(R12);
            A.Pop(RBX);
        }
        A.Ret();
    }

    // Only a host method can ask for a stop while the code runs (hooks run
    // in the interpreter, which also tests for a stop before it enters the
    // code), so only the statements that can follow one that calls a host
    // need to test for it.
    void FindStopTests()
    {
        StopTest.assign(Count, false);
        for (int head = 0; head < Count; ++head) {
            if (!IsStatementHead(Ops[head].Op))
                continue;
            const int last = Ops[head].Target;
            if (last <= head || last >= Count)
                continue;
            bool host = false, jumps = false;
            for (int j = head + 1; j <= last; ++j) {
                const int op = Ops[j].Op;
                host = host || FamilyOf(op) == P_CALL_HOST || (op == P_CALL && Functions[Ops[j].Target].Object);
                jumps = jumps || op == P_JUMP;
            }
            if (!host)
                continue;
            const int jumpTarget = Ops[last].Target;
            if (last + 1 < Count && !jumps)
                StopTest[last + 1] = true;
            const int op = Ops[last].Op;
            if ((op == P_JUMP_IF_ZERO || FamilyOf(op) == P_BINARY_JUMP_IF_ZERO || op == P_JUMP) && jumpTarget >= 0 &&
                jumpTarget < Count)
                StopTest[jumpTarget] = true;
        }
    }

    // --- homes -----------------------------------------------------------
    static int HomeRegister(int home) { return VALUE_REGISTERS - 1 - home; }
    static bool UsesSlot(int op, bool k)
    {
        const uint16_t operands = PostfixFamilies[PostfixOpOf.Family[op]].Operands;
        return (operands & (k ? (OPND_K_SLOT | OPND_K_TARGET) : OPND_SLOT)) != 0;
    }
    static bool IsBranch(int op)
    {
        return op == P_JUMP || op == P_JUMP_IF_ZERO || FamilyOf(op) == P_BINARY_JUMP_IF_ZERO;
    }

    // The variables referred to at least twice get homes, most used first;
    // then the heads of loops expect the homes their loop refers to.
    void ChooseHomes()
    {
        int uses[0x100] = {};
        int used[0x100];
        int usedCount = 0;
        const auto count = [&](int slot) {
            if (slot >= 0 && slot < 0x100 && uses[slot]++ == 0)
                used[usedCount++] = slot;
        };
        for (int j = 0; j < Count; ++j) {
            if (UsesSlot(Ops[j].Op, false))
                count(Ops[j].Slot);
            if (UsesSlot(Ops[j].Op, true))
                count(Ops[j].K);
        }
        // Slots that share a cell (two names bound to one double) are one
        // variable: they count, and are homed, as the first of them.
        std::sort(used, used + usedCount);
        int canonical[0x100];
        for (int i = 0; i < usedCount; ++i) {
            const int slot = used[i];
            canonical[slot] = slot;
            for (int k = 0; k < i; ++k) {
                const int first = used[k];
                if (canonical[first] == first && Cells[first] == Cells[slot]) {
                    canonical[slot] = first;
                    uses[first] += uses[slot];
                    uses[slot] = 0;
                    break;
                }
            }
        }
        for (int& h : HomeOfSlot)
            h = NO_HOME;
        for (int homes = 0; homes < MAX_HOMES; ++homes) {
            int best = -1;
            for (int i = 0; i < usedCount; ++i)
                if (uses[used[i]] >= 2 && (best < 0 || uses[used[i]] > uses[best]))
                    best = used[i];
            if (best < 0)
                break;
            uses[best] = 0;
            SlotOfHome[homes] = best;
            HomeOfSlot[best] = homes;
        }
        for (int i = 0; i < usedCount; ++i)
            HomeOfSlot[used[i]] = HomeOfSlot[canonical[used[i]]];
        OpHomes.assign(Count, 0);
        for (int j = 0; j < Count; ++j) {
            if (UsesSlot(Ops[j].Op, false))
                OpHomes[j] |= HomeBit(Ops[j].Slot);
            if (UsesSlot(Ops[j].Op, true))
                OpHomes[j] |= HomeBit(Ops[j].K);
        }
        BranchTarget.assign(Count, false);
        for (int j = 0; j < Count; ++j)
            if (IsBranch(Ops[j].Op) && Ops[j].Target >= 0 && Ops[j].Target < Count)
                BranchTarget[Ops[j].Target] = true;
        // What a statement and those that follow it straight, up to a call,
        // a jump or a branch's target, refer to.
        std::vector<uint32_t> straight(Count, 0);
        for (int head = Count - 1; head >= 0; --head) {
            const int last = Ops[head].Target;
            if (IsStatementHead(Ops[head].Op) && last > head && last < Count)
                straight[head] = HomesOf(head, last) |
                                 (FallsStraight(head, last) && !BranchTarget[last + 1] ? straight[last + 1] : 0);
        }
        // A loop's head expects the homes of its loop that it reads before
        // a call.
        Expected.assign(Count, 0);
        for (int j = 0; j < Count; ++j) {
            const int target = Ops[j].Target;
            if (IsBranch(Ops[j].Op) && target >= 0 && target <= j && IsStatementHead(Ops[target].Op))
                Expected[target] |= HomesOf(target, j) & straight[target];
        }
        // What the homes valid after a statement are worth keeping for: the
        // heads of loops it branches to and, unless it calls or jumps away,
        // the statement that follows (a loop's head: what it expects).
        LiveFrom.assign(Count, 0);
        LiveAfter.assign(Count, 0);
        for (int head = Count - 1; head >= 0; --head) {
            const int last = Ops[head].Target;
            if (!IsStatementHead(Ops[head].Op) || last <= head || last >= Count)
                continue;
            uint32_t after = 0;
            for (int j = head + 1; j <= last; ++j)
                if (IsBranch(Ops[j].Op) && Ops[j].Target >= 0 && Ops[j].Target < Count)
                    after |= Expected[Ops[j].Target];
            if (FallsStraight(head, last))
                after |= BranchTarget[last + 1] ? Expected[last + 1] : LiveFrom[last + 1];
            LiveAfter[head] = after;
            LiveFrom[head] = HomesOf(head, last) | after;
        }
    }
    // The statement goes on to the next one without a call on its way
    // (which takes every home back) or a jump.
    bool FallsStraight(int head, int last) const
    {
        if (last + 1 >= Count || !IsStatementHead(Ops[last + 1].Op))
            return false;
        for (int j = head + 1; j <= last; ++j) {
            const int family = FamilyOf(Ops[j].Op);
            if (family == P_CALL || family == P_CALL_HOST || family == P_CALL_BUILTIN1 || family == P_CALL_RAW ||
                family == P_JUMP)
                return false;
        }
        return true;
    }
    // The homes of the variables operations first to last refer to.
    uint32_t HomesOf(int first, int last) const
    {
        uint32_t homes = 0;
        for (int i = first; i <= last; ++i)
            homes |= OpHomes[i];
        return homes;
    }
    int HomeOf(int slot) const { return slot >= 0 && slot < 0x100 ? HomeOfSlot[slot] : NO_HOME; }
    uint32_t HomeBit(int slot) const
    {
        const int h = HomeOf(slot);
        return h == NO_HOME ? 0 : 1u << h;
    }
    // The register of the slot's home when it is free of the stack's
    // values, or -1.
    int FreeHome(int slot) const
    {
        const int h = HomeOf(slot);
        return h != NO_HOME && HomeRegister(h) >= Depth ? HomeRegister(h) : -1;
    }
    // The register that holds the slot's value, loaded into its home first
    // when it is read again soon (rax holding the slot's cell when
    // pointer); -1 when the slot has no free home or its value is not
    // there. A statement that writes the variable back (valid only) does
    // not load the home: writing it refreshes the home.
    int HomeWithValue(int slot, bool pointer = false, bool validOnly = false)
    {
        const int r = FreeHome(slot);
        if (r < 0)
            return -1;
        const uint32_t bit = HomeBit(slot);
        if (!(Valid & bit)) {
            if (validOnly || !ReadAgain(bit))
                return -1;
            if (!pointer)
                LoadSlotPointer(slot);
            A.MovsdLoad(r, Mem{RAX, 0});
            Valid |= bit;
        }
        return r;
    }
    // Whether the rest of the statement, or what comes after it, reads
    // the home.
    bool ReadAgain(uint32_t bit) const
    {
        return ((ReadNext | LiveAfter[CurrentHead] | HomesOf(CurrentOp + 1, CurrentLast)) & bit) != 0;
    }
    // The homes in Homes not yet valid get their values from their cells.
    void LoadHomes(uint32_t homes)
    {
        for (int h = 0; h < MAX_HOMES; ++h) {
            if (!(homes & ~Valid & (1u << h)))
                continue;
            LoadSlotPointer(SlotOfHome[h]);
            A.MovsdLoad(HomeRegister(h), Mem{RAX, 0});
        }
        Valid |= homes;
    }
    // The slot's cell now holds what register x holds: so does its home,
    // unless the stack's values cover it.
    void Wrote(int slot, int x)
    {
        const uint32_t bit = HomeBit(slot);
        const int r = ReadAgain(bit) ? FreeHome(slot) : -1;
        if (r >= 0 && r != x) {
            A.Movapd(r, x);
            Valid |= bit;
        } else if (r < 0) {
            Valid &= ~bit;
        } else {
            Valid |= bit;
        }
    }
    // Before a branch to a statement: the homes it expects.
    void Establish(int index)
    {
        if (index >= 0 && index < Count && BranchTarget[index])
            LoadHomes(Expected[index]);
    }

    // --- exits and branches ----------------------------------------------
    void StorePosition(int code) { A.MovStoreImm32(Field(Layout.InstructionPosition), static_cast<uint32_t>(code)); }
    // Writes the position owed.
    void Flush()
    {
        if (Owed != NO_POSITION)
            StorePosition(Owed);
        Owed = NO_POSITION;
    }
    // Leaves to the interpreter at a statement not begun.
    void ExitTo(int at, int index, bool restore) { Exits.push_back({at, index, restore, Owed}); }
    // Goes on at a statement: its code, or the interpreter when it has none.
    void BranchTo(int at, int index)
    {
        if (index < 0 || index >= Count) {
            Ok = false;
            return;
        }
        Branches.push_back({at, index, false, Owed});
    }
    // int Entry(CScriptMachine* machine = rdi): the frame, the registers
    // the code keeps, the statement's countdown step and stop test (the
    // position is the caller's), the values in Homes, which the statement's
    // code expects.
    void WayIn(int head, uint32_t homes)
    {
        if (!Leaf) {
            A.Push(RBX);
            A.Push(R12);
            A.SubRsp(FRAME);
            A.MovRR64(RBX, RDI);
        }
        A.MovLoad32(Counter, Field(Layout.Countdown));
        Owed = NO_POSITION;
        Checks(head);
        Valid = 0;
        LoadHomes(homes);
    }
    // A statement's countdown steps (its own and those of the rest of its
    // stretch) and stop test, leaving with what is owed.
    void Checks(int head)
    {
        Steps.push_back({A.SubImm32(Counter, 0), head});
        ExitTo(A.Jcc(JBE), head, true);
        if (StopTest[head]) {
            A.CmpByteZero(Field(Layout.StopRequest));
            ExitTo(A.Jcc(JNE), head, true);
        }
    }
    // A plain jump to a statement, the last instruction written so far.
    void JumpTo(int index, bool establish = true)
    {
        if (index >= 0 && index < Count && Ops[index].Op == P_END) {
            // The end of the section: return from here.
            Flush();
            A.MovImm32(RAX, static_cast<uint32_t>(NATIVE_RUN_FINISHED));
            Leave();
            TrailingJump = {};
            return;
        }
        if (establish)
            Establish(index);
        TrailingValid = Valid;
        const int owed = Owed, before = A.Size();
        Flush();
        const int flush = A.Size() - before;
        const int at = A.Jmp();
        BranchTo(at, index);
        TrailingJump = {at, index, flush, owed};
    }
    // The code that leaves with a value, made once for each value, countdown
    // steps given back and position owed.
    int Exit(int value, int steps, int owed)
    {
        auto [it, fresh] = ExitAt.try_emplace({value, steps, owed}, A.Size());
        if (fresh) {
            if (owed != NO_POSITION)
                StorePosition(owed);
            if (steps != 0)
                A.AddImm32(Counter, static_cast<uint32_t>(steps)); // the steps were not taken
            A.MovImm32(RAX, static_cast<uint32_t>(value));
            A.Bind(A.Jmp(), Epilogue);
        }
        return it->second;
    }
    // Where a branch that owes a position enters a statement: the statement
    // itself when it owes none.
    int Enter(int head, int owed)
    {
        if (owed == NO_POSITION)
            return Internal[head];
        auto [it, fresh] = EnterAt.try_emplace({head, owed}, A.Size());
        if (fresh) {
            StorePosition(owed);
            A.Bind(A.Jmp(), Internal[head]);
        }
        return it->second;
    }

    // --- values ----------------------------------------------------------
    int Push()
    {
        if (Depth >= VALUE_REGISTERS) {
            Ok = false;
            return 0;
        }
        const int home = VALUE_REGISTERS - 1 - Depth;
        if (home < MAX_HOMES)
            Valid &= ~(1u << home); // a value takes the home over
        Masks &= ~(1u << Depth);
        return Depth++;
    }
    void LoadSlotPointer(int slot) { A.MovLoad64(RAX, Field(Layout.Slots + 8 * slot)); }
    // The SSE operation Op (prefix F2) of register x with the constant v.
    void WithConstant(uint8_t op, int x, double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        auto [it, fresh] = PoolIndex.try_emplace(bits, static_cast<int>(Pool.size()));
        if (fresh)
            Pool.push_back(v);
        PoolUses.push_back({A.SseRM(0xF2, op, x, Mem{0, 0, true}), it->second});
    }
    void LoadConstant(int x, double v) { WithConstant(0x10, x, v); }
    // Apply(k, top value, constant): an arithmetic operator takes the
    // constant straight from memory.
    void BinaryConstant(int k, double v)
    {
        static const uint8_t ops[] = {0x58, 0x5C, 0x59, 0x5E}; // addsd subsd mulsd divsd
        const int which = k == OP_ADD ? 0 : k == OP_SUBTRACT ? 1 : k == OP_MULTIPLY ? 2 : k == OP_DIVIDE ? 3 : -1;
        if (Depth >= 1 && which >= 0) {
            Value(Depth - 1);
            WithConstant(ops[which], Depth - 1, v);
            return;
        }
        PushConstant(v);
        Binary(k);
    }
    void PushVariable(int slot)
    {
        const int x = Push();
        if (!Ok)
            return;
        const int r = HomeWithValue(slot);
        if (r >= 0) {
            A.Movapd(x, r);
            return;
        }
        LoadSlotPointer(slot);
        A.MovsdLoad(x, Mem{RAX, 0});
    }
    // Apply(k, top value, variable): an arithmetic operator takes the
    // variable straight from its home.
    void BinaryVariable(int k, int slot)
    {
        if (Depth >= 1 && (k == OP_ADD || k == OP_SUBTRACT || k == OP_MULTIPLY || k == OP_DIVIDE)) {
            const int r = HomeWithValue(slot);
            if (r >= 0) {
                const int a = Depth - 1;
                Value(a);
                if (k == OP_ADD)
                    A.Addsd(a, r);
                else if (k == OP_SUBTRACT)
                    A.Subsd(a, r);
                else if (k == OP_MULTIPLY)
                    A.Mulsd(a, r);
                else
                    A.Divsd(a, r);
                return;
            }
        }
        PushVariable(slot);
        Binary(k);
    }
    void PushConstant(double v) { LoadConstant(Push(), v); }

    // A call of a plain function of the top n values (a host method: its
    // object or table entry first, in First). The values below them do not
    // survive a call, so they wait in the frame meanwhile. The result
    // replaces the arguments.
    void Call(uint64_t function, int n, bool host = false, uint64_t first = 0, int opIndex = 0)
    {
        if (n > Depth) {
            Ok = false;
            return;
        }
        const int base = Depth - n;
        if (Leaf) { // the code was to call nothing: it is made again with a frame
            Called = true;
            Ok = false;
            return;
        }
        if (n == 0)
            Push();
        if (!Ok)
            return;
        if (host) {
            // A host may run code of this machine: it finds the countdown
            // where the interpreter keeps it, and the position.
            Flush();
            A.MovStore32(Field(Layout.Countdown), Counter);
            A.MovImm64(RDI, first);
        }
        for (int j = 0; j < n; ++j)
            Value(base + j);
        for (int i = 0; i < base; ++i)
            A.MovsdStore(Mem{RSP, 8 * i}, i); // masks too: they come back as they were
        for (int j = 0; j < n; ++j)
            A.Movapd(j, base + j);
        A.MovImm64(RAX, function);
        A.CallReg(RAX);
        A.Movapd(base, 0);
        for (int i = 0; i < base; ++i)
            A.MovsdLoad(i, Mem{RSP, 8 * i});
        Depth = base + 1;
        Masks &= ~(1u << base);
        Valid = 0; // a call keeps no register, and a host may write any cell
        if (host) {
            A.MovLoad32(Counter, Field(Layout.Countdown));
            A.CmpDwordZero(Field(Layout.Error));
            ExitTo(A.Jcc(JNE), -1 - opIndex, false);
        }
    }

    void LoadOne(int x) { LoadConstant(x, 1.0); }

    // Apply(k, a, b) on the two top values.
    void Binary(int k)
    {
        if (Depth < 2) {
            Ok = false;
            return;
        }
        const int a = Depth - 2, b = Depth - 1;
        if (k != OP_AND && k != OP_OR) {
            Value(a);
            Value(b);
        }
        switch (k) {
        case OP_ADD:
            A.Addsd(a, b);
            break;
        case OP_SUBTRACT:
            A.Subsd(a, b);
            break;
        case OP_MULTIPLY:
            A.Mulsd(a, b);
            break;
        case OP_DIVIDE:
            A.Divsd(a, b);
            break;
        case OP_EQUAL:
            Comparison(a, b, CMP_EQ);
            break;
        case OP_NOT_EQUAL:
            Comparison(a, b, CMP_NEQ);
            break;
        case OP_LESS:
            Comparison(a, b, CMP_LT);
            break;
        case OP_LESS_EQUAL:
            Comparison(a, b, CMP_LE);
            break;
        case OP_GREATER:
            Comparison(b, a, CMP_LT);
            A.Movapd(a, b);
            Masks |= 1u << a;
            break;
        case OP_GREATER_EQUAL:
            Comparison(b, a, CMP_LE);
            A.Movapd(a, b);
            Masks |= 1u << a;
            break;
        case OP_AND:
        case OP_OR: {
            // Each operand against zero (a NaN counts as true), then both;
            // a mask is its own test already.
            bool zero = false;
            for (const int x : {a, b}) {
                if (Masks & (1u << x))
                    continue;
                if (!zero)
                    A.Xorpd(SCRATCH, SCRATCH);
                zero = true;
                A.Cmpsd(x, SCRATCH, CMP_NEQ);
            }
            if (k == OP_AND)
                A.Andpd(a, b);
            else
                A.Orpd(a, b);
            Masks |= 1u << a;
            break;
        }
        case OP_MODULO:
            Call(Address(&NativeModulo), 2);
            return;
        case OP_POWER:
            Call(Address(&NativePower), 2);
            return;
        default:
            Ok = false;
            return;
        }
        --Depth;
    }
    // dst = (dst predicate src) ? 1.0 : 0.0, as a mask until a use needs
    // the number.
    void Comparison(int dst, int src, Compare predicate)
    {
        A.Cmpsd(dst, src, predicate);
        Masks |= 1u << dst;
    }
    // A truth value is kept as a mask, all ones (a NaN) or zero, as long
    // as it only meets &, |, ! and a branch, which read a mask as they
    // read 1.0 and 0.0; any other use gets its 1.0 or 0.0 first.
    void Value(int x)
    {
        if (!(Masks & (1u << x)))
            return;
        LoadOne(SCRATCH2);
        A.Andpd(x, SCRATCH2);
        Masks &= ~(1u << x);
    }

    // Assign(cell, kind, top value) for the statement's one value.
    void Assign(int kind, int slot)
    {
        if (Depth != 1) {
            Ok = false;
            return;
        }
        Value(0);
        LoadSlotPointer(slot);
        const Mem cell{RAX, 0};
        // The cell's value, from its home when that holds it.
        const int home = kind == ASSIGN_SET || kind == ASSIGN_MODULO ? -1 : HomeWithValue(slot, true, true);
        const int old = home >= 0 ? home : SCRATCH;
        int result = 0;
        switch (kind) {
        case ASSIGN_SET:
            A.MovsdStore(cell, 0);
            break;
        case ASSIGN_ADD:      // v + c
        case ASSIGN_MULTIPLY: // v * c
            if (home < 0)
                A.MovsdLoad(SCRATCH, cell);
            if (kind == ASSIGN_ADD)
                A.Addsd(0, old);
            else
                A.Mulsd(0, old);
            A.MovsdStore(cell, 0);
            break;
        case ASSIGN_SUBTRACT: // c - v
        case ASSIGN_DIVIDE:   // c / v
            if (home < 0)
                A.MovsdLoad(SCRATCH, cell);
            else
                A.Movapd(SCRATCH, home);
            if (kind == ASSIGN_SUBTRACT)
                A.Subsd(SCRATCH, 0);
            else
                A.Divsd(SCRATCH, 0);
            A.MovsdStore(cell, SCRATCH);
            result = SCRATCH;
            break;
        default: // ASSIGN_MODULO: fmod(c, v)
            if (Leaf) {
                Called = true;
                Ok = false;
                return;
            }
            A.Movapd(1, 0);
            A.MovsdLoad(0, cell);
            A.MovImm64(RAX, Address(&NativeModulo));
            A.CallReg(RAX);
            Valid = 0;
            LoadSlotPointer(slot);
            A.MovsdStore(cell, 0);
            break;
        }
        Depth = 0;
        Wrote(slot, result);
    }

    // c = c +/- 1.0; with a value: the new one (pre) or the old one (post).
    void Step(int slot, bool up, bool push, bool pre)
    {
        const int x = push ? Push() : SCRATCH;
        if (!Ok)
            return;
        LoadSlotPointer(slot);
        const Mem cell{RAX, 0};
        const int home = HomeWithValue(slot, true, true);
        LoadOne(SCRATCH2);
        if (home >= 0)
            A.Movapd(x, home);
        else
            A.MovsdLoad(x, cell);
        int result = x;
        if (pre || !push) {
            Add(x, up);
        } else {
            A.Movapd(SCRATCH, x);
            Add(SCRATCH, up);
            result = SCRATCH;
        }
        A.MovsdStore(cell, result);
        Wrote(slot, result);
    }
    void Add(int x, bool up)
    {
        if (up)
            A.Addsd(x, SCRATCH2);
        else
            A.Subsd(x, SCRATCH2);
    }

    // Branches to Target when the top value is 0.0 (not when it is NaN).
    void JumpIfZero(int target)
    {
        if (Depth != 1) {
            Ok = false;
            return;
        }
        Establish(target); // loads touch no flag, and hold on either way
        A.Xorpd(SCRATCH, SCRATCH);
        A.Ucomisd(0, SCRATCH);
        const Assembler::Label notZero = A.NewLabel();
        A.JccShort(JP, notZero); // unordered: not zero
        BranchTo(A.Jcc(JE), target);
        A.Bind(notZero);
        Depth = 0;
    }

    // One operation; false when it is the statement's unconditional jump.
    bool Operation(int j)
    {
        const PostfixOp& o = Ops[j];
        const int op = o.Op;
        const int k = MemberOf(op);
        switch (FamilyOf(op)) {
        case P_VARIABLE:
            PushVariable(o.Slot);
            break;
        case P_CONSTANT:
        case P_CONSTANT_PAIR:
        case P_CONSTANT_PAIR_CALL_HOST2:
            PushConstant(o.Value); // a pair's second constant is the next operation
            break;
        case P_NEGATE:
            if (Depth < 1) {
                Ok = false;
                break;
            }
            Value(Depth - 1);
            A.MovImm64(RAX, Address(&ScriptMinusOne));
            A.MovsdLoad(SCRATCH, Mem{RAX, 0});
            A.Mulsd(SCRATCH, Depth - 1); // ScriptMinusOne * acc
            A.Movapd(Depth - 1, SCRATCH);
            break;
        case P_NOT:
            if (Depth < 1) {
                Ok = false;
                break;
            }
            A.Xorpd(SCRATCH, SCRATCH);
            Comparison(Depth - 1, SCRATCH, CMP_EQ);
            break;
        case P_PRE_INC:
        case P_PRE_DEC:
        case P_POST_INC:
        case P_POST_DEC:
            Step(o.Slot, op == P_PRE_INC || op == P_POST_INC, true, op == P_PRE_INC || op == P_PRE_DEC);
            break;
        case P_STEP_UP:
        case P_STEP_DOWN:
            Step(o.Slot, op == P_STEP_UP, false, false);
            break;
        case P_CALL:
        case P_CALL_HOST: {
            const FunctionEntry& f = Functions[o.Target];
            const int n = f.ArgumentCount;
            if (op != P_CALL && n != k + 1) {
                Ok = false;
            } else if (f.Kind == FN_HOST_RAW) {
                Ok = false;
            } else if (f.Object) {
                static const uint64_t hosts[] = {Address(&NativeHost0), Address(&NativeHost1), Address(&NativeHost2),
                                                 Address(&NativeHost3), Address(&NativeHost4)};
                uint64_t function;
                if (DirectMethod(f, function))
                    Call(function, n, true, reinterpret_cast<uint64_t>(f.Object), j);
                else
                    Call(hosts[n], n, true, reinterpret_cast<uint64_t>(&f), j);
            } else {
                Call(BuiltinAddress(f), n);
            }
            break;
        }
        case P_CALL_BUILTIN1:
            Call(Address(o.Builtin1), 1);
            break;
        case P_BINARY:
            Binary(k);
            break;
        case P_BINARY_VARIABLE:
            BinaryVariable(k, o.Slot);
            break;
        case P_BINARY_CONSTANT:
            BinaryConstant(k, o.Value);
            break;
        case P_VARIABLE_VARIABLE:
            ReadNext = HomeBit(o.Slot);
            PushVariable(o.K);
            ReadNext = 0;
            BinaryVariable(k, o.Slot);
            break;
        case P_CONSTANT_VARIABLE:
            PushConstant(o.Value);
            BinaryVariable(k, o.Slot);
            break;
        case P_VARIABLE_CONSTANT:
            PushVariable(o.Slot);
            BinaryConstant(k, o.Value);
            break;
        case P_BINARY_JUMP_IF_ZERO:
            Binary(k);
            JumpIfZero(o.Target);
            break;
        case P_BINARY_VARIABLE_ASSIGN:
            BinaryVariable(k, o.Slot);
            Assign(ASSIGN_SET, o.K);
            break;
        case P_ASSIGN:
            Assign(k, o.Slot);
            break;
        case P_ASSIGN_VARIABLE:
            PushVariable(o.Slot);
            Assign(k, o.K);
            break;
        case P_DROP:
            if (Depth != 1)
                Ok = false;
            Depth = 0;
            break;
        case P_JUMP_IF_ZERO:
            JumpIfZero(o.Target);
            break;
        case P_JUMP:
            JumpTo(o.Target);
            return false;
        default:
            Ok = false; // raw calls, exec, ends: the interpreter's
            break;
        }
        return true;
    }

    // A statement: its countdown step and stop test, its operations, then
    // on to the next statement unless it jumped; its position is owed from
    // there on. What a statement that does not translate wrote is taken
    // back.
    bool Statement(int head)
    {
        const PostfixOp& h = Ops[head];
        const int last = h.Target;
        if (last <= head || last + 1 > Count) // a statement always has a terminal
            return false;
        // The previous statement's jump to this one is not needed when this
        // one's code follows it.
        const bool joined = TrailingJump.Value == head && TrailingJump.At == A.Size() - 4 && !Branches.empty() &&
                            Branches.back().At == TrailingJump.At;
        Owed = NO_POSITION; // after a jump away or the interpreter
        if (joined) {
            Branches.pop_back();
            A.Truncate(A.Size() - 5); // the jmp and its displacement
            // Only one way leads here: the position can stay owed.
            if (!BranchTarget[head]) {
                A.Truncate(A.Size() - TrailingJump.Flush);
                Owed = TrailingJump.Owed;
            }
        }
        TrailingJump = {};
        const int owedBefore = Owed;
        const size_t bytes = A.Size(), branches = Branches.size(), exits = Exits.size(), stubs = Stubs.size();
        // What the homes hold here: what a loop's head expects, which every
        // way in loads; after the statement before, what it left; else
        // nothing, as after the interpreter.
        Valid = BranchTarget[head] ? Expected[head] : joined ? TrailingValid & LiveFrom[head] : 0;
        Ok = true;
        Depth = 0;
        Masks = 0;
        const bool continues = joined && !BranchTarget[head] && OpenStretch >= 0;
        if (continues) {
            StretchOf[head] = OpenStretch;
            PlaceIn[head] = Stretches[static_cast<size_t>(OpenStretch)]++;
        } else {
            StretchOf[head] = static_cast<int>(Stretches.size());
            PlaceIn[head] = 0;
            Stretches.push_back(1);
        }
        const size_t steps = Steps.size();
        if (joined || BranchTarget[head]) {
            Internal[head] = A.Size();
            Stubs.push_back({head, Valid});
            if (!continues)
                Checks(head);
        } else {
            // Only the interpreter comes here (the first statement of a
            // section, one after a jump away or after a statement it runs
            // itself): its way in is right here.
            Entries[head] = A.Size();
            WayIn(head, 0);
        }
        Body[head] = A.Size();
        Owed = h.Code;
        bool fallsThrough = true;
        CurrentHead = head;
        CurrentLast = last;
        for (int j = head + 1; j <= last && Ok; ++j) {
            CurrentOp = j;
            fallsThrough = Operation(j);
        }
        if (Ok && Depth != 0)
            Ok = false;
        if (Ok && fallsThrough)
            JumpTo(last + 1);
        if (Ok) {
            OpenStretch = EndsStretch(head, last) ? -1 : StretchOf[head];
            return true;
        }
        if (continues)
            --Stretches[static_cast<size_t>(OpenStretch)];
        else
            Stretches.pop_back();
        StretchOf[head] = -1;
        OpenStretch = -1;
        Steps.resize(steps);
        Internal[head] = Body[head] = Entries[head] = -1;
        A.Truncate(static_cast<int>(bytes));
        std::erase_if(PoolUses, [bytes](const PoolUse& u) { return u.At >= static_cast<int>(bytes); });
        Branches.resize(branches);
        Exits.resize(exits);
        Stubs.resize(stubs);
        TrailingJump = {};
        Owed = owedBefore;
        if (joined)
            JumpTo(head, false); // its homes were loaded before the jump taken back
        return false;
    }
};

// GRAFIVO_NATIVE=0 in the environment, read once.
bool TurnedOff()
{
    static const bool off = [] {
        const char* value = std::getenv("GRAFIVO_NATIVE");
        return value != nullptr && std::strcmp(value, "0") == 0;
    }();
    return off;
}

// Set once the system refused to make memory executable: it will refuse
// again, so later builds do not translate only to throw the code away.
std::atomic<bool> ExecutableMemoryRefused{false};

} // namespace

bool CNativeCode::Available() { return !TurnedOff() && !ExecutableMemoryRefused.load(std::memory_order_relaxed); }

CNativeCode* CNativeCode::Build(const PostfixOp* Ops, int Count, const FunctionEntry* Functions, double* const* Cells,
                                const NativeLayout& Layout)
{
    if (Count <= 0 || !Available())
        return nullptr;
    CTranslator leaf(Ops, Count, Functions, Cells, Layout);
    const bool leafOk = !leaf.MayCall() && leaf.Translate(true) && !leaf.Called;
    CTranslator framed(Ops, Count, Functions, Cells, Layout);
    if (!leafOk && !framed.Translate(false))
        return nullptr;
    CTranslator& t = leafOk ? leaf : framed;
    if (t.Statements == 0)
        return nullptr;
    // The code's pages, then the constants' pages.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto pages = [page](size_t bytes) { return (bytes + page - 1) / page * page; };
    const size_t codeSize = pages(static_cast<size_t>(t.A.Size()));
    const size_t poolBytes = t.Pool.size() * sizeof(double);
    const size_t size = codeSize + pages(poolBytes);
    for (const auto& u : t.PoolUses)
        t.A.Patch(u.At, static_cast<int32_t>(codeSize + 8 * static_cast<size_t>(u.Index)) - (u.At + 4));
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    std::memcpy(memory, t.A.Bytes.data(), t.A.Size());
    if (poolBytes != 0)
        std::memcpy(static_cast<uint8_t*>(memory) + codeSize, t.Pool.data(), poolBytes);
    if (mprotect(memory, codeSize, PROT_READ | PROT_EXEC) != 0) {
        ExecutableMemoryRefused.store(true, std::memory_order_relaxed);
        munmap(memory, size);
        return nullptr;
    }
    if (poolBytes != 0 && mprotect(static_cast<uint8_t*>(memory) + codeSize, size - codeSize, PROT_READ) != 0) {
        munmap(memory, size);
        return nullptr;
    }
    auto* code = new CNativeCode;
    code->Memory = memory;
    code->Size = size;
    code->Entries.assign(Count, nullptr);
    for (int i = 0; i < Count; ++i)
        if (t.Entries[i] >= 0)
            code->Entries[i] = reinterpret_cast<NativeEntryFunction>(static_cast<uint8_t*>(memory) + t.Entries[i]);
    code->Statements = t.Statements;
    return code;
}

CNativeCode::~CNativeCode()
{
    if (Memory)
        munmap(Memory, Size);
}

#else // a build without a code generator: everything runs interpreted

bool CNativeCode::Available() { return false; }
CNativeCode* CNativeCode::Build(const PostfixOp*, int, const FunctionEntry*, double* const*, const NativeLayout&)
{
    return nullptr;
}
CNativeCode::~CNativeCode() = default;

#endif

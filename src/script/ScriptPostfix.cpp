// Building the postfix form of compiled code, and running it.
#include "script/ScriptPostfix.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "script/ScriptMachine.h"
#include "script/ScriptNative.h"
#include "script/ScriptOperators.h"

// Computed goto where the compiler has it, unless the build asks for the
// plain switch.
#if !defined(__GNUC__)
#undef GRAFIVO_COMPUTED_GOTO
#define GRAFIVO_COMPUTED_GOTO 0
#elif !defined(GRAFIVO_COMPUTED_GOTO)
#define GRAFIVO_COMPUTED_GOTO 1
#endif

namespace {

// Stands for the statement that ran last when it was not one of this run's.
const PostfixOp NoStatement{P_END, 0, 0, 0, 0, {0.0}};

struct Builder {
    std::vector<PostfixOp> Ops;
    int Level = 0; // deepest expression level of the statement
    int Depth = 0; // values on the stack now
    int Peak = 0;  // most values on the stack at once

    // An operator whose right operand is a plain variable or constant read
    // just before it takes that operand along: nothing can happen between
    // the read and the operation, so the result is the same. When the left
    // operand is such a read too, both reads and the operator become one
    // operation.
    void Binary(int k)
    {
        PostfixOp& last = Ops.back();
        if (last.Op != P_VARIABLE && last.Op != P_CONSTANT) {
            Push(static_cast<uint8_t>(P_BINARY + k), -1);
            return;
        }
        Depth -= 1;
        PostfixOp& left = Ops[Ops.size() - 2];
        if (left.Op == P_VARIABLE && last.Op == P_VARIABLE) {
            left.Op = static_cast<uint8_t>(P_VARIABLE_VARIABLE + k);
            left.K = static_cast<uint8_t>(left.Slot);
            left.Slot = last.Slot;
        } else if (left.Op == P_CONSTANT && last.Op == P_VARIABLE) {
            left.Op = static_cast<uint8_t>(P_CONSTANT_VARIABLE + k);
            left.Slot = last.Slot;
        } else if (left.Op == P_VARIABLE && last.Op == P_CONSTANT) {
            left.Op = static_cast<uint8_t>(P_VARIABLE_CONSTANT + k);
            left.Value = last.Value;
        } else {
            last.Op = static_cast<uint8_t>((last.Op == P_VARIABLE ? P_BINARY_VARIABLE : P_BINARY_CONSTANT) + k);
            return;
        }
        Ops.pop_back();
    }

    void Push(uint8_t op, int values)
    {
        PostfixOp o{};
        o.Op = op;
        Ops.push_back(o);
        Depth += values;
        Peak = std::max(Peak, Depth);
    }
};

} // namespace

int CScriptMachine::NativeStatementCount() const { return Native ? Native->StatementCount() : 0; }

void CScriptMachine::FreePostfix()
{
    delete Native;
    Native = nullptr;
    NativeRunPosition = NO_NATIVE_RUN;
    delete[] Postfix;
    delete[] PostfixAt;
    Postfix = nullptr;
    PostfixAt = nullptr;
}

// The operators of one level in the order the infix evaluator applies them:
// an operator waits above pending ones of strictly lower priority, and a
// terminator applies all that wait.
bool CScriptMachine::PostfixExpression(int& i, uint16_t Terminator, int Level, void* Context)
{
    Builder& b = *static_cast<Builder*>(Context);
    b.Level = std::max(b.Level, Level);
    uint8_t ops[STACK_SIZE];
    int pending = 0;
    for (;;) {
        if (i >= CodeSize)
            return false;
        uint16_t w = Code[i++];
        bool negate = false, invert = false;
        if (w == T_NEGATE) {
            negate = true;
            w = Code[i++];
        }
        if (w == T_NOT) {
            invert = true;
            w = Code[i++];
        }
        if (w >= T_VARIABLE) {
            b.Push(P_VARIABLE, 1);
            b.Ops.back().Slot = static_cast<uint16_t>(w - T_VARIABLE);
        } else if (IsCallWord(w)) {
            const int index = w - T_CALL;
            if (index >= FunctionTotal)
                return false;
            const FunctionEntry& f = Functions[index];
            const int n = f.ArgumentCount;
            if (f.Object && f.Kind == FN_HOST_RAW && n == 1) {
                b.Push(P_CALL_RAW, 1);
                b.Ops.back().Target = index;
                b.Ops.back().Code = static_cast<uint16_t>(i);
                b.Ops.back().Level = static_cast<uint16_t>(Level);
                // Only to find where the argument ends: the host evaluates
                // the argument's words itself.
                Builder skip;
                if (!PostfixExpression(i, T_CLOSE, Level + 1, &skip))
                    return false;
                b.Ops.back().Slot = static_cast<uint16_t>(i);
            } else {
                for (int a = 0; a < n; ++a)
                    if (!PostfixExpression(i, a == n - 1 ? T_CLOSE : T_COMMA, Level + 1, &b))
                        return false;
                if (!f.Object && n == 1) {
                    // Built-ins are plain functions of doubles: nothing they
                    // do can set an error or read the machine.
                    b.Push(P_CALL_BUILTIN1, 0);
                    b.Ops.back().Builtin1 = f.Method.Builtin1;
                } else {
                    // Host methods of evaluated arguments need no look at
                    // their argument count at run time.
                    const bool host = f.Object && f.Kind != FN_HOST_RAW && n >= 1 && n <= 3;
                    b.Push(static_cast<uint8_t>(host ? P_CALL_HOST + (n - 1) : P_CALL), 1 - n);
                    b.Ops.back().Target = index;
                    b.Ops.back().K = static_cast<uint8_t>(n);
                }
            }
        } else if (w == T_GROUP) {
            if (!PostfixExpression(i, T_CLOSE, Level + 1, &b))
                return false;
        } else if (w >= T_PRE_INC && w <= T_POST_DEC) {
            if (i >= CodeSize || !IsVariableWord(Code[i]))
                return false;
            static constexpr uint8_t steps[] = {P_PRE_INC, P_POST_INC, P_PRE_DEC, P_POST_DEC};
            b.Push(steps[w - T_PRE_INC], 1);
            b.Ops.back().Slot = static_cast<uint16_t>(Code[i++] - T_VARIABLE);
        } else {
            // A literal, with or without its marker.
            const int first = w == T_LITERAL ? i : i - 1;
            if (first + 4 > CodeSize)
                return false;
            b.Push(P_CONSTANT, 1);
            b.Ops.back().Value = DecodeLiteral(Code + first);
            i = first + 4;
        }
        if (negate)
            b.Push(P_NEGATE, 0);
        if (invert)
            b.Push(P_NOT, 0);

        if (i >= CodeSize || !IsOperatorWord(Code[i]))
            return false;
        const int k = Code[i++] - T_OPERATOR;
        const int p = Priorities.Of[k];
        while (pending > 0 && Priorities.Of[ops[pending - 1]] >= p)
            b.Binary(ops[--pending]);
        if (p == 0)
            return OperatorWord(k) == Terminator;
        ops[pending++] = static_cast<uint8_t>(k);
    }
}

void CScriptMachine::BuildPostfix()
{
    FreePostfix();
    Builder b;
    std::vector<int32_t> at(CodeSize, -1);
    std::vector<std::pair<int, int>> jumps; // postfix index of a branch, its code target
    int deepest = 0;
    int i = 0;
    while (i < CodeSize) {
        at[i] = static_cast<int32_t>(b.Ops.size());
        const uint16_t w = Code[i];
        if (w == T_END_SECTION || w == T_END_PROGRAM) {
            b.Push(P_END, 0);
            ++i;
            continue;
        }
        const size_t statement = b.Ops.size();
        b.Push(P_STATEMENT, 0);
        b.Ops.back().Code = static_cast<uint16_t>(i);
        b.Level = 0;
        b.Depth = 0;
        b.Peak = 0;
        bool ok = true;
        if (IsAssignWord(w)) {
            if (i + 1 >= CodeSize || !IsVariableWord(Code[i + 1]))
                return;
            const int slot = Code[i + 1] - T_VARIABLE;
            i += 2;
            ok = PostfixExpression(i, T_SEMICOLON, 1, &b);
            if (ok && b.Ops.back().Op == P_VARIABLE && b.Ops.size() == statement + 2) {
                // a = b; a += b; and their kin
                b.Ops.back().Op = static_cast<uint8_t>(P_ASSIGN_VARIABLE + (w - T_ASSIGN));
                b.Ops.back().K = static_cast<uint8_t>(slot);
            } else if (ok && w == T_ASSIGN && FamilyOf(b.Ops.back().Op) == P_BINARY_VARIABLE) {
                // a = ... + b; the last operator stores its result itself.
                b.Ops.back().Op = static_cast<uint8_t>(P_BINARY_VARIABLE_ASSIGN + MemberOf(b.Ops.back().Op));
                b.Ops.back().K = static_cast<uint8_t>(slot);
            } else {
                // An operation per kind, so that none looks at the kind at run time.
                b.Push(static_cast<uint8_t>(P_ASSIGN + (w - T_ASSIGN)), -1);
                b.Ops.back().Slot = static_cast<uint16_t>(slot);
            }
        } else if (w == T_JUMP_IF_ZERO || w == T_JUMP) {
            if (i + 1 >= CodeSize)
                return;
            const int target = i + 2 + DecodeOffset(Code[i + 1]);
            i += 2;
            if (w == T_JUMP_IF_ZERO)
                ok = PostfixExpression(i, T_CLOSE, 1, &b);
            const uint8_t last = b.Ops.back().Op;
            if (ok && w == T_JUMP_IF_ZERO && FamilyOf(last) == P_BINARY) {
                // (a < b & c < d): the last operator branches on its result.
                b.Ops.back().Op = static_cast<uint8_t>(P_BINARY_JUMP_IF_ZERO + MemberOf(last));
            } else {
                b.Push(w == T_JUMP ? P_JUMP : P_JUMP_IF_ZERO, w == T_JUMP ? 0 : -1);
            }
            jumps.emplace_back(static_cast<int>(b.Ops.size()) - 1, target);
            if (w == T_JUMP)
                b.Ops[statement].Op = P_STATEMENT_JUMP;
        } else if (w == T_EXEC) {
            if (i + 1 >= CodeSize)
                return;
            b.Push(P_EXEC, 0);
            b.Ops.back().Target = Code[i + 1];
            i += 2;
        } else {
            ok = PostfixExpression(i, T_SEMICOLON, 1, &b);
            const uint8_t last = b.Ops.back().Op;
            if (ok && b.Ops.size() == statement + 2 && last >= P_PRE_INC && last <= P_POST_DEC) {
                // i++; and its kin: the value is dropped, only the step stays.
                b.Ops.back().Op = last == P_PRE_INC || last == P_POST_INC ? P_STEP_UP : P_STEP_DOWN;
            } else {
                b.Push(P_DROP, -1);
            }
        }
        if (!ok)
            return; // words the postfix form does not know: run them as they are
        // Constants still pushed one after the other (arguments, mostly) are
        // left by then: the first of two pushes both, or, when they are the
        // two arguments of a host method, calls it with them.
        for (size_t k = statement + 1; k + 1 < b.Ops.size(); ++k) {
            if (b.Ops[k].Op != P_CONSTANT || b.Ops[k + 1].Op != P_CONSTANT)
                continue;
            const bool call = k + 2 < b.Ops.size() && b.Ops[k + 2].Op == P_CALL_HOST + ARITY_2;
            b.Ops[k].Op = call ? P_CONSTANT_PAIR_CALL_HOST2 : P_CONSTANT_PAIR;
            k += call ? 2 : 1;
        }
        PostfixOp& head = b.Ops[statement];
        if (b.Ops.size() == statement + 2) {
            const uint8_t only = b.Ops.back().Op;
            if (only == P_STEP_UP || only == P_STEP_DOWN)
                head.Op = only == P_STEP_UP ? P_STATEMENT_STEP_UP : P_STATEMENT_STEP_DOWN;
            else if (FamilyOf(only) == P_ASSIGN_VARIABLE)
                head.Op = static_cast<uint8_t>(P_STATEMENT_ASSIGN_VARIABLE + MemberOf(only));
        }
        head.Target = static_cast<int32_t>(b.Ops.size()) - 1;
        head.Level = b.Peak > POSTFIX_STACK ? POSTFIX_LEVEL_INFIX : static_cast<uint16_t>(b.Level);
        deepest = std::max(deepest, static_cast<int>(head.Level));
    }
    for (const auto& [index, target] : jumps) {
        if (target < 0 || target >= CodeSize || at[target] < 0)
            return;
        b.Ops[index].Target = at[target];
    }
    Postfix = new PostfixOp[b.Ops.size()];
    std::copy(b.Ops.begin(), b.Ops.end(), Postfix);
    PostfixAt = new int32_t[CodeSize];
    std::copy(at.begin(), at.end(), PostfixAt);
    PostfixSize = static_cast<int>(b.Ops.size());
    PostfixLevel = deepest;
    if (NativeEnabled) {
        const auto offset = [this](const void* field) {
            return static_cast<int32_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(this));
        };
        const NativeLayout layout{offset(Slots), offset(&Countdown), offset(&StopRequest), offset(&InstructionPosition),
                                  offset(&Error)};
        Native = CNativeCode::Build(Postfix, static_cast<int>(b.Ops.size()), Functions, Slots, layout);
    }
}

// Most runs are machine code from their first statement to their end; they
// need nothing of the interpreter.
void CScriptMachine::RunCode(int Index)
{
    if (Native && PostfixLevel <= MAX_NESTING_DEPTH + 1 - Depth) {
        if (const NativeEntryFunction entry = Native->EntryAt(Index)) {
            // An outermost run: the next one from here may go straight in.
            const int position = Postfix[Index].Code;
            if (Depth == 1 && PostfixAt[position] == Index) {
                NativeRunPosition = position;
                NativeRunEntry = entry;
            }
            const int r = Native->Run(this, entry);
            if (r != NATIVE_RUN_FINISHED)
                RunPostfix(r, true);
            return;
        }
    }
    RunPostfix(Index);
}

// Dispatch: with computed goto each operation jumps straight to the next
// one's code through a table of labels; otherwise a plain switch in a loop.
// Each body is written once, as
//   vmcase(P_NAME) { ... } vmbreak;            an operation of its own
//   vmmember(P_FAMILY, k) { ... } vmbreak;     member k of a family
// inside the one vmswitch block, and vmdispatch goes on at the operation o
// points at.
#if GRAFIVO_COMPUTED_GOTO
#define vmcase(name)        L_##name:
#define vmmember(family, k) L_##family##_##k:
#define vmdispatch          goto* labels[o->Op]
#define vmbreak             goto* labels[(++o)->Op]
#define vmhead
#define vmswitch
#else
#define vmcase(name)        case name:
#define vmmember(family, k) case static_cast<int>(family) + k:
#define vmdispatch          goto dispatch
#define vmbreak                                                                                                        \
    ++o;                                                                                                               \
    goto dispatch
#define vmswitch                                                                                                       \
    dispatch:                                                                                                          \
    switch (o->Op)
// The runs that have no table of their own for statements take their way
// in every statement's first step.
#define vmhead                                                                                                         \
    if (variant != ROOMY)                                                                                              \
    goto variantHead
#endif

// Index is where the run starts, or with Resumed where the machine code left
// it (see CNativeCode::Run).
void CScriptMachine::RunPostfix(int Index, bool Resumed)
{
    // Three ways to begin a statement: with room for the deepest statement
    // of the code a run never needs to look at the level (roomy); without
    // it every statement checks its level first (tight); with machine code
    // every statement first looks for its code (native). Only the statement
    // heads differ.
    enum { ROOMY, TIGHT, NATIVE };
    const PostfixOp* const base = Postfix;
    // The statement whose start InstructionPosition owes, written only where
    // something can read it: before foreign code runs, at a hook, at the end.
    // NoStatement once foreign code wrote a position of its own.
    const PostfixOp* s = &NoStatement;
    const PostfixOp* o = base;
    double stack[POSTFIX_STACK + 1];
    double* sp = stack;
    double acc = 0.0;
    // Depth is the same at every statement of this run (a raw call and a
    // nested run put it back), so the room for levels is counted once.
    const int levelRoom = MAX_NESTING_DEPTH + 1 - Depth;
    const int variant = PostfixLevel > levelRoom ? TIGHT : Native ? NATIVE : ROOMY;
    int left = Index; // where the machine code left the run

#if GRAFIVO_COMPUTED_GOTO
#define GRAFIVO_LABEL_ONE(name)                              &&L_##name,
#define GRAFIVO_MEMBER_LABEL(family, k, ...)                 &&L_##family##_##k,
#define GRAFIVO_LABEL_OPERATOR(name)                         GRAFIVO_BINARY_OPERATORS(GRAFIVO_MEMBER_LABEL, name)
#define GRAFIVO_LABEL_ASSIGN(name)                           GRAFIVO_ASSIGN_KINDS(GRAFIVO_MEMBER_LABEL, name)
#define GRAFIVO_LABEL_ARITY(name)                            GRAFIVO_HOST_ARITIES(GRAFIVO_MEMBER_LABEL, name)
#define GRAFIVO_SAME_LABEL(label, ...)                       &&label,
#define GRAFIVO_HEAD_ONE(label)                              &&label,
#define GRAFIVO_HEAD_ASSIGN(label)                           GRAFIVO_ASSIGN_KINDS(GRAFIVO_SAME_LABEL, label)
// A table in the order of the operations: every operation's own label, or
// for the statement heads the label GRAFIVO_HEAD names.
#define GRAFIVO_OWN_LABELS(name, family, role, operands)     GRAFIVO_LABEL_##family(name)
#define GRAFIVO_LABELS_HEAD(name, family)                    GRAFIVO_HEAD_##family(GRAFIVO_HEAD)
#define GRAFIVO_LABELS_BODY(name, family)                    GRAFIVO_LABEL_##family(name)
#define GRAFIVO_VARIANT_LABELS(name, family, role, operands) GRAFIVO_LABELS_##role(name, family)
    static void* const roomyLabels[] = {GRAFIVO_POSTFIX_OPS(GRAFIVO_OWN_LABELS)};
#define GRAFIVO_HEAD statementChecked
    static void* const tightLabels[] = {GRAFIVO_POSTFIX_OPS(GRAFIVO_VARIANT_LABELS)};
#undef GRAFIVO_HEAD
#define GRAFIVO_HEAD native
    static void* const nativeLabels[] = {GRAFIVO_POSTFIX_OPS(GRAFIVO_VARIANT_LABELS)};
#undef GRAFIVO_HEAD
    static_assert(std::size(roomyLabels) == POSTFIX_OP_KINDS && std::size(tightLabels) == POSTFIX_OP_KINDS &&
                      std::size(nativeLabels) == POSTFIX_OP_KINDS,
                  "a label per postfix operation");
    void* const* const labels = variant == TIGHT ? tightLabels : variant == NATIVE ? nativeLabels : roomyLabels;
#endif

    if (Resumed)
        goto resume;
    o = base + Index;
    vmdispatch;

    vmswitch
    {
#if !GRAFIVO_COMPUTED_GOTO
    variantHead:
        if (variant == NATIVE)
            goto native;
        goto statementChecked;
#endif
    native : {
        // Runs the machine code from this statement on. It leaves at a statement
        // it has no code for, or whose countdown step or stop test calls for the
        // long way: the interpreter runs that one and comes back after it.
        // The code tests for a stop only after host calls of its own.
        const NativeEntryFunction entry = Native->EntryAt(static_cast<int>(o - base));
        if (!entry || StopRequest)
            goto interpret;
        if (s != &NoStatement)
            InstructionPosition = s->Code; // where the code may leave at once
        left = Native->Run(this, entry);
        s = &NoStatement; // the code keeps the position up to date itself
    }
    resume:
        if (left == NATIVE_RUN_FINISHED)
            return;
        if (left < 0) {
            o = base + (-1 - left); // the host call that set the error
            goto failed;
        }
        o = base + left;
    interpret:
        // The statement at o (or the end) in the interpreter, one operation
        // at a time; machine code again from the next statement on.
        if (IsStatementHead(o->Op))
            goto statementChecked;
        vmdispatch;

        vmcase(P_STATEMENT)
        {
            vmhead;
            // The error code needs no test here: every operation that can set it
            // ends the run itself, and so does the slow path below after a hook.
            if ((--Countdown == 0) | (StopRequest != 0))
                goto boundary;
            s = o;
            sp = stack;
        }
        vmbreak;
    statementChecked:
        if ((--Countdown == 0) | (StopRequest != 0))
            goto boundary;
    begin:
        s = o;
        if (s->Level > levelRoom)
            goto infixStatement;
        sp = stack;
        vmbreak;
        // One statement of one operation: the statement's own work, then that
        // operation's, without a dispatch between them.
        vmcase(P_STATEMENT_STEP_UP)
        {
            vmhead;
            if ((--Countdown == 0) | (StopRequest != 0))
                goto boundary;
            s = o++;
            double& c = *Slots[o->Slot];
            c = c + 1.0;
        }
        vmbreak;
        vmcase(P_STATEMENT_STEP_DOWN)
        {
            vmhead;
            if ((--Countdown == 0) | (StopRequest != 0))
                goto boundary;
            s = o++;
            double& c = *Slots[o->Slot];
            c = c - 1.0;
        }
        vmbreak;
#define GRAFIVO_STATEMENT_ASSIGN_VARIABLE(family, k, text)                                                             \
    vmmember(family, k)                                                                                                \
    {                                                                                                                  \
        vmhead;                                                                                                        \
        if ((--Countdown == 0) | (StopRequest != 0))                                                                   \
            goto boundary;                                                                                             \
        s = o++;                                                                                                       \
        Assign(*Slots[o->K], k, *Slots[o->Slot]);                                                                      \
    }                                                                                                                  \
    vmbreak;
        GRAFIVO_ASSIGN_KINDS(GRAFIVO_STATEMENT_ASSIGN_VARIABLE, P_STATEMENT_ASSIGN_VARIABLE)
#undef GRAFIVO_STATEMENT_ASSIGN_VARIABLE
        vmcase(P_STATEMENT_JUMP)
        {
            vmhead;
            if ((--Countdown == 0) | (StopRequest != 0))
                goto boundary;
            s = o;
            o = base + o[1].Target;
        }
        vmdispatch;
    boundary:
        // The position stays that of the statement that ran last, as the infix
        // words leave it; hooks and the end of a run may read it.
        if (s != &NoStatement)
            InstructionPosition = s->Code;
        if (StatementBoundarySlow())
            return;
        // A hook that set an error without a stop: the statement still runs,
        // from its infix words, and the run ends after it unless it cleared it.
        if (Error != ERR_NONE)
            goto infixStatement;
        goto begin;
    infixStatement : {
        // Also where the infix evaluator would find the nesting too deep: let
        // it run this statement and fail at exactly its point.
        const uint16_t* next = StatementBody(Code + o->Code);
        s = &NoStatement; // the infix words wrote the position themselves
        const int32_t index = PostfixAt[next - Code];
        if (Error != ERR_NONE)
            return;
        if (index < 0) {
            Error = ERR_UNBALANCED;
            return;
        }
        o = base + index;
    }
        vmdispatch;
        vmcase(P_END)
        {
            if (s != &NoStatement)
                InstructionPosition = s->Code;
            return;
        }

        vmcase(P_VARIABLE)
        {
            *sp++ = acc;
            acc = *Slots[o->Slot];
        }
        vmbreak;
        vmcase(P_CONSTANT)
        {
            *sp++ = acc;
            acc = o->Value;
        }
        vmbreak;
        vmcase(P_NEGATE) { acc = ScriptMinusOne * acc; }
        vmbreak;
        vmcase(P_NOT) { acc = acc == 0.0 ? 1.0 : 0.0; }
        vmbreak;
        vmcase(P_PRE_INC)
        {
            double& c = *Slots[o->Slot];
            *sp++ = acc;
            acc = c = c + 1.0;
        }
        vmbreak;
        vmcase(P_PRE_DEC)
        {
            double& c = *Slots[o->Slot];
            *sp++ = acc;
            acc = c = c - 1.0;
        }
        vmbreak;
        vmcase(P_POST_INC)
        {
            double& c = *Slots[o->Slot];
            *sp++ = acc;
            acc = c;
            c = acc + 1.0;
        }
        vmbreak;
        vmcase(P_POST_DEC)
        {
            double& c = *Slots[o->Slot];
            *sp++ = acc;
            acc = c;
            c = acc - 1.0;
        }
        vmbreak;

        vmcase(P_CALL)
        {
            // The arguments already lie in order on the stack, the last one in
            // acc: storing it above them makes them the argument array (the
            // stack has a cell to spare for it), and the result takes the first
            // one's place.
            if (s != &NoStatement)
                InstructionPosition = s->Code;
            const int n = o->K;
            if (n == 0) {
                *sp++ = acc;
            } else {
                *sp = acc;
                sp -= n - 1;
            }
            acc = Invoke(Functions[o->Target], sp);
            if (Error != ERR_NONE)
                goto failed;
            if (InstructionPosition != s->Code)
                s = &NoStatement;
        }
        vmbreak;
        // As P_CALL, with the arguments passed straight to the method.
#define GRAFIVO_CALL_HOST(family, k)                                                                                   \
    vmmember(family, k)                                                                                                \
    {                                                                                                                  \
        if (s != &NoStatement)                                                                                         \
            InstructionPosition = s->Code;                                                                             \
        constexpr int n = k + 1;                                                                                       \
        *sp = acc;                                                                                                     \
        sp -= n - 1;                                                                                                   \
        const FunctionEntry& f = Functions[o->Target];                                                                 \
        if constexpr (n == 1)                                                                                          \
            acc = (f.Object->*f.Method.Host1)(sp[0]);                                                                  \
        else if constexpr (n == 2)                                                                                     \
            acc = (f.Object->*f.Method.Host2)(sp[0], sp[1]);                                                           \
        else                                                                                                           \
            acc = (f.Object->*f.Method.Host3)(sp[0], sp[1], sp[2]);                                                    \
        if (Error != ERR_NONE)                                                                                         \
            goto failed;                                                                                               \
        if (InstructionPosition != s->Code)                                                                            \
            s = &NoStatement;                                                                                          \
    }                                                                                                                  \
    vmbreak;
        GRAFIVO_HOST_ARITIES(GRAFIVO_CALL_HOST, P_CALL_HOST)
#undef GRAFIVO_CALL_HOST
        vmcase(P_CONSTANT_PAIR_CALL_HOST2)
        {
            // As P_CONSTANT_PAIR and P_CALL_HOST + ARITY_2, the arguments never
            // stored.
            if (s != &NoStatement)
                InstructionPosition = s->Code;
            *sp++ = acc;
            const double first = o->Value;
            const double second = o[1].Value;
            o += 2;
            const FunctionEntry& f = Functions[o->Target];
            acc = (f.Object->*f.Method.Host2)(first, second);
            if (Error != ERR_NONE)
                goto failed;
            if (InstructionPosition != s->Code)
                s = &NoStatement;
        }
        vmbreak;
        vmcase(P_CALL_BUILTIN1) { acc = o->Builtin1(acc); }
        vmbreak;
        vmcase(P_CALL_RAW)
        {
            if (s != &NoStatement)
                InstructionPosition = s->Code;
            const FunctionEntry& f = Functions[o->Target];
            int position = o->Code;
            Depth += o->Level;
            const double v = (f.Object->*f.Method.HostRaw)(position);
            Depth -= o->Level;
            if (Error == ERR_NONE && position != o->Slot)
                Error = ERR_UNBALANCED; // the host must leave the position after the argument
            if (Error != ERR_NONE)
                goto failed;
            if (InstructionPosition != s->Code)
                s = &NoStatement;
            *sp++ = acc;
            acc = v;
        }
        vmbreak;

        // The operator families, one body each for all binary operators k.
#define GRAFIVO_BINARY_BODIES(unused, k, text, priority)                                                               \
    vmmember(P_BINARY, k) { acc = Apply(k, *--sp, acc); }                                                              \
    vmbreak;                                                                                                           \
    vmmember(P_BINARY_VARIABLE, k) { acc = Apply(k, acc, *Slots[o->Slot]); }                                           \
    vmbreak;                                                                                                           \
    vmmember(P_BINARY_CONSTANT, k) { acc = Apply(k, acc, o->Value); }                                                  \
    vmbreak;                                                                                                           \
    vmmember(P_VARIABLE_VARIABLE, k)                                                                                   \
    {                                                                                                                  \
        *sp++ = acc;                                                                                                   \
        acc = Apply(k, *Slots[o->K], *Slots[o->Slot]);                                                                 \
    }                                                                                                                  \
    vmbreak;                                                                                                           \
    vmmember(P_CONSTANT_VARIABLE, k)                                                                                   \
    {                                                                                                                  \
        *sp++ = acc;                                                                                                   \
        acc = Apply(k, o->Value, *Slots[o->Slot]);                                                                     \
    }                                                                                                                  \
    vmbreak;                                                                                                           \
    vmmember(P_VARIABLE_CONSTANT, k)                                                                                   \
    {                                                                                                                  \
        *sp++ = acc;                                                                                                   \
        acc = Apply(k, *Slots[o->Slot], o->Value);                                                                     \
    }                                                                                                                  \
    vmbreak;                                                                                                           \
    vmmember(P_BINARY_VARIABLE_ASSIGN, k) { Assign(*Slots[o->K], ASSIGN_SET, Apply(k, acc, *Slots[o->Slot])); }        \
    vmbreak;                                                                                                           \
    vmmember(P_BINARY_JUMP_IF_ZERO, k)                                                                                 \
    {                                                                                                                  \
        acc = Apply(k, *--sp, acc);                                                                                    \
        if (acc == 0.0) {                                                                                              \
            o = base + o->Target;                                                                                      \
            vmdispatch;                                                                                                \
        }                                                                                                              \
    }                                                                                                                  \
    vmbreak;
        GRAFIVO_BINARY_OPERATORS(GRAFIVO_BINARY_BODIES, )
#undef GRAFIVO_BINARY_BODIES

        // The assignment families, one body each for all kinds k.
#define GRAFIVO_ASSIGN_BODIES(unused, k, text)                                                                         \
    vmmember(P_ASSIGN, k) { Assign(*Slots[o->Slot], k, acc); }                                                         \
    vmbreak;                                                                                                           \
    vmmember(P_ASSIGN_VARIABLE, k) { Assign(*Slots[o->K], k, *Slots[o->Slot]); }                                       \
    vmbreak;
        GRAFIVO_ASSIGN_KINDS(GRAFIVO_ASSIGN_BODIES, )
#undef GRAFIVO_ASSIGN_BODIES

        vmcase(P_DROP) {}
        vmbreak;
        vmcase(P_CONSTANT_PAIR)
        {
            *sp++ = acc;
            *sp++ = o->Value;
            ++o;
            acc = o->Value;
        }
        vmbreak;
        vmcase(P_STEP_UP)
        {
            double& c = *Slots[o->Slot];
            c = c + 1.0;
        }
        vmbreak;
        vmcase(P_STEP_DOWN)
        {
            double& c = *Slots[o->Slot];
            c = c - 1.0;
        }
        vmbreak;
        vmcase(P_JUMP_IF_ZERO)
        {
            if (acc == 0.0) {
                o = base + o->Target;
                vmdispatch;
            }
        }
        vmbreak;
        vmcase(P_JUMP) { o = base + o->Target; }
        vmdispatch;
        vmcase(P_EXEC)
        {
            if (s != &NoStatement)
                InstructionPosition = s->Code;
            const int index = o->Target;
            if (index >= SectionTotal || Sections[index].CodeOffset == SECTION_NOT_DEFINED) {
                Error = ERR_NO_SECTION;
                return;
            }
            Run(Sections[index].CodeOffset);
            // The nested run leaves its own last position, which stands until
            // the next statement here.
            if (InstructionPosition != s->Code)
                s = &NoStatement;
            if (Error != ERR_NONE)
                return;
        }
        vmbreak;

    failed : {
        // As the infix evaluator leaves it: the expression gives 0.0, which an
        // assignment still combines with its cell. The statement's own head
        // names its terminal operation; searching ahead for one instead would
        // stop at a later fused operation of the same statement.
        const PostfixOp* head = o;
        while (!IsStatementHead(head->Op))
            --head;
        const PostfixOp& terminal = base[head->Target];
        if (FamilyOf(terminal.Op) == P_ASSIGN)
            Assign(*Slots[terminal.Slot], MemberOf(terminal.Op), 0.0);
        else if (FamilyOf(terminal.Op) == P_BINARY_VARIABLE_ASSIGN)
            Assign(*Slots[terminal.K], ASSIGN_SET, 0.0);
        return;
    }
    }
    // Every operation has its case above; the builder makes no other.
    __builtin_unreachable();
}

#undef vmcase
#undef vmmember
#undef vmdispatch
#undef vmbreak
#undef vmhead
#undef vmswitch

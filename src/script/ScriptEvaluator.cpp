// Running code words: statements, expressions with their operator
// priorities, and calls. Expressions are evaluated straight from their
// infix words by operator precedence, one small stack pair per level.
#include <cmath>

#include "script/ScriptMachine.h"
#include "script/ScriptOperators.h"

// The unary minus multiplies by -1.0. Compilers turn a multiplication by the
// constant into a sign flip, which differs for NaN (the product keeps the
// NaN's sign); a value they cannot see keeps it a multiplication.
double ScriptMinusOne = -1.0;

int CScriptMachine::RunFrom(int Position)
{
    StopRequest = 0;
    Error = ERR_NONE;
    if (!Code)
        return Error;
    if (Position < 0 || Position >= CodeSize)
        return Error = ERR_NO_SECTION;
    // A nested run is refused before it starts, so the deepest one allowed
    // still has a level left for its expressions.
    if (++Depth > MAX_NESTING_DEPTH) {
        --Depth;
        return Error = ERR_TOO_DEEP;
    }
    if (Postfix && PostfixAt[Position] >= 0)
        RunCode(PostfixAt[Position]);
    else
        RunWords(Position);
    --Depth;
    return Error;
}

// Kept out of Run, so that a run of the faster forms sets up no frame for it.
void CScriptMachine::RunWords(int Position)
{
    const uint16_t* ip = Code + Position;
    while (Error == ERR_NONE && *ip != T_END_SECTION && *ip != T_END_PROGRAM)
        ip = ExecuteStatement(ip);
}

bool CScriptMachine::StatementBoundarySlow()
{
    if (Countdown == 0) {
        Countdown = Hook ? HookInterval : UINT32_MAX;
        if (Hook)
            Hook(*this, HookContext);
    }
    if (!StopRequest)
        return false;
    StopRequest = 0;
    Error = ERR_STOPPED;
    return true;
}

inline bool CScriptMachine::SimpleValue(const uint16_t*& ip, uint16_t Terminator, double& v)
{
    // Exactly what a level of its own would give, without entering one.
    const uint16_t w = ip[0];
    if (Depth > MAX_NESTING_DEPTH)
        return false;
    if (w >= T_VARIABLE) {
        if (ip[1] != Terminator)
            return false;
        v = *Slots[w - T_VARIABLE];
        ip += 2;
        return true;
    }
    if (w < T_CALL && ip[4] == Terminator) {
        v = DecodeLiteral(ip);
        ip += 5;
        return true;
    }
    return false;
}

inline const uint16_t* CScriptMachine::ExecuteStatement(const uint16_t* ip)
{
    // One decrement and one branch for both the stop request and the hook.
    if (((--Countdown == 0) | (StopRequest != 0)) && StatementBoundarySlow())
        return ip;
    return StatementBody(ip);
}

const uint16_t* CScriptMachine::StatementBody(const uint16_t* ip)
{
    InstructionPosition = static_cast<int>(ip - Code);
    const uint16_t word = *ip;
    if (IsAssignWord(word)) {
        const uint16_t target = ip[1];
        if (!IsVariableWord(target)) {
            Error = ERR_UNKNOWN_OPERATOR;
            return ip;
        }
        ip += 2;
        double v;
        if (!SimpleValue(ip, T_SEMICOLON, v))
            v = Evaluate(ip, T_SEMICOLON);
        Assign(*Slots[target - T_VARIABLE], word - T_ASSIGN, v);
        return ip;
    }
    switch (word) {
    case T_JUMP_IF_ZERO: {
        const uint16_t* at = ip;
        ip += 2;
        const double condition = Evaluate(ip, T_CLOSE);
        if (Error == ERR_NONE && condition == 0.0)
            ip = at + 2 + DecodeOffset(at[1]);
        break;
    }
    case T_JUMP:
        ip = ip + 2 + DecodeOffset(ip[1]);
        break;
    case T_EXEC: {
        const int index = ip[1];
        ip += 2;
        if (index >= SectionTotal || Sections[index].CodeOffset == SECTION_NOT_DEFINED) {
            Error = ERR_NO_SECTION;
            break;
        }
        Run(Sections[index].CodeOffset);
        break;
    }
    default:
        Evaluate(ip, T_SEMICOLON);
        break;
    }
    if (ip < Code || ip >= Code + CodeSize) {
        // Only damaged code gets here: never leave the code array.
        ip = Code + CodeSize - 1;
        if (Error == ERR_NONE)
            Error = ERR_UNBALANCED;
    }
    return ip;
}

double CScriptMachine::EvaluateExpression(int& Position, uint16_t Terminator)
{
    if (!Code || Position < 0 || Position >= CodeSize) {
        Error = ERR_UNBALANCED;
        return 0.0;
    }
    const uint16_t* ip = Code + Position;
    const double v = Evaluate(ip, Terminator);
    Position = static_cast<int>(ip - Code);
    return v;
}

double CScriptMachine::Evaluate(const uint16_t*& Ip, uint16_t Terminator)
{
    if (++Depth > MAX_NESTING_DEPTH + 1) {
        --Depth;
        Error = ERR_TOO_DEEP;
        return 0.0;
    }
    // The position lives in a register while the level runs.
    const uint16_t* ip = Ip;
    // Left operands and the operators waiting for their right operand, with
    // their priorities; the operand just read stays in v.
    double values[STACK_SIZE];
    uint8_t ops[STACK_SIZE];
    uint8_t priorities[STACK_SIZE];
    int pending = 0;
    double v;
    for (;;) {
        const uint16_t w = *ip++;
        // Variables and marker-less literals are most operands; the rest
        // (prefixes, calls, groups, steps) take the longer road.
        if (w >= T_VARIABLE) {
            v = *Slots[w - T_VARIABLE];
        } else if (w < T_CALL) {
            v = DecodeLiteral(ip - 1);
            ip += 3;
        } else if (!Operand(w, ip, v)) {
            Ip = ip;
            --Depth;
            return 0.0;
        }

        const unsigned k = static_cast<unsigned>(*ip++) - T_OPERATOR;
        if (k >= static_cast<unsigned>(OPERATOR_COUNT)) {
            Error = ERR_UNKNOWN_OPERATOR;
            Ip = ip - 1;
            --Depth;
            return 0.0;
        }
        const uint8_t p = Priorities.Of[k];
        while (pending > 0 && priorities[pending - 1] >= p) {
            --pending;
            v = Apply(ops[pending], values[pending], v);
        }
        if (p == 0) {
            Ip = ip;
            --Depth;
            if (k + T_OPERATOR != Terminator) {
                Error = ERR_UNBALANCED;
                return 0.0;
            }
            return v;
        }
        values[pending] = v;
        ops[pending] = static_cast<uint8_t>(k);
        priorities[pending] = p;
        ++pending;
    }
}

bool CScriptMachine::Operand(uint16_t w, const uint16_t*& ip, double& out)
{
    bool negate = false;
    bool invert = false;
    if (w == T_NEGATE) {
        negate = true;
        w = *ip++;
    }
    if (w == T_NOT) {
        invert = true;
        w = *ip++;
    }
    double v;
    if (w >= T_VARIABLE) {
        v = *Slots[w - T_VARIABLE];
    } else if (IsCallWord(w)) {
        v = Call(w, ip);
        if (Error != ERR_NONE)
            return false;
    } else {
        switch (w) {
        case T_LITERAL:
            v = DecodeLiteral(ip);
            ip += 4;
            break;
        case T_GROUP:
            v = Evaluate(ip, T_CLOSE);
            if (Error != ERR_NONE)
                return false;
            break;
        case T_PRE_INC:
        case T_PRE_DEC:
        case T_POST_INC:
        case T_POST_DEC: {
            const uint16_t target = *ip++;
            if (!IsVariableWord(target)) {
                Error = ERR_UNKNOWN_OPERATOR;
                return false;
            }
            double& c = *Slots[target - T_VARIABLE];
            if (w == T_PRE_INC) {
                v = c = c + 1.0;
            } else if (w == T_PRE_DEC) {
                v = c = c - 1.0;
            } else {
                v = c;
                c = w == T_POST_INC ? v + 1.0 : v - 1.0;
            }
            break;
        }
        default:
            // Any other word starts a literal without marker.
            v = DecodeLiteral(ip - 1);
            ip += 3;
            break;
        }
    }
    if (negate)
        v = ScriptMinusOne * v;
    if (invert)
        v = v == 0.0 ? 1.0 : 0.0;
    out = v;
    return true;
}

double CScriptMachine::Call(uint16_t Word, const uint16_t*& ip)
{
    const int index = Word - T_CALL;
    if (index >= FunctionTotal) {
        Error = ERR_UNKNOWN_OPERATOR;
        return 0.0;
    }
    const FunctionEntry& f = Functions[index];
    const int n = f.ArgumentCount;
    if (f.Object && f.Kind == FN_HOST_RAW && n == 1) {
        int position = static_cast<int>(ip - Code);
        const double v = (f.Object->*f.Method.HostRaw)(position);
        if (position < 0 || position >= CodeSize) {
            if (Error == ERR_NONE)
                Error = ERR_UNBALANCED;
            ip = Code + CodeSize - 1;
            return 0.0;
        }
        ip = Code + position;
        return v;
    }
    double a[MAX_ARGUMENTS] = {};
    for (int i = 0; i < n; ++i) {
        const uint16_t terminator = i == n - 1 ? T_CLOSE : T_COMMA;
        if (SimpleValue(ip, terminator, a[i]))
            continue;
        a[i] = Evaluate(ip, terminator);
        if (Error != ERR_NONE)
            return 0.0;
    }
    return Invoke(f, a);
}

double CScriptMachine::Invoke(const FunctionEntry& f, const double* a)
{
    if (!f.Object) {
        switch (f.ArgumentCount) {
        case 0:
            return f.Method.Builtin0();
        case 1:
            return f.Method.Builtin1(a[0]);
        case 2:
            return f.Method.Builtin2(a[0], a[1]);
        case 3:
            return f.Method.Builtin3(a[0], a[1], a[2]);
        default:
            return f.Method.Builtin4(a[0], a[1], a[2], a[3]);
        }
    }
    switch (f.ArgumentCount) {
    case 0:
        return (f.Object->*f.Method.Host0)();
    case 1:
        return (f.Object->*f.Method.Host1)(a[0]);
    case 2:
        return (f.Object->*f.Method.Host2)(a[0], a[1]);
    case 3:
        return (f.Object->*f.Method.Host3)(a[0], a[1], a[2]);
    default:
        return (f.Object->*f.Method.Host4)(a[0], a[1], a[2], a[3]);
    }
}

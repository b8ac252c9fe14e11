#pragma once
// Operator results and priorities, shared by the two ways code runs: straight
// from its infix words and from its postfix form.
#include <cmath>

#include "script/ScriptCodes.h"

// Priorities by operator index, from the one operator table.
struct PriorityTable {
    uint8_t Of[OPERATOR_COUNT];
    constexpr PriorityTable() : Of()
    {
        for (int k = 0; k < OPERATOR_COUNT; ++k)
            Of[k] = Operators[k].Priority;
    }
};
inline constexpr PriorityTable Priorities;

// An operator is pushed only above one of strictly lower priority, so a
// level never holds more pending operators than there are priorities.
inline constexpr int STACK_SIZE = DistinctOperatorPriorities();

// -1.0, kept where the compiler cannot see it (see ScriptEvaluator.cpp).
extern double ScriptMinusOne;

inline double Apply(int k, double a, double b)
{
    switch (k) {
    case OP_EQUAL:
        return a == b ? 1.0 : 0.0;
    case OP_NOT_EQUAL:
        return a != b ? 1.0 : 0.0;
    case OP_LESS:
        return a < b ? 1.0 : 0.0;
    case OP_GREATER:
        return a > b ? 1.0 : 0.0;
    case OP_LESS_EQUAL:
        return a <= b ? 1.0 : 0.0;
    case OP_GREATER_EQUAL:
        return a >= b ? 1.0 : 0.0;
    case OP_ADD:
        return a + b;
    case OP_SUBTRACT:
        return a - b;
    case OP_MODULO:
        return std::fmod(a, b);
    case OP_MULTIPLY:
        return a * b;
    case OP_DIVIDE:
        return a / b;
    case OP_POWER:
        return std::pow(a, b);
    case OP_AND:
        return (a != 0.0 && b != 0.0) ? 1.0 : 0.0;
    case OP_OR:
        return (a == 0.0 && b == 0.0) ? 0.0 : 1.0;
    default:
        return 0.0;
    }
}

// Stores an assignment's value v into cell c by kind (T_ASSIGN + kind). The
// value was computed before the cell is read: x += x++ adds the new x.
inline void Assign(double& c, int kind, double v)
{
    switch (kind) {
    case ASSIGN_SET:
        c = v;
        break;
    case ASSIGN_ADD:
        c = v + c;
        break;
    case ASSIGN_SUBTRACT:
        c = c - v;
        break;
    case ASSIGN_MULTIPLY:
        c = v * c;
        break;
    case ASSIGN_DIVIDE:
        c = c / v;
        break;
    default: // ASSIGN_MODULO
        c = std::fmod(c, v);
        break;
    }
}

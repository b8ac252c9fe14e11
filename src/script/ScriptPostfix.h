#pragma once
// The postfix form of compiled code. The code words keep expressions in
// infix order and leave precedence to run time; since which operator binds
// first depends only on the words, not on values, it can be settled once
// after compiling. Each statement becomes
//
//   P_STATEMENT  operands and operators in postfix order  terminal operation
//
// where the terminal operation assigns, drops, branches or runs a section.
// Operands are read in the order they are written and operators applied in
// the order the infix evaluator applies them, so the results are the same to
// the bit, side effects included. Variables and functions are reached through
// the slot and function tables, as the code words reach them.

#include <cstdint>

#include "script/ScriptMachine.h"

enum EPostfixOp : uint8_t {
    // statement level
    P_STATEMENT,           // Code: code index; Level: deepest expression level; Target: index of the terminal op
    P_END,                 // T_END_SECTION or T_END_PROGRAM
    P_ASSIGN,              // + kind k of T_ASSIGN + k, 6 of them: Slot
    P_DROP = P_ASSIGN + 6, // end of an expression statement
    P_JUMP_IF_ZERO,        // Target: postfix index when the value is 0.0
    P_JUMP,                // Target: postfix index
    P_EXEC,                // Target: section index
    // expression level
    P_VARIABLE, // Slot
    P_CONSTANT, // Value
    P_NEGATE,
    P_NOT,
    P_PRE_INC, // Slot
    P_PRE_DEC,
    P_POST_INC,
    P_POST_DEC,
    P_CALL,                            // Target: function index; K: argument count, arguments on the stack
    P_CALL_RAW,                        // Target: function index; Code: argument's code index; Level: the call's level;
                                       // Slot: code index just after the argument
    P_CALL_BUILTIN1,                   // Builtin1: a built-in of one argument, the argument in acc
    P_BINARY,                          // P_BINARY + k for binary operator k; 14 of them
    P_BINARY_VARIABLE = P_BINARY + 14, // + k: operator k with a variable (Slot) as right operand
    P_BINARY_CONSTANT = P_BINARY_VARIABLE + 14, // + k: operator k with a constant (Value) as right operand
    // Both operands read just before the operator, fused into one operation:
    P_VARIABLE_VARIABLE = P_BINARY_CONSTANT + 14,   // + k: variable K, operator k, variable Slot
    P_CONSTANT_VARIABLE = P_VARIABLE_VARIABLE + 14, // + k: constant Value, operator k, variable Slot
    P_VARIABLE_CONSTANT = P_CONSTANT_VARIABLE + 14, // + k: variable Slot, operator k, constant Value
    // Whole statements of one common shape, each in place of the operation
    // it is named after:
    P_STATEMENT_JUMP = P_VARIABLE_CONSTANT + 14, // a P_STATEMENT followed by its P_JUMP
    P_STEP_UP,                                   // in place of P_PRE_INC or P_POST_INC followed by P_DROP
    P_STEP_DOWN,                                 // in place of P_PRE_DEC or P_POST_DEC followed by P_DROP
    P_ASSIGN_VARIABLE,                       // + kind k: in place of a P_VARIABLE (Slot) followed by P_ASSIGN + k to K
    P_CONSTANT_PAIR = P_ASSIGN_VARIABLE + 6, // a P_CONSTANT whose next operation is a P_CONSTANT too
    P_CALL_HOST,                             // + n - 1, n from 1 to 3: P_CALL of a host method of n evaluated arguments
    // The last operator of a condition or of a plain assignment, fused with
    // the terminal operation it is followed by:
    P_BINARY_JUMP_IF_ZERO = P_CALL_HOST + 3,               // + k: P_BINARY + k, then P_JUMP_IF_ZERO to Target
    P_BINARY_VARIABLE_ASSIGN = P_BINARY_JUMP_IF_ZERO + 14, // + k: P_BINARY_VARIABLE + k, then P_ASSIGN to K
    // A P_STATEMENT whose statement is its one next operation, which it runs
    // itself (the operation stays, for runs that take the long way):
    P_STATEMENT_STEP_UP = P_BINARY_VARIABLE_ASSIGN + 14, // then P_STEP_UP
    P_STATEMENT_STEP_DOWN,                               // then P_STEP_DOWN
    P_STATEMENT_ASSIGN_VARIABLE,                         // + kind k: then P_ASSIGN_VARIABLE + k
    // A P_CONSTANT_PAIR whose constants are the arguments of the P_CALL_HOST
    // of two after them, which it makes itself:
    P_CONSTANT_PAIR_CALL_HOST2 = P_STATEMENT_ASSIGN_VARIABLE + 6,
};

constexpr int POSTFIX_OP_KINDS = static_cast<int>(P_CONSTANT_PAIR_CALL_HOST2) + 1;
static_assert(T_NEGATE - T_ASSIGN == P_DROP - P_ASSIGN, "a postfix operation per assignment kind");
static_assert(POSTFIX_OP_KINDS <= 256, "postfix operations fit a byte");

// The operations that begin a statement; their Target is the index of the
// statement's terminal operation.
constexpr bool IsStatementHead(int op)
{
    return op == P_STATEMENT || op == P_STATEMENT_JUMP || op == P_STATEMENT_STEP_UP || op == P_STATEMENT_STEP_DOWN ||
           (op >= P_STATEMENT_ASSIGN_VARIABLE && op < P_STATEMENT_ASSIGN_VARIABLE + 6);
}

// Statements whose values would need more room than this run from their
// infix words instead.
constexpr int POSTFIX_STACK = 64;
// Level of a statement that always runs from its infix words.
constexpr uint16_t POSTFIX_LEVEL_INFIX = 0xFFFF;

struct PostfixOp {
    uint8_t Op;
    uint8_t K;
    uint16_t Level;
    uint16_t Code; // code indices stay below 2048
    uint16_t Slot;
    union {
        double Value;
        int32_t Target;
        double (*Builtin1)(double);
    };
};
static_assert(sizeof(PostfixOp) == 16, "one postfix operation is 16 bytes");
static_assert(MAX_CODE_WORDS <= 0xFFFF, "code indices fit the 16-bit fields");
static_assert(MAX_NAMES <= 0x100, "a slot fits the byte K");

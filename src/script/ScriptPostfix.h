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

// Families of operations: one operation, or one per binary operator k
// (GRAFIVO_BINARY_OPERATORS), per assignment kind k (GRAFIVO_ASSIGN_KINDS)
// or per argument count n of a host call (k = n - 1). The operation of
// member k is the family's first + k.
constexpr int ARITY_1 = 0, ARITY_2 = 1, ARITY_3 = 2;
#define GRAFIVO_HOST_ARITIES(X, A)   X(A, ARITY_1) X(A, ARITY_2) X(A, ARITY_3)
#define GRAFIVO_FAMILY_SIZE_ONE      1
#define GRAFIVO_FAMILY_SIZE_OPERATOR BINARY_OPERATOR_COUNT
#define GRAFIVO_FAMILY_SIZE_ASSIGN   ASSIGN_KIND_COUNT
#define GRAFIVO_FAMILY_SIZE_ARITY    (ARITY_3 + 1)

// What the fields of an operation hold, for listings.
enum EPostfixOperands : uint16_t {
    OPND_NONE = 0,
    OPND_SLOT = 1 << 0,      // Slot: a variable's slot
    OPND_K_SLOT = 1 << 1,    // K: a variable's slot
    OPND_K_COUNT = 1 << 2,   // K: an argument count
    OPND_VALUE = 1 << 3,     // Value: a constant
    OPND_TARGET = 1 << 4,    // Target: a postfix index
    OPND_FUNCTION = 1 << 5,  // Target: a function-table index
    OPND_SECTION = 1 << 6,   // Target: a section index
    OPND_CODE = 1 << 7,      // Code: a code index
    OPND_LEVEL = 1 << 8,     // Level: an expression level
    OPND_AFTER = 1 << 9,     // Slot: the code index just after a raw argument
    OPND_BUILTIN = 1 << 10,  // Builtin1: a built-in of one argument
    OPND_K_TARGET = 1 << 11, // K: the slot of the variable assigned
};

// name, family, role (HEAD: begins a statement; BODY: any other), operands.
// The statement heads' Target is the index of the statement's terminal
// operation; Level is its deepest expression level.
#define GRAFIVO_POSTFIX_OPS(X)                                                                                         \
    /* statement level */                                                                                              \
    X(P_STATEMENT, ONE, HEAD, OPND_CODE | OPND_LEVEL | OPND_TARGET)                                                    \
    X(P_END, ONE, BODY, OPND_NONE) /* T_END_SECTION or T_END_PROGRAM */                                                \
    X(P_ASSIGN, ASSIGN, BODY, OPND_SLOT)                                                                               \
    X(P_DROP, ONE, BODY, OPND_NONE) /* the end of an expression statement */                                           \
    X(P_JUMP_IF_ZERO, ONE, BODY, OPND_TARGET)                                                                          \
    X(P_JUMP, ONE, BODY, OPND_TARGET)                                                                                  \
    X(P_EXEC, ONE, BODY, OPND_SECTION)                                                                                 \
    /* expression level */                                                                                             \
    X(P_VARIABLE, ONE, BODY, OPND_SLOT)                                                                                \
    X(P_CONSTANT, ONE, BODY, OPND_VALUE)                                                                               \
    X(P_NEGATE, ONE, BODY, OPND_NONE)                                                                                  \
    X(P_NOT, ONE, BODY, OPND_NONE)                                                                                     \
    X(P_PRE_INC, ONE, BODY, OPND_SLOT)                                                                                 \
    X(P_PRE_DEC, ONE, BODY, OPND_SLOT)                                                                                 \
    X(P_POST_INC, ONE, BODY, OPND_SLOT)                                                                                \
    X(P_POST_DEC, ONE, BODY, OPND_SLOT)                                                                                \
    /* K arguments on the stack */                                                                                     \
    X(P_CALL, ONE, BODY, OPND_FUNCTION | OPND_K_COUNT)                                                                 \
    /* the host evaluates the argument's words itself, at Level */                                                     \
    X(P_CALL_RAW, ONE, BODY, OPND_FUNCTION | OPND_CODE | OPND_LEVEL | OPND_AFTER)                                      \
    /* a built-in of one argument, the argument in acc */                                                              \
    X(P_CALL_BUILTIN1, ONE, BODY, OPND_BUILTIN)                                                                        \
    X(P_BINARY, OPERATOR, BODY, OPND_NONE)                                                                             \
    /* an operator with a variable or a constant as its right operand */                                               \
    X(P_BINARY_VARIABLE, OPERATOR, BODY, OPND_SLOT)                                                                    \
    X(P_BINARY_CONSTANT, OPERATOR, BODY, OPND_VALUE)                                                                   \
    /* both operands read just before the operator, fused into one operation */                                        \
    X(P_VARIABLE_VARIABLE, OPERATOR, BODY, OPND_K_SLOT | OPND_SLOT) /* variable K, operator, variable Slot */          \
    X(P_CONSTANT_VARIABLE, OPERATOR, BODY, OPND_VALUE | OPND_SLOT)                                                     \
    X(P_VARIABLE_CONSTANT, OPERATOR, BODY, OPND_SLOT | OPND_VALUE)                                                     \
    /* whole statements of one common shape, each in place of the operation it is named after */                       \
    X(P_STATEMENT_JUMP, ONE, HEAD, OPND_CODE | OPND_LEVEL | OPND_TARGET) /* a P_STATEMENT followed by its P_JUMP */    \
    X(P_STEP_UP, ONE, BODY, OPND_SLOT)   /* P_PRE_INC or P_POST_INC followed by P_DROP */                              \
    X(P_STEP_DOWN, ONE, BODY, OPND_SLOT) /* P_PRE_DEC or P_POST_DEC followed by P_DROP */                              \
    /* a P_VARIABLE (Slot) followed by P_ASSIGN + k to K */                                                            \
    X(P_ASSIGN_VARIABLE, ASSIGN, BODY, OPND_SLOT | OPND_K_TARGET)                                                      \
    X(P_CONSTANT_PAIR, ONE, BODY, OPND_VALUE)  /* a P_CONSTANT whose next operation is a P_CONSTANT too */             \
    X(P_CALL_HOST, ARITY, BODY, OPND_FUNCTION) /* P_CALL of a host method of n evaluated arguments */                  \
    /* the last operator of a condition or of a plain assignment, fused with the terminal operation after it */        \
    X(P_BINARY_JUMP_IF_ZERO, OPERATOR, BODY, OPND_TARGET)                                                              \
    X(P_BINARY_VARIABLE_ASSIGN, OPERATOR, BODY, OPND_SLOT | OPND_K_TARGET) /* P_BINARY_VARIABLE, then P_ASSIGN to K */ \
    /* a P_STATEMENT whose statement is its one next operation, which it runs itself */                                \
    /* (the operation stays, for runs that take the long way) */                                                       \
    X(P_STATEMENT_STEP_UP, ONE, HEAD, OPND_CODE | OPND_LEVEL | OPND_TARGET)                                            \
    X(P_STATEMENT_STEP_DOWN, ONE, HEAD, OPND_CODE | OPND_LEVEL | OPND_TARGET)                                          \
    X(P_STATEMENT_ASSIGN_VARIABLE, ASSIGN, HEAD, OPND_CODE | OPND_LEVEL | OPND_TARGET)                                 \
    /* a P_CONSTANT_PAIR whose constants are the arguments of the P_CALL_HOST of two after them, */                    \
    /* which it makes itself */                                                                                        \
    X(P_CONSTANT_PAIR_CALL_HOST2, ONE, BODY, OPND_VALUE)

// Each family's first operation, and its last as name_LAST.
enum EPostfixOp : uint8_t {
#define GRAFIVO_POSTFIX_ENUM(name, family, role, operands) name, name##_LAST = name + GRAFIVO_FAMILY_SIZE_##family - 1,
    GRAFIVO_POSTFIX_OPS(GRAFIVO_POSTFIX_ENUM)
#undef GRAFIVO_POSTFIX_ENUM
};

enum EPostfixFamily : uint8_t { FAMILY_ONE, FAMILY_OPERATOR, FAMILY_ASSIGN, FAMILY_ARITY };
enum EPostfixRole : uint8_t { ROLE_HEAD, ROLE_BODY };

struct PostfixFamilyInfo {
    const char* Name;
    uint8_t First;
    EPostfixFamily Family;
    EPostfixRole Role;
    uint16_t Operands;
};

constexpr PostfixFamilyInfo PostfixFamilies[] = {
#define GRAFIVO_POSTFIX_INFO(name, family, role, operands) {#name, name, FAMILY_##family, ROLE_##role, operands},
    GRAFIVO_POSTFIX_OPS(GRAFIVO_POSTFIX_INFO)
#undef GRAFIVO_POSTFIX_INFO
};
constexpr int POSTFIX_FAMILY_COUNT = sizeof(PostfixFamilies) / sizeof(PostfixFamilies[0]);
constexpr int POSTFIX_OP_KINDS = static_cast<int>(P_CONSTANT_PAIR_CALL_HOST2_LAST) + 1;
static_assert(POSTFIX_OP_KINDS <= 256, "postfix operations fit a byte");

// Every operation's family (an index of PostfixFamilies) and member k.
struct PostfixOpTable {
    uint8_t Family[POSTFIX_OP_KINDS];
    uint8_t Member[POSTFIX_OP_KINDS];
    constexpr PostfixOpTable() : Family(), Member()
    {
        for (int f = 0; f < POSTFIX_FAMILY_COUNT; ++f) {
            const int last = f + 1 < POSTFIX_FAMILY_COUNT ? PostfixFamilies[f + 1].First : POSTFIX_OP_KINDS;
            for (int op = PostfixFamilies[f].First; op < last; ++op) {
                Family[op] = static_cast<uint8_t>(f);
                Member[op] = static_cast<uint8_t>(op - PostfixFamilies[f].First);
            }
        }
    }
};
inline constexpr PostfixOpTable PostfixOpOf;

// The first operation of op's family (P_BINARY for P_BINARY + k), and k.
constexpr int FamilyOf(int op) { return PostfixFamilies[PostfixOpOf.Family[op]].First; }
constexpr int MemberOf(int op) { return PostfixOpOf.Member[op]; }
constexpr bool IsStatementHead(int op) { return PostfixFamilies[PostfixOpOf.Family[op]].Role == ROLE_HEAD; }

constexpr bool PostfixFamiliesAreConsistent()
{
    for (int f = 0; f < POSTFIX_FAMILY_COUNT; ++f) {
        const PostfixFamilyInfo& info = PostfixFamilies[f];
        const int size =
            f + 1 < POSTFIX_FAMILY_COUNT ? PostfixFamilies[f + 1].First - info.First : POSTFIX_OP_KINDS - info.First;
        const int expected = info.Family == FAMILY_OPERATOR ? BINARY_OPERATOR_COUNT
                             : info.Family == FAMILY_ASSIGN ? ASSIGN_KIND_COUNT
                             : info.Family == FAMILY_ARITY  ? ARITY_3 + 1
                                                            : 1;
        if (size != expected || (info.Role == ROLE_HEAD && !(info.Operands & OPND_TARGET)))
            return false;
    }
    return true;
}
static_assert(PostfixFamiliesAreConsistent(), "every family has one operation per member");
static_assert(P_ASSIGN_LAST - P_ASSIGN == T_NEGATE - 1 - T_ASSIGN, "a postfix operation per assignment kind");
static_assert(P_CALL_HOST + ARITY_3 == P_CALL_HOST_LAST, "host calls of 1 to 3 arguments");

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

#pragma once
// The compiled form of a script: a flat array of 16-bit code words.
//
//   word             name              followed by
//   ---------------  ----------------  ------------------------------------------
//   0x0000..0xFDFF   (literal)         three more words: a double stored without
//                                      marker; only ever starts with 0x0000
//   0xFE00 + i       T_CALL            the argument expressions; i < 0x80 is the
//                                      function-table index
//   0xFE80 + k       T_OPERATOR        the next operand; k = 0..13 (Operators[])
//   0xFE8E           T_CLOSE           -  ends "(...)", a last argument, a condition
//   0xFE8F           T_COMMA           -  ends an argument that is not the last
//   0xFE90           T_SEMICOLON       -  ends an expression statement or assignment
//   0xFE91           T_END_PROGRAM     -  last word of the code
//   0xFEA0 + k       T_ASSIGN          T_VARIABLE word, expression, T_SEMICOLON;
//                                      k = 0 "=", 1..5 "+=" "-=" "*=" "/=" "%="
//   0xFEA6           T_NEGATE          operand (unary minus)
//   0xFEA7           T_NOT             operand (logical not)
//   0xFEA8           T_GROUP           expression ending with T_CLOSE
//   0xFEA9           T_END_SECTION     -
//   0xFEAA           T_EXEC            one word: section index
//   0xFEAB           T_JUMP_IF_ZERO    one offset word, then a condition + T_CLOSE
//   0xFEAC           T_JUMP            one offset word
//   0xFEB0..0xFEB3   T_PRE_INC, T_POST_INC, T_PRE_DEC, T_POST_DEC: T_VARIABLE word
//   0xFEFF           T_LITERAL         four words: a double
//   0xFF00 + s       T_VARIABLE        -  s is the variable's slot
//
// Operators and terminators share one index space k (word T_OPERATOR + k) so
// that the evaluator finds the priority of either with one table look-up:
// k = 14, 15, 16 are ")" "," ";" and k = 17 is the end of the text.
//
// Literal: the IEEE binary64 bits in four words, little-endian (word 0 holds
// bits 0-15, word 3 sign and exponent). Word 0 is zero for every small
// integer and for values such as 0.5; those four words stand alone, since a
// zero word can never be mistaken for a marker. Any other literal is preceded
// by T_LITERAL.
//
// Jumps: the word at index k is T_JUMP_IF_ZERO or T_JUMP, word k + 1 holds a
// signed 16-bit offset o, and the branch continues at index k + 2 + o.

#include <bit>
#include <cstdint>
#include <cstring>

// Binary operators, then terminators, by index k of the word T_OPERATOR + k:
// name, text, priority. The compiler looks for the first character of a
// text after an operand; the evaluator uses the priority (0: a terminator,
// which applies every operator that waits). The argument A goes through to
// X unchanged, for expansions that need one of their own.
#define GRAFIVO_BINARY_OPERATORS(X, A)                                                                                 \
    X(A, OP_EQUAL, "==", 2)                                                                                            \
    X(A, OP_NOT_EQUAL, "!=", 2)                                                                                        \
    X(A, OP_LESS, "<", 3)                                                                                              \
    X(A, OP_GREATER, ">", 3)                                                                                           \
    X(A, OP_LESS_EQUAL, "<=", 3)                                                                                       \
    X(A, OP_GREATER_EQUAL, ">=", 3)                                                                                    \
    X(A, OP_ADD, "+", 4)                                                                                               \
    X(A, OP_SUBTRACT, "-", 4)                                                                                          \
    X(A, OP_MODULO, "%", 5)                                                                                            \
    X(A, OP_MULTIPLY, "*", 6)                                                                                          \
    X(A, OP_DIVIDE, "/", 6)                                                                                            \
    X(A, OP_POWER, "^", 8)                                                                                             \
    X(A, OP_AND, "&", 1)                                                                                               \
    X(A, OP_OR, "|", 1)
// k = 17 is the end of the text, which has no character.
#define GRAFIVO_TERMINATORS(X, A)                                                                                      \
    X(A, OP_CLOSE, ")", 0)                                                                                             \
    X(A, OP_COMMA, ",", 0)                                                                                             \
    X(A, OP_SEMICOLON, ";", 0)                                                                                         \
    X(A, OP_END, "", 0)

enum EOperator : uint8_t {
#define GRAFIVO_OPERATOR_ENUM(a, name, text, priority) name,
    GRAFIVO_BINARY_OPERATORS(GRAFIVO_OPERATOR_ENUM, ) GRAFIVO_TERMINATORS(GRAFIVO_OPERATOR_ENUM, )
#undef GRAFIVO_OPERATOR_ENUM
};

struct OperatorInfo {
    const char* Text;
    uint8_t Priority;
};

constexpr OperatorInfo Operators[] = {
#define GRAFIVO_OPERATOR_INFO(a, name, text, priority) {text, priority},
    GRAFIVO_BINARY_OPERATORS(GRAFIVO_OPERATOR_INFO, ) GRAFIVO_TERMINATORS(GRAFIVO_OPERATOR_INFO, )
#undef GRAFIVO_OPERATOR_INFO
};
constexpr int OPERATOR_COUNT = sizeof(Operators) / sizeof(Operators[0]);
constexpr int BINARY_OPERATOR_COUNT = OP_CLOSE;

// Assignment kinds, k of the word T_ASSIGN + k: name, text. Assign() in
// ScriptOperators.h combines the value with the cell.
#define GRAFIVO_ASSIGN_KINDS(X, A)                                                                                     \
    X(A, ASSIGN_SET, "=")                                                                                              \
    X(A, ASSIGN_ADD, "+=")                                                                                             \
    X(A, ASSIGN_SUBTRACT, "-=")                                                                                        \
    X(A, ASSIGN_MULTIPLY, "*=")                                                                                        \
    X(A, ASSIGN_DIVIDE, "/=")                                                                                          \
    X(A, ASSIGN_MODULO, "%=")

enum EAssignKind : uint8_t {
#define GRAFIVO_ASSIGN_ENUM(a, name, text) name,
    GRAFIVO_ASSIGN_KINDS(GRAFIVO_ASSIGN_ENUM, )
#undef GRAFIVO_ASSIGN_ENUM
};

constexpr const char* AssignTexts[] = {
#define GRAFIVO_ASSIGN_TEXT(a, name, text) text,
    GRAFIVO_ASSIGN_KINDS(GRAFIVO_ASSIGN_TEXT, )
#undef GRAFIVO_ASSIGN_TEXT
};
constexpr int ASSIGN_KIND_COUNT = sizeof(AssignTexts) / sizeof(AssignTexts[0]);

// The first character of each text, zero-terminated, for strchr: the
// compiler's operator characters (index k, except that "<=" and ">=" are
// found as "<" and ">" first) and its compound assignment characters
// (index k - 1).
template <int N>
struct FirstCharacters {
    char Of[N + 1];
    constexpr FirstCharacters(const char* const* texts, int first) : Of()
    {
        for (int i = 0; i < N; ++i)
            Of[i] = texts[first + i][0];
    }
};
constexpr const char* OperatorTexts[] = {
#define GRAFIVO_OPERATOR_TEXT(a, name, text, priority) text,
    GRAFIVO_BINARY_OPERATORS(GRAFIVO_OPERATOR_TEXT, ) GRAFIVO_TERMINATORS(GRAFIVO_OPERATOR_TEXT, )
#undef GRAFIVO_OPERATOR_TEXT
};
inline constexpr FirstCharacters<OP_END> OperatorCharacterTable{OperatorTexts, 0};
inline constexpr const char* OperatorCharacters = OperatorCharacterTable.Of;
inline constexpr FirstCharacters<ASSIGN_KIND_COUNT - 1> AssignCharacterTable{AssignTexts, 1};
inline constexpr const char* AssignCharacters = AssignCharacterTable.Of;

// Operand shape of a code word: what follows it in the code.
enum ECodeShape : uint8_t {
    SHAPE_NONE,       // nothing
    SHAPE_ARGUMENTS,  // argument expressions of a call
    SHAPE_OPERAND,    // the next operand
    SHAPE_ASSIGNMENT, // T_VARIABLE word, expression, T_SEMICOLON
    SHAPE_EXPRESSION, // an expression ending with T_CLOSE
    SHAPE_INDEX,      // one word: a section index
    SHAPE_OFFSET,     // one word: a signed jump offset
    SHAPE_VARIABLE,   // one T_VARIABLE word
    SHAPE_LITERAL,    // four words of a double
};

// name, first word, number of words in the range, shape
#define GRAFIVO_CODE_WORDS(X)                                                                                          \
    X(T_CALL, 0xFE00, 0x80, SHAPE_ARGUMENTS)                                                                           \
    X(T_OPERATOR, 0xFE80, BINARY_OPERATOR_COUNT, SHAPE_OPERAND)                                                        \
    X(T_CLOSE, 0xFE8E, 1, SHAPE_NONE)                                                                                  \
    X(T_COMMA, 0xFE8F, 1, SHAPE_NONE)                                                                                  \
    X(T_SEMICOLON, 0xFE90, 1, SHAPE_NONE)                                                                              \
    X(T_END_PROGRAM, 0xFE91, 1, SHAPE_NONE)                                                                            \
    X(T_ASSIGN, 0xFEA0, ASSIGN_KIND_COUNT, SHAPE_ASSIGNMENT)                                                           \
    X(T_NEGATE, 0xFEA6, 1, SHAPE_OPERAND)                                                                              \
    X(T_NOT, 0xFEA7, 1, SHAPE_OPERAND)                                                                                 \
    X(T_GROUP, 0xFEA8, 1, SHAPE_EXPRESSION)                                                                            \
    X(T_END_SECTION, 0xFEA9, 1, SHAPE_NONE)                                                                            \
    X(T_EXEC, 0xFEAA, 1, SHAPE_INDEX)                                                                                  \
    X(T_JUMP_IF_ZERO, 0xFEAB, 1, SHAPE_OFFSET)                                                                         \
    X(T_JUMP, 0xFEAC, 1, SHAPE_OFFSET)                                                                                 \
    X(T_PRE_INC, 0xFEB0, 1, SHAPE_VARIABLE)                                                                            \
    X(T_POST_INC, 0xFEB1, 1, SHAPE_VARIABLE)                                                                           \
    X(T_PRE_DEC, 0xFEB2, 1, SHAPE_VARIABLE)                                                                            \
    X(T_POST_DEC, 0xFEB3, 1, SHAPE_VARIABLE)                                                                           \
    X(T_LITERAL, 0xFEFF, 1, SHAPE_LITERAL)                                                                             \
    X(T_VARIABLE, 0xFF00, 0x100, SHAPE_NONE)

enum ECodeWord : uint16_t {
#define GRAFIVO_CODE_ENUM(name, first, count, shape) name = first,
    GRAFIVO_CODE_WORDS(GRAFIVO_CODE_ENUM)
#undef GRAFIVO_CODE_ENUM
};

struct CodeWordInfo {
    const char* Name;
    uint32_t First; // 32 bits so that First + Count of the last range is representable
    uint32_t Count;
    ECodeShape Shape;
};

constexpr CodeWordInfo CodeWords[] = {
#define GRAFIVO_CODE_INFO(name, first, count, shape) {#name, first, count, shape},
    GRAFIVO_CODE_WORDS(GRAFIVO_CODE_INFO)
#undef GRAFIVO_CODE_INFO
};
constexpr int CODE_WORD_KINDS = sizeof(CodeWords) / sizeof(CodeWords[0]);

// The ranges of the table must lie in 16 bits, in ascending order, and
// never overlap, or a word could decode as two things.
constexpr bool CodeRangesAreOrdered()
{
    for (int i = 0; i < CODE_WORD_KINDS; ++i) {
        if (CodeWords[i].Count == 0 || CodeWords[i].First + CodeWords[i].Count > 0x10000)
            return false;
        if (i > 0 && CodeWords[i - 1].First + CodeWords[i - 1].Count > CodeWords[i].First)
            return false;
    }
    return true;
}
static_assert(CodeRangesAreOrdered(), "code-word ranges must be ascending, disjoint 16-bit ranges");

static_assert(OPERATOR_COUNT == OP_END + 1 && OPERATOR_COUNT == 18, "binary operators 0..13, terminators 14..17");
static_assert(T_OPERATOR + BINARY_OPERATOR_COUNT == T_CLOSE, "the terminators follow the binary operators");
static_assert(T_ASSIGN + ASSIGN_KIND_COUNT == T_NEGATE, "T_ASSIGN + 0..5");
// The compiler finds "<" and ">" before "<=" and ">=", and takes the second
// character of those itself.
constexpr bool OperatorCharactersAreDistinct()
{
    for (int k = 0; k < OP_END; ++k)
        for (int j = 0; j < k; ++j)
            if (OperatorCharacters[j] == OperatorCharacters[k] && !(k == OP_LESS_EQUAL && j == OP_LESS) &&
                !(k == OP_GREATER_EQUAL && j == OP_GREATER))
                return false;
    return OperatorTexts[OP_END][0] == 0;
}
static_assert(OperatorCharactersAreDistinct(), "one operator per first character, but for <= and >=");

// The largest priority an operator may have; the evaluator sizes its
// per-level stacks from the number of distinct positive priorities.
constexpr int DistinctOperatorPriorities()
{
    int count = 0;
    for (int p = 1; p < 256; ++p) {
        for (int k = 0; k < BINARY_OPERATOR_COUNT; ++k) {
            if (Operators[k].Priority == p) {
                ++count;
                break;
            }
        }
    }
    return count;
}
static_assert(DistinctOperatorPriorities() == 7, "the binary operators have 7 priority levels");
constexpr bool TerminatorsHavePriorityZero()
{
    for (int k = 0; k < OPERATOR_COUNT; ++k)
        if ((Operators[k].Priority == 0) != (k >= OP_CLOSE))
            return false;
    return true;
}
static_assert(TerminatorsHavePriorityZero(), "exactly the terminators have priority 0");

// --- encode and decode helpers -----------------------------------------

constexpr bool IsOperatorWord(uint16_t w) { return w >= T_OPERATOR && w <= T_END_PROGRAM; }
constexpr bool IsCallWord(uint16_t w) { return w >= T_CALL && w < T_CALL + 0x80; }
constexpr bool IsAssignWord(uint16_t w) { return w >= T_ASSIGN && w < T_NEGATE; }
constexpr bool IsVariableWord(uint16_t w) { return w >= T_VARIABLE; }
constexpr uint16_t VariableWord(int slot) { return static_cast<uint16_t>(T_VARIABLE + slot); }
constexpr uint16_t CallWord(int index) { return static_cast<uint16_t>(T_CALL + index); }
constexpr uint16_t OperatorWord(int k) { return static_cast<uint16_t>(T_OPERATOR + k); }
constexpr uint16_t AssignWord(int k) { return static_cast<uint16_t>(T_ASSIGN + k); }
static_assert(OperatorWord(OP_CLOSE) == T_CLOSE && OperatorWord(OP_COMMA) == T_COMMA &&
                  OperatorWord(OP_SEMICOLON) == T_SEMICOLON && OperatorWord(OP_END) == T_END_PROGRAM,
              "terminators continue the operator range");

// The four words of a double, little-endian.
inline void EncodeLiteral(double value, uint16_t words[4])
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        words[i] = static_cast<uint16_t>(bits >> (16 * i));
}

inline double DecodeLiteral(const uint16_t* words)
{
    if constexpr (std::endian::native == std::endian::little) {
        // The four words in memory are then the double itself.
        double value;
        std::memcpy(&value, words, sizeof value);
        return value;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint64_t>(words[i]) << (16 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Jump offset words hold a signed 16-bit value.
constexpr uint16_t EncodeOffset(int offset) { return static_cast<uint16_t>(offset); }
constexpr int DecodeOffset(uint16_t word) { return static_cast<int16_t>(word); }

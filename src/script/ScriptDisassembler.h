#pragma once
// Readable listing of code words, for tests and tools: one item per line,
// "index: NAME operand".
#include <cstdint>
#include <string>

std::string DisassembleCode(const uint16_t* Code, int Length);

struct PostfixOp;
// Listing of postfix operations, one per line: "index: NAME member
// operands", e.g. "3: P_BINARY_VARIABLE \"+\" slot 2".
std::string DisassemblePostfix(const PostfixOp* Ops, int Count);

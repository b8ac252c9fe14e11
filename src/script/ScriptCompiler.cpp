// Lexer-driven compiler: statements and expressions to code words.
#include "script/ScriptCompiler.h"

#include <cstring>

#include "script/ScriptLexer.h"

using namespace ScriptLexer;

int CScriptMachine::Compile(const char* Text)
{
    Error = ERR_NONE;
    ErrorText = Text;
    ErrorIndex = 0;
    if (!Text)
        return 0;
    if (PendingError != ERR_NONE) {
        // A host function or variable could not be added: compiling without
        // it would silently give another program.
        Error = PendingError;
        return 0;
    }
    // The buffer is large; keep it off the caller's stack.
    auto* compiler = new CScriptCompiler(*this, Text);
    compiler->CompileAll();
    delete compiler;
    return Error == ERR_NONE ? 0 : ErrorIndex;
}

CScriptCompiler::CScriptCompiler(CScriptMachine& Machine, const char* Source)
    : M(Machine),
      Text(Source),
      S(Source),
      Buffer(),
      N(0),
      Depth(0),
      ForwardUse()
{}

bool CScriptCompiler::Fail(int Code, const char* At)
{
    M.Error = Code;
    M.ErrorText = At;
    M.ErrorIndex = static_cast<int>(At - Text);
    return false;
}

bool CScriptCompiler::Enter(const char* At)
{
    if (++Depth > MAX_NESTING_DEPTH)
        return Fail(ERR_TOO_DEEP, At);
    return true;
}

bool CScriptCompiler::Emit(uint16_t Word)
{
    if (N >= MAX_CODE_WORDS)
        return Fail(ERR_CODE_TOO_LONG, S);
    Buffer[N++] = Word;
    return true;
}

bool CScriptCompiler::EmitLiteral(double Value)
{
    uint16_t words[4];
    EncodeLiteral(Value, words);
    if (words[0] != 0 && !Emit(T_LITERAL))
        return false;
    for (uint16_t w : words)
        if (!Emit(w))
            return false;
    return true;
}

void CScriptCompiler::PatchJump(int At, int Target) { Buffer[At + 1] = EncodeOffset(Target - (At + 2)); }

int CScriptCompiler::CompileAll()
{
    while (*S && M.Error == ERR_NONE) {
        S = SkipWhite(S);
        if (*S == '[') {
            if (M.SectionTotal > 0 && !Emit(T_END_SECTION))
                break;
            if (!DefineSection())
                break;
            S = SkipWhite(S);
            if (*S != '{') {
                Fail(ERR_NO_OPEN_PAREN, S);
                break;
            }
        }
        if (!Statement(';'))
            break;
    }
    if (M.Error != ERR_NONE)
        return M.Error;
    if (M.SectionTotal > 0 && !Emit(T_END_SECTION))
        return M.Error;
    if (!Emit(T_END_PROGRAM))
        return M.Error;
    // A section named by a forward exec whose header never came (the line
    // found ahead was inside a string, say) has no code to run.
    for (int i = 0; i < M.SectionTotal; ++i)
        if (M.Sections[i].CodeOffset == SECTION_NOT_DEFINED)
            return Fail(ERR_NO_SECTION, ForwardUse[i] ? ForwardUse[i] : Text), M.Error;
    if (N == 1)
        return ERR_NONE; // nothing but T_END_PROGRAM: the old code stays
    // Padding after the end keeps even a damaged position inside the array.
    constexpr int PADDING = 8;
    auto* code = new uint16_t[N + PADDING];
    std::memcpy(code, Buffer, sizeof(uint16_t) * N);
    for (int i = 0; i < PADDING; ++i)
        code[N + i] = T_END_PROGRAM;
    M.FreeCode();
    M.Code = code;
    M.CodeSize = N;
    if (M.PostfixEnabled)
        M.BuildPostfix();
    return ERR_NONE;
}

// statement -> comment | block | if | while | for | exec | global | ";" | assignment | expression
bool CScriptCompiler::Statement(char Terminator)
{
    S = SkipWhite(S);
    if (!*S)
        return true;
    if (!Enter(S))
        return false;
    bool ok = true;
    if (S[0] == '/' && S[1] == '/') {
        while (*S && *S != '\n')
            ++S;
        S = SkipWhite(S);
    } else if (*S == '{') {
        ok = Block();
    } else if (StartsWithKeyword(S, KEYWORD_IF)) {
        ok = IfStatement();
    } else if (StartsWithKeyword(S, KEYWORD_WHILE)) {
        ok = WhileStatement();
    } else if (StartsWithKeyword(S, KEYWORD_FOR)) {
        ok = ForStatement();
    } else if (StartsWithKeyword(S, KEYWORD_EXEC)) {
        ok = ExecStatement();
    } else if (StartsWithKeyword(S, KEYWORD_GLOBAL)) {
        ok = GlobalStatement();
    } else if (*S == ';') {
        ++S;
    } else {
        ok = AssignmentOrExpression(Terminator);
    }
    Leave();
    return ok;
}

// block -> "{" { statement } "}"
bool CScriptCompiler::Block()
{
    S = SkipWhite(S + 1);
    while (*S && *S != '}') {
        if (!Statement(';'))
            return false;
        S = SkipWhite(S);
    }
    if (!*S)
        return Fail(ERR_UNBALANCED, S);
    ++S;
    return true;
}

// After "if", "while" and "for": blanks, then "(" is required; the error
// stands just after the character found instead.
bool CScriptCompiler::OpenHead(int KeywordLength)
{
    const char* p = SkipBlanks(S + KeywordLength);
    if (*p != '(')
        return Fail(ERR_NO_OPEN_PAREN, *p ? p + 1 : p);
    S = p + 1;
    return true;
}

// A jump word with its offset still to be set; *At receives its index.
bool CScriptCompiler::EmitJump(uint16_t Word, int* At)
{
    *At = N;
    return Emit(Word) && Emit(0);
}

// The T_JUMP that closes a loop, back to its test at Test, which then
// learns where the loop ends.
bool CScriptCompiler::CloseLoop(int Test)
{
    int back = 0;
    if (!EmitJump(T_JUMP, &back))
        return false;
    PatchJump(back, Test);
    PatchJump(Test, N);
    return true;
}

// if-statement -> "if" "(" condition ")" statement [ "else" statement ]
bool CScriptCompiler::IfStatement()
{
    int test = 0;
    if (!OpenHead(2) || !EmitJump(T_JUMP_IF_ZERO, &test) || !Expression(')') || !Statement(';'))
        return false;
    S = SkipWhite(S);
    if (StartsWithKeyword(S, KEYWORD_ELSE)) {
        S += 4;
        int skip = 0;
        if (!EmitJump(T_JUMP, &skip))
            return false;
        PatchJump(test, N);
        if (!Statement(';'))
            return false;
        PatchJump(skip, N);
    } else {
        PatchJump(test, N);
    }
    return true;
}

// while-statement -> "while" "(" condition ")" statement
bool CScriptCompiler::WhileStatement()
{
    int test = 0;
    return OpenHead(5) && EmitJump(T_JUMP_IF_ZERO, &test) && Expression(')') && Statement(';') && CloseLoop(test);
}

// for-statement -> "for" "(" init ";" condition ";" increment ")" statement
bool CScriptCompiler::ForStatement()
{
    int test = 0;
    if (!OpenHead(3) || !Statement(';') || !EmitJump(T_JUMP_IF_ZERO, &test) || !Expression(';'))
        return false;
    Buffer[N - 1] = T_CLOSE;
    // The increment runs after the body but stands before it: read it once
    // to find the body, drop its words, and compile it again after the body.
    // Only an assignment or an expression ends with the ")" and leaves a
    // T_CLOSE to turn into T_SEMICOLON. Other statements are refused before
    // they are read: compiled twice, a "for" in there would double the work
    // at every level of nesting.
    const char* increment = SkipWhite(S);
    if (!*increment || *increment == ';' || *increment == '{' || (increment[0] == '/' && increment[1] == '/') ||
        StartsWithKeyword(increment, KEYWORD_IF) || StartsWithKeyword(increment, KEYWORD_WHILE) ||
        StartsWithKeyword(increment, KEYWORD_FOR) || StartsWithKeyword(increment, KEYWORD_EXEC) ||
        StartsWithKeyword(increment, KEYWORD_GLOBAL))
        return Fail(ERR_EXPRESSION_EXPECTED, increment);
    S = increment;
    const int mark = N;
    if (!AssignmentOrExpression(')'))
        return false;
    N = mark;
    if (!Statement(';'))
        return false;
    const char* after = S;
    S = increment;
    if (!AssignmentOrExpression(')'))
        return false;
    Buffer[N - 1] = T_SEMICOLON;
    S = after;
    return CloseLoop(test);
}

// assignment -> name ( "=" | "+=" | "-=" | "*=" | "/=" | "%=" ) expression terminator
bool CScriptCompiler::AssignmentOrExpression(char Terminator)
{
    if (IsNameStart(*S)) {
        const char* end = NameEnd(S);
        const char* p = SkipBlanks(end);
        int kind = -1;
        const char* value = nullptr;
        if (p[0] == '=' && p[1] != '=') {
            kind = 0;
            value = p + 1;
        } else if (p[0] && std::strchr(AssignCharacters, p[0]) && p[1] == '=') {
            kind = 1 + static_cast<int>(std::strchr(AssignCharacters, p[0]) - AssignCharacters);
            value = p + 2;
        }
        if (kind >= 0) {
            const int slot = Variable(S, end);
            if (slot < 0 || !Emit(AssignWord(kind)) || !Emit(VariableWord(slot)))
                return false;
            S = value;
            return Expression(Terminator);
        }
    }
    return Expression(Terminator);
}

// expression -> [ "!" ] [ "-" | "+" ] operand ( operator expression | terminator )
bool CScriptCompiler::Expression(char Terminator)
{
    if (!Enter(S))
        return false;
    for (;;) {
        S = SkipBlanks(S);
        bool invert = false;
        bool negate = false;
        if (*S == '!') {
            invert = true;
            ++S;
        }
        if (S[0] == '-' && S[1] != '-') {
            negate = true;
            ++S;
        } else if (S[0] == '+' && S[1] != '+') {
            ++S;
        }
        if ((negate && !Emit(T_NEGATE)) || (invert && !Emit(T_NOT)))
            return false;
        S = SkipBlanks(S);
        if (!Operand())
            return false;

        S = SkipBlanks(S);
        const char c = *S;
        int k;
        if (c == 0) {
            k = OP_END;
        } else {
            const char* found = std::strchr(OperatorCharacters, c);
            if (!found)
                return Fail(ERR_UNKNOWN_OPERATOR, S);
            k = static_cast<int>(found - OperatorCharacters);
            if ((c == '=' || c == '!') && S[1] != '=')
                return Fail(ERR_UNKNOWN_OPERATOR, S);
            if (c == '=' || c == '!') {
                ++S;
            } else if ((c == '<' || c == '>') && S[1] == '=') {
                k = c == '<' ? OP_LESS_EQUAL : OP_GREATER_EQUAL;
                ++S;
            }
        }
        if (!Emit(OperatorWord(k)))
            return false;
        if (Operators[k].Priority > 0) {
            ++S;
            continue;
        }
        if (c == Terminator) {
            ++S;
            Leave();
            return true;
        }
        switch (Terminator) {
        case ')':
            return Fail(ERR_NO_CLOSE_PAREN, S);
        case ',':
            return Fail(ERR_NO_COMMA, S);
        case ';':
            return Fail(ERR_NO_SEMICOLON, S);
        default:
            return Fail(ERR_UNBALANCED, S);
        }
    }
}

// operand -> "(" expression ")" | string | "&" name | [ "++" | "--" ] name [ "(" arguments ] [ "++" | "--" ] | number
bool CScriptCompiler::Operand()
{
    const char c = *S;
    if (c == '(') {
        ++S;
        return Emit(T_GROUP) && Expression(')');
    }
    if (c == '"')
        return StringLiteral();
    if (c == '&' && IsNameStart(S[1])) {
        const char* end = NameEnd(S + 1);
        const int slot = Variable(S + 1, end);
        if (slot < 0)
            return false;
        S = end;
        return EmitLiteral(static_cast<double>(slot));
    }
    uint16_t prefix = 0;
    if ((c == '+' || c == '-') && S[1] == c && IsNameStart(S[2])) {
        prefix = c == '+' ? T_PRE_INC : T_PRE_DEC;
        S += 2;
    }
    if (IsNameStart(*S)) {
        const char* name = S;
        const char* end = NameEnd(S);
        if (*end == '(')
            return Call(name, end, prefix);
        const int slot = Variable(name, end);
        if (slot < 0)
            return false;
        S = SkipBlanks(end);
        uint16_t postfix = 0;
        if ((S[0] == '+' || S[0] == '-') && S[1] == S[0]) {
            postfix = S[0] == '+' ? T_POST_INC : T_POST_DEC;
            if (prefix)
                return Fail(ERR_UNKNOWN_OPERATOR, S);
            S += 2;
        }
        const uint16_t step = prefix ? prefix : postfix;
        return (!step || Emit(step)) && Emit(VariableWord(slot));
    }
    if (IsDigit(c))
        return NumberLiteral();
    return Fail(ERR_EXPRESSION_EXPECTED, S);
}

// call -> name "(" [ expression { "," expression } ] ")"
bool CScriptCompiler::Call(const char* Name, const char* End, uint16_t Prefix)
{
    if (Prefix)
        return Fail(ERR_UNKNOWN_OPERATOR, Name);
    const int index = M.SearchFunction(Name, nullptr);
    if (index < 0)
        return Fail(ERR_UNDEFINED_FUNCTION, Name);
    if (!Emit(CallWord(index)))
        return false;
    S = End + 1;
    const int n = M.Functions[index].ArgumentCount;
    if (n == 0) {
        // The character after "(" is taken as its ")" unchecked; only the
        // end of the text is never stepped over.
        if (*S)
            ++S;
        return true;
    }
    for (int i = 0; i < n; ++i)
        if (!Expression(i == n - 1 ? ')' : ','))
            return false;
    return true;
}

// number -> digits [ "." digits ] [ ( "e" | "E" ) [ "+" | "-" ] digits ]
bool CScriptCompiler::NumberLiteral()
{
    const char* end = ScanDecimal(S, false);
    const double value = ConvertDecimal(S, end);
    S = end;
    return EmitLiteral(value);
}

// string -> '"' { any character but '"' } '"'
bool CScriptCompiler::StringLiteral()
{
    const char* open = S;
    const char* close = std::strchr(open + 1, '"');
    if (!close)
        return Fail(ERR_UNBALANCED, open + 1);
    const double offset = static_cast<double>(M.Strings.size());
    M.Strings.insert(M.Strings.end(), open + 1, close);
    M.Strings.push_back(0);
    S = close + 1;
    return EmitLiteral(offset);
}

int CScriptCompiler::Variable(const char* Name, const char* End)
{
    const int length = static_cast<int>(End - Name);
    if (length > MAX_NAME_LENGTH)
        return Fail(ERR_NAME_TOO_LONG, Name), -1;
    char copy[MAX_NAME_LENGTH + 1];
    std::memcpy(copy, Name, length);
    copy[length] = 0;
    int insert = 0;
    const int index = M.SearchName(copy, length, &insert);
    if (index >= 0)
        return M.Names[index].Slot;
    if (M.LocalsUsed == MAX_LOCALS)
        return Fail(ERR_TOO_MANY_LOCALS, Name), -1;
    if (M.NameTotal == MAX_NAMES)
        return Fail(ERR_TOO_MANY_NAMES, Name), -1;
    double* cell = &M.Locals[M.LocalsUsed++];
    *cell = 0.0;
    return M.InsertName(copy, length, insert, cell);
}

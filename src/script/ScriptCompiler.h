#pragma once
// One compilation: the text is read once, left to right, and code words are
// appended to a fixed buffer; each construct is recognised where it stands.
// The only re-reading is the increment of a "for" statement. Every routine
// returns false at the first error, which stays in the machine.

#include "script/ScriptMachine.h"

class CScriptCompiler {
public:
    CScriptCompiler(CScriptMachine& Machine, const char* Text);
    // The whole text; on success the machine's code is replaced (unless the
    // text held no statement). Returns the machine's error code.
    int CompileAll();

private:
    bool Statement(char Terminator);
    bool Block();
    bool IfStatement();
    bool WhileStatement();
    bool ForStatement();
    bool ExecStatement();
    bool GlobalStatement();
    bool AssignmentOrExpression(char Terminator);
    bool Expression(char Terminator);
    bool Operand();
    bool Call(const char* Name, const char* NameEnd, uint16_t Prefix);
    bool DefineSection();
    bool NumberLiteral();
    bool StringLiteral();

    bool OpenHead(int KeywordLength);
    bool EmitJump(uint16_t Word, int* At);
    bool CloseLoop(int Test);
    bool Emit(uint16_t Word);
    bool EmitLiteral(double Value);
    void PatchJump(int At, int Target);
    // Finds or creates the variable of the name [Name, End); -1 on error.
    int Variable(const char* Name, const char* End);
    int ResolveExecSection(const char* Name, int Length, const char* After);
    bool Fail(int Code, const char* At);
    bool Enter(const char* At);
    void Leave() { --Depth; }

    CScriptMachine& M;
    const char* Text; // start of the text, for error offsets
    const char* S;    // current text position
    uint16_t Buffer[MAX_CODE_WORDS];
    int N; // current code index
    int Depth;
    // Where a forward exec first named each section, for the error when its
    // header never comes.
    const char* ForwardUse[MAX_SECTIONS];
};

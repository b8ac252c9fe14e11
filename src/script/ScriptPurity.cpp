#include "script/ScriptPurity.h"

#include <cmath>
#include <vector>

namespace {

// Slots and functions in one set: slot s is bit s, function i is bit
// SlotCount + i, so that one forward pass tracks both.
constexpr int FunctionBase = RunEffects::SlotCount;
using EffectSet = std::bitset<RunEffects::SlotCount + MAX_FUNCTIONS>;

// What one statement reads, writes and calls, and where it may go next.
struct StatementEffects {
    EffectSet Reads;
    EffectSet Writes;  // slots written and functions called
    int Next = -1;     // the statement after it, -1 when there is none
    int Branch = -1;   // a jump target, -1 when there is none
    bool Ends = false; // T_END_SECTION or T_END_PROGRAM: the run stops here
};

class CodeReader {
public:
    CodeReader(const CScriptMachine& machine, const EReferenceUse* referenceUse)
        : M(machine),
          Words(machine.CodeWords()),
          Size(machine.CodeLength()),
          ReferenceUse(referenceUse)
    {}

    // The statement at p; false when its words cannot be followed.
    bool Statement(int p, StatementEffects& out)
    {
        out = StatementEffects();
        if (p < 0 || p >= Size)
            return false;
        const uint16_t w = Words[p];
        if (w == T_END_SECTION || w == T_END_PROGRAM) {
            out.Ends = true;
            return true;
        }
        Effects = &out;
        if (IsAssignWord(w)) {
            if (p + 1 >= Size || !IsVariableWord(Words[p + 1]))
                return false;
            const int slot = Words[p + 1] - T_VARIABLE;
            int q = p + 2;
            if (Expression(q) != T_SEMICOLON)
                return false;
            if (w != AssignWord(ASSIGN_SET))
                out.Reads.set(slot);
            out.Writes.set(slot);
            out.Next = q;
            return true;
        }
        if (w == T_EXEC)
            return false;
        if (w == T_JUMP || w == T_JUMP_IF_ZERO) {
            if (p + 1 >= Size)
                return false;
            out.Branch = p + 2 + DecodeOffset(Words[p + 1]);
            if (out.Branch < 0 || out.Branch >= Size)
                return false;
            if (w == T_JUMP)
                return true;
            int q = p + 2;
            if (Expression(q) != T_CLOSE)
                return false;
            out.Next = q;
            return true;
        }
        int q = p;
        if (Expression(q) != T_SEMICOLON)
            return false;
        out.Next = q;
        return true;
    }

    // Skips one statement's or word's extent for a plain scan of the code:
    // the index of the next word that is not inside a literal or an operand
    // word.
    int SkipWord(int p) const
    {
        const uint16_t w = Words[p];
        if (w == T_JUMP || w == T_JUMP_IF_ZERO || w == T_EXEC)
            return p + 2;
        if (w == T_LITERAL)
            return p + 5;
        if (w < T_CALL)
            return p + 4;
        return p + 1;
    }

    // The slot a literal reference at p names (moving p past it), or -1.
    int ReferenceAt(int& p) const
    {
        double value;
        if (!Literal(p, value))
            return -1;
        if (!(value >= 0.0 && value < M.NameCount()) || value != std::floor(value))
            return -1;
        return static_cast<int>(value);
    }

    EReferenceUse UseOf(int function) const
    {
        return ReferenceUse != nullptr && function < M.FunctionCount() ? ReferenceUse[function] : REFERENCES_NONE;
    }

    bool Literal(int& p, double& value) const
    {
        if (p >= Size)
            return false;
        if (Words[p] == T_LITERAL) {
            if (p + 5 > Size)
                return false;
            value = DecodeLiteral(Words + p + 1);
            p += 5;
            return true;
        }
        if (Words[p] >= T_CALL || p + 4 > Size)
            return false;
        value = DecodeLiteral(Words + p);
        p += 4;
        return true;
    }

private:
    // The expression at p, up to and including its terminator at depth 0:
    // returns that terminator (T_CLOSE, T_COMMA or T_SEMICOLON), or 0 when
    // the words cannot be followed.
    uint16_t Expression(int& p, int depth = 0)
    {
        if (depth > MAX_NESTING_DEPTH + 2)
            return 0;
        while (p < Size) {
            const uint16_t w = Words[p];
            if (w == T_CLOSE || w == T_COMMA || w == T_SEMICOLON) {
                ++p;
                return w;
            }
            if (w < T_CALL || w == T_LITERAL) {
                double ignored;
                if (!Literal(p, ignored))
                    return 0;
            } else if (IsVariableWord(w)) {
                Effects->Reads.set(w - T_VARIABLE);
                ++p;
            } else if (w >= T_PRE_INC && w <= T_POST_DEC) {
                if (p + 1 >= Size || !IsVariableWord(Words[p + 1]))
                    return 0;
                const int slot = Words[p + 1] - T_VARIABLE;
                Effects->Reads.set(slot);
                Effects->Writes.set(slot);
                p += 2;
            } else if ((w >= T_OPERATOR && w < T_CLOSE) || w == T_NEGATE || w == T_NOT) {
                ++p;
            } else if (w == T_GROUP) {
                ++p;
                if (Expression(p, depth + 1) != T_CLOSE)
                    return 0;
            } else if (IsCallWord(w)) {
                const int index = w - T_CALL;
                if (index >= M.FunctionCount())
                    return 0;
                ++p;
                Effects->Writes.set(FunctionBase + index);
                if (!Arguments(index, p, depth))
                    return 0;
            } else {
                return 0;
            }
        }
        return 0;
    }

    bool Arguments(int index, int& p, int depth)
    {
        const int n = M.FunctionAt(index).ArgumentCount;
        const EReferenceUse use = UseOf(index);
        for (int i = 0; i < n; ++i) {
            const uint16_t terminator = i == n - 1 ? T_CLOSE : T_COMMA;
            if (use != REFERENCES_NONE) {
                const int slot = ReferenceAt(p);
                if (slot < 0 || p >= Size || Words[p] != terminator)
                    return false;
                ++p;
                Effects->Reads.set(slot);
                if (use == REFERENCES_READ_WRITE)
                    Effects->Writes.set(slot);
            } else if (Expression(p, depth + 1) != terminator) {
                return false;
            }
        }
        return true;
    }

    const CScriptMachine& M;
    const uint16_t* Words;
    int Size;
    const EReferenceUse* ReferenceUse;
    StatementEffects* Effects = nullptr;
};

} // namespace

RunEffects AnalyseRunEffects(const CScriptMachine& machine, int start, const EReferenceUse* referenceUse)
{
    RunEffects result;
    const int size = machine.CodeLength();
    if (!machine.HasCode() || start < 0 || start >= size)
        return result;
    CodeReader reader(machine, referenceUse);

    // A forward pass to a fixed point: at each statement, the set of slots
    // and functions that every path from the start has written or called.
    // The sets only shrink, so each statement is visited a bounded number
    // of times.
    std::vector<StatementEffects> statements(size);
    std::vector<char> read(size, 0);
    std::vector<char> reached(size, 0);
    std::vector<EffectSet> before(size);
    std::vector<int> work{start};
    reached[start] = 1;
    EffectSet readFirst, written, atEnd;
    atEnd.set();
    bool ends = false;
    while (!work.empty()) {
        const int p = work.back();
        work.pop_back();
        StatementEffects& s = statements[p];
        if (!read[p]) {
            if (!reader.Statement(p, s))
                return result;
            read[p] = 1;
        }
        const EffectSet& in = before[p];
        if (s.Ends) {
            atEnd &= in;
            ends = true;
            continue;
        }
        readFirst |= s.Reads & ~in;
        written |= s.Writes;
        const EffectSet out = in | s.Writes;
        for (int next : {s.Next, s.Branch}) {
            if (next < 0)
                continue;
            if (!reached[next]) {
                reached[next] = 1;
                before[next] = out;
                work.push_back(next);
            } else {
                const EffectSet meet = before[next] & out;
                if (meet != before[next]) {
                    before[next] = meet;
                    work.push_back(next);
                }
            }
        }
    }
    if (!ends)
        return result;

    for (int s = 0; s < RunEffects::SlotCount; ++s) {
        result.ReadFirst[s] = readFirst[s];
        result.Written[s] = written[s];
        result.AlwaysWritten[s] = atEnd[s];
    }
    for (int f = 0; f < MAX_FUNCTIONS; ++f) {
        result.Called[f] = written[FunctionBase + f];
        result.AlwaysCalled[f] = atEnd[FunctionBase + f];
    }
    result.Followed = true;
    return result;
}

int RunEnd(const CScriptMachine& machine, int start)
{
    const int size = machine.CodeLength();
    if (!machine.HasCode() || start < 0 || start >= size)
        return -1;
    const uint16_t* words = machine.CodeWords();
    CodeReader reader(machine, nullptr);
    for (int p = start; p < size; p = reader.SkipWord(p))
        if (words[p] == T_END_SECTION || words[p] == T_END_PROGRAM)
            return p;
    return -1;
}

std::bitset<RunEffects::SlotCount> SlotsUsedOutside(const CScriptMachine& machine, int from, int to,
                                                    const EReferenceUse* referenceUse)
{
    std::bitset<RunEffects::SlotCount> used;
    if (!machine.HasCode())
        return used;
    const uint16_t* words = machine.CodeWords();
    const int size = machine.CodeLength();
    CodeReader reader(machine, referenceUse);
    for (int p = 0; p < size; p = reader.SkipWord(p)) {
        if (p >= from && p < to)
            continue;
        const uint16_t w = words[p];
        if (IsVariableWord(w)) {
            used.set(w - T_VARIABLE);
        } else if (IsCallWord(w) && reader.UseOf(w - T_CALL) != REFERENCES_NONE) {
            // Only plain literal references can be told apart; anything else
            // may name any slot.
            int q = p + 1;
            const int n = machine.FunctionAt(w - T_CALL).ArgumentCount;
            for (int i = 0; i < n; ++i) {
                const int slot = reader.ReferenceAt(q);
                if (slot < 0 || q >= size || (words[q] != T_CLOSE && words[q] != T_COMMA)) {
                    used.set();
                    return used;
                }
                used.set(slot);
                ++q;
            }
        }
    }
    return used;
}

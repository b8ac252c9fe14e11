#pragma once
// A small x86-64 instruction encoder: just the forms the script code
// generator uses (scalar double arithmetic in SSE2 registers, loads and
// stores relative to a base register or to the instruction pointer, a few
// integer moves, calls, 32-bit relative branches and short branches to
// labels). Bytes go into a growing buffer; branch and constant
// displacements are patched once the places they point at are known.
#include <cstdint>
#include <cstring>
#include <vector>

namespace x64 {

enum Reg : int { RAX = 0, RCX = 1, RDX = 2, RBX = 3, RSP = 4, RBP = 5, RSI = 6, RDI = 7, R12 = 12, R13 = 13 };

// A memory operand: [Base + Disp], or [rip + Disp] when Rip is set.
struct Mem {
    int Base;
    int32_t Disp;
    bool Rip = false;
};

// Conditions of Jcc (the low nibble of 0F 8x).
enum Cond : uint8_t { JE = 0x4, JNE = 0x5, JBE = 0x6, JP = 0xA };

// Predicates of CMPSD.
enum Compare : uint8_t { CMP_EQ = 0, CMP_LT = 1, CMP_LE = 2, CMP_NEQ = 4 };

class Assembler {
public:
    // The code is the first Size() bytes; the buffer grows ahead of it, so
    // that writing a byte is a store and an increment.
    std::vector<uint8_t> Bytes;

    int Size() const { return Used; }
    std::vector<uint8_t> Code() const { return {Bytes.begin(), Bytes.begin() + Used}; }
    void Byte(uint8_t b)
    {
        if (Used == static_cast<int>(Bytes.size())) [[unlikely]]
            Grow();
        Bytes[Used++] = b;
    }
    void Dword(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Qword(uint64_t v)
    {
        Dword(static_cast<uint32_t>(v));
        Dword(static_cast<uint32_t>(v >> 32));
    }
    // Takes back everything written from offset Size on, short branches
    // included.
    void Truncate(int Size)
    {
        Used = Size;
        std::erase_if(ShortBranches, [Size](const ShortBranch& b) { return b.At >= Size; });
    }
    // Writes a 32-bit value at an earlier place.
    void Patch(int At, int32_t v) { std::memcpy(&Bytes[At], &v, 4); }

    // --- SSE2 scalar double ---------------------------------------------
    // Prefix 0x66 or 0xF2, then 0F Op with an XMM register and a register.
    void SseRR(uint8_t prefix, uint8_t op, int dst, int src)
    {
        Byte(prefix);
        Rex(false, dst, src);
        Byte(0x0F);
        Byte(op);
        Byte(static_cast<uint8_t>(0xC0 | (dst & 7) << 3 | (src & 7)));
    }
    // The same with a memory operand; returns where its displacement lies.
    int SseRM(uint8_t prefix, uint8_t op, int reg, Mem m)
    {
        Byte(prefix);
        Rex(false, reg, m.Rip ? 0 : m.Base);
        Byte(0x0F);
        Byte(op);
        return ModRM(reg, m);
    }
    void MovsdLoad(int x, Mem m) { SseRM(0xF2, 0x10, x, m); }
    void MovsdStore(Mem m, int x) { SseRM(0xF2, 0x11, x, m); }
    void Movapd(int dst, int src)
    {
        if (dst != src)
            SseRR(0x66, 0x28, dst, src);
    }
    void Addsd(int dst, int src) { SseRR(0xF2, 0x58, dst, src); }
    void Mulsd(int dst, int src) { SseRR(0xF2, 0x59, dst, src); }
    void Subsd(int dst, int src) { SseRR(0xF2, 0x5C, dst, src); }
    void Divsd(int dst, int src) { SseRR(0xF2, 0x5E, dst, src); }
    void Andpd(int dst, int src) { SseRR(0x66, 0x54, dst, src); }
    void Andnpd(int dst, int src) { SseRR(0x66, 0x55, dst, src); }
    void Orpd(int dst, int src) { SseRR(0x66, 0x56, dst, src); }
    void Xorpd(int dst, int src) { SseRR(0x66, 0x57, dst, src); }
    void Ucomisd(int a, int b) { SseRR(0x66, 0x2E, a, b); }
    void Cmpsd(int dst, int src, Compare predicate)
    {
        SseRR(0xF2, 0xC2, dst, src);
        Byte(predicate);
    }

    // --- integer ---------------------------------------------------------
    void MovLoad64(int r, Mem m) { Op(true, 0x8B, r, m); }   // mov r64, [m]
    void MovLoad32(int r, Mem m) { Op(false, 0x8B, r, m); }  // mov r32, [m]
    void MovStore32(Mem m, int r) { Op(false, 0x89, r, m); } // mov [m], r32
    void MovStoreImm32(Mem m, uint32_t v)                    // mov dword [m], imm32
    {
        Op(false, 0xC7, 0, m);
        Dword(v);
    }
    void CmpByteZero(Mem m) // cmp byte [m], 0
    {
        Op(false, 0x80, 7, m);
        Byte(0);
    }
    void CmpDwordZero(Mem m) // cmp dword [m], 0
    {
        Op(false, 0x83, 7, m);
        Byte(0);
    }
    void MovImm64(int r, uint64_t v) // mov r64, imm64
    {
        Byte(static_cast<uint8_t>(0x48 | (r >> 3)));
        Byte(static_cast<uint8_t>(0xB8 | (r & 7)));
        Qword(v);
    }
    void MovImm32(int r, uint32_t v) // mov r32, imm32
    {
        if (r >= 8)
            Byte(0x41);
        Byte(static_cast<uint8_t>(0xB8 | (r & 7)));
        Dword(v);
    }
    void MovRR64(int dst, int src) // mov dst, src
    {
        Byte(static_cast<uint8_t>(0x48 | (src >> 3) << 2 | (dst >> 3)));
        Byte(0x89);
        Byte(static_cast<uint8_t>(0xC0 | (src & 7) << 3 | (dst & 7)));
    }
    // sub r32, imm32 and add r32, imm32; return where the immediate lies.
    int SubImm32(int r, uint32_t v) { return AluImm32(5, r, v); }
    int AddImm32(int r, uint32_t v) { return AluImm32(0, r, v); }
    void Dec32(int r) { Unary32(r, 1); }
    void Inc32(int r) { Unary32(r, 0); }
    void Push(int r)
    {
        if (r >= 8)
            Byte(0x41);
        Byte(static_cast<uint8_t>(0x50 | (r & 7)));
    }
    void Pop(int r)
    {
        if (r >= 8)
            Byte(0x41);
        Byte(static_cast<uint8_t>(0x58 | (r & 7)));
    }
    void SubRsp(int32_t v) { StackAdjust(5, v); }
    void AddRsp(int32_t v) { StackAdjust(0, v); }
    void CallReg(int r)
    {
        if (r >= 8)
            Byte(0x41);
        Byte(0xFF);
        Byte(static_cast<uint8_t>(0xD0 | (r & 7)));
    }
    void JmpReg(int r)
    {
        if (r >= 8)
            Byte(0x41);
        Byte(0xFF);
        Byte(static_cast<uint8_t>(0xE0 | (r & 7)));
    }
    void Ret() { Byte(0xC3); }
    // Branches with a 32-bit displacement; return where it lies, to patch.
    int Jmp()
    {
        Byte(0xE9);
        Dword(0);
        return Size() - 4;
    }
    int Jcc(Cond c)
    {
        Byte(0x0F);
        Byte(static_cast<uint8_t>(0x80 | c));
        Dword(0);
        return Size() - 4;
    }
    // A place in the code for short branches, bound once, before or after
    // the branches that go there.
    struct Label {
        int Id;
    };
    Label NewLabel()
    {
        Places.push_back(-1);
        return Label{static_cast<int>(Places.size()) - 1};
    }
    void Bind(Label l)
    {
        Places[l.Id] = Size();
        for (const ShortBranch& b : ShortBranches)
            if (b.Target == l.Id)
                PatchShort(b.At, Size());
    }
    // A branch with an 8-bit displacement to a label.
    void JccShort(Cond c, Label l)
    {
        Byte(static_cast<uint8_t>(0x70 | c));
        Byte(0);
        ShortBranches.push_back({Size() - 1, l.Id});
        if (Places[l.Id] >= 0)
            PatchShort(Size() - 1, Places[l.Id]);
    }
    // False when a short branch goes to a label never bound or too far.
    bool LabelsResolved() const
    {
        if (ShortTooFar)
            return false;
        for (const ShortBranch& b : ShortBranches)
            if (Places[b.Target] < 0)
                return false;
        return true;
    }
    // Points a displacement written at At (the last field of its
    // instruction) at the offset Target.
    void Bind(int At, int Target) { Patch(At, Target - (At + 4)); }

private:
    struct ShortBranch {
        int At; // the displacement byte
        int Target;
    };
    int Used = 0;
    std::vector<int> Places; // by label: the offset bound, or -1
    // Out of line, so that Byte stays small enough to inline everywhere.
    [[gnu::noinline]] void Grow() { Bytes.resize(Bytes.empty() ? 4096 : 2 * Bytes.size()); }
    std::vector<ShortBranch> ShortBranches;
    bool ShortTooFar = false;

    void PatchShort(int At, int Target)
    {
        const int d = Target - (At + 1);
        if (d < -128 || d > 127)
            ShortTooFar = true;
        Bytes[At] = static_cast<uint8_t>(static_cast<int8_t>(d < -128 || d > 127 ? 0 : d));
    }
    void Rex(bool w, int reg, int base)
    {
        const uint8_t rex = static_cast<uint8_t>(0x40 | (w ? 8 : 0) | (reg >> 3) << 2 | (base >> 3));
        if (rex != 0x40)
            Byte(rex);
    }
    void Op(bool w, uint8_t op, int reg, Mem m)
    {
        Rex(w, reg, m.Rip ? 0 : m.Base);
        Byte(op);
        ModRM(reg, m);
    }
    // Always a 32-bit displacement: one form for every operand.
    int ModRM(int reg, Mem m)
    {
        if (m.Rip) {
            Byte(static_cast<uint8_t>((reg & 7) << 3 | 5));
        } else {
            Byte(static_cast<uint8_t>(0x80 | (reg & 7) << 3 | (m.Base & 7)));
            if ((m.Base & 7) == RSP)
                Byte(0x24); // SIB: base only
        }
        const int at = Size();
        Dword(static_cast<uint32_t>(m.Disp));
        return at;
    }
    void Unary32(int r, int ext)
    {
        if (r >= 8)
            Byte(0x41);
        Byte(0xFF);
        Byte(static_cast<uint8_t>(0xC0 | ext << 3 | (r & 7)));
    }
    int AluImm32(int ext, int r, uint32_t v)
    {
        if (r >= 8)
            Byte(0x41);
        Byte(0x81);
        Byte(static_cast<uint8_t>(0xC0 | ext << 3 | (r & 7)));
        const int at = Size();
        Dword(v);
        return at;
    }
    void StackAdjust(int ext, int32_t v)
    {
        Byte(0x48);
        Byte(0x81);
        Byte(static_cast<uint8_t>(0xC0 | ext << 3 | RSP));
        Dword(static_cast<uint32_t>(v));
    }
};

} // namespace x64

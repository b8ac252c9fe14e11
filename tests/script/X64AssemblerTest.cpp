// The encoder's bytes for the forms the code generator uses, against the
// encodings of the processor manuals: the extended registers (REX bits),
// the stack pointer as a base (SIB byte), instruction-pointer operands and
// the mandatory prefixes in their place.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "script/X64Assembler.h"

namespace {

using namespace x64;

// Table-driven: each row pairs an emitting lambda with the exact bytes it must leave in a fresh
// Assembler. The rows are picked so that REX bits, ModRM fields, displacements and immediates each
// show up in a byte that would differ if they were wrong.
TEST(X64Assembler, EncodesEachFormAsTheManualsDo)
{
    const struct {
        const char* Text;
        // A lambda rather than an opcode, so one row can emit a sequence and use the labels,
        // positions and truncation that branch rows need.
        std::function<void(Assembler&)> Emit;
        // The whole output, not a prefix; an empty list is a valid expectation, as for a register
        // moved to itself.
        std::vector<uint8_t> Bytes;
    } rows[] = {
        {"movsd xmm0, [rax+0]",
         [](Assembler& a) {
             // A zero offset still takes a four-byte displacement: ModRM 0x80 is mod 10, reg 0, rm
             // 0. Instruction lengths therefore do not vary with the size of the offset.
             a.MovsdLoad(0, Mem{RAX, 0});
         },
         {0xF2, 0x0F, 0x10, 0x80, 0, 0, 0, 0}},
        {"movsd xmm9, [rbx+0x10]",
         [](Assembler& a) {
             // Register 9 splits into REX.R (0x44) and the low bits 001 in ModRM 0x8B. The REX
             // byte has to stand after the mandatory F2 and directly before 0F, or the processor
             // ignores it.
             a.MovsdLoad(9, Mem{RBX, 0x10});
         },
         {0xF2, 0x44, 0x0F, 0x10, 0x8B, 0x10, 0, 0, 0}},
        {"movsd [rsp+8], xmm3",
         [](Assembler& a) {
             // An rm field of 100 announces a SIB byte, so RSP as a base needs the extra 0x24 (no
             // index, base RSP) between ModRM 0x9C and the displacement.
             a.MovsdStore(Mem{RSP, 8}, 3);
         },
         {0xF2, 0x0F, 0x11, 0x9C, 0x24, 0x08, 0, 0, 0}},
        {"movsd xmm15, [rip+0]",
         [](Assembler& a) {
             // With the third member true the base is not used: ModRM 0x3D is mod 00, rm 101,
             // which in 64-bit mode means a displacement from the end of the instruction.
             a.MovsdLoad(15, Mem{0, 0, true});
         },
         {0xF2, 0x44, 0x0F, 0x10, 0x3D, 0, 0, 0, 0}},
        {"addsd xmm14, xmm15", [](Assembler& a) { a.Addsd(14, 15); }, {0xF2, 0x45, 0x0F, 0x58, 0xF7}},
        {"subsd xmm1, xmm9", [](Assembler& a) { a.Subsd(1, 9); }, {0xF2, 0x41, 0x0F, 0x5C, 0xC9}},
        {"mulsd xmm10, xmm2", [](Assembler& a) { a.Mulsd(10, 2); }, {0xF2, 0x44, 0x0F, 0x59, 0xD2}},
        {"divsd xmm0, xmm1", [](Assembler& a) { a.Divsd(0, 1); }, {0xF2, 0x0F, 0x5E, 0xC1}},
        {"cmpltsd xmm1, xmm2", [](Assembler& a) { a.Cmpsd(1, 2, CMP_LT); }, {0xF2, 0x0F, 0xC2, 0xCA, 0x01}},
        {"movapd xmm0, xmm13", [](Assembler& a) { a.Movapd(0, 13); }, {0x66, 0x41, 0x0F, 0x28, 0xC5}},
        {"movapd xmm4, xmm4 (nothing)", [](Assembler& a) { a.Movapd(4, 4); }, {}},
        {"andnpd xmm3, xmm15", [](Assembler& a) { a.Andnpd(3, 15); }, {0x66, 0x41, 0x0F, 0x55, 0xDF}},
        {"xorpd xmm14, xmm14", [](Assembler& a) { a.Xorpd(14, 14); }, {0x66, 0x45, 0x0F, 0x57, 0xF6}},
        {"orpd xmm9, xmm2", [](Assembler& a) { a.Orpd(9, 2); }, {0x66, 0x44, 0x0F, 0x56, 0xCA}},
        {"ucomisd xmm0, xmm14", [](Assembler& a) { a.Ucomisd(0, 14); }, {0x66, 0x41, 0x0F, 0x2E, 0xC6}},
        {"mov rax, [rbx+0x890]",
         [](Assembler& a) {
             // REX.W (0x48) makes this a 64-bit load; the offset 0x890 is stored low byte first as
             // 90 08 00 00.
             a.MovLoad64(RAX, Mem{RBX, 0x890});
         },
         {0x48, 0x8B, 0x83, 0x90, 0x08, 0, 0}},
        {"mov r12d, [rbx+0x263c]",
         [](Assembler& a) {
             // No REX.W here, only REX.R for R12, so four bytes are read and the upper half of the
             // register is cleared.
             a.MovLoad32(R12, Mem{RBX, 0x263C});
         },
         {0x44, 0x8B, 0xA3, 0x3C, 0x26, 0, 0}},
        {"mov [rbx+4], r12d",
         [](Assembler& a) {
             // In the store form the register still sits in the reg field, so R12 again needs
             // REX.R; only the opcode changes, from 8B to 89.
             a.MovStore32(Mem{RBX, 4}, R12);
         },
         {0x44, 0x89, 0xA3, 0x04, 0, 0, 0}},
        {"mov dword [rbx+4], 7",
         [](Assembler& a) {
             // The displacement comes before the immediate, both four bytes wide: 04 00 00 00,
             // then 07 00 00 00.
             a.MovStoreImm32(Mem{RBX, 4}, 7);
         },
         {0xC7, 0x83, 0x04, 0, 0, 0, 0x07, 0, 0, 0}},
        {"cmp byte [rbx+0x20], 0",
         [](Assembler& a) {
             a.CmpByteZero(Mem{RBX, 0x20});
         },
         {0x80, 0xBB, 0x20, 0, 0, 0, 0}},
        {"cmp dword [rbx+0x24], 0",
         [](Assembler& a) {
             // Opcode 83 takes a one-byte immediate that is sign-extended to 32 bits, so this is
             // as long as the byte compare; the opcode alone sets the operand width.
             a.CmpDwordZero(Mem{RBX, 0x24});
         },
         {0x83, 0xBB, 0x24, 0, 0, 0, 0}},
        {"mov rdi, imm64",
         [](Assembler& a) { a.MovImm64(RDI, 0x1122334455667788ull); },
         {0x48, 0xBF, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
        {"mov eax, -2", [](Assembler& a) { a.MovImm32(RAX, 0xFFFFFFFEu); }, {0xB8, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"mov rbx, rdi", [](Assembler& a) { a.MovRR64(RBX, RDI); }, {0x48, 0x89, 0xFB}},
        {"dec r12d", [](Assembler& a) { a.Dec32(R12); }, {0x41, 0xFF, 0xCC}},
        {"inc r12d", [](Assembler& a) { a.Inc32(R12); }, {0x41, 0xFF, 0xC4}},
        {"sub edx, 5", [](Assembler& a) { a.SubImm32(RDX, 5); }, {0x81, 0xEA, 5, 0, 0, 0}},
        {"add r12d, 0x10203", [](Assembler& a) { a.AddImm32(R12, 0x10203); }, {0x41, 0x81, 0xC4, 3, 2, 1, 0}},
        {"jbe to itself", [](Assembler& a) { a.Bind(a.Jcc(JBE), 0); }, {0x0F, 0x86, 0xFA, 0xFF, 0xFF, 0xFF}},
        {"push r12; pop rbx",
         [](Assembler& a) {
             // The register is part of the opcode byte (0x50 or 0x58 plus its low three bits), so
             // R12 needs REX.B and becomes 41 54, while RBX is the single byte 5B.
             a.Push(R12);
             a.Pop(RBX);
         },
         {0x41, 0x54, 0x5B}},
        {"push r13; mov r13, imm64; movsd xmm3, [r13 + 16]; pop r13",
         [](Assembler& a) {
             a.Push(R13);
             a.MovImm64(R13, 0x1122334455667788ull);
             // R13 has the low bits 101, which under mod 00 would mean an instruction-pointer
             // operand. Mod 10 in ModRM 0x9D keeps it a base register, and REX.B tells it from
             // RBP.
             a.MovsdLoad(3, Mem{R13, 16});
             a.Pop(R13);
         },
         {0x41, 0x55, 0x49, 0xBD, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
          0xF2, 0x41, 0x0F, 0x10, 0x9D, 0x10, 0,    0,    0,    0x41, 0x5D}},
        {"sub rsp, 120", [](Assembler& a) { a.SubRsp(120); }, {0x48, 0x81, 0xEC, 0x78, 0, 0, 0}},
        {"add rsp, 120", [](Assembler& a) { a.AddRsp(120); }, {0x48, 0x81, 0xC4, 0x78, 0, 0, 0}},
        {"call rax; jmp rsi; ret",
         [](Assembler& a) {
             // Near indirect calls and jumps use 64-bit operands by default, so neither needs
             // REX.W; the reg field picks the operation, 2 for call (D0) and 4 for jmp (E6).
             a.CallReg(RAX);
             a.JmpReg(RSI);
             a.Ret();
         },
         {0xFF, 0xD0, 0xFF, 0xE6, 0xC3}},
        // Short branches to a label bound after them, before them, or
        // across a branch that is taken back.
        {"jp over a je",
         [](Assembler& a) {
             const Assembler::Label l = a.NewLabel();
             a.JccShort(JP, l);
             // This long branch is six bytes, which gives the short one its displacement of 6. It
             // is never bound, yet LabelsResolved must still hold: only branches to labels count
             // there.
             a.Jcc(JE);
             a.Bind(l);
         },
         {0x7A, 0x06, 0x0F, 0x84, 0, 0, 0, 0}},
        {"jp to itself",
         [](Assembler& a) {
             const Assembler::Label l = a.NewLabel();
             // The label is already bound when the branch is emitted, so the displacement is known
             // at once: target 0 minus the end of the two-byte branch at 2 is -2, or 0xFE.
             a.Bind(l);
             a.JccShort(JP, l);
         },
         {0x7A, 0xFE}},
        {"jp over a ret, a jne taken back",
         [](Assembler& a) {
             const Assembler::Label l = a.NewLabel(), dropped = a.NewLabel();
             a.JccShort(JP, l);
             const int mark = a.Size();
             a.JccShort(JNE, dropped);
             // Truncating must also forget the pending reference to the dropped label. Otherwise
             // binding that label below would patch offset 3, which is past the end of the three
             // bytes that remain.
             a.Truncate(mark);
             a.Ret();
             a.Bind(l);
             a.Bind(dropped);
         },
         {0x7A, 0x01, 0xC3}},
        // Branches bound to a place: the displacement counts from the end
        // of the branch.
        {"je to itself", [](Assembler& a) { a.Bind(a.Jcc(JE), 0); }, {0x0F, 0x84, 0xFA, 0xFF, 0xFF, 0xFF}},
        {"jmp over a ret",
         [](Assembler& a) {
             // Jmp returns a position that is handed back to Bind with the target. The jump ends
             // at 5 and the target is 6, hence a displacement of 1.
             const int at = a.Jmp();
             a.Ret();
             a.Bind(at, a.Size());
         },
         {0xE9, 0x01, 0, 0, 0, 0xC3}},
    };
    for (const auto& row : rows) {
        // A new assembler for each row keeps offsets starting at 0, which the rows that bind to
        // place 0 rely on.
        Assembler a;
        row.Emit(a);
        EXPECT_EQ(a.Code(), row.Bytes) << row.Text;
        EXPECT_TRUE(a.LabelsResolved()) << row.Text;
    }
}

// A short branch that cannot reach its label, or whose label is never
// bound, leaves the code unfinished.
TEST(X64Assembler, RefusesShortBranchesItCannotEncode)
{
    Assembler far;
    const Assembler::Label l = far.NewLabel();
    far.JccShort(JP, l);
    // Each ret is one byte, so the label lies 128 bytes past the end of the branch, one more than
    // a signed byte can hold.
    for (int i = 0; i < 128; ++i)
        far.Ret();
    far.Bind(l);
    EXPECT_FALSE(far.LabelsResolved());

    Assembler near;
    const Assembler::Label m = near.NewLabel();
    near.JccShort(JP, m);
    // The longest forward reach: 127 still fits, and it must land in the displacement byte that
    // follows the opcode.
    for (int i = 0; i < 127; ++i)
        near.Ret();
    near.Bind(m);
    EXPECT_TRUE(near.LabelsResolved());
    EXPECT_EQ(near.Bytes[1], 127);

    Assembler unbound;
    // The label is used but never bound, so the reference stays open and the code must not count
    // as finished.
    unbound.JccShort(JE, unbound.NewLabel());
    EXPECT_FALSE(unbound.LabelsResolved());
}

} // namespace

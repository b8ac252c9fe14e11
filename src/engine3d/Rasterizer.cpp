// Scan conversion: lines stepped along their major axis and triangles filled
// row by row between the long edge and the two short edges. Positions along
// edges and colours are 8.8 fixed point; only the depth value is a float.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine3d/Pipeline.h"
#include "engine3d/PixelStage.h"
#include "engine3d/RasterQueue.h"
#include "engine3d/RenderContext.h"
#include "engine3d/SpanSimd.h"

namespace stage {

namespace {

// One row of a triangle: m pixels from buffer index `index`, stepping by dir
// (+1 or -1).
// Colour channel c of pixel k is cs[c] + ((slope[c] * (x - xS)) >> 8), where
// x - xS starts at off0 and moves by dir; the product is kept incrementally.
struct Span {
    size_t index; // buffer index of the first pixel
    int dir;
    int m;
    int cs[4];
    int slope[4];
    int off0;
    float d0;
    float dstep;
};

// A line: n pixels from (x, y), the major axis stepping by one, the minor
// coordinate and the colours in 8.8 from the first end. Only its pixels in
// rows yLo .. yHi are drawn; the others are stepped over.
struct LineRun {
    int x, y;
    int yLo, yHi;
    bool xMajor;
    int n;
    int minorStep;
    int c0[4];
    int step[4];
    float d0;
    float dstep;
};

// Integer division truncating toward zero, done in double precision: for
// 32-bit operands the correctly rounded double quotient never crosses an
// integer that the exact quotient does not reach, so truncating it gives
// exactly num / den, and the division unit is faster in doubles.
inline int DivideTruncating(int num, int den)
{
    return static_cast<int>(static_cast<double>(num) / static_cast<double>(den));
}

// num / den truncated, for num stepping by step from num0; all of num0, step
// and den positive or zero (den > 0). Keeps quotient and remainder, so each
// step costs an addition instead of a division and gives the same integer.
struct StepQuotient {
    StepQuotient(int num0, int step, int den)
        : q(DivideTruncating(num0, den)),
          r(num0 - q * den),
          dq(DivideTruncating(step, den)),
          dr(step - dq * den),
          d(den)
    {}
    void Next()
    {
        q += dq;
        r += dr;
        // Whether the remainder carries follows no pattern a branch could
        // predict: taken without one.
        const int carry = r >= d ? 1 : 0;
        q += carry;
        r -= d & -carry;
    }
    int q, r, dq, dr, d;
};

inline int Channel(const RasterVertex& v, int c)
{
    switch (c) {
    case 0:
        return v.r;
    case 1:
        return v.g;
    case 2:
        return v.b;
    default:
        return v.a;
    }
}

#if GRAFIVO_SPAN_SIMD
// The running sums of a span: buffer index, depth value and the four colour
// accumulators, all on the next pixel to draw.
struct SpanCursor {
    ptrdiff_t i;
    float dv;
    int acc[4];
};

// Whole groups of four pixels of a span; returns how many pixels it drew and
// leaves the cursor on the next pixel. Alpha is read only when blending.
template <int Func, int Mode, bool Blend>
int DrawSpanGroups(const PixelTarget& t, const SpanGroupState& g, const Span& s, SpanCursor& at, const int st[4])
{
    const bool test = t.depthTest, writeDepth = t.depthWrite, writeColour = t.colorWrite;
    const bool needDepth = test || writeDepth;
    const ptrdiff_t di = s.dir;
    const float dstep = s.dstep;
    const __m128i r0 = _mm_set1_epi32(s.cs[0]), g0 = _mm_set1_epi32(s.cs[1]), b0 = _mm_set1_epi32(s.cs[2]);
    const __m128i a0 = _mm_set1_epi32(s.cs[3]);
    // Lane j of the accumulators is acc + j * step: the same integers the
    // pixel-by-pixel loop reaches.
    auto laneSteps = [](int step) { return _mm_setr_epi32(0, step, 2 * step, 3 * step); };
    const __m128i sR = laneSteps(st[0]), sG = laneSteps(st[1]), sB = laneSteps(st[2]), sA = laneSteps(st[3]);
    auto channel = [](__m128i base, int acc, __m128i steps) {
        return _mm_add_epi32(base, _mm_srai_epi32(_mm_add_epi32(_mm_set1_epi32(acc), steps), 8));
    };
    ptrdiff_t i = at.i;
    float dv = at.dv;
    int k = 0;
    for (; k + 4 <= s.m; k += 4) {
        // The block of memory holding the four pixels, lowest address first.
        const ptrdiff_t base = di > 0 ? i : i - 3;
        const __m128i d = NextGroupDepth<Mode>(dv, dstep, di, needDepth, g);
        __m128i pass = g.ones;
        if (test)
            pass = GroupPasses<Func>(d, Load4(t.depth + base), g);
        if (writeColour) {
            __m128i r = channel(r0, at.acc[0], sR);
            __m128i gr = channel(g0, at.acc[1], sG);
            __m128i b = channel(b0, at.acc[2], sB);
            if constexpr (Blend) {
                const __m128i old = Load4(t.color + base);
                const __m128i stored = _mm_unpacklo_epi16(di < 0 ? Reverse4x16(old) : old, _mm_setzero_si128());
                GroupBlend(r, gr, b, channel(a0, at.acc[3], sA), stored);
            }
            __m128i p = GroupColour(r, gr, b, g);
            if (di < 0)
                p = Reverse4x16(p);
            StoreWhere(t.color + base, pass, p);
        }
        if (writeDepth)
            StoreWhere(t.depth + base, pass, d);
        i += 4 * di;
        for (int c = 0; c < 4; ++c)
            at.acc[c] += 4 * st[c];
    }
    at.i = i;
    at.dv = dv;
    return k;
}
#endif

#if GRAFIVO_SPAN_SIMD
using SpanConstants = SpanGroupState;
#else
struct SpanConstants {};
inline SpanConstants MakeGroupState(const PixelTarget&) { return {}; }
#endif

template <int Func, int Mode, bool Blend>
void DrawSpan(const PixelTarget& target, [[maybe_unused]] const SpanConstants& groups, const Span& s)
{
    const PixelWriter<Func, Mode, Blend> write(target);
    ptrdiff_t i = static_cast<ptrdiff_t>(s.index);
    const ptrdiff_t di = s.dir;
    int accR = s.slope[0] * s.off0, accG = s.slope[1] * s.off0;
    int accB = s.slope[2] * s.off0, accA = s.slope[3] * s.off0;
    const int stR = s.slope[0] * s.dir, stG = s.slope[1] * s.dir;
    const int stB = s.slope[2] * s.dir, stA = s.slope[3] * s.dir;
    const int r0 = s.cs[0], g0 = s.cs[1], b0 = s.cs[2], a0 = s.cs[3];
    const float dstep = s.dstep;
    float dv = s.d0;
    int k = 0;
#if GRAFIVO_SPAN_SIMD
    if (s.m >= 4) {
        SpanCursor at{i, dv, {accR, accG, accB, accA}};
        const int steps[4] = {stR, stG, stB, stA};
        k = DrawSpanGroups<Func, Mode, Blend>(target, groups, s, at, steps);
        i = at.i;
        dv = at.dv;
        accR = at.acc[0];
        accG = at.acc[1];
        accB = at.acc[2];
        accA = at.acc[3];
    }
#endif
    for (; k < s.m; ++k, i += di, dv += dstep, accR += stR, accG += stG, accB += stB, accA += stA)
        write(i, r0 + (accR >> 8), g0 + (accG >> 8), b0 + (accB >> 8), a0 + (accA >> 8), dv);
}

// Spans whose every pixel gets the same colour: one colour without slopes,
// opaque or not blended (an opaque colour blended over anything is itself,
// rounded as BlendOver rounds). Only depth is left to work out per pixel.

// Pixels k .. m - 1 of such a span of m pixels from buffer index `index`,
// stepping by dir, one at a time, dv on pixel k.
template <int Func, int Mode>
void SolidPixels(const PixelTarget& t, ptrdiff_t index, ptrdiff_t dir, int m, int k, float dv, float dstep,
                 uint16_t pixel)
{
    const bool test = t.depthTest, writeDepth = t.depthWrite, writeColour = t.colorWrite;
    for (ptrdiff_t i = index + k * dir; k < m; ++k, i += dir, dv += dstep) {
        uint16_t d = 0;
        if (test || writeDepth) {
            d = DepthOf<Mode>(t, dv);
            if (test && !DepthPasses<Func>(d, t.depth[i]))
                continue;
        }
        if (writeColour)
            t.color[i] = pixel;
        if (writeDepth)
            t.depth[i] = d;
    }
}

#if GRAFIVO_SPAN_SIMD
// Spans are drawn eight pixels at a time, the last block with the lanes past
// the span masked off. A block must lie in the span's row: the pixels beside
// the row may be outside the buffers or in another thread's band, so a block
// that would reach past either end of the row (rowFirst .. rowEnd - 1) is
// left to SolidPixels.

// Blocks of a span with the depth test, depth writes and colour writes on,
// as the 3D view draws its surfaces. Returns the first pixel not drawn,
// with dv on it.
template <int Func, int Mode, int Dir>
inline int TestedSolidBlocks(uint16_t* colour, uint16_t* depth, ptrdiff_t i, ptrdiff_t rowEdge, int m, float& dv,
                             float dstep, __m128i pixel, const SpanGroupState& g)
{
    int k = 0;
    for (; k < m; k += 8, i += 8 * Dir) {
        // rowEdge: the row's end to the right, its first pixel to the left.
        const ptrdiff_t base = Dir > 0 ? i : i - 7;
        if (Dir > 0 ? base + 8 > rowEdge : base < rowEdge)
            break;
        const __m128i d = m - k > 4 ? NextBlockDepthBiased<Mode, Dir>(dv, dstep, g)
                                    : NextBlockDepthBiased<Mode, Dir, true>(dv, dstep, g);
        const __m128i stored = Load8(depth + base);
        const __m128i pass = PassingLanes<Func>(d, _mm_xor_si128(stored, g.bias16), BlockLanes<Dir>(m - k), g);
        Store8(colour + base, Select(pass, pixel, Load8(colour + base)));
        Store8(depth + base, Select(pass, _mm_xor_si128(d, g.bias16), stored));
    }
    return k;
}

// Blocks of a span under any mix of depth test and writes.
template <int Func, int Mode>
int SolidBlocks(const PixelTarget& t, const SpanGroupState& g, ptrdiff_t index, ptrdiff_t di, int m, float dstep,
                ptrdiff_t rowFirst, float& dv, uint16_t pixel)
{
    const bool test = t.depthTest, writeDepth = t.depthWrite, writeColour = t.colorWrite;
    const __m128i colour = _mm_set1_epi16(static_cast<short>(pixel));
    const ptrdiff_t rowEnd = rowFirst + t.width;
    ptrdiff_t i = index;
    int k = 0;
    for (; k < m; k += 8, i += 8 * di) {
        const ptrdiff_t base = di > 0 ? i : i - 7;
        if (base < rowFirst || base + 8 > rowEnd)
            break;
        const __m128i d = NextBlockDepth<Mode>(dv, dstep, di, test || writeDepth, g);
        __m128i pass = BlockLanes(m - k, di);
        if (test)
            pass = _mm_and_si128(pass, GroupPasses<Func>(d, Load8(t.depth + base), g));
        if (writeColour)
            StoreWhere8(t.color + base, pass, colour);
        if (writeDepth)
            StoreWhere8(t.depth + base, pass, d);
    }
    return k;
}
#endif

template <int Func, int Mode, bool Blend>
void DrawLineRun(const PixelTarget& target, const LineRun& l)
{
    const PixelWriter<Func, Mode, Blend> write(target);
    const ptrdiff_t width = target.width;
    const ptrdiff_t majorStride = l.xMajor ? 1 : width;
    const ptrdiff_t minorStride = l.xMajor ? width : 1;
    const ptrdiff_t start = static_cast<ptrdiff_t>(l.y) * width + l.x;
    const int r0 = l.c0[0], g0 = l.c0[1], b0 = l.c0[2], a0 = l.c0[3];
    const int sr = l.step[0], sg = l.step[1], sb = l.step[2], sa = l.step[3];
    const float dstep = l.dstep;
    float dv = l.d0;
    // Only the pixels in the band are visited past their depth values, which
    // get there by the same additions as when the line is drawn whole.
    int kFirst = 0, kEnd = l.n, minor = 0;
    if (!l.xMajor) {
        // One row per pixel: the band's pixels are known.
        kFirst = std::clamp(l.yLo - l.y, 0, l.n);
        const int last = l.yHi - l.y; // yHi may be INT_MAX: no + 1 before the test
        kEnd = last >= l.n ? l.n : std::max(last + 1, kFirst);
        for (int k = 0; k < kFirst; ++k)
            dv += dstep;
        minor = kFirst * l.minorStep;
    } else {
        // The row moves one way, by at most one per pixel: step over the
        // pixels before the band; the first one after it ends the line.
        const int lo = l.yLo - l.y, hi = l.yHi - l.y;
        const bool down = l.minorStep >= 0;
        while (kFirst < l.n && (down ? (minor >> 8) < lo : (minor >> 8) > hi)) {
            dv += dstep;
            minor += l.minorStep;
            ++kFirst;
        }
    }
    // Rows as offsets from the first pixel's: an unsigned compare tests both ends.
    const unsigned rowFirst = static_cast<unsigned>(l.yLo - l.y), rowSpan = static_cast<unsigned>(l.yHi - l.yLo);
    int accR = kFirst * sr, accG = kFirst * sg, accB = kFirst * sb, accA = kFirst * sa;
    for (int k = kFirst; k < kEnd;
         ++k, dv += dstep, minor += l.minorStep, accR += sr, accG += sg, accB += sb, accA += sa) {
        const int row = l.xMajor ? minor >> 8 : k;
        if (static_cast<unsigned>(row) - rowFirst > rowSpan)
            break;
        const ptrdiff_t i = start + k * majorStride + static_cast<ptrdiff_t>(minor >> 8) * minorStride;
        write(i, r0 + (accR >> 8), g0 + (accG >> 8), b0 + (accB >> 8), a0 + (accA >> 8), dv);
    }
}

// Rows yFirst .. yLast of a triangle between its long edge A-C and the short
// edge E0-E1.
struct RowRun {
    const RasterVertex& A;
    const RasterVertex& C;
    const RasterVertex& E0;
    const RasterVertex& E1;
    int yFirst, yLast;
};

// Where the rows of a run start and end: the edges' columns and depth
// values at each row, stepped as exact integer quotients.
struct RunEdges {
    explicit RunEdges(const RowRun& run)
        : xA(run.A.sx),
          xE0(run.E0.sx),
          dxL(run.C.sx - run.A.sx),
          dxS(run.E1.sx - run.E0.sx),
          dA(run.A.dv),
          dLdiff(run.C.dv - run.A.dv),
          dE0(run.E0.dv),
          dSdiff(run.E1.dv - run.E0.dv),
          qS((run.yFirst - run.E0.sy) * 256, 256, run.E1.sy - run.E0.sy),
          qL((run.yFirst - run.A.sy) * 256, 256, run.C.sy - run.A.sy)
    {}
    int TS() const { return qS.q; } // (y - E0.sy) * 256 / dyS
    int TL() const { return qL.q; } // (y - A.sy) * 256 / dyL
    int XS() const { return xE0 + ((qS.q * dxS) >> 8); }
    int XL() const { return xA + ((qL.q * dxL) >> 8); }
    float DS() const { return dE0 + static_cast<float>(qS.q) * dSdiff * (1.0f / 256.0f); }
    float DL() const { return dA + static_cast<float>(qL.q) * dLdiff * (1.0f / 256.0f); }
    void Next()
    {
        qS.Next();
        qL.Next();
    }

    int xA, xE0, dxL, dxS;
    float dA, dLdiff, dE0, dSdiff;
    StepQuotient qS, qL;
};

// The span of one row from column xS to xL (not drawn), its colours left to
// whoever draws it.
struct RowSpan {
    RowSpan(const RunEdges& e, int xS, int xL, ptrdiff_t rowFirst)
    {
        const int width = xL - xS;
        m = std::abs(width);
        const float dS = e.DS(), dL = e.DL();
        d0 = dS;
        dstep = (dL - dS) / static_cast<float>(m);
        dir = width > 0 ? 1 : -1;
        index = rowFirst + (width > 0 ? xS : xS - 1);
    }
    ptrdiff_t index; // buffer index of the first pixel
    ptrdiff_t dir;   // +1 or -1
    int m;
    float d0, dstep;
};

// draw(edges, span, first buffer index of the row) for every row of the run
// whose span is not empty.
template <class Draw>
inline void ForEachSpan(const RowRun& run, ptrdiff_t width, Draw&& draw)
{
    RunEdges e(run);
    ptrdiff_t rowFirst = static_cast<ptrdiff_t>(run.yFirst) * width;
    for (int y = run.yFirst, yLast = run.yLast; y <= yLast; ++y, e.Next(), rowFirst += width) {
        const int xS = e.XS(), xL = e.XL();
        if (xS != xL)
            draw(e, RowSpan(e, xS, xL, rowFirst), rowFirst);
    }
}

template <int Func, int Mode>
void FillSolidRows(const PixelTarget& t, const RowRun& run, uint16_t pixel)
{
    const ptrdiff_t width = t.width;
#if GRAFIVO_SPAN_SIMD
    const SpanGroupState g = MakeGroupState(t);
    if (t.depthTest && t.depthWrite && t.colorWrite) {
        uint16_t* const colour = t.color;
        uint16_t* const depth = t.depth;
        const __m128i pixels = _mm_set1_epi16(static_cast<short>(pixel));
        ForEachSpan(run, width, [&](const RunEdges&, const RowSpan& s, ptrdiff_t rowFirst) {
            float dv = s.d0;
            const int k = s.dir > 0 ? TestedSolidBlocks<Func, Mode, 1>(colour, depth, s.index, rowFirst + width, s.m,
                                                                       dv, s.dstep, pixels, g)
                                    : TestedSolidBlocks<Func, Mode, -1>(colour, depth, s.index, rowFirst, s.m, dv,
                                                                        s.dstep, pixels, g);
            if (k < s.m)
                SolidPixels<Func, Mode>(t, s.index, s.dir, s.m, k, dv, s.dstep, pixel);
        });
        return;
    }
#endif
    ForEachSpan(run, width, [&](const RunEdges&, const RowSpan& s, [[maybe_unused]] ptrdiff_t rowFirst) {
        float dv = s.d0;
        int k = 0;
#if GRAFIVO_SPAN_SIMD
        k = SolidBlocks<Func, Mode>(t, g, s.index, s.dir, s.m, s.dstep, rowFirst, dv, pixel);
#endif
        SolidPixels<Func, Mode>(t, s.index, s.dir, s.m, k, dv, s.dstep, pixel);
    });
}

inline uint32_t ColourWord(const RasterVertex& v)
{
    return static_cast<uint32_t>(v.r) | static_cast<uint32_t>(v.g) << 8 | static_cast<uint32_t>(v.b) << 16 |
           static_cast<uint32_t>(v.a) << 24;
}

template <int Func, int Mode, bool Blend>
void FillRows(const PixelTarget& t, const RowRun& run)
{
    const RasterVertex& A = run.A;
    const RasterVertex& C = run.C;
    const RasterVertex& E0 = run.E0;
    const RasterVertex& E1 = run.E1;
    // The vertices of a lit quad share one normal and so one colour; then
    // every row has the same colour and no slope, whatever the edges do.
    const uint32_t colourA = ColourWord(A);
    const bool oneColour = ColourWord(C) == colourA && ColourWord(E0) == colourA && ColourWord(E1) == colourA;
    if (oneColour && (!Blend || A.a == 255)) {
        FillSolidRows<Func, Mode>(t, run, Blend ? BlendOver(0, A.r, A.g, A.b, 255) : px::Pack565(A.r, A.g, A.b));
        return;
    }
    int c0[4], cd[4], cA[4], cdL[4];
    for (int c = 0; c < 4; ++c) {
        c0[c] = Channel(E0, c);
        cd[c] = Channel(E1, c) - c0[c];
        cA[c] = Channel(A, c);
        cdL[c] = Channel(C, c) - cA[c];
    }
    const SpanConstants groups = MakeGroupState(t);
    ForEachSpan(run, t.width, [&](const RunEdges& e, const RowSpan& row, ptrdiff_t) {
        Span s;
        s.index = static_cast<size_t>(row.index);
        s.dir = static_cast<int>(row.dir);
        s.m = row.m;
        s.d0 = row.d0;
        s.dstep = row.dstep;
        s.off0 = row.dir > 0 ? 0 : -1;
        const int tS = e.TS(), tL = e.TL();
        const int width = e.XL() - e.XS();
        for (int c = 0; c < 4; ++c) {
            if (oneColour) {
                s.cs[c] = c0[c];
                s.slope[c] = 0;
            } else {
                const int cS = c0[c] + ((tS * cd[c]) >> 8);
                const int cL = cA[c] + ((tL * cdL[c]) >> 8);
                s.cs[c] = cS;
                s.slope[c] = cL == cS ? 0 : DivideTruncating((cL - cS) * 256, width);
            }
        }
        DrawSpan<Func, Mode, Blend>(t, groups, s);
    });
}

using RowsFn = void (*)(const PixelTarget&, const RowRun&);
using LineFn = void (*)(const PixelTarget&, const LineRun&);

struct Loops {
    RowsFn rows;
    LineFn line;
};

// Index: compare function (0..7) * 4 + depth mode * 2 + blend.
template <size_t... I>
constexpr std::array<Loops, sizeof...(I)> MakeLoops(std::index_sequence<I...>)
{
    return {{Loops{&FillRows<static_cast<int>(I / 4), static_cast<int>((I / 2) % 2), (I % 2) != 0>,
                   &DrawLineRun<static_cast<int>(I / 4), static_cast<int>((I / 2) % 2), (I % 2) != 0>}...}};
}

constexpr std::array<Loops, 32> kLoops = MakeLoops(std::make_index_sequence<32>{});

const Loops& LoopsFor(const PixelTarget& t)
{
    const int func = t.depthTest && t.func >= 0 && t.func <= 7 ? t.func : CMP_ALWAYS;
    const int mode = t.mode == DEPTH_LINEAR ? 1 : 0;
    return kLoops[static_cast<size_t>(func * 4 + mode * 2 + (t.blend ? 1 : 0))];
}

inline void CopyColour(RasterVertex& to, const RasterVertex& from)
{
    to.r = from.r;
    to.g = from.g;
    to.b = from.b;
    to.a = from.a;
}

} // namespace

void FillRect(uint16_t* buffer, int width, int x0, int y0, int x1, int y1, uint16_t value)
{
    const size_t w = static_cast<size_t>(width), n = static_cast<size_t>(x1 - x0 + 1);
    uint16_t* first = buffer + static_cast<size_t>(y0) * w + static_cast<size_t>(x0);
    const size_t rows = static_cast<size_t>(y1 - y0 + 1);
    // A value of two equal bytes (white, the farthest depth, black) is set
    // byte by byte by the C library's fill, faster than any loop of ours;
    // whole rows are one stretch of memory.
    if ((value & 0xFFu) == (value >> 8)) {
        const int byte = value & 0xFF;
        if (n == w)
            std::memset(first, byte, rows * w * sizeof *first);
        else
            for (size_t r = 0; r < rows; ++r)
                std::memset(first + r * w, byte, n * sizeof *first);
        return;
    }
    for (size_t r = 0; r < rows; ++r)
        std::fill_n(first + r * w, n, value);
}

PixelTarget PixelTargetOf(const CRenderContext& ctx)
{
    PixelTarget t;
    t.colorWrite = ctx.ColorWriteActive && ctx.Target.Pixels != nullptr;
    t.depthTest = ctx.DepthTestActive && ctx.DepthBuffer != nullptr;
    t.depthWrite = ctx.DepthWriteActive && ctx.DepthBuffer != nullptr;
    t.color = t.colorWrite ? ctx.Target.Pixels : nullptr;
    t.depth = ctx.DepthBuffer.get();
    t.width = ctx.Width;
    t.blend = ctx.BlendEnabled;
    t.func = ctx.DepthFunc;
    t.mode = ctx.DepthMode;
    t.zNear = ctx.Near;
    t.invRange = ctx.InvFarMinusNear;
    t.invRangeFar = ctx.InvFarMinusNear * ctx.Far;
    return t;
}

RasterState RasterStateOf(const CRenderContext& ctx, const PixelTarget& target)
{
    RasterState s;
    s.target = target;
    s.shadeMode = ctx.ShadeMode;
    s.viewY1 = ctx.ViewY1;
    s.lineWidth = std::clamp(ctx.LineWidth, 1, MAX_LINE_WIDTH);
    s.viewX0 = ctx.ViewX0;
    s.viewX1 = ctx.ViewX1;
    s.viewY0 = ctx.ViewY0;
    return s;
}

void RasterizeLine(CRenderContext& ctx, const RasterState& s, const PipelineVertex& from, const PipelineVertex& to)
{
    const RasterVertex p = RasterVertexOf(from), q = RasterVertexOf(to);
    if (ctx.Deferring()) {
        if (ctx.Queue->AddLine(p, q))
            return;
        ctx.Finish(); // no room to queue it: what came before goes first
    }
    WideLineRows(s, p, q, 0, INT_MAX);
}

void WideLineRows(const RasterState& s, const RasterVertex& from, const RasterVertex& to, int y0, int y1)
{
    if (s.lineWidth <= 1) {
        LineRows(s, from, to, y0, y1);
        return;
    }
    const bool xMajor = std::abs(to.sx - from.sx) > std::abs(to.sy - from.sy);
    const auto inside = [&s](const RasterVertex& v) {
        return v.sx >= s.viewX0 && v.sx <= s.viewX1 && v.sy >= s.viewY0 && v.sy <= s.viewY1;
    };
    for (int k = 0; k < s.lineWidth; ++k) {
        const int offset = k - (s.lineWidth - 1) / 2;
        RasterVertex p = from, q = to;
        int16_t& pMinor = xMajor ? p.sy : p.sx;
        int16_t& qMinor = xMajor ? q.sy : q.sx;
        pMinor = static_cast<int16_t>(pMinor + offset);
        qMinor = static_cast<int16_t>(qMinor + offset);
        if (offset == 0 || (inside(p) && inside(q)))
            LineRows(s, p, q, y0, y1);
    }
}

void RasterizeTriangle(CRenderContext& ctx, const RasterState& s, const PipelineVertex& t0, const PipelineVertex& t1,
                       const PipelineVertex& t2)
{
    const RasterVertex a = RasterVertexOf(t0), b = RasterVertexOf(t1), c = RasterVertexOf(t2);
    if (ctx.Deferring()) {
        if (ctx.Queue->AddTriangle(a, b, c))
            return;
        ctx.Finish();
    }
    TriangleRows(s, a, b, c, 0, INT_MAX);
}

void LineRows(const RasterState& s, const RasterVertex& from, const RasterVertex& to, int y0, int y1)
{
    const PixelTarget& t = s.target;
    RasterVertex p = from, q = to;
    if (s.shadeMode == SHADE_FLAT)
        CopyColour(q, p);
    const int dx = q.sx - p.sx, dy = q.sy - p.sy;
    LineRun l{};
    int minorP, minorQ;
    if (std::abs(dx) > std::abs(dy)) {
        if (p.sx > q.sx)
            std::swap(p, q);
        l.xMajor = true;
        l.n = std::abs(dx);
        minorP = p.sy;
        minorQ = q.sy;
    } else {
        if (p.sy > q.sy)
            std::swap(p, q);
        l.xMajor = false;
        l.n = std::abs(dy);
        if (l.n == 0)
            l.n = 1;
        minorP = p.sx;
        minorQ = q.sx;
    }
    l.x = p.sx;
    l.y = p.sy;
    l.yLo = y0;
    l.yHi = y1;
    l.minorStep = minorQ == minorP ? 0 : DivideTruncating((minorQ - minorP) * 256, l.n);
    for (int c = 0; c < 4; ++c) {
        l.c0[c] = Channel(p, c);
        const int diff = Channel(q, c) - Channel(p, c);
        l.step[c] = diff == 0 ? 0 : DivideTruncating(diff * 256, l.n);
    }
    l.d0 = p.dv;
    l.dstep = (q.dv - p.dv) / static_cast<float>(l.n);
    LoopsFor(t).line(t, l);
}

void TriangleRows(const RasterState& s, const RasterVertex& t0, const RasterVertex& t1, const RasterVertex& t2, int y0,
                  int y1)
{
    const PixelTarget& t = s.target;
    // Sorted by reference: swapping the records themselves makes the
    // compiler move them in pieces that later loads wait for.
    const RasterVertex* v0 = &t0;
    const RasterVertex* v1 = &t1;
    const RasterVertex* v2 = &t2;
    RasterVertex flat1, flat2;
    if (s.shadeMode == SHADE_FLAT) {
        flat1 = t1;
        flat2 = t2;
        CopyColour(flat1, t0);
        CopyColour(flat2, t0);
        v1 = &flat1;
        v2 = &flat2;
    }
    if (v0->sy == v1->sy && v1->sy == v2->sy) {
        const RasterVertex* lo = v0;
        const RasterVertex* hi = v0;
        for (const RasterVertex* v : {v1, v2}) {
            if (v->sx < lo->sx)
                lo = v;
            if (v->sx > hi->sx)
                hi = v;
        }
        LineRows(s, *lo, *hi, y0, y1);
        return;
    }
    if (v1->sy < v0->sy)
        std::swap(v0, v1);
    if (v2->sy < v1->sy)
        std::swap(v1, v2);
    if (v1->sy < v0->sy)
        std::swap(v0, v1);
    const RasterVertex& A = *v0;
    const RasterVertex& B = *v1;
    const RasterVertex& C = *v2;
    const Loops& loops = LoopsFor(t);

    // The rows of each half, cut to the band: the edge steps are exact
    // integer quotients, so a half started further down reaches the same
    // columns and colours.
    bool upper = false;
    if (B.sy > A.sy) {
        upper = true;
        int yEnd = B.sy;
        if (B.sy == C.sy && B.sy != s.viewY1)
            yEnd = B.sy - 1;
        const int first = std::max<int>(A.sy, y0), last = std::min(yEnd, y1);
        if (first <= last)
            loops.rows(t, RowRun{A, C, A, B, first, last});
    }
    const int first = std::max(upper ? B.sy + 1 : static_cast<int>(B.sy), y0), last = std::min<int>(C.sy, y1);
    if (first <= last)
        loops.rows(t, RowRun{A, C, B, C, first, last});
}

} // namespace stage

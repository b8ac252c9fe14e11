#pragma once
// Four pixels of a triangle span at once, with SSE2, giving bit for bit what
// the pixel stage gives one pixel at a time: the depth values still come from
// one float addition after the other, but the reciprocal, the depth scaling,
// the depth test, blending, the colour packing and the writes are done four
// wide.
#include <cstddef>
#include <cstdint>

#include "engine3d/PixelStage.h"

// GRAFIVO_NO_SPAN_SIMD leaves it out, as on a processor without SSE2.
#if defined(__SSE2__) && !defined(GRAFIVO_NO_SPAN_SIMD)
#include <emmintrin.h>
#define GRAFIVO_SPAN_SIMD 1

namespace stage {

struct SpanGroupState {
    __m128 zNear, invRange, invRangeFar, one, max16;
    __m128i bias32, bias16, ones;
};

inline SpanGroupState MakeGroupState(const PixelTarget& t)
{
    SpanGroupState g;
    g.zNear = _mm_set1_ps(t.zNear);
    g.invRange = _mm_set1_ps(t.invRange);
    g.invRangeFar = _mm_set1_ps(t.invRangeFar);
    g.one = _mm_set1_ps(1.0f);
    g.max16 = _mm_set1_ps(65535.0f);
    g.bias32 = _mm_set1_epi32(32768);
    g.bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
    g.ones = _mm_set1_epi32(-1);
    return g;
}

// Four 32-bit values 0..65535 to four unsigned 16-bit values in the low half.
inline __m128i PackU16(__m128i v, const SpanGroupState& g)
{
    const __m128i s = _mm_packs_epi32(_mm_sub_epi32(v, g.bias32), _mm_sub_epi32(v, g.bias32));
    return _mm_xor_si128(s, g.bias16);
}

// The depths of four depth values, as DepthOf gives them, in 32-bit lanes.
template <int Mode>
inline __m128i GroupDepth32(__m128 dv, const SpanGroupState& g)
{
    __m128 q;
    if constexpr (Mode == DEPTH_LINEAR)
        q = _mm_mul_ps(_mm_sub_ps(_mm_div_ps(g.one, dv), g.zNear), g.invRange);
    else
        q = _mm_mul_ps(_mm_sub_ps(g.one, _mm_mul_ps(g.zNear, dv)), g.invRangeFar);
    // Held to 0 .. 65535 as DepthOf holds it: the maximum gives its second
    // operand for NaN, so NaN becomes 0 too.
    const __m128 d = _mm_min_ps(_mm_max_ps(_mm_mul_ps(q, g.max16), _mm_setzero_ps()), g.max16);
    return _mm_cvttps_epi32(d);
}

// The 16-bit depths of four depth values, in the low half.
template <int Mode>
inline __m128i GroupDepth(__m128 dv, const SpanGroupState& g)
{
    return PackU16(GroupDepth32<Mode>(dv, g), g);
}

// Lanes where the depth test passes, as 16-bit masks, for depths given with
// their top bit flipped (d - 32768 as signed 16-bit values): the signed
// compares then order them as unsigned.
template <int Func>
inline __m128i PassesBiased(__m128i d, __m128i s, const SpanGroupState& g)
{
    if constexpr (Func == CMP_NEVER)
        return _mm_setzero_si128();
    else if constexpr (Func == CMP_EQUAL)
        return _mm_cmpeq_epi16(d, s);
    else if constexpr (Func == CMP_NOT_EQUAL)
        return _mm_xor_si128(_mm_cmpeq_epi16(d, s), g.ones);
    else if constexpr (Func == CMP_LESS)
        return _mm_cmplt_epi16(d, s);
    else if constexpr (Func == CMP_LESS_EQUAL)
        return _mm_xor_si128(_mm_cmpgt_epi16(d, s), g.ones);
    else if constexpr (Func == CMP_GREATER)
        return _mm_cmpgt_epi16(d, s);
    else if constexpr (Func == CMP_GREATER_EQUAL)
        return _mm_xor_si128(_mm_cmplt_epi16(d, s), g.ones);
    else
        return g.ones;
}

// The lanes of `lanes` where the test passes, depths as for PassesBiased;
// a test that is the negation of a compare clears lanes in one step.
template <int Func>
inline __m128i PassingLanes(__m128i d, __m128i s, __m128i lanes, const SpanGroupState& g)
{
    if constexpr (Func == CMP_NOT_EQUAL)
        return _mm_andnot_si128(_mm_cmpeq_epi16(d, s), lanes);
    else if constexpr (Func == CMP_LESS_EQUAL)
        return _mm_andnot_si128(_mm_cmpgt_epi16(d, s), lanes);
    else if constexpr (Func == CMP_GREATER_EQUAL)
        return _mm_andnot_si128(_mm_cmplt_epi16(d, s), lanes);
    else if constexpr (Func == CMP_ALWAYS || Func > CMP_GREATER_EQUAL)
        return lanes;
    else
        return _mm_and_si128(PassesBiased<Func>(d, s, g), lanes);
}

// Lanes where the depth test passes, as 16-bit masks in the low half.
template <int Func>
inline __m128i GroupPasses(__m128i d, __m128i s, const SpanGroupState& g)
{
    return PassesBiased<Func>(_mm_xor_si128(d, g.bias16), _mm_xor_si128(s, g.bias16), g);
}

// 5-6-5 pixels of four colours given as 8.8 accumulators over a base.
inline __m128i GroupColour(__m128i r, __m128i gr, __m128i b, const SpanGroupState& g)
{
    const __m128i pr = _mm_slli_epi32(_mm_and_si128(r, _mm_set1_epi32(0xF8)), 8);
    const __m128i pg = _mm_slli_epi32(_mm_and_si128(gr, _mm_set1_epi32(0xFC)), 3);
    const __m128i pb = _mm_and_si128(_mm_srli_epi32(b, 3), _mm_set1_epi32(0x1F));
    return PackU16(_mm_or_si128(_mm_or_si128(pr, pg), pb), g);
}

// x * y for 32-bit lanes whose values fit in 16 signed bits, exact: SSE2
// multiplies 16-bit halves pairwise, so the upper halves are cleared first.
inline __m128i MulSmall(__m128i x, __m128i y)
{
    const __m128i low = _mm_set1_epi32(0xFFFF);
    return _mm_madd_epi16(_mm_and_si128(x, low), _mm_and_si128(y, low));
}

// BlendOver of four colours over four stored pixels (32-bit lanes, in the
// same lane order), before packing: each channel is
// ((c * a) >> 8) + ((stored * (255 - a)) >> 8), held to 255 from above.
// The colours and alphas stay within a few units of 0..255, far inside the
// 16-bit range MulSmall needs.
inline void GroupBlend(__m128i& r, __m128i& gr, __m128i& b, __m128i a, __m128i stored)
{
    const __m128i ia = _mm_sub_epi32(_mm_set1_epi32(255), a);
    const __m128i sr = _mm_and_si128(_mm_srli_epi32(stored, 8), _mm_set1_epi32(0xF8));
    const __m128i sg = _mm_and_si128(_mm_srli_epi32(stored, 3), _mm_set1_epi32(0xFC));
    const __m128i sb = _mm_and_si128(_mm_slli_epi32(stored, 3), _mm_set1_epi32(0xFF));
    const __m128i top = _mm_set1_epi32(255);
    auto channel = [&](__m128i c, __m128i s) {
        const __m128i v = _mm_add_epi32(_mm_srai_epi32(MulSmall(c, a), 8), _mm_srai_epi32(MulSmall(s, ia), 8));
        const __m128i over = _mm_cmpgt_epi32(v, top);
        return _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, v));
    };
    r = channel(r, sr);
    gr = channel(gr, sg);
    b = channel(b, sb);
}

inline __m128i Load4(const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

inline void Store4(uint16_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Lane order of four pixels stepping left: the block in memory holds them
// backwards.
inline __m128i Reverse4x16(__m128i v) { return _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3)); }

// dv stepped past n pixels whose depth is not needed, by the same additions
// as when it is; zero depths for them.
template <int N>
inline __m128i StepPast(float& dv, float dstep)
{
    for (int j = 0; j < N; ++j)
        dv += dstep;
    return _mm_setzero_si128();
}

// The 16-bit depths of the next four pixels of a span, in memory order (dir
// -1 steps left), with dv stepped past them by the same additions as one
// pixel at a time; zeros when the depth is not needed.
template <int Mode>
inline __m128i NextGroupDepth(float& dv, float dstep, ptrdiff_t dir, bool needDepth, const SpanGroupState& g)
{
    if (!needDepth)
        return StepPast<4>(dv, dstep);
    // Gathered in registers: stores then a wide load would stall on forwarding.
    const float v0 = dv, v1 = v0 + dstep, v2 = v1 + dstep, v3 = v2 + dstep;
    dv = v3 + dstep;
    const __m128i d = GroupDepth<Mode>(_mm_setr_ps(v0, v1, v2, v3), g);
    return dir < 0 ? Reverse4x16(d) : d;
}

// Eight pixels at once: a whole register of 16-bit lanes.
inline __m128i Load8(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline void Store8(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i Reverse8x16(__m128i v)
{
    const __m128i halves =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(halves, _MM_SHUFFLE(1, 0, 3, 2));
}

// Eight depth values from dv on, one addition after the other, leaving dv
// on the value after them.
inline void NextEight(float& dv, float dstep, __m128& lo, __m128& hi)
{
    const float v0 = dv, v1 = v0 + dstep, v2 = v1 + dstep, v3 = v2 + dstep;
    const float v4 = v3 + dstep, v5 = v4 + dstep, v6 = v5 + dstep, v7 = v6 + dstep;
    dv = v7 + dstep;
    lo = _mm_setr_ps(v0, v1, v2, v3);
    hi = _mm_setr_ps(v4, v5, v6, v7);
}

// The 16-bit depths of the next eight pixels of a span, top bit flipped
// (see PassesBiased), in memory order for a span running the way of Dir.
// With Four only the first four are worked out, for a block that ends
// the span within them: the other lanes repeat them and are to be masked.
template <int Mode, int Dir, bool Four = false>
inline __m128i NextBlockDepthBiased(float& dv, float dstep, const SpanGroupState& g)
{
    __m128i d;
    if constexpr (Four) {
        const float v0 = dv, v1 = v0 + dstep, v2 = v1 + dstep, v3 = v2 + dstep;
        dv = v3 + dstep;
        const __m128i lo = _mm_sub_epi32(GroupDepth32<Mode>(_mm_setr_ps(v0, v1, v2, v3), g), g.bias32);
        d = _mm_packs_epi32(lo, lo);
    } else {
        __m128 lo, hi;
        NextEight(dv, dstep, lo, hi);
        d = _mm_packs_epi32(_mm_sub_epi32(GroupDepth32<Mode>(lo, g), g.bias32),
                            _mm_sub_epi32(GroupDepth32<Mode>(hi, g), g.bias32));
    }
    if constexpr (Dir < 0)
        return Reverse8x16(d);
    else
        return d;
}

// The same as plain 16-bit depths; zeros, with dv stepped all the same, when
// the depth is not needed.
template <int Mode>
inline __m128i NextBlockDepth(float& dv, float dstep, ptrdiff_t dir, bool needDepth, const SpanGroupState& g)
{
    if (!needDepth)
        return StepPast<8>(dv, dstep);
    const __m128i d =
        dir > 0 ? NextBlockDepthBiased<Mode, 1>(dv, dstep, g) : NextBlockDepthBiased<Mode, -1>(dv, dstep, g);
    return _mm_xor_si128(d, g.bias16);
}

// The lanes of the first n pixels of a block (all eight for n >= 8), in
// memory order for a span running the way of Dir: a window of eight onto
// a row of set lanes beside a row of clear ones.
template <int Dir>
inline __m128i BlockLanes(int n)
{
    alignas(16) static constexpr uint16_t kFirst[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    alignas(16) static constexpr uint16_t kLast[16] = {0,      0,      0,      0,      0,      0,      0,      0,
                                                       0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const int c = n < 8 ? n : 8;
    return Dir > 0 ? Load8(kFirst + 8 - c) : Load8(kLast + c);
}

inline __m128i BlockLanes(int n, ptrdiff_t dir) { return dir > 0 ? BlockLanes<1>(n) : BlockLanes<-1>(n); }

// v where pass is set, old elsewhere.
inline __m128i Select(__m128i pass, __m128i v, __m128i old)
{
    return _mm_or_si128(_mm_and_si128(pass, v), _mm_andnot_si128(pass, old));
}

inline void StoreWhere8(uint16_t* p, __m128i pass, __m128i v) { Store8(p, Select(pass, v, Load8(p))); }

// Four values stored where pass is set; the others keep what is there.
inline void StoreWhere(uint16_t* p, __m128i pass, __m128i v) { Store4(p, Select(pass, v, Load4(p))); }

} // namespace stage

#endif

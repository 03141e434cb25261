// The vel format-string parser: one file, laid out in the order the data
// flows -- the records; the byte tables; the scanning kernels, where every use
// of the instruction set lives; reports and printable copies; the
// vocabulary's name tables; the library's instantiation of the grammar
// (vel_format_grammar.hpp, where the language is written once): its scan
// policy, its sinks and the renderers of its reports, and the entries of
// each stage -- descriptors, conversion specs, spec lists, the field
// splitter -- with the fast paths that are its run-time choices, each proven
// against the general path by the fuzz harness it names; and the parse entry
// that ties them up.

#include "vel_format.h"

#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// After <ctype.h>: a C++ standard header that comes before it turns off its
// inline classification functions (isspace), and the vocabulary brings some.
#include "vel_format_grammar.hpp"
#include "vel_format_vocabulary.hpp"

/* ---- Parse frame: records ---- */

// The grammar's default format text, exported.
extern "C" const char vel_default_format[] = {vel::grammar::default_format[0],
                                              vel::grammar::default_format[1], '\0'};
static_assert(vel::grammar::default_format[2] == '\0');

namespace {

/* ---- Byte classes: stop tables ---- */

// One flag per byte value, and the table set for the zero byte and the
// bytes of a set: the grammar's.
using ByteTable = vel::grammar::byte_table;
using vel::grammar::stop_bytes;

/* ---- Scanning kernels ---- */

// Everything that depends on the instruction set lives in this section,
// behind a few plain functions that the parser calls:
//   find_first<Set...>(lo, p, end)  the first byte of a set in [p, end), or end
//   stop_mask16<Set...>(p)          which of the 16 bytes from p are in a set
//   count_size_bytes(p, end)        the '{' and newlines, and the '%', in [p, end)
// and find_first_near and find_first_stopped, built on find_first.
//
// x86-64 builds take SSE2, and for the size count of long strings AVX2 when
// the processor has it (chosen at run time, or always when the build's
// baseline has it); aarch64 builds take NEON.  The scalar kernels, a 64-bit
// word at a time, are compiled by every build and serve short tails; a build
// configured with VEL_FORMAT_SIMD=scalar (VEL_FORMAT_SIMD_SCALAR) uses them
// alone and compiles no vector code.
//
// Loads: every load lies inside [lo, end), bytes the caller owns and has
// already handed over, so no load can touch the next page and sanitizer
// builds see no stray read: runs of 16 bytes are compared at once with
// unaligned loads, and a tail shorter than 16 bytes is read as the last 16
// bytes before `end` when at least that many lie above `lo`, one word or byte
// at a time otherwise.  Only find_first_stopped also reads the byte at `end`
// itself, which its callers make one of its stop bytes.  The zero byte needs
// no test of its own: it is `end`.

} // namespace

#if defined(VEL_FORMAT_SIMD_SCALAR)
#define VEL_SIMD_VECTORS 0
#elif defined(__SSE2__)
#define VEL_SIMD_VECTORS 1
#define VEL_SIMD_SSE2 1
#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
#define VEL_SIMD_AVX2_COUNT 1
#include <immintrin.h>
#endif
#elif defined(__aarch64__) && defined(__ARM_NEON)
#define VEL_SIMD_VECTORS 1
#define VEL_SIMD_NEON 1
#include <arm_neon.h>
#else
#define VEL_SIMD_VECTORS 0
#endif

namespace {

template <char... Set> inline bool in_set(char c) {
    return ((c == Set) || ...);
}

struct EstimateCounts {
    size_t braces_and_newlines = 0;
    size_t percents = 0;
};

// What the 32-byte count counts, and the size count gives the parse entry:
// '{', newlines and '%' together (marks), and '%' alone.
struct MarkCounts {
    size_t marks;
    size_t percents;
};

// -- Scalar kernels: a 64-bit word at a time --

constexpr uint64_t kByteOnes = 0x0101010101010101u;
constexpr uint64_t kByteLow7 = 0x7f7f7f7f7f7f7f7fu;

inline uint64_t load8(const char *p) {
    uint64_t word;
    memcpy(&word, p, sizeof word);
    return word;
}

// The high bit of each byte of `word` that is zero, and no other bit: no
// carry crosses a byte, so no byte is marked by its neighbour.
inline uint64_t zero_bytes(uint64_t word) {
    return ~(((word & kByteLow7) + kByteLow7) | word | kByteLow7);
}

// The high bit of each byte of `word` that belongs to `Set`.
template <char... Set> inline uint64_t set_bytes8(uint64_t word) {
    return (zero_bytes(word ^ (kByteOnes * static_cast<unsigned char>(Set))) | ...);
}

// How many bytes set_bytes8 marked.
inline size_t count_marked_bytes(uint64_t marks) {
    return static_cast<size_t>(((marks >> 7) * kByteOnes) >> 56);
}

template <char... Set> const char *find_first_scalar(const char *p, const char *end) {
    // The first marked byte is the lowest one only in little-endian order.
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        for (; end - p >= 8; p += 8) {
            if (const uint64_t hits = set_bytes8<Set...>(load8(p)); hits != 0)
                return p + __builtin_ctzll(hits) / 8;
        }
    }
    while (p < end && !in_set<Set...>(*p))
        p++;
    return p;
}

// The marks set_bytes8 made of a word, less those of its first `bytes` bytes
// in memory (at most 7).
inline uint64_t drop_first_bytes(uint64_t marks, long bytes) {
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
        return marks >> (8 * bytes);
    else
        return marks << (8 * bytes);
}

EstimateCounts count_size_bytes_scalar(const char *p, const char *end) {
    EstimateCounts n;
    if (end - p >= 8) {
        // Whole words, then the last 8 bytes less those counted already.
        const char *const last = end - 8;
        for (; p < last; p += 8) {
            const uint64_t word = load8(p);
            n.braces_and_newlines += count_marked_bytes(set_bytes8<'{', '\n'>(word));
            n.percents += count_marked_bytes(set_bytes8<'%'>(word));
        }
        const uint64_t word = load8(last);
        const long counted = p - last;
        n.braces_and_newlines +=
            count_marked_bytes(drop_first_bytes(set_bytes8<'{', '\n'>(word), counted));
        n.percents += count_marked_bytes(drop_first_bytes(set_bytes8<'%'>(word), counted));
        return n;
    }
    for (; p < end; p++) {
        n.braces_and_newlines += (*p == '{') | (*p == '\n');
        n.percents += *p == '%';
    }
    return n;
}

// -- 16-byte vectors: SSE2 or NEON --

#if defined(VEL_SIMD_SSE2)

using Vec16 = __m128i;

inline Vec16 load16(const char *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline void store16(char *p, Vec16 v) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

// 0xff in each lane whose byte belongs to `Set`, else 0.
template <char... Set> inline Vec16 set_lanes(Vec16 v) {
    Vec16 hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, _mm_set1_epi8(Set)))), ...);
    return hits;
}

inline Vec16 either(Vec16 a, Vec16 b) {
    return _mm_or_si128(a, b);
}

inline bool any_lane(Vec16 lanes) {
    return _mm_movemask_epi8(lanes) != 0;
}

// One bit per lane, the first lane lowest.
constexpr int kMaskBitsPerByte = 1;
inline uint64_t lane_mask(Vec16 lanes) {
    return static_cast<unsigned>(_mm_movemask_epi8(lanes));
}

#elif defined(VEL_SIMD_NEON)

using Vec16 = uint8x16_t;

inline Vec16 load16(const char *p) {
    return vld1q_u8(reinterpret_cast<const uint8_t *>(p));
}

inline void store16(char *p, Vec16 v) {
    vst1q_u8(reinterpret_cast<uint8_t *>(p), v);
}

template <char... Set> inline Vec16 set_lanes(Vec16 v) {
    Vec16 hits = vdupq_n_u8(0);
    ((hits = vorrq_u8(hits, vceqq_u8(v, vdupq_n_u8(static_cast<uint8_t>(Set))))), ...);
    return hits;
}

inline Vec16 either(Vec16 a, Vec16 b) {
    return vorrq_u8(a, b);
}

inline bool any_lane(Vec16 lanes) {
    return vmaxvq_u8(lanes) != 0;
}

// Four bits per lane, the first lane lowest: NEON has no byte mask move, and
// narrowing each 16-bit pair by 4 bits keeps one nibble of each lane.
constexpr int kMaskBitsPerByte = 4;
inline uint64_t lane_mask(Vec16 lanes) {
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4)), 0);
}

#else

constexpr int kMaskBitsPerByte = 1;

#endif

// Whether the parser may keep 16-byte stop masks (stop_mask16) of a block
// and read later stops from them; the scalar build scans instead.
constexpr bool kBlockMasks = VEL_SIMD_VECTORS != 0;

// A mask of stop_mask16 without the marks of its first `k` bytes, for any
// mask (the empty one stays empty) and 0 <= k < 16 only: k = 16 would shift
// by 64 bits where each byte has four marks (NEON), which is undefined, and
// aarch64 takes the count modulo 64 and keeps the whole mask.  A caller whose
// bytes may all lie before the one it starts at tests that first.
[[maybe_unused]] inline uint64_t marks_after(uint64_t mask, long k) {
    return mask >> (k * kMaskBitsPerByte);
}

// The byte index of the first mark of a mask, which must not be empty: the
// count of trailing zeros of 0 is undefined.  Callers test the mask first.
[[maybe_unused]] inline long first_marked(uint64_t mask) {
    return __builtin_ctzll(mask) / kMaskBitsPerByte;
}

// A mask of stop_mask16 without the marks of its first marked byte; the empty
// mask stays empty.  That byte's lowest mark is the mask's lowest set bit,
// and its marks are kMaskBitsPerByte bits from there.
[[maybe_unused]] inline uint64_t after_first_marked(uint64_t mask) {
    if constexpr (kMaskBitsPerByte == 1)
        return mask & (mask - 1);
    else
        return mask & ~((mask & (~mask + 1)) * ((uint64_t{1} << kMaskBitsPerByte) - 1));
}

// The marks of the bytes of `Set` among the 16 bytes from `p`, all of which
// must be readable.
template <char... Set> inline uint64_t stop_mask16(const char *p) {
#if VEL_SIMD_VECTORS
    return lane_mask(set_lanes<Set...>(load16(p)));
#else
    uint64_t mask = 0;
    for (int i = 0; i < 16; i++)
        mask |= uint64_t{in_set<Set...>(p[i])} << i;
    return mask;
#endif
}

// The first position in [p, end) that holds a byte of `Set`, or `end`.
template <char... Set>
__attribute__((always_inline)) inline const char *find_first(const char *lo, const char *p,
                                                             const char *end) {
#if VEL_SIMD_VECTORS
    for (; end - p >= 16; p += 16) {
        if (const uint64_t hits = lane_mask(set_lanes<Set...>(load16(p))); hits != 0)
            return p + first_marked(hits);
        // A long run: look at 64 bytes per step, the OR of four blocks'
        // lanes telling whether any of them holds a hit.
        while (end - p >= 16 + 64) {
            const Vec16 any = either(
                either(set_lanes<Set...>(load16(p + 16)), set_lanes<Set...>(load16(p + 32))),
                either(set_lanes<Set...>(load16(p + 48)), set_lanes<Set...>(load16(p + 64))));
            if (any_lane(any))
                break; // the 16-byte steps find the exact position
            p += 64;
        }
    }
    if (p < end && end - lo >= 16) {
        // 1 to 15 bytes of the last 16 already looked at (p < end).
        const long seen = 16 - (end - p);
        const uint64_t hits = marks_after(stop_mask16<Set...>(end - 16), seen);
        return hits != 0 ? p + first_marked(hits) : end;
    }
    while (p < end && !in_set<Set...>(*p))
        p++;
    return p;
#else
    (void)lo;
    return find_first_scalar<Set...>(p, end);
#endif
}

// As find_first, for runs that are most often a few bytes long, like the
// literal text between two conversions: the first `kNear` bytes are looked at
// one at a time, which costs less than setting up a 16-byte comparison.
template <int kNear, char... Set>
__attribute__((always_inline)) inline const char *find_first_near(const char *lo, const char *p,
                                                                  const char *end) {
#pragma GCC unroll 4
    for (int i = 0; i < kNear; i++, p++)
        if (p == end || in_set<Set...>(*p))
            return p;
    return find_first<Set...>(lo, p, end);
}

// As find_first, for runs that are most often short, like the literal text
// between two fields, where the byte at `end` is one that `kStops` stops at
// (the string's zero byte, or the byte that closes a text).  The first
// `kNear` bytes are looked up one at a time in `kStops`, which needs no end
// test and keeps the loads at or before `end`; a longer run goes on to the
// 16-byte scan for `Set`.  `kStops` holds `Set` and may hold more: then the
// result can be an earlier byte of `kStops` that is not in `Set`, which the
// caller passes over.
template <int kNear, const ByteTable &kStops, char... Set>
__attribute__((always_inline)) inline const char *find_first_stopped(const char *lo, const char *p,
                                                                     const char *end) {
#pragma GCC unroll 16
    for (int i = 0; i < kNear; i++, p++)
        if (kStops.on[static_cast<unsigned char>(*p)])
            return p;
    return find_first<Set...>(lo, p, end);
}

// -- Record copies --

// Copies a record of 32 bytes or more whole from `from`, a constant template
// most often: the vector loads of a template stay in registers over a loop.
template <class Rec> inline void copy_record(Rec *to, const Rec &from) {
#if VEL_SIMD_VECTORS
    static_assert(sizeof(Rec) >= 32 && sizeof(Rec) < 64);
    const auto *src = reinterpret_cast<const char *>(&from);
    auto *dst = reinterpret_cast<char *>(to);
    store16(dst, load16(src));
    store16(dst + 16, load16(src + 16));
    if constexpr (sizeof(Rec) >= 48)
        store16(dst + 32, load16(src + 32));
    constexpr size_t kWhole = sizeof(Rec) / 16 * 16;
    if constexpr (sizeof(Rec) > kWhole)
        memcpy(dst + kWhole, src + kWhole, sizeof(Rec) - kWhole);
#else
    memcpy(to, &from, sizeof(Rec));
#endif
}

// -- The size count --

#if VEL_SIMD_VECTORS

// The lanes to keep of a string's last block, loaded over bytes partly
// counted already: a block of `width` bytes (16 or 32) whose last `k` bytes
// are new keeps the lanes loaded from kTailMask + 32 - width + k.  A kept
// lane holds 1, so that a compare's -1 masked by it counts one.
alignas(32) constexpr uint8_t kTailMask[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

inline const char *tail_mask(long offset) {
    return reinterpret_cast<const char *>(kTailMask) + offset;
}

#endif

#if defined(VEL_SIMD_SSE2)

// Adds the byte counts of one 16-byte block to the accumulators: a compare
// yields -1 per matching byte, so subtracting it counts up in each lane.
inline void count_block(__m128i v, __m128i &breaks, __m128i &percents) {
    breaks = _mm_sub_epi8(breaks, set_lanes<'{', '\n'>(v));
    percents = _mm_sub_epi8(percents, set_lanes<'%'>(v));
}

// The sums of the byte lanes of `breaks` and of `percents`, with one sum of
// absolute differences for each half of both.  Each sum fits in 32 bits.
inline EstimateCounts lane_sums(__m128i breaks, __m128i percents) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(_mm_unpacklo_epi64(breaks, percents), zero),
                                       _mm_sad_epu8(_mm_unpackhi_epi64(breaks, percents), zero));
    return {size_t{static_cast<uint32_t>(_mm_cvtsi128_si32(sums))},
            size_t{static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)))}};
}

// The size count of a string of 16 bytes or more, 16 bytes at a time.  Byte
// lanes count to at most 255: while more is left than 254 blocks and the
// last 16 bytes, a long string goes in rounds of 252 blocks, four at a time,
// and the rest goes in one more round, as nearly every string goes whole.
EstimateCounts count_size_bytes_sse2(const char *p, const char *end) {
    EstimateCounts n;
    constexpr long kRoundBlocks = 252;
    static_assert(kRoundBlocks % 4 == 0);
    while (end - p > 255 * 16) {
        __m128i breaks = _mm_setzero_si128();
        __m128i percents = _mm_setzero_si128();
        for (const char *const stop = p + kRoundBlocks * 16; p < stop; p += 64) {
            count_block(load16(p), breaks, percents);
            count_block(load16(p + 16), breaks, percents);
            count_block(load16(p + 32), breaks, percents);
            count_block(load16(p + 48), breaks, percents);
        }
        const EstimateCounts round = lane_sums(breaks, percents);
        n.braces_and_newlines += round.braces_and_newlines;
        n.percents += round.percents;
    }
    // The last 16 bytes, inside the string, are counted first, less the
    // bytes that the blocks before them hold.
    const size_t left_less_one = static_cast<size_t>(end - p) - 1;
    const __m128i keep = load16(tail_mask(17 + static_cast<long>(left_less_one % 16)));
    const __m128i last = load16(end - 16);
    __m128i breaks = _mm_and_si128(set_lanes<'{', '\n'>(last), keep);
    __m128i percents = _mm_and_si128(set_lanes<'%'>(last), keep);
    for (const char *const stop = p + left_less_one / 16 * 16; p < stop; p += 16)
        count_block(load16(p), breaks, percents);
    const EstimateCounts round = lane_sums(breaks, percents);
    n.braces_and_newlines += round.braces_and_newlines;
    n.percents += round.percents;
    return n;
}

#endif

#if defined(VEL_SIMD_NEON)

// The size count of a string of 16 bytes or more, 16 bytes at a time: each
// round takes at most 255 blocks, as many as a byte lane counts, before the
// last 16 bytes, which are counted last, less the bytes counted already.
EstimateCounts count_size_bytes_neon(const char *p, const char *end) {
    EstimateCounts n;
    while (end - p > 16) {
        const long left = (end - p - 1) / 16;
        const long blocks = left < 255 ? left : 255;
        uint8x16_t breaks = vdupq_n_u8(0);
        uint8x16_t percents = vdupq_n_u8(0);
        for (const char *const stop = p + blocks * 16; p < stop; p += 16) {
            const Vec16 v = load16(p);
            breaks = vsubq_u8(breaks, set_lanes<'{', '\n'>(v));
            percents = vsubq_u8(percents, set_lanes<'%'>(v));
        }
        n.braces_and_newlines += vaddlvq_u8(breaks);
        n.percents += vaddlvq_u8(percents);
    }
    const Vec16 keep = load16(tail_mask(16 + (end - p)));
    const Vec16 v = load16(end - 16);
    n.braces_and_newlines += vaddlvq_u8(vandq_u8(set_lanes<'{', '\n'>(v), keep));
    n.percents += vaddlvq_u8(vandq_u8(set_lanes<'%'>(v), keep));
    return n;
}

#endif

#if defined(VEL_SIMD_AVX2_COUNT)

__attribute__((target("avx2"))) inline __m256i load32(const char *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// The byte that each low half-byte stands for among '{', newline and '%'
// (0x7b, 0x0a, 0x25: three different low halves), in each 16-byte half, and
// for the other low halves a byte of another low half, which no byte that
// looks it up equals: 0xff, and '%' for the low half 0, so that the table's
// first byte, broadcast, gives the lanes of '%' to compare with.  A byte
// equals its entry, looked up by its low half, exactly when it is one of
// the three; a byte from 0x80 up looks up 0 and equals nothing.
alignas(32) constexpr uint8_t kSizeByteOfLowHalf[32] = {
    0x25, 0xff, 0xff, 0xff, 0xff, 0x25, 0xff, 0xff, 0xff, 0xff, 0x0a, 0x7b, 0xff, 0xff, 0xff, 0xff,
    0x25, 0xff, 0xff, 0xff, 0xff, 0x25, 0xff, 0xff, 0xff, 0xff, 0x0a, 0x7b, 0xff, 0xff, 0xff, 0xff};

// Which bytes of `v` are '{', newlines or '%' (`marks`) and which are '%':
// -1 in a lane that is, 0 in one that is not.
__attribute__((target("avx2"))) inline void classify32(__m256i v, __m256i &marks,
                                                       __m256i &percents) {
    const __m256i table = load32(reinterpret_cast<const char *>(kSizeByteOfLowHalf));
    marks = _mm256_cmpeq_epi8(v, _mm256_shuffle_epi8(table, v));
    percents = _mm256_cmpeq_epi8(v, _mm256_broadcastb_epi8(_mm256_castsi256_si128(table)));
}

// As count_block, on 32 bytes, for marks and percents.
__attribute__((target("avx2"))) inline void count_block32(__m256i v, __m256i &marks,
                                                          __m256i &percents) {
    __m256i block_marks;
    __m256i block_percents;
    classify32(v, block_marks, block_percents);
    marks = _mm256_sub_epi8(marks, block_marks);
    percents = _mm256_sub_epi8(percents, block_percents);
}

// The high bit of each of the 32 byte lanes, lane 0 in bit 0.
__attribute__((target("avx2"))) inline uint32_t lane_bits32(__m256i lanes) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
}

// The bits set in `bits`, counted by the POPCNT instruction, which the
// processors that run the AVX2 count have (has_avx2 asks for both).
__attribute__((target("avx2,popcnt"))) inline size_t count_bits(uint32_t bits) {
    return static_cast<size_t>(__builtin_popcount(bits));
}

// As lane_sums, on 32 lanes each.
__attribute__((target("avx2"))) inline MarkCounts lane_sums32(__m256i marks, __m256i percents) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sums =
        _mm256_add_epi64(_mm256_sad_epu8(_mm256_unpacklo_epi64(marks, percents), zero),
                         _mm256_sad_epu8(_mm256_unpackhi_epi64(marks, percents), zero));
    const __m128i both =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return {static_cast<size_t>(_mm_cvtsi128_si64(both)),
            static_cast<size_t>(_mm_extract_epi64(both, 1))};
}

// The last part of the 32-byte count, at least 16 bytes, at most four
// blocks and the last 32 bytes, counted a block at a time by the bits of
// their lane masks.  The last 32 bytes, inside the string, are counted first,
// less the bytes that the blocks before them hold: the low lanes of their
// masks.  Below 32 bytes, the last 16 go in the low half and the first 16 in
// the high half, so that the same lanes are dropped.
__attribute__((target("avx2,popcnt"), always_inline)) inline MarkCounts
count_last_part32(const char *p, const char *end) {
    const size_t left_less_one = static_cast<size_t>(end - p) - 1;
    const __m256i last =
        left_less_one >= 31
            ? load32(end - 32)
            : _mm256_inserti128_si256(_mm256_castsi128_si256(load16(end - 16)), load16(p), 1);
    const unsigned counted = static_cast<unsigned>(~left_less_one % 32);
    __m256i marks;
    __m256i percents;
    classify32(last, marks, percents);
    MarkCounts n{count_bits(lane_bits32(marks) >> counted),
                 count_bits(lane_bits32(percents) >> counted)};
    for (const char *const stop = p + left_less_one / 32 * 32; p < stop; p += 32) {
        classify32(load32(p), marks, percents);
        n.marks += count_bits(lane_bits32(marks));
        n.percents += count_bits(lane_bits32(percents));
    }
    return n;
}

// The 32-byte count of a string longer than its last part: while more is
// left than four blocks and the last 32 bytes, a round takes as many blocks
// as it can four at a time and still leave 32 bytes, at most 252 (a byte
// lane counts to 255), and adds up its lanes.
__attribute__((target("avx2,popcnt"), noinline)) MarkCounts count_long_avx2(const char *p,
                                                                            const char *end) {
    MarkCounts n{0, 0};
    constexpr size_t kRoundBlocks = 252;
    static_assert(kRoundBlocks % 4 == 0);
    while (end - p > 5 * 32) {
        const size_t whole = (static_cast<size_t>(end - p) - 32) / 128 * 4;
        const size_t blocks = whole < kRoundBlocks ? whole : kRoundBlocks;
        __m256i marks = _mm256_setzero_si256();
        __m256i percents = _mm256_setzero_si256();
        for (const char *const stop = p + blocks * 32; p < stop; p += 128) {
            count_block32(load32(p), marks, percents);
            count_block32(load32(p + 32), marks, percents);
            count_block32(load32(p + 64), marks, percents);
            count_block32(load32(p + 96), marks, percents);
        }
        const MarkCounts round = lane_sums32(marks, percents);
        n.marks += round.marks;
        n.percents += round.percents;
    }
    const MarkCounts rest = count_last_part32(p, end);
    n.marks += rest.marks;
    n.percents += rest.percents;
    return n;
}

// The size count with 32-byte loads, for strings of at least 16 bytes on
// processors with AVX2.  Most strings are one last part.  It takes the
// length, which the parse entry has at hand from strlen.
__attribute__((target("avx2,popcnt"))) MarkCounts count_size_bytes_avx2(const char *p,
                                                                        size_t length) {
    const char *const end = p + length;
    if (length > 5 * 32)
        return count_long_avx2(p, end);
    return count_last_part32(p, end);
}

// Strings shorter than this are counted a word at a time.
constexpr long kCountAvx2Min = 16;

// Whether the processor runs count_size_bytes_avx2, which also counts bits
// with the POPCNT instruction: asked once, as the library loads, so that a
// count tests one byte.
#if defined(__AVX2__) && defined(__POPCNT__)
constexpr bool kRunsAvx2Count = true; // the build's baseline
#else
const bool kRunsAvx2Count =
    (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"));
#endif

inline bool has_avx2() {
    return kRunsAvx2Count;
}

#endif

// The size count without AVX2: the string's kernel for this build.  Kept
// out of line: the parse entry has registers enough to keep only its call.
__attribute__((noinline)) EstimateCounts count_size_bytes_baseline(const char *p, const char *end) {
#if defined(VEL_SIMD_SSE2)
    if (end - p >= 16)
        return count_size_bytes_sse2(p, end);
#elif defined(VEL_SIMD_NEON)
    if (end - p >= 16)
        return count_size_bytes_neon(p, end);
#endif
    return count_size_bytes_scalar(p, end);
}

// Counts '{', newlines and '%' together, and '%' alone, in [p, end).  The
// choice of kernel is made where the count is called, so that the AVX2
// count, out of line by its instruction set, is called straight from there;
// its sums are the ones returned, so that it subtracts nothing.
inline MarkCounts count_size_bytes(const char *p, const char *end) {
#if defined(VEL_SIMD_AVX2_COUNT)
    if (end - p >= kCountAvx2Min && has_avx2())
        return count_size_bytes_avx2(p, static_cast<size_t>(end - p));
#endif
    const EstimateCounts n = count_size_bytes_baseline(p, end);
    return {n.braces_and_newlines + n.percents, n.percents};
}

/* ---- Parse frame: reports ---- */

// The format attribute lets clang check the callers' formats instead of
// refusing the non-literal one here.
__attribute__((format(printf, 3, 0))) void report(vel_report_fn fn, void *opaque,
                                                  const char *message_format, va_list args) {
    char message[VEL_MSG_MAX];
    vsnprintf(message, sizeof message, message_format, args);
    fn(opaque, "%s", message);
}

__attribute__((format(printf, 2, 3))) void vel_parse_error(vel_parse_handle *handle,
                                                           const char *message_format, ...) {
    if (handle == nullptr || handle->error_fn == nullptr)
        return;
    va_list args;
    va_start(args, message_format);
    report(handle->error_fn, handle->error_opaque, message_format, args);
    va_end(args);
}

// Reports a problem of the table, with the arguments its message form
// takes, to the handle's warn_fn or error_fn as its severity says.  The form
// comes from the table, so the compiler cannot hold the arguments to it:
// the tests render every kind through the library and compare.
void report_problem(vel_parse_handle *handle, vel::problem_kind kind, ...) {
    if (handle == nullptr)
        return;
    const bool warning = vel::severity_of(kind) == vel::problem_severity::warning;
    const vel_report_fn fn = warning ? handle->warn_fn : handle->error_fn;
    if (fn == nullptr)
        return;
    va_list args;
    va_start(args, kind);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    report(fn, warning ? handle->warn_opaque : handle->error_opaque, vel::message_form(kind), args);
#pragma GCC diagnostic pop
    va_end(args);
}

/* ---- Parse frame: printable copies ---- */

constexpr int kRingBuffers = 8;
constexpr int kBufferSize = 128;
// Output stops growing at this many bytes; a two-byte escape begun just below
// it may reach one byte further, and the zero still fits the buffer.
constexpr int kPrintableLimit = 126;

thread_local char bufset[kRingBuffers][kBufferSize];
thread_local int bufnum;

} // namespace

extern "C" const char *vel_printable2(const char *text, int32_t len, int braces) {
    if (text == nullptr)
        return "";
    bufnum = (bufnum + 1) % kRingBuffers;
    char *out = bufset[bufnum];
    int n = 0;
    if (braces)
        out[n++] = '{';
    for (int32_t i = 0; i < len && text[i] != '\0'; i++) {
        if (n >= kPrintableLimit) {
            out[n] = '\0';
            return out;
        }
        switch (text[i]) {
        case '\n':
            out[n++] = '\\';
            out[n++] = 'n';
            break;
        case '\r':
            out[n++] = '\\';
            out[n++] = 'r';
            break;
        case '"':
            out[n++] = '\\';
            out[n++] = '"';
            break;
        default:
            out[n++] = text[i];
            break;
        }
    }
    if (braces && n < kPrintableLimit)
        out[n++] = '}';
    out[n] = '\0';
    return out;
}

extern "C" const char *vel_printable(const char *text) {
    if (text == nullptr)
        return "";
    size_t len = strlen(text);
    // Only the first bytes can ever show; the clamp keeps a huge string's
    // length from turning negative.
    return vel_printable2(text, len > INT32_MAX ? INT32_MAX : static_cast<int32_t>(len), 0);
}

/* ---- Field descriptors: role and modifier vocabulary ---- */

// The two name tables are built from the vocabulary's roles and modifiers.

namespace {

// Whether a long name of the vocabulary can stand in a name table: lower-case
// letters, digits and hyphens, followed by its zero byte (as a literal's is),
// so that the table hands it out as a C string.
constexpr bool is_long_name(std::string_view name) {
    if (name.empty() || name.data()[name.size()] != '\0')
        return false;
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return true;
}

// Whether a byte that a descriptor gives a meaning of its own (a role or a
// letter) keeps clear of the bytes of its structure.
constexpr bool is_free_descriptor_byte(char c) {
    return !vel::detail::ends_long_word(c) && c != '\\' && !(c >= '0' && c <= '9');
}

// What the tables built from the vocabulary rely on: each long name is well
// formed and names one thing, across roles and modifiers; each modifier is
// a bit of its own; and each role character, letter and conversion character
// keeps the class it is given, none taken over by another.
constexpr bool vocabulary_is_well_formed() {
    std::string_view names[64] = {};
    size_t n = 0;
    for (const vel::role_info &r : vel::role_table) {
        if (!r.name.empty())
            names[n++] = r.name;
    }
    for (const vel::modifier_info &m : vel::modifier_table) {
        names[n++] = m.name;
        if (!m.alias.empty())
            names[n++] = m.alias;
    }
    for (size_t i = 0; i < n; i++) {
        if (!is_long_name(names[i]))
            return false;
        for (size_t j = 0; j < i; j++) {
            if (names[j] == names[i])
                return false;
        }
    }
    uint64_t bits = 0;
    for (const vel::modifier_info &m : vel::modifier_table) {
        const uint64_t bit = static_cast<uint64_t>(m.bit);
        if (bit == 0 || (bit & (bit - 1)) != 0 || (bits & bit) != 0)
            return false;
        bits |= bit;
        const auto letter = static_cast<unsigned char>(m.letter);
        if (letter != 0 &&
            (!is_free_descriptor_byte(m.letter) ||
             vel::grammar::descriptor_class.kind[letter] != vel::detail::descriptor_byte::letter ||
             vel::grammar::descriptor_class.bit[letter] != bit))
            return false;
    }
    for (const vel::role_info &r : vel::role_table) {
        if (!is_free_descriptor_byte(r.role) ||
            vel::grammar::descriptor_class.kind[static_cast<unsigned char>(r.role)] !=
                vel::detail::descriptor_byte::role)
            return false;
    }
    for (const char c : vel::conversion_characters) {
        if (vel::grammar::spec_class.kind[static_cast<unsigned char>(c)] !=
            vel::detail::spec_byte::conversion)
            return false;
    }
    return true;
}

static_assert(vocabulary_is_well_formed());

// The roles of the vocabulary that have a long name ('G' has none).
constexpr size_t named_role_count() {
    size_t n = 0;
    for (const vel::role_info &r : vel::role_table)
        n += r.name.empty() ? 0u : 1u;
    return n;
}

// Row `i` of the exported role table: the roles that have a long name, in
// the vocabulary's order, then the terminator.
constexpr vel_name_entry role_name_row(size_t i) {
    for (const vel::role_info &r : vel::role_table) {
        if (r.name.empty())
            continue;
        if (i == 0)
            return {static_cast<unsigned char>(r.role), r.name.data()};
        i--;
    }
    return {0, nullptr};
}

} // namespace

// An exported array of the ABI, so its rows are written out one by one; a
// role added to the vocabulary must add one here, as the assertion says.
extern "C" constexpr vel_name_entry vel_role_names[] = {
    role_name_row(0),  role_name_row(1),  role_name_row(2),  role_name_row(3),  role_name_row(4),
    role_name_row(5),  role_name_row(6),  role_name_row(7),  role_name_row(8),  role_name_row(9),
    role_name_row(10), role_name_row(11), role_name_row(12), role_name_row(13),
};

static_assert(sizeof vel_role_names / sizeof vel_role_names[0] == named_role_count() + 1,
              "vel_role_names has one row for each named role of the vocabulary, then its "
              "terminator");

namespace {

// The long names of the vocabulary's modifiers, second names included.
constexpr size_t modifier_name_count() {
    size_t n = 0;
    for (const vel::modifier_info &m : vel::modifier_table)
        n += (m.name.empty() ? 0u : 1u) + (m.alias.empty() ? 0u : 1u);
    return n;
}

// Every long name of a modifier with its bit, then the terminator.  The names
// that begin with the same byte stand together, as the name index below
// needs: the first bytes in the order of their values, and the names of one
// first byte in the vocabulary's order, a second name after the first.
struct ModifierNames {
    vel_name_entry rows[modifier_name_count() + 1];
};

constexpr ModifierNames make_modifier_names() {
    ModifierNames t{};
    size_t n = 0;
    for (unsigned first = 1; first < 256; first++) {
        for (const vel::modifier_info &m : vel::modifier_table) {
            const std::string_view names[] = {m.name, m.alias};
            for (const std::string_view name : names) {
                if (!name.empty() && static_cast<unsigned char>(name[0]) == first)
                    t.rows[n++] = {static_cast<uint64_t>(m.bit), name.data()};
            }
        }
    }
    return t; // the row after the names stays the terminator
}

constexpr ModifierNames vel_modifier_names = make_modifier_names();

// Where the entries of a built-in name table that begin with a given byte
// start.  A name is a word only when the word begins with the name's first
// byte, so a search need look at those entries alone; each built-in table
// keeps them together, so the search ends at the first entry past them.
// The index also keeps the length of each entry's name, which settles most
// comparisons before a byte of the word is read.
struct NameIndex {
    uint8_t start[256];  // the terminator's index when no name begins with the byte
    uint8_t length[256]; // of each entry's name
};

constexpr size_t name_count(const vel_name_entry *table) {
    size_t n = 0;
    while (table[n].name != nullptr)
        n++;
    return n;
}

constexpr size_t name_length(const char *name) {
    size_t length = 0;
    while (name[length] != '\0')
        length++;
    return length;
}

constexpr NameIndex make_name_index(const vel_name_entry *table) {
    NameIndex index{};
    const size_t n = name_count(table);
    for (auto &start : index.start)
        start = static_cast<uint8_t>(n);
    for (size_t i = n; i-- > 0;) {
        index.start[static_cast<unsigned char>(table[i].name[0])] = static_cast<uint8_t>(i);
        index.length[i] = static_cast<uint8_t>(name_length(table[i].name));
    }
    return index;
}

// Whether every name is non-empty and shorter than 256 bytes and the names
// of each first byte stand together, as the index needs.
constexpr bool groups_first_bytes(const vel_name_entry *table) {
    const size_t n = name_count(table);
    for (size_t i = 0; i < n; i++) {
        const char first = table[i].name[0];
        if (first == '\0' || name_length(table[i].name) > 255)
            return false;
        if (i == 0 || first == table[i - 1].name[0])
            continue;
        // A new first byte: no entry before may have begun with it.
        for (size_t j = 0; j < i; j++) {
            if (table[j].name[0] == first)
                return false;
        }
    }
    return n < 256;
}

static_assert(groups_first_bytes(vel_role_names) && groups_first_bytes(vel_modifier_names.rows));

constexpr NameIndex role_name_index = make_name_index(vel_role_names);
constexpr NameIndex modifier_name_index = make_name_index(vel_modifier_names.rows);

// Whether `name` is at most `n` bytes long and strncmp(name, word, n) is 0,
// in one pass: the bytes agree up to the name's zero byte within `n`, or for
// all `n` bytes with the zero byte right after them.  The first byte decides
// most entries of a table.
inline bool names_word(const char *name, const char *word, size_t n) {
    for (size_t i = 0; i < n; i++) {
        if (name[i] != word[i])
            return false;
        if (name[i] == '\0')
            return true;
    }
    return name[n] == '\0';
}

// Takes the white space around the word of `n` bytes at `word` off.  False
// when nothing is left or what is left begins with a zero byte: no name is
// then that word.
inline bool trim_word(const char *&word, size_t &n) {
    while (n > 0 && isspace(static_cast<unsigned char>(*word))) {
        word++;
        n--;
    }
    while (n > 0 && isspace(static_cast<unsigned char>(word[n - 1])))
        n--;
    return n > 0 && *word != '\0';
}

// The value of the entry of `table` whose name is the trimmed word of `n`
// bytes at `word`, or 0.  With `index`, the table's own, only the entries
// that begin with the word's first byte are looked at, and each by its
// length first: names_word holds for a name of `length` bytes when that is
// at most `n`, the word's byte after them (if within `n`) is a zero byte, and
// the bytes agree, the first of them already compared.
inline uint64_t find_name(const vel_name_entry *table, const NameIndex *index, const char *word,
                          size_t n) {
    if (index == nullptr) {
        for (const vel_name_entry *e = table; e->name != nullptr; e++) {
            if (names_word(e->name, word, n))
                return e->value;
        }
        return 0;
    }
    for (size_t i = index->start[static_cast<unsigned char>(*word)];
         table[i].name != nullptr && table[i].name[0] == *word; i++) {
        const size_t length = index->length[i];
        if (length > n || (length < n && word[length] != '\0'))
            continue;
        const char *name = table[i].name;
        size_t k = 1;
        while (k < length && name[k] == word[k])
            k++;
        if (k == length)
            return table[i].value;
    }
    return 0;
}

// Looks a descriptor's long word up with the grammar's table of long names,
// which gives what vel_name_lookup gives in the role table and then in the
// modifier table, the white space of the current locale trimmed.  Kept out
// of line: long words are rare, and the field splitter's registers are not.
__attribute__((noinline)) vel::grammar::word_meaning look_up_descriptor_word(const char *word,
                                                                             size_t n);

} // namespace

extern "C" uint64_t vel_name_lookup(const vel_name_entry *table, const char *word, ssize_t len) {
    if (len == 0)
        return 0;
    size_t n = len < 0 ? strlen(word) : static_cast<size_t>(len);
    if (!trim_word(word, n))
        return 0;
    const NameIndex *index = table == vel_role_names            ? &role_name_index
                             : table == vel_modifier_names.rows ? &modifier_name_index
                                                                : nullptr;
    return find_name(table, index, word, n);
}

extern "C" const char *vel_lookup_role_name(uint32_t role) {
    if (role == 0)
        return nullptr;
    for (const vel_name_entry *e = vel_role_names; e->name != nullptr; e++) {
        if (e->value == role)
            return e->name;
    }
    return nullptr;
}

extern "C" int vel_role_wants_default_format(uint32_t role) {
    return vel::role_takes_default_format(role);
}

/* ---- The grammar's instantiation: scan policy, sinks and reports ---- */

namespace {

// The bytes of a field's parts that stop their scans ('}', '/' and the
// backslash) among the 16 from `from`, or those up to the string's end when
// fewer are left, one mark each as stop_mask16 gives them: the marks from the
// last stop returned on, that stop's own included.  `from` stays null until
// a part is scanned within such a comparison, and again once a scan has gone
// past it, in a string shorter than 16 bytes, and for a part that starts at
// the zero byte.  A field's content and format text most often fit in one
// comparison.
struct PartStops {
    const char *from = nullptr;
    uint64_t mask = 0;
};

// The library's scan policy for the grammar: the string's own bytes, which
// its zero byte ends; the character classes of the current locale; the name
// tables' lookup; the vector kernels; and the slots of the handle's spec
// array.
struct LibraryScan {
    static unsigned char at(const char *p, const char * /*end*/) {
        return static_cast<unsigned char>(*p);
    }
    static vel::grammar::word_meaning look_up_word(const char *word, size_t n) {
        return look_up_descriptor_word(word, n);
    }
    static bool is_digit(unsigned char c) {
        return isdigit(c) != 0;
    }
    static bool is_upper(unsigned char c) {
        return isupper(c) != 0;
    }
    static bool is_space(unsigned char c) {
        return isspace(c) != 0;
    }
    // The scan of a field's format text that is more than one conversion of
    // the common shape, out of line (scan_field_spec_list): the cursor is
    // the handle's, which the sink holds.
    template <class Sink>
    __attribute__((always_inline)) static int
    scan_field_specs(const Sink &sink, vel_spec_rec *& /*next*/, const char *text, const char *end,
                     const char *lo, vel_spec_rec *array_end, const char *resume);
    template <bool kFresh>
    __attribute__((always_inline)) static void open_record(vel_field_rec *rec) {
        // The four absent parts, which stand together, are written in one
        // store; with `kFresh` the whole record from a template, whose
        // vector loads stay in registers over the pass.
        if constexpr (kFresh) {
            copy_record(rec, vel::grammar::open_record);
        } else {
            rec->content = rec->format = rec->encoding = rec->end = VEL_OFF_NONE;
            rec->reserved[0] = rec->reserved[1] = rec->reserved[2] = 0;
        }
    }
    // A run of one byte, as the blank between two fields, is told by the
    // byte after it without a scan; `no_breaks` takes the text to the end
    // without another look at its bytes.
    __attribute__((always_inline)) static const char *text_end(const char *format, const char *p,
                                                               const char *end, bool no_breaks) {
        constexpr const ByteTable &text_stops = stop_bytes<'{', '\n'>;
        if (no_breaks)
            return end;
        return text_stops.on[static_cast<unsigned char>(p[1])]
                   ? p + 1
                   : find_first_stopped<3, text_stops, '{', '\n'>(format, p + 1, end);
    }
    using part_state = PartStops;
    template <class Sink>
    static const char *part_end(Sink &sink, const char *format, const char *p, const char *end,
                                PartStops &seen);
    template <char... Set>
    __attribute__((always_inline)) static const char *find_first(const char *lo, const char *p,
                                                                 const char *end) {
        return ::find_first<Set...>(lo, p, end);
    }

    // Where the scan of a literal run stops next.  The first four bytes are
    // looked at one at a time, so that a run of a byte or two before a
    // conversion costs little.  With `kEndStops` the stop byte at `end`
    // keeps the table lookups from passing it, and a zero byte, '}' or '/'
    // inside a caller's text also stops them.
    template <bool kEndStops>
    __attribute__((always_inline)) static const char *run_stop(const char *lo, const char *p,
                                                               const char *end) {
        if constexpr (kEndStops)
            return find_first_stopped<4, vel::grammar::spec_run_stops, '%', '\\'>(lo, p, end);
        else
            return find_first_near<4, '%', '\\'>(lo, p, end);
    }

    // Makes `slot` a fresh spec slot, copied whole from a constant record.
    __attribute__((always_inline)) static void write_fresh(vel_spec_rec *slot) {
        copy_record(slot, vel::grammar::fresh_spec);
    }

    // The room rule for the first record of a list.  Compared as addresses,
    // since `slot + 1` would point beyond the array when the cursor is at
    // its end.
    __attribute__((always_inline)) static bool has_slot_after(const vel_spec_rec *slot,
                                                              const vel_spec_rec *array_end) {
        return reinterpret_cast<uintptr_t>(slot) + sizeof(vel_spec_rec) <
               reinterpret_cast<uintptr_t>(array_end);
    }
};

vel::grammar::word_meaning look_up_descriptor_word(const char *word, size_t n) {
    return vel::grammar::look_up_word<LibraryScan>(word, n);
}

// The field's text between its braces, as the check messages show it.
inline const char *field_text(const char *format, const vel_field_rec *rec) {
    return vel_printable2(format + rec->start, rec->text_len, 1);
}

// Reports a problem with the text its message shows: the whole string, the
// field's text, the word at fault, the reused number, or the numbers of a
// limit; the int-group conversion is the field's.  Its parts come as scalars, so that
// a reader that reports keeps no problem in memory.
__attribute__((cold, noinline)) void report_fault(vel_parse_handle *handle, const char *format,
                                                  vel::problem_kind problem, const char *piece,
                                                  size_t length, const vel_field_rec *field,
                                                  uint32_t value) {
    using kind = vel::problem_kind;
    switch (problem) {
    case kind::descriptor_backslash_at_end:
    case kind::backslash_at_end:
    case kind::empty_encoding:
        report_problem(handle, problem);
        return;
    case kind::unknown_keyword:
        report_problem(handle, problem, static_cast<int>(length), piece);
        return;
    case kind::field_number_reused:
        report_problem(handle, problem, value, vel_printable(format));
        return;
    case kind::name_too_short:
        report_problem(handle, problem, VEL_MIN_NAME_LEN, field_text(format, field));
        return;
    case kind::int_group_invalid_type:
        report_problem(handle, problem, static_cast<int>(field->specs[0].conv),
                       field_text(format, field));
        return;
    case kind::name_starts_with_digit:
    case kind::name_contains_percent:
    case kind::name_has_underscore:
    case kind::name_not_lower_case:
    case kind::int_group_invalid_format:
    case kind::int_group_leading_zeroes:
    case kind::anchor_content_not_width:
    case kind::anchor_width_and_format:
    case kind::anchor_format_invalid:
        report_problem(handle, problem, field_text(format, field));
        return;
    case kind::too_long:
        report_problem(handle, problem, static_cast<size_t>(VEL_MAX_FORMAT_LEN), length);
        return;
    case kind::too_many_records:
    case kind::too_many_specs:
        report_problem(handle, problem, static_cast<unsigned>(VEL_MAX_RECORDS));
        return;
    default:
        report_problem(handle, problem, vel_printable(format));
        return;
    }
}

// The conversion's text from `before` to the end of its format text, in braces,
// as the reports about one conversion show it.
inline const char *spec_copy(const char *before, const char *end) {
    return vel_printable2(before, static_cast<int32_t>(end - before), 1);
}

// Reports a conversion's problem with the text its message shows: the
// format text from its start for the problems that end the conversion at
// once, else the conversion from the byte before its body.  Its parts come
// as scalars, so that a reader that reports keeps no problem in memory.
__attribute__((cold, noinline)) void report_conversion_fault(vel_parse_handle *handle,
                                                             vel::problem_kind kind,
                                                             const char *text, const char *before,
                                                             const char *end) {
    switch (kind) {
    case vel::problem_kind::too_many_dots:
    case vel::problem_kind::unsupported_format:
    case vel::problem_kind::missing_format_character:
        report_problem(handle, kind, text);
        return;
    default:
        report_problem(handle, kind, spec_copy(before, end));
        return;
    }
}

// The grammar's sinks in the library: each problem becomes a report through
// the handle, and the reading goes on as far as the problem lets it.  A
// spec list's sink takes its conversions' problems alone; a string's sink
// also knows the string, whose whole text or fields the messages show.
struct SpecListSink {
    vel_parse_handle *handle;

    // What the out-of-line scan of a long format text reports to.
    SpecListSink spec_list_sink() const {
        return *this;
    }

    __attribute__((always_inline)) bool
    conversion_problem(const vel::grammar::conversion_fault &fault) const {
        report_conversion_fault(handle, fault.kind, fault.text, fault.before, fault.end);
        return true;
    }
};

struct HandleSink : SpecListSink {
    const char *format;

    __attribute__((always_inline)) bool problem(const vel::grammar::fault &fault) const {
        report_fault(handle, format, fault.kind, fault.piece, fault.length, fault.field,
                     fault.value);
        return true;
    }
    vel_spec_rec *&next() const {
        return handle->spec_next;
    }
    // The numbers are checked after the pass, over the records.
    void record_opens(const char * /*first*/) const {}
    void record_read(long /*index*/, const char * /*first*/, const char * /*after*/,
                     uint32_t /*number*/) const {}
    uint32_t flags() const {
        return handle->flags;
    }
};

// The body of vel_parse_roles: the grammar's descriptor reader.
//
// Fast path: the letters' reader, unless `kLetters` is false.
// fuzz_field_paths proves that it agrees with the byte reader.
template <bool kLetters = true>
__attribute__((always_inline)) inline const char *
parse_descriptor(vel_parse_handle *handle, const char *format, const char *descriptor,
                 vel_field_rec *rec, bool &numbered) {
    HandleSink sink{{handle}, format};
    return vel::grammar::read_descriptor<kLetters, LibraryScan>(sink, descriptor, nullptr, *rec,
                                                                numbered);
}

} // namespace

extern "C" const char *vel_parse_roles(vel_parse_handle *handle, const char *format,
                                       const char *descriptor, vel_field_rec *rec) {
    if (descriptor == nullptr) {
        rec->flags = 0;
        rec->role = 'V';
        rec->number = 0;
        return nullptr;
    }
    bool numbered = false;
    return parse_descriptor(handle, format, descriptor, rec, numbered);
}

/* ---- Conversion specs ---- */

extern "C" const char *vel_parse_format_spec(vel_parse_handle *handle, vel_spec_rec *spec,
                                             const char *before, const char *end,
                                             const char *text) {
    SpecListSink sink{handle};
    return vel::grammar::read_spec_body(sink, *spec, text, before, before, end);
}

/* ---- Spec lists ---- */

namespace {

using vel::grammar::ends_at_stop_byte;

// The grammar's spec list scan over the handle's array.
template <bool kEndStops, bool kAmple = false, bool kPlain = true>
__attribute__((always_inline)) inline int
scan_spec_list(vel_parse_handle *handle, const char *text, const char *end, const char *lo,
               vel_spec_rec *array_end, const char *resume) {
    SpecListSink sink{handle};
    return vel::grammar::scan_spec_list<kEndStops, kAmple, kPlain, LibraryScan>(
        sink, handle->spec_next, text, end, lo, array_end, resume);
}

// The scan of a field's format text that is more than one conversion of the
// common shape, kept out of line: few fields need it, and inlined into the
// splitter its many live values took the registers of the splitter's own.
// The sink is the field's sink's spec_list_sink(): the library's carries the
// handle alone, so that every argument stays in a register.
template <class ListSink>
__attribute__((noinline)) int scan_field_spec_list(ListSink sink, const char *text, const char *end,
                                                   const char *format, vel_spec_rec *array_end,
                                                   const char *resume) {
    return vel::grammar::scan_spec_list<true, false, true, LibraryScan>(
        sink, sink.handle->spec_next, text, end, format, array_end, resume);
}

template <class Sink>
inline int LibraryScan::scan_field_specs(const Sink &sink, vel_spec_rec *& /*next*/,
                                         const char *text, const char *end, const char *lo,
                                         vel_spec_rec *array_end, const char *resume) {
    return scan_field_spec_list(sink.spec_list_sink(), text, end, lo, array_end, resume);
}

inline int write_empty_list(vel_parse_handle *handle, vel_spec_rec *array_end) {
    return vel::grammar::write_empty_list(handle->spec_next, array_end);
}

template <bool kEndStops>
__attribute__((always_inline)) inline bool
read_leading_plain_spec(vel_parse_handle *handle, const char *text, const char *end,
                        vel_spec_rec *array_end, const char *&resume) {
    return vel::grammar::read_leading_plain_spec<kEndStops, LibraryScan>(handle->spec_next, text,
                                                                         end, array_end, resume);
}

// Whether the spec array holds, from the cursor on, a slot for every byte of
// [text, end) and one more for the terminator.  Every record of a list
// starts at a byte of its own, so a list can then never run out of room.
// Compared in bytes, which spares a division by the slot's size.
inline bool has_ample_room(const vel_parse_handle *handle, const char *text, const char *end,
                           const vel_spec_rec *array_end) {
    const auto room = reinterpret_cast<const char *>(array_end) -
                      reinterpret_cast<const char *>(handle->spec_next);
    return room > (end - text) * static_cast<long>(sizeof(vel_spec_rec));
}

// The scan of a caller's text, kept out of line so that the short texts that
// vel_parse_fspecs reads whole take none of its register saves.
template <bool kEndStops>
__attribute__((noinline)) int scan_caller_spec_list(vel_parse_handle *handle, const char *text,
                                                    const char *end, const char *resume,
                                                    vel_spec_rec *array_end) {
    if (resume == nullptr && !(text < end))
        return write_empty_list(handle, array_end);
    if (has_ample_room(handle, text, end, array_end))
        return scan_spec_list<kEndStops, true>(handle, text, end, text, array_end, resume);
    return scan_spec_list<kEndStops>(handle, text, end, text, array_end, resume);
}

// A whole spec list of a caller's text; the fast path as in a field's.
template <bool kEndStops>
__attribute__((always_inline)) inline int
parse_caller_spec_list(vel_parse_handle *handle, const char *text, const char *end) {
    vel_spec_rec *const array_end = handle->specs + handle->spec_count;
    const char *resume = nullptr;
    if (read_leading_plain_spec<kEndStops>(handle, text, end, array_end, resume))
        return 1;
    return scan_caller_spec_list<kEndStops>(handle, text, end, resume, array_end);
}

// The spec list of a caller's text whose end byte stops no scan, kept out of
// line so that the texts that end at a stop byte take none of the registers
// that its own reading of the first conversion needs.
__attribute__((noinline)) int parse_unstopped_spec_list(vel_parse_handle *handle, const char *text,
                                                        const char *end) {
    return parse_caller_spec_list<false>(handle, text, end);
}

} // namespace

extern "C" int vel_parse_fspecs(vel_parse_handle *handle, const char *text, const char *end) {
    // A caller's text most often ends at a string's zero byte or at the byte
    // that closes a field's format text; any other end takes the scans that
    // test every place against it.
    if (ends_at_stop_byte(end))
        return parse_caller_spec_list<true>(handle, text, end);
    return parse_unstopped_spec_list(handle, text, end);
}

/* ---- Field splitting: the part scan, the numbers and the pass ---- */

namespace {

// Scans content or format text up to the first '}', '/' or zero byte that a
// backslash does not escape; `end` is the string's zero byte and `format` its
// start.  Returns that position, or null after reporting a backslash that
// ends the string.  `seen` carries the stops of one comparison from a part
// on to the next, which starts right after the stop returned.
template <class Sink>
__attribute__((always_inline)) inline const char *
LibraryScan::part_end(Sink &sink, const char *format, const char *p, const char *end,
                      PartStops &seen) {
    if constexpr (kBlockMasks) {
        if (seen.from == nullptr) {
            // The 16 bytes from `p`, or the last 16 before `end` less the 1
            // to 15 before `p` when fewer are left, or none in a string
            // shorter than that or from the zero byte on (a part cut short
            // there, which the loop below finds at once): the loads stay
            // inside the string.
            if (end - p >= 16) {
                seen = {p, stop_mask16<'}', '/', '\\'>(p)};
            } else if (end - format >= 16 && p != end) {
                seen = {p, marks_after(stop_mask16<'}', '/', '\\'>(end - 16), p - (end - 16))};
            }
        } else {
            seen.mask = after_first_marked(seen.mask); // the part starts after that stop
        }
        if (seen.from != nullptr) {
            if (seen.mask != 0) {
                const char *stop = seen.from + first_marked(seen.mask);
                if (*stop != '\\')
                    return stop;
                p = stop; // the loop below steps over the escape
            } else {
                // None from `p` on: go on after the bytes compared.
                p = end - seen.from > 16 ? seen.from + 16 : end;
            }
            seen.from = nullptr; // a later part compares its own 16 bytes
        }
    }
    for (;;) {
        p = find_first<'}', '/', '\\'>(format, p, end);
        // Nearly every part ends here.  Without the hint gcc, which sees the
        // other way out go to a cold report, takes this loop for one of many
        // rounds: the scans inside it then weigh so much that the splitter's
        // own loop looks rare, and its record template is loaded afresh for
        // each record instead of staying in registers.
        if (p == end || *p != '\\') [[likely]]
            return p;
        if (p + 1 == end) {
            vel::grammar::report_backslash_at_end(sink, p);
            return nullptr;
        }
        p += 2;
    }
}

// Gives every record of `fields` without a number its position, and holds
// the numbers to the grammar's rule, record by record, reporting to `sink`:
// true when they hold.  `format` is the string, whose `count` records these
// are.
template <class Sink>
__attribute__((noinline)) bool number_records(Sink sink, vel_field_rec *fields, const char *format,
                                              uint32_t count) {
    vel::grammar::numbering numbers;
    for (uint32_t j = 0; j < count; j++) {
        vel_field_rec *rec = &fields[j];
        // A field's and doubled braces' text starts after their '{'.
        const bool after_brace = rec->role != VEL_REC_TEXT && rec->role != VEL_REC_NEWLINE;
        const long first = after_brace ? rec->start - 1L : rec->start;
        const long after = rec->role == VEL_REC_NEWLINE ? rec->start + 1L : rec->end;
        numbers.note(j, static_cast<size_t>(first), static_cast<size_t>(after - first),
                     rec->number);
        if (rec->number == 0)
            rec->number = j + 1;
    }
    return numbers.verdict(sink, format, count);
}

// Reports a string longer than VEL_MAX_FORMAT_LEN, the limit that keeps every
// offset and length within 16 bits.  vel_parse_fields checks it before its
// pass; vel_parse_format after sizing and obtaining the arrays.
bool too_long(vel_parse_handle *handle, size_t length) {
    if (length <= VEL_MAX_FORMAT_LEN)
        return false;
    report_problem(handle, vel::problem_kind::too_long, static_cast<size_t>(VEL_MAX_FORMAT_LEN),
                   length);
    return true;
}

// The pass of vel_parse_fields over the string [format, end), end being its
// zero byte: the grammar's splitter over the handle's arrays, then the
// numbers.  With `kFresh` the arrays are the parse entry's, which it has
// not cleared: each record is written whole, its unused members as zeros,
// and the entry clears only what is left unused afterwards; otherwise
// members a kind of record does not use keep what the array held.
// `specs_lost`, when given, is set when a field's spec list found no room.
// `no_breaks` says that the string holds no '{' and no newline, as the size
// estimate found: then a literal run goes to the end without another look at
// its bytes.
//
// Fast paths: the records opened from a template with `kFresh`, and the
// literal text taken whole with `no_breaks`.  fuzz_field_paths proves that
// both give what the pass over cleared arrays, told nothing, gives.
template <bool kFresh>
__attribute__((always_inline)) inline int split_fields(vel_parse_handle *handle, const char *format,
                                                       const char *end, bool *specs_lost = nullptr,
                                                       bool no_breaks = false) {
    HandleSink sink{{handle}, format};
    vel_field_rec *const records = handle->field_next;
    vel_field_rec *next = records;
    bool numbered = false;
    if (vel::grammar::split_fields<kFresh, LibraryScan>(
            sink, next, records + handle->field_count, handle->specs + handle->spec_count, format,
            end, numbered, specs_lost, no_breaks) == nullptr)
        return -1;
    handle->field_next = next;
    if (!numbered)
        return 0;
    const bool numbers_hold =
        number_records(sink, records, format, static_cast<uint32_t>(next - records));
    return numbers_hold ? 0 : -1;
}

} // namespace

extern "C" int vel_parse_fields(vel_parse_handle *handle, const char *format, size_t length) {
    if (handle == nullptr || format == nullptr)
        return -1;
    // A `length` past the limit fails before the string is read.
    if (too_long(handle, length))
        return -1;
    // The pass stops at the zero byte whatever `length` says, so the string
    // itself must keep to the limit too: past it, offsets would wrap their
    // 16-bit members.  It is measured no further than one byte past the
    // limit, the length the message then gives.
    const size_t actual = strnlen(format, VEL_MAX_FORMAT_LEN + 1);
    if (too_long(handle, actual))
        return -1;
    return split_fields<false>(handle, format, format + actual);
}

/* ---- Parse frame: parse entry, sizing and release ---- */

namespace {

// What the size estimate finds: the string's length, the two array sizes,
// and whether the string holds no '{' and no newline at all.
struct SizeEstimate {
    size_t length;
    uint32_t field_slots;
    uint32_t spec_slots;
    bool no_breaks;
};

// The body of vel_count_fields, inlined into the parse entry.
__attribute__((always_inline)) inline SizeEstimate estimate_sizes(const char *format) {
    // The C library's strlen finds the end fastest; the counts then run over
    // known bounds.
    const size_t len = strlen(format);
    const MarkCounts counts = count_size_bytes(format, format + len);
    const size_t braces_and_newlines = counts.marks - counts.percents;
    const size_t b = 1 + braces_and_newlines;
    const size_t fields = 2 * b + 1;
    const size_t specs = 2 * b + 2 * counts.percents + 3;
    return {len, static_cast<uint32_t>(fields < VEL_MAX_RECORDS ? fields : VEL_MAX_RECORDS),
            static_cast<uint32_t>(specs < VEL_MAX_RECORDS ? specs : VEL_MAX_RECORDS),
            braces_and_newlines == 0};
}

} // namespace

extern "C" void vel_count_fields(vel_parse_handle * /*handle*/, const char *format, size_t *length,
                                 uint32_t *field_slots, uint32_t *spec_slots) {
    const SizeEstimate estimate = estimate_sizes(format);
    *field_slots = estimate.field_slots;
    *spec_slots = estimate.spec_slots;
    if (length != nullptr)
        *length = estimate.length;
}

namespace {

// The hooks are read from the handle once for each use below, for both
// arrays: a hook does not change the handle's hooks while it runs.
void give_back(vel_free_fn free_fn, void *array) {
    if (free_fn != nullptr)
        free_fn(array);
    else
        free(array);
}

void *obtain(vel_alloc_fn alloc_fn, size_t size) {
    return alloc_fn != nullptr ? alloc_fn(nullptr, size) : realloc(nullptr, size);
}

// True when record `rec` ends before the string does, i.e. the splitter
// stopped at the array's capacity with text still to go.
bool stops_short(const vel_field_rec *rec, size_t length) {
    const long end = rec->role == VEL_REC_NEWLINE ? rec->start + 1L : rec->end;
    return end < static_cast<long>(length);
}

// The splitter may stop at a full array and still succeed; through the entry
// that would silently drop text or conversions, so it fails instead.
// `specs_lost` comes from the splitter: some field's spec list found no room.
// The splitter used `used` of the `field_slots` records from `fields`.
bool lost_records(vel_parse_handle *handle, const vel_field_rec *fields, uint32_t used,
                  uint32_t field_slots, size_t length, bool specs_lost) {
    if (used == field_slots && used > 0 && stops_short(&fields[used - 1], length)) {
        report_problem(handle, vel::problem_kind::too_many_records,
                       static_cast<unsigned>(VEL_MAX_RECORDS));
        return true;
    }
    if (specs_lost) {
        report_problem(handle, vel::problem_kind::too_many_specs,
                       static_cast<unsigned>(VEL_MAX_RECORDS));
        return true;
    }
    return false;
}

// Zeroes the records from the terminator on (none, when the array is full)
// and every spec slot after the last list: the arrays end at `fields_end`
// and `specs_end`, the results at `field_next` and `spec_next`.  The
// terminator, all zero already, is cleared again with the rest: that costs
// less than a test of whether the splitter had room to write it.
void clear_unused(vel_field_rec *field_next, vel_field_rec *fields_end, vel_spec_rec *spec_next,
                  vel_spec_rec *specs_end) {
    memset(field_next, 0, static_cast<size_t>(fields_end - field_next) * sizeof(vel_field_rec));
    memset(spec_next, 0, static_cast<size_t>(specs_end - spec_next) * sizeof(vel_spec_rec));
}

} // namespace

namespace {

// Gives back the arrays of the handle's results, if any, and leaves the
// members that name them to forget_arrays, or to the parse entry, which
// writes them all anew when it obtains new arrays.
__attribute__((always_inline)) inline void give_back_arrays(vel_parse_handle *handle) {
    const vel_free_fn free_fn = handle->free_fn;
    vel_spec_rec *const specs = handle->specs;
    if (handle->fields != nullptr)
        give_back(free_fn, handle->fields);
    if (specs != nullptr)
        give_back(free_fn, specs);
}

// After give_back_arrays: the handle as a release leaves it, each array that
// was there gone with its count, and both cursors cleared.
inline void forget_arrays(vel_parse_handle *handle) {
    if (handle->fields != nullptr) {
        handle->fields = nullptr;
        handle->field_count = 0;
    }
    if (handle->specs != nullptr) {
        handle->specs = nullptr;
        handle->spec_count = 0;
    }
    handle->field_next = nullptr;
    handle->spec_next = nullptr;
}

// What vel_parse_release does to a handle that is not null.
inline void release_arrays(vel_parse_handle *handle) {
    give_back_arrays(handle);
    forget_arrays(handle);
}

} // namespace

extern "C" void vel_parse_release(vel_parse_handle *handle) {
    if (handle != nullptr)
        release_arrays(handle);
}

extern "C" int vel_parse_format(vel_parse_handle *handle, const char *format) {
    if (handle == nullptr || format == nullptr)
        return -1;
    // The previous results go back first.  The members that named them are
    // written anew below, all six, or forgotten when no array is obtained.
    give_back_arrays(handle);

    const SizeEstimate estimate = estimate_sizes(format);
    const size_t length = estimate.length;
    const uint32_t field_slots = estimate.field_slots;
    const uint32_t spec_slots = estimate.spec_slots;

    const vel_alloc_fn alloc_fn = handle->alloc_fn;
    auto *fields =
        static_cast<vel_field_rec *>(obtain(alloc_fn, field_slots * sizeof(vel_field_rec)));
    if (fields == nullptr) {
        forget_arrays(handle);
        vel_parse_error(handle, "%s", vel::out_of_memory_message);
        return -1;
    }
    auto *specs = static_cast<vel_spec_rec *>(obtain(alloc_fn, spec_slots * sizeof(vel_spec_rec)));
    if (specs == nullptr) {
        forget_arrays(handle);
        vel_parse_error(handle, "%s", vel::out_of_memory_message);
        give_back(handle->free_fn, fields);
        return -1;
    }

    handle->fields = fields;
    handle->field_next = fields;
    handle->field_count = field_slots;
    handle->specs = specs;
    handle->spec_next = specs;
    handle->spec_count = spec_slots;

    // The splitter writes every record and spec slot it uses whole, so only
    // what it leaves unused is cleared, once, after it: the caller still
    // finds both arrays all zero beyond the results.
    bool specs_lost = false;
    if (too_long(handle, length) ||
        split_fields<true>(handle, format, format + length, &specs_lost, estimate.no_breaks) < 0) {
        vel_parse_release(handle);
        return -1;
    }
    // The cursors are read once: the handle is memory that the clearing
    // could reach, for all the compiler knows.
    vel_field_rec *const field_next = handle->field_next;
    vel_spec_rec *const spec_next = handle->spec_next;
    const auto fields_used = static_cast<uint32_t>(field_next - fields);
    if (lost_records(handle, fields, fields_used, field_slots, length, specs_lost)) {
        vel_parse_release(handle);
        return -1;
    }
    clear_unused(field_next, fields + field_slots, spec_next, specs + spec_slots);
    handle->field_count = fields_used;
    handle->spec_count = static_cast<uint32_t>(spec_next - specs);
    return 0;
}

// The scanning kernels called directly, each one this build compiles, also
// those the running machine would not choose: the library's source is
// compiled into this test, so that the size counts of every instruction set
// and the word-at-a-time scans are run and compared with a plain count, with
// each byte class at every offset of short strings and around the rounds
// that long strings are counted in.
#include "vel_format.cpp"

#include "guarded_pages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

EstimateCounts plain_count(const std::string &s) {
    EstimateCounts n;
    for (const char c : s) {
        n.braces_and_newlines += c == '{' || c == '\n';
        n.percents += c == '%';
    }
    return n;
}

using Kernel = EstimateCounts (*)(const char *, const char *);

// A kernel that counts the three marks together, and '%', in the form the
// others count in.
template <MarkCounts (*Count)(const char *, const char *)>
EstimateCounts apart(const char *p, const char *end) {
    const MarkCounts n = Count(p, end);
    return {n.marks - n.percents, n.percents};
}

#if defined(VEL_SIMD_AVX2_COUNT)
// The AVX2 count, which takes the length, called as the others are.
MarkCounts avx2_to_end(const char *p, const char *end) {
    return count_size_bytes_avx2(p, static_cast<size_t>(end - p));
}
#endif

struct NamedKernel {
    const char *name;
    Kernel count;
    size_t min_length; // the shortest string the kernel takes
};

std::vector<NamedKernel> size_kernels() {
    // One list where it can be: with a push_back after it, gcc 12 for aarch64
    // with -fsanitize=undefined warns of a copy out of bounds that is none.
    std::vector<NamedKernel> kernels = {
        {"scalar", count_size_bytes_scalar, 0},
        {"chosen", apart<count_size_bytes>, 0},
#if defined(VEL_SIMD_SSE2)
        {"sse2", count_size_bytes_sse2, 16},
#endif
#if defined(VEL_SIMD_NEON)
        {"neon", count_size_bytes_neon, 16},
#endif
    };
#if defined(VEL_SIMD_AVX2_COUNT)
    // A processor without AVX2 cannot run that kernel; the others still run.
    if (has_avx2())
        kernels.push_back({"avx2", apart<avx2_to_end>, 16});
#endif
    return kernels;
}

void expect_counts(const std::string &s) {
    const EstimateCounts want = plain_count(s);
    for (const NamedKernel &k : size_kernels()) {
        if (s.size() < k.min_length)
            continue;
        SCOPED_TRACE(k.name);
        const EstimateCounts got = k.count(s.data(), s.data() + s.size());
        EXPECT_EQ(got.braces_and_newlines, want.braces_and_newlines);
        EXPECT_EQ(got.percents, want.percents);
    }
}

TEST(SizeCountKernels, EachByteClassAtEveryOffset) {
    for (const char mark : {'{', '\n', '%'}) {
        for (size_t length = 0; length <= 210; length++) {
            for (size_t at = 0; at < length; at++) {
                std::string s(length, 'x');
                s[at] = mark;
                SCOPED_TRACE("length " + std::to_string(length) + ", '" + std::string(1, mark) +
                             "' at " + std::to_string(at));
                expect_counts(s);
            }
        }
    }
}

TEST(SizeCountKernels, AroundTheRoundsOfLongStrings) {
    // Rounds of the 16-byte counts end after 252 or 255 blocks (4032 or 4080
    // bytes), of the 32-byte count after at most 252 blocks (8064 bytes) and
    // before its last part of at most four blocks and the last 32 bytes.
    for (const size_t length :
         {size_t{4080}, size_t{4096}, size_t{8161}, size_t{8225}, size_t{20000}}) {
        for (const size_t base : {size_t{0}, size_t{3900}, size_t{8000}, length - 200}) {
            for (size_t at = base; at < base + 200 && at < length; at++) {
                std::string s(length, 'x');
                s[at] = "{\n%"[at % 3];
                s[length - 1 - (at - base)] = '%';
                SCOPED_TRACE("length " + std::to_string(length) + ", mark at " +
                             std::to_string(at));
                expect_counts(s);
            }
        }
    }
}

TEST(SizeCountKernels, EveryByteOneClassAcrossRounds) {
    // Every lane counts to its limit in each round.
    for (const size_t length :
         {size_t{255}, size_t{4080}, size_t{4081}, size_t{8160}, size_t{9001}, size_t{32000}}) {
        for (const char mark : {'{', '\n', '%'}) {
            SCOPED_TRACE(std::to_string(length) + " of '" + std::string(1, mark) + "'");
            expect_counts(std::string(length, mark));
        }
    }
}

TEST(SizeCountKernels, EveryLengthWithMarksAtItsEnds) {
    // Whatever the length, the rounds and the last part meet without a gap,
    // an overlap or a load past the end.
    for (size_t length = 1; length <= 1100; length++) {
        SCOPED_TRACE("length " + std::to_string(length));
        std::string s(length, 'x');
        for (const size_t at : {size_t{0}, length / 2, length - 2, length - 1})
            if (at < length)
                s[at] = "{\n%"[at % 3];
        expect_counts(s);
    }
}

TEST(SizeCountKernels, EveryByteValueAmongMarks) {
    // Bytes that share a low or high half with '{', newline or '%', and bytes
    // from 0x80 up, count as nothing, next to marks or alone.
    for (int value = 1; value < 256; value++) {
        const char c = static_cast<char>(value);
        for (const size_t length : {size_t{16}, size_t{31}, size_t{32}, size_t{95}, size_t{161},
                                    size_t{300}, size_t{8300}}) {
            SCOPED_TRACE("byte " + std::to_string(value) + ", length " + std::to_string(length));
            std::string mixed(length, c);
            for (size_t at = 1; at < length; at += 3)
                mixed[at] = "{\n%"[at % 3];
            expect_counts(std::string(length, c));
            expect_counts(mixed);
        }
    }
}

TEST(SizeCountKernels, CountOnlyTheBytesOfTheRangeGiven) {
    // Marks right before and at the range's end lie outside it: "ab" of "ab{"
    // holds no '{'.
    for (const char mark : {'{', '\n', '%'}) {
        for (size_t length = 0; length <= 40; length++) {
            const std::string s = mark + std::string(length, 'x') + mark;
            SCOPED_TRACE("'" + std::string(1, mark) + "' around " + std::to_string(length));
            for (const NamedKernel &k : size_kernels()) {
                if (length < k.min_length)
                    continue;
                SCOPED_TRACE(k.name);
                const EstimateCounts got = k.count(s.data() + 1, s.data() + 1 + length);
                EXPECT_EQ(got.braces_and_newlines, 0u);
                EXPECT_EQ(got.percents, 0u);
            }
        }
    }
}

TEST(SizeCountKernels, LoadsStayInsideTheRangeAtPageEdges) {
    // Bytes that end at an inaccessible page, or start right after one.
    vel_test::GuardedPages pages;
    for (size_t length = 0; length <= 40; length++) {
        for (const bool at_end : {true, false}) {
            const std::string s(length, '{');
            const char *p = pages.place(s, at_end ? vel_test::Edge::end : vel_test::Edge::start);
            ASSERT_NE(p, nullptr);
            SCOPED_TRACE(std::to_string(length) +
                         (at_end ? " bytes before a page" : " after a page"));
            for (const NamedKernel &k : size_kernels()) {
                if (length < k.min_length)
                    continue;
                SCOPED_TRACE(k.name);
                EXPECT_EQ(k.count(p, p + length).braces_and_newlines, length);
            }
        }
    }
}

TEST(ScanKernels, FirstByteOfASetAtEveryOffset) {
    for (size_t length = 0; length <= 210; length++) {
        for (size_t at = 0; at <= length; at++) {
            for (size_t from : {size_t{0}, size_t{1}, size_t{17}}) {
                if (from > at)
                    continue;
                std::string s(length, 'a');
                if (at < length)
                    s[at] = at % 2 == 0 ? '}' : '/';
                const char *p = s.data();
                SCOPED_TRACE("length " + std::to_string(length) + ", stop at " +
                             std::to_string(at) + ", from " + std::to_string(from));
                EXPECT_EQ((find_first<'}', '/'>(p, p + from, p + length) - p),
                          static_cast<long>(at));
                EXPECT_EQ((find_first_scalar<'}', '/'>(p + from, p + length) - p),
                          static_cast<long>(at));
            }
        }
    }
}

TEST(ScanKernels, LoadsStayInsideTheStringAtPageEdges) {
    // The string's bytes end at an inaccessible page, or start right after
    // one: a load of the last 16 bytes of a shorter string, or past `end`,
    // faults.
    vel_test::GuardedPages pages;
    for (size_t length = 0; length <= 40; length++) {
        for (size_t at = 0; at <= length; at++) {
            std::string s(length, 'a');
            if (at < length)
                s[at] = '}';
            for (const bool at_end : {true, false}) {
                const char *p =
                    pages.place(s, at_end ? vel_test::Edge::end : vel_test::Edge::start);
                ASSERT_NE(p, nullptr);
                SCOPED_TRACE("length " + std::to_string(length) + ", stop at " +
                             std::to_string(at) + (at_end ? ", before a page" : ", after a page"));
                for (size_t from = 0; from <= at; from++)
                    ASSERT_EQ((find_first<'}', '/'>(p, p + from, p + length) - p),
                              static_cast<long>(at));
            }
        }
    }
}

TEST(ScanKernels, StopMaskOfSixteenBytes) {
    for (long i = 0; i < 16; i++) {
        for (long j = i + 1; j < 16; j++) {
            std::string s(16, 'a');
            s[static_cast<size_t>(i)] = '\\';
            s[static_cast<size_t>(j)] = '}';
            SCOPED_TRACE(std::to_string(i) + " and " + std::to_string(j));
            const uint64_t mask = (stop_mask16<'}', '/', '\\'>(s.data()));
            EXPECT_EQ(first_marked(mask), i);
            EXPECT_EQ(first_marked(marks_after(mask, i)), 0);
            EXPECT_EQ(first_marked(marks_after(mask, i + 1)), j - i - 1);
            if (j + 1 < 16) {
                EXPECT_EQ(marks_after(mask, j + 1), 0u);
            }
        }
    }
    EXPECT_EQ(stop_mask16<'}'>(std::string(16, 'a').data()), 0u);
}

} // namespace

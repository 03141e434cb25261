// The realistic corpus through the parser, beside glibc's printf parser over
// the printf equivalents of the same strings, in the same run; and the short
// corpus (corpus_short.txt) the same way, with the bump hooks.

#include "abi_floor.hpp"
#include "bump_allocator.hpp"
#include "corpus.hpp"
#include "vel_format.h"

#include <benchmark/benchmark.h>

#include <printf.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vel_bench {
namespace {

int count_report(void *opaque, const char * /*format*/, ...) {
    ++*static_cast<int *>(opaque);
    return 0;
}

// The comparison is only fair over strings that parse cleanly: a corpus line
// that fails or draws a report would time the error path instead.
void verify_corpus(const std::vector<std::string> &formats,
                   const std::vector<std::string> &printfs) {
    if (formats.size() != printfs.size()) {
        std::fprintf(stderr, "vel_bench: %zu format strings but %zu printf equivalents\n",
                     formats.size(), printfs.size());
        std::exit(2);
    }
    int reports = 0;
    vel_parse_handle h{};
    h.error_fn = count_report;
    h.error_opaque = &reports;
    h.warn_fn = count_report;
    h.warn_opaque = &reports;
    h.flags = VEL_PARSE_CHECK;
    for (size_t i = 0; i < formats.size(); i++) {
        if (vel_parse_format(&h, formats[i].c_str()) != 0 || reports != 0) {
            std::fprintf(stderr, "vel_bench: corpus line %zu does not parse cleanly\n", i + 1);
            std::exit(2);
        }
        int types[64];
        if (parse_printf_format(printfs[i].c_str(), 64, types) > 64) {
            std::fprintf(stderr, "vel_bench: printf line %zu takes too many arguments\n", i + 1);
            std::exit(2);
        }
    }
    vel_parse_release(&h);
}

void verify_corpus() {
    static const bool verified = [] {
        verify_corpus(format_corpus(), printf_corpus());
        verify_corpus(short_format_corpus(), short_printf_corpus());
        return true;
    }();
    (void)verified;
}

void set_strings_processed(benchmark::State &state, size_t strings) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(strings));
    state.counters["strings"] = static_cast<double>(strings);
}

void parse_format_over(benchmark::State &state, const std::vector<std::string> &corpus, bool bump,
                       uint32_t flags) {
    vel_parse_handle h{};
    if (bump)
        use_bump_allocator(h);
    h.flags = flags;
    for (auto _ : state) {
        for (const std::string &s : corpus) {
            if (bump)
                bump_reset();
            benchmark::DoNotOptimize(vel_parse_format(&h, s.c_str()));
            benchmark::DoNotOptimize(h.fields);
        }
    }
    vel_parse_release(&h);
    set_strings_processed(state, corpus.size());
}

void BM_corpus_parse_format(benchmark::State &state, bool bump, uint32_t flags) {
    verify_corpus();
    parse_format_over(state, format_corpus(), bump, flags);
}

BENCHMARK_CAPTURE(BM_corpus_parse_format, default_flags0, false, 0u);
BENCHMARK_CAPTURE(BM_corpus_parse_format, default_check, false, VEL_PARSE_CHECK);
BENCHMARK_CAPTURE(BM_corpus_parse_format, bump_flags0, true, 0u);
BENCHMARK_CAPTURE(BM_corpus_parse_format, bump_check, true, VEL_PARSE_CHECK);

// The floor: the ABI's own work for each string with no parsing (see
// abi_floor.hpp), with the bump hooks.
void abi_floor_over(benchmark::State &state, const std::vector<std::string> &corpus) {
    const std::vector<FloorCase> cases = make_floor_cases(corpus);
    vel_parse_handle h{};
    use_bump_allocator(h);
    for (auto _ : state) {
        for (const FloorCase &c : cases) {
            bump_reset();
            benchmark::DoNotOptimize(vel_bench_abi_floor(&h, c));
            benchmark::DoNotOptimize(h.fields);
        }
    }
    set_strings_processed(state, cases.size());
}
void BM_corpus_abi_floor(benchmark::State &state) {
    verify_corpus();
    abi_floor_over(state, format_corpus());
}
BENCHMARK(BM_corpus_abi_floor);

// The peer: what a caller could use instead, over the printf equivalents.
void parse_printf_format_over(benchmark::State &state, const std::vector<std::string> &corpus) {
    int types[64];
    for (auto _ : state) {
        for (const std::string &s : corpus) {
            benchmark::DoNotOptimize(parse_printf_format(s.c_str(), 64, types));
            benchmark::ClobberMemory();
        }
    }
    set_strings_processed(state, corpus.size());
}
void BM_corpus_parse_printf_format(benchmark::State &state) {
    verify_corpus();
    parse_printf_format_over(state, printf_corpus());
}
BENCHMARK(BM_corpus_parse_printf_format);

// The spec list parser alone on the very texts glibc parses above.  It takes
// [text, end), so the lengths are known up front, as a caller holding the
// text in a string object would know them.
void BM_corpus_parse_fspecs(benchmark::State &state) {
    verify_corpus();
    const auto &corpus = printf_corpus();
    std::vector<vel_spec_rec> slots(VEL_MAX_RECORDS);
    vel_parse_handle h{};
    h.specs = slots.data();
    h.spec_count = static_cast<uint32_t>(slots.size());
    for (auto _ : state) {
        for (const std::string &s : corpus) {
            h.spec_next = h.specs;
            benchmark::DoNotOptimize(vel_parse_fspecs(&h, s.data(), s.data() + s.size()));
            benchmark::ClobberMemory();
        }
    }
    set_strings_processed(state, corpus.size());
}
BENCHMARK(BM_corpus_parse_fspecs);

// The short corpus: the parse with the bump hooks, its floor and its peer.
void BM_short_parse_format(benchmark::State &state) {
    verify_corpus();
    parse_format_over(state, short_format_corpus(), true, 0u);
}
BENCHMARK(BM_short_parse_format)->Name("BM_short_parse_format/bump_flags0");

void BM_short_abi_floor(benchmark::State &state) {
    verify_corpus();
    abi_floor_over(state, short_format_corpus());
}
BENCHMARK(BM_short_abi_floor);

void BM_short_parse_printf_format(benchmark::State &state) {
    verify_corpus();
    parse_printf_format_over(state, short_printf_corpus());
}
BENCHMARK(BM_short_parse_printf_format);

} // namespace
} // namespace vel_bench

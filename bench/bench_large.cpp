// Long strings of one kind each through the parser, beside strlen and memchr
// over the same bytes as the floor, at several sizes to show how cost per
// byte scales.

#include "bump_allocator.hpp"
#include "large_inputs.hpp"
#include "vel_format.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vel_bench {
namespace {

constexpr LargeKind kKinds[] = {LargeKind::literal, LargeKind::dense, LargeKind::lines,
                                LargeKind::percents};
constexpr size_t kSizes[] = {100, 1000, 32000};

void set_bytes_processed(benchmark::State &state, const std::string &s) {
    // The rate uses the length actually built, since a kind made of whole units can fall short of
    // the requested size: dense at 100 holds seven 13-byte units, 91 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(s.size()));
    state.counters["bytes"] = static_cast<double>(s.size());
}

void BM_large_parse_format(benchmark::State &state, LargeKind kind, size_t size, bool bump) {
    const std::string s = make_large_input(kind, size);
    vel_parse_handle h{};
    if (bump)
        use_bump_allocator(h);
    // The arena is one static buffer shared by the whole program, so an earlier benchmark may have
    // left it partly used.
    if (bump)
        bump_reset();
    // A trial parse outside the timed loop keeps a rejected input from being timed as if it had
    // parsed.
    if (vel_parse_format(&h, s.c_str()) != 0) {
        state.SkipWithError("the input does not parse");
        return;
    }
    for (auto _ : state) {
        // Each parse takes its arrays from the arena again; without rewinding, repeated parses
        // would use it up and bump_alloc would return null.
        if (bump)
            bump_reset();
        benchmark::DoNotOptimize(vel_parse_format(&h, s.c_str()));
        benchmark::DoNotOptimize(h.fields);
    }
    vel_parse_release(&h);
    set_bytes_processed(state, s);
}

void BM_large_strlen(benchmark::State &state, LargeKind kind, size_t size) {
    const std::string s = make_large_input(kind, size);
    const char *p = s.c_str();
    for (auto _ : state) {
        // Makes the compiler assume p may have changed, so it cannot compute strlen once and reuse
        // the result for later iterations.
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(strlen(p));
    }
    set_bytes_processed(state, s);
}

void BM_large_memchr(benchmark::State &state, LargeKind kind, size_t size) {
    const std::string s = make_large_input(kind, size);
    const char *p = s.c_str();
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        // A byte that never occurs, so that every byte is looked at.
        benchmark::DoNotOptimize(memchr(p, '\x01', s.size()));
    }
    set_bytes_processed(state, s);
}

// Names read large/<kind>/<size>/<what>, which bench/compare relies on.
int register_large_benchmarks() {
    // Four kinds at three sizes with four measurements each give 48 benchmarks, such as
    // large/dense/1000/strlen.
    for (LargeKind kind : kKinds) {
        for (size_t size : kSizes) {
            const std::string base =
                std::string("large/") + kind_name(kind) + "/" + std::to_string(size) + "/";
            benchmark::RegisterBenchmark((base + "parse_format_bump").c_str(),
                                         BM_large_parse_format, kind, size, true);
            benchmark::RegisterBenchmark((base + "parse_format_default").c_str(),
                                         BM_large_parse_format, kind, size, false);
            benchmark::RegisterBenchmark((base + "strlen").c_str(), BM_large_strlen, kind, size);
            benchmark::RegisterBenchmark((base + "memchr").c_str(), BM_large_memchr, kind, size);
        }
    }
    return 0;
}

// Initialising this constant registers the benchmarks before main runs, so they exist by the time
// the library looks for them.
[[maybe_unused]] const int registered = register_large_benchmarks();

} // namespace
} // namespace vel_bench

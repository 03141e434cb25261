// vel::check, the reading of vel_format_check.hpp that builds no records,
// over the realistic corpus, beside vel_parse_format with VEL_PARSE_CHECK
// over the same strings in the same run (bench_corpus.cpp has those peers:
// BM_corpus_parse_format/default_check and /bump_check).

#include "corpus.hpp"
#include "vel_format_check.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vel_bench {
namespace {

void set_strings(benchmark::State &state, size_t strings) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(strings));
    state.counters["strings"] = static_cast<double>(strings);
}

// The first problem of each string, as a caller checking a run-time string
// would ask for it.  The corpus draws none, so every string is read whole.
void BM_corpus_vel_check(benchmark::State &state, unsigned flags) {
    const auto &corpus = format_corpus();
    for (const std::string &s : corpus) {
        if (vel::check(s, flags)) {
            std::fprintf(stderr, "vel_bench: vel::check finds a problem in \"%s\"\n", s.c_str());
            std::exit(2);
        }
    }
    for (auto _ : state) {
        for (const std::string &s : corpus)
            benchmark::DoNotOptimize(vel::check(s, flags));
    }
    set_strings(state, corpus.size());
}
BENCHMARK_CAPTURE(BM_corpus_vel_check, check, VEL_PARSE_CHECK);

} // namespace
} // namespace vel_bench

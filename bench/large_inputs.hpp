// Long format strings of one kind each, for the throughput benchmarks.
#pragma once

#include <cstddef>
#include <string>

namespace vel_bench {

enum class LargeKind {
    literal,  // plain prose, no '{', newline or '%'
    dense,    // "{:name/%-8s} " over and over
    lines,    // many short lines of text
    percents, // one field whose format text is a long run of "%%"
};

const char *kind_name(LargeKind kind);

// A string of that kind of at most `size` bytes, made of whole units of the
// kind (so that every field is complete), and as close to `size` as they allow.
std::string make_large_input(LargeKind kind, size_t size);

} // namespace vel_bench

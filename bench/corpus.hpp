// The benchmark corpora: format strings and their printf equivalents, read
// from the text files beside the benchmarks (one string a line, C escapes).
#pragma once

#include <string>
#include <vector>

namespace vel_bench {

// The lines of bench/<name>, unescaped.  Exits with a message when the file
// cannot be read, so that no benchmark ever runs over an empty corpus.
std::vector<std::string> load_corpus(const char *name);

// The realistic format strings and, line for line, their printf equivalents.
const std::vector<std::string> &format_corpus();
const std::vector<std::string> &printf_corpus();

// The short strings (a quarter under 16 bytes) and their printf equivalents.
const std::vector<std::string> &short_format_corpus();
const std::vector<std::string> &short_printf_corpus();

} // namespace vel_bench

/*
 * Loads the benchmark strings from text files in a directory fixed at compile time and keeps them
 * for the life of the process. Each accessor passes one file name to load_corpus and holds the
 * result in a function-local static, so the file is read and unescaped on the first call and later
 * calls return the same vector.
 */
#include "corpus.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#ifndef VEL_BENCH_DATA_DIR
#error "VEL_BENCH_DATA_DIR must name the directory of the corpus files"
#endif

namespace vel_bench {

namespace {

// Undoes the C escapes the corpus files use: \n \t \r \\ \".
std::string unescape(const std::string &line) {
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); i++) {
        // A backslash that ends the line has nothing to escape and is kept. Testing this first
        // keeps the ++i below in range.
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        // The four characters a\nb come out as three: a, a newline, b.
        switch (line[++i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default: // '\\' and '"' stand for themselves
            out += line[i];
            break;
        }
    }
    return out;
}

} // namespace

std::vector<std::string> load_corpus(const char *name) {
    const std::string path = std::string(VEL_BENCH_DATA_DIR) + "/" + name;
    std::ifstream in(path);
    std::vector<std::string> lines;
    // Lines are split before they are unescaped, so a written \n never ends a string.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(unescape(line));
    if (lines.empty()) {
        std::fprintf(stderr, "vel_bench: cannot read the corpus %s\n", path.c_str());
        std::exit(2);
    }
    return lines;
}

const std::vector<std::string> &format_corpus() {
    static const std::vector<std::string> corpus = load_corpus("corpus.txt");
    return corpus;
}

const std::vector<std::string> &printf_corpus() {
    static const std::vector<std::string> corpus = load_corpus("corpus_printf.txt");
    return corpus;
}

const std::vector<std::string> &short_format_corpus() {
    static const std::vector<std::string> corpus = load_corpus("corpus_short.txt");
    return corpus;
}

const std::vector<std::string> &short_printf_corpus() {
    static const std::vector<std::string> corpus = load_corpus("corpus_short_printf.txt");
    return corpus;
}

} // namespace vel_bench

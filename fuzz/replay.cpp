// A driver for the library's harnesses without libFuzzer, for builds that
// have none (a cross build run under an emulator, a gcc build): it runs each
// file of the corpus directories given, in name order, then a fixed number
// of mutations of them, all drawn from one seed, so that every run is the
// same.  A mutation stacks a few simple edits of one corpus input: a bit
// flipped, a byte set, inserted or erased, a run of one byte, a token of the
// dictionary inserted or written over, a piece of the input itself or of
// another one inserted, a crossing with another one, a cut.  A broken
// invariant, a fault or a sanitizer report names the input that caused it,
// with its bytes, and how to run it alone.
//
//   <harness>_replay [--mutations N] [--seed S] [--dict FILE] [--max-len N]
//                    [--only K] CORPUS_DIR...
//
// Inputs are numbered from 0: the corpus files first, then the mutations;
// --only K runs input K alone (the mutations before it are drawn, not run).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Present when a sanitizer runtime is linked in: it is called before the
// runtime ends the process on a report.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

// splitmix64: small, fast, and the same stream on every target.
struct Random {
    uint64_t state;

    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    // A number in [0, n), n > 0.
    size_t below(size_t n) {
        return static_cast<size_t>(next() % n);
    }
};

// The input being run, for the report of a crash.  Kept in plain storage,
// written before each run, so that a signal handler can print it.
struct Current {
    const uint8_t *data = nullptr;
    size_t size = 0;
    char label[512] = "";
} current;

void put(const char *s, size_t n) {
    while (n != 0) {
        const ssize_t w = write(STDERR_FILENO, s, n);
        if (w <= 0)
            return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void put(const char *s) {
    put(s, strlen(s));
}

// Prints the current input as a C string literal, with nothing but write():
// it runs in a signal handler.
void report_current() {
    if (current.data == nullptr)
        return;
    put("\nreplay: the input that failed: ");
    put(current.label);
    put("\nreplay: its bytes: \"");
    static const char hex[] = "0123456789abcdef";
    const size_t shown = std::min<size_t>(current.size, 4096);
    for (size_t i = 0; i < shown; i++) {
        const uint8_t c = current.data[i];
        char out[4];
        size_t n = 0;
        if (c == '"' || c == '\\') {
            out[n++] = '\\';
            out[n++] = static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out[n++] = static_cast<char>(c);
        } else {
            out[n++] = '\\';
            out[n++] = 'x';
            out[n++] = hex[c >> 4];
            out[n++] = hex[c & 15];
        }
        put(out, n);
    }
    put(shown < current.size ? "\"...\n" : "\"\n");
}

extern "C" void on_fatal_signal(int sig) {
    report_current();
    signal(sig, SIG_DFL);
    raise(sig);
}

extern "C" void on_sanitizer_death() {
    report_current();
}

Bytes read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The tokens of a dictionary in libFuzzer's form: one `name="value"` a line,
// with \\, \" and \xHH escapes, and '#' comments.
std::vector<Bytes> read_dict(const char *path) {
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "replay: cannot read the dictionary %s\n", path);
        exit(2);
    }
    std::vector<Bytes> tokens;
    std::string line;
    while (std::getline(in, line)) {
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;
        Bytes token;
        for (size_t i = open + 1; i < close; i++) {
            if (line[i] != '\\' || i + 1 >= close) {
                token.push_back(static_cast<uint8_t>(line[i]));
            } else if (line[i + 1] == 'x' && i + 3 < close && hex_digit(line[i + 2]) >= 0 &&
                       hex_digit(line[i + 3]) >= 0) {
                token.push_back(
                    static_cast<uint8_t>(hex_digit(line[i + 2]) * 16 + hex_digit(line[i + 3])));
                i += 3;
            } else {
                token.push_back(static_cast<uint8_t>(line[++i]));
            }
        }
        if (!token.empty())
            tokens.push_back(token);
    }
    return tokens;
}

// A piece of `from`: [at, at + n) with at and n drawn, at most `most` bytes.
std::pair<size_t, size_t> piece(Random &rng, const Bytes &from, size_t most) {
    const size_t at = rng.below(from.size());
    const size_t n = 1 + rng.below(std::min(from.size() - at, most));
    return {at, n};
}

// One mutation of corpus input `base`.
Bytes mutate(Random &rng, const std::vector<Bytes> &corpus, size_t base,
             const std::vector<Bytes> &dict, size_t max_len) {
    Bytes out = corpus[base];
    const size_t edits = 1 + rng.below(4);
    for (size_t e = 0; e < edits; e++) {
        const Bytes &other = corpus[rng.below(corpus.size())];
        const size_t edit = rng.below(12);
        switch (edit) {
        case 0: // flip a bit
            if (!out.empty())
                out[rng.below(out.size())] ^= static_cast<uint8_t>(1u << rng.below(8));
            break;
        case 1: // set a byte
            if (!out.empty())
                out[rng.below(out.size())] = static_cast<uint8_t>(rng.next());
            break;
        case 2: // insert a byte
            out.insert(out.begin() + static_cast<long>(rng.below(out.size() + 1)),
                       static_cast<uint8_t>(rng.next()));
            break;
        case 3: // erase a few bytes
            if (!out.empty()) {
                const auto [at, n] = piece(rng, out, 8);
                out.erase(out.begin() + static_cast<long>(at),
                          out.begin() + static_cast<long>(at + n));
            }
            break;
        case 4: { // a run of one byte of the input, to reach the block sizes
            const size_t n = 1 + rng.below(40);
            const uint8_t c =
                out.empty() ? static_cast<uint8_t>(rng.next()) : out[rng.below(out.size())];
            out.insert(out.begin() + static_cast<long>(rng.below(out.size() + 1)), n, c);
            break;
        }
        case 5: // insert a token
        case 6: // write a token over the bytes there
            if (!dict.empty()) {
                const Bytes &token = dict[rng.below(dict.size())];
                const size_t at = rng.below(out.size() + 1);
                if (edit == 5 || at + token.size() > out.size())
                    out.insert(out.begin() + static_cast<long>(at), token.begin(), token.end());
                else
                    std::copy(token.begin(), token.end(), out.begin() + static_cast<long>(at));
            }
            break;
        case 7: // a piece of the input inserted elsewhere in it
            if (!out.empty()) {
                const auto [at, n] = piece(rng, out, 64);
                const Bytes copy(out.begin() + static_cast<long>(at),
                                 out.begin() + static_cast<long>(at + n));
                out.insert(out.begin() + static_cast<long>(rng.below(out.size() + 1)), copy.begin(),
                           copy.end());
            }
            break;
        case 8: // a piece of another input inserted
            if (!other.empty()) {
                const auto [at, n] = piece(rng, other, 64);
                out.insert(out.begin() + static_cast<long>(rng.below(out.size() + 1)),
                           other.begin() + static_cast<long>(at),
                           other.begin() + static_cast<long>(at + n));
            }
            break;
        case 9: // the start of this input, the rest of another
            if (!other.empty()) {
                out.resize(rng.below(out.size() + 1));
                out.insert(out.end(), other.begin() + static_cast<long>(rng.below(other.size())),
                           other.end());
            }
            break;
        case 10: // cut the end off
            out.resize(rng.below(out.size() + 1));
            break;
        default: // a byte of the format language's markup
            if (!out.empty()) {
                static const char markup[] = "{}:/%\\\n,.@!#*-0123456789";
                out[rng.below(out.size())] =
                    static_cast<uint8_t>(markup[rng.below(sizeof markup - 1)]);
            }
            break;
        }
    }
    if (out.size() > max_len)
        out.resize(max_len);
    return out;
}

[[noreturn]] void usage(const char *program) {
    fprintf(stderr,
            "usage: %s [--mutations N] [--seed S] [--dict FILE] [--max-len N] [--only K] "
            "CORPUS_DIR...\n",
            program);
    exit(2);
}

} // namespace

int main(int argc, char **argv) {
    unsigned long long mutations = 20000;
    unsigned long long seed = 1;
    size_t max_len = 1024;
    long long only = -1;
    const char *dict_path = nullptr;
    std::vector<std::filesystem::path> dirs;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--mutations" && has_value)
            mutations = strtoull(argv[++i], nullptr, 10);
        else if (arg == "--seed" && has_value)
            seed = strtoull(argv[++i], nullptr, 10);
        else if (arg == "--dict" && has_value)
            dict_path = argv[++i];
        else if (arg == "--max-len" && has_value)
            max_len = strtoull(argv[++i], nullptr, 10);
        else if (arg == "--only" && has_value)
            only = strtoll(argv[++i], nullptr, 10);
        else if (!arg.empty() && arg[0] == '-')
            usage(argv[0]);
        else
            dirs.emplace_back(arg);
    }
    if (dirs.empty())
        usage(argv[0]);

    std::vector<std::filesystem::path> files;
    for (const auto &dir : dirs) {
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(dir, error))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        if (error) {
            fprintf(stderr, "replay: cannot read the corpus %s: %s\n", dir.c_str(),
                    error.message().c_str());
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        fprintf(stderr, "replay: no corpus files\n");
        return 2;
    }
    std::vector<Bytes> corpus;
    for (const auto &file : files)
        corpus.push_back(read_file(file));
    const std::vector<Bytes> dict =
        dict_path != nullptr ? read_dict(dict_path) : std::vector<Bytes>{};

    for (const int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        signal(sig, on_fatal_signal);
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(on_sanitizer_death);

    const char *program = strrchr(argv[0], '/') != nullptr ? strrchr(argv[0], '/') + 1 : argv[0];
    const auto started = std::chrono::steady_clock::now();
    const auto run = [](const Bytes &input) {
        current.data = input.data();
        current.size = input.size();
        LLVMFuzzerTestOneInput(input.data(), input.size());
    };

    unsigned long long ran = 0;
    for (size_t i = 0; i < corpus.size(); i++) {
        if (only >= 0 && static_cast<unsigned long long>(only) != i)
            continue;
        snprintf(current.label, sizeof current.label,
                 "input %zu, the corpus file %s (alone: the same command with --only %zu)", i,
                 files[i].c_str(), i);
        run(corpus[i]);
        ran++;
    }
    Random rng{seed};
    for (unsigned long long m = 0; m < mutations; m++) {
        const unsigned long long index = corpus.size() + m;
        if (only >= 0 && static_cast<unsigned long long>(only) < index)
            break;
        const size_t base = rng.below(corpus.size());
        const Bytes input = mutate(rng, corpus, base, dict, std::max(max_len, corpus[base].size()));
        if (only >= 0 && static_cast<unsigned long long>(only) != index)
            continue;
        snprintf(current.label, sizeof current.label,
                 "input %llu, mutation %llu (seed %llu) of the corpus file %s (alone: the same "
                 "command with --only %llu)",
                 index, m, seed, files[base].c_str(), index);
        run(input);
        ran++;
    }
    current.data = nullptr;

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    printf("%s: %llu inputs run (%zu corpus files, %llu mutations, seed %llu) in %.1f s\n", program,
           ran, corpus.size(), mutations, seed, seconds);
    return 0;
}

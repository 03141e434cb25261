// Runs one named case under valgrind's callgrind, in one of two ways:
//
//   vel_icount CASE           runs the case once, uncounted, then again with
//                             collection switched on around it, for
//                             `--collect-atstart=no`: the count then holds the
//                             harness's own few instructions around each call
//                             too, and the profile shows the whole case.
//   vel_icount --runs N CASE  runs the case N times and never switches
//                             collection, for `--toggle-collect=FUNCTION`,
//                             which counts what runs inside the function that
//                             the case measures (`--list` names it), its
//                             callees included.  The difference between two
//                             runs and one is then exactly one warm run: lazy
//                             symbol binding and first-touch page faults stay
//                             in the first.
//
// Without valgrind the program just runs the case.

#include "abi_floor.hpp"
#include "bump_allocator.hpp"
#include "corpus.hpp"
#include "large_inputs.hpp"
#include "vel_format.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without valgrind's headers the cases still build and run, uncounted.
#define CALLGRIND_TOGGLE_COLLECT                                                                   \
    do {                                                                                           \
    } while (0)
#endif

#include <printf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vel_bench::LargeKind;

// Only the second run of a case is counted.
bool counting = false;

// The macro flips collection rather than setting it, so calls must come in pairs around the
// measured code. In a --runs run counting stays false, which leaves the switching to
// --toggle-collect alone.
inline void toggle_count() {
    if (counting)
        CALLGRIND_TOGGLE_COLLECT;
}

const char kShortSpec[] = "%-8s";
const char kMixedSpecs[] = "%s: %5d, %-10.3f (%lu) %#x\n";
const char kTitleAndValue[] = "{T:Name}{:name/%-8s}\n";

// A fixed array of 64 spec slots with a handle that points into it. The handle keeps a raw pointer
// to the vector's storage, so slots must not be resized, and a copy of this object would still
// point at the first one's slots.
struct SpecArray {
    std::vector<vel_spec_rec> slots = std::vector<vel_spec_rec>(64);
    vel_parse_handle handle{};
    SpecArray() {
        handle.specs = slots.data();
        handle.spec_count = static_cast<uint32_t>(slots.size());
    }
    // Moves only the cursor back to the first slot, so that each run starts from the same place.
    // Records from the run before stay in the array.
    void rewind() {
        handle.spec_next = handle.specs;
    }
};

// Arrays of the sizes the estimate gives, cleared before the counted call as
// the parse entry would have cleared them.
struct FieldArrays {
    std::vector<vel_field_rec> fields;
    std::vector<vel_spec_rec> specs;
    vel_parse_handle handle{};
    size_t length = 0;
    // The counting pass runs once per format, outside any measured region. Its length is kept
    // because vel_parse_fields takes the length as an argument.
    explicit FieldArrays(const char *format) {
        uint32_t field_slots = 0;
        uint32_t spec_slots = 0;
        vel_count_fields(nullptr, format, &length, &field_slots, &spec_slots);
        fields.resize(field_slots);
        specs.resize(spec_slots);
    }
    // Must run before each parse: the arrays still hold the last run's records, and the handle its
    // cursors. Rebuilding the handle from zero also drops any other state, so a second run starts
    // exactly as the first did.
    void clear(uint32_t flags) {
        std::memset(static_cast<void *>(fields.data()), 0, fields.size() * sizeof fields[0]);
        std::memset(static_cast<void *>(specs.data()), 0, specs.size() * sizeof specs[0]);
        handle = vel_parse_handle{};
        handle.flags = flags;
        // Base and cursor both start at the first slot, and the counts passed in are the array
        // sizes, not numbers of records found.
        handle.fields = handle.field_next = fields.data();
        handle.field_count = static_cast<uint32_t>(fields.size());
        handle.specs = handle.spec_next = specs.data();
        handle.spec_count = static_cast<uint32_t>(specs.size());
    }
};

// The array is built in the first call and reused. The rewind and the strlen come before the first
// toggle, so the count leaves them out.
int parse_fspecs(const char *text) {
    static SpecArray array;
    array.rewind();
    const char *end = text + strlen(text);
    toggle_count();
    const int n = vel_parse_fspecs(&array.handle, text, end);
    toggle_count();
    return n;
}

// parse_printf_format stores at most 16 types but returns the number of arguments the whole text
// takes: 1 for kShortSpec and 5 for kMixedSpecs.
int parse_printf(const char *text) {
    int types[16];
    toggle_count();
    const size_t n = parse_printf_format(text, 16, types);
    toggle_count();
    return static_cast<int>(n);
}

// Keeps the arrays of the last format, compared by content, and rebuilds them only when the format
// changes. The second run of a case therefore finds them allocated, and just the clearing is
// repeated, ahead of the toggle.
int parse_fields(const char *format, uint32_t flags) {
    static std::string kept;
    static FieldArrays *arrays = nullptr;
    if (arrays == nullptr || kept != format) {
        delete arrays;
        kept = format;
        arrays = new FieldArrays(format);
    }
    arrays->clear(flags);
    toggle_count();
    const int r = vel_parse_fields(&arrays->handle, format, arrays->length);
    toggle_count();
    return r;
}

// Nothing is released between runs: the free hook does nothing, and the reset takes the whole
// buffer back. The reset also gives up the records of the run before, so no caller may hold on to
// them.
int parse_format_bump(const char *format, uint32_t flags) {
    static vel_parse_handle handle{};
    vel_bench::use_bump_allocator(handle);
    handle.flags = flags;
    vel_bench::bump_reset();
    toggle_count();
    const int r = vel_parse_format(&handle, format);
    toggle_count();
    return r;
}

// Built while the argument of the first run is evaluated, before any toggle. Being static, it also
// keeps the c_str() pointer that the case passes on valid throughout the parse.
const std::string &literal_32000() {
    static const std::string s = vel_bench::make_large_input(LargeKind::literal, 32000);
    return s;
}

const std::string &dense_32000() {
    static const std::string s = vel_bench::make_large_input(LargeKind::dense, 32000);
    return s;
}

// A whole corpus, one string after the other, as the timing benchmarks
// run it.
int corpus_format_bump(const std::vector<std::string> &corpus, uint32_t flags) {
    static vel_parse_handle handle{};
    vel_bench::use_bump_allocator(handle);
    handle.flags = flags;
    int failures = 0;
    // The toggles enclose the whole loop, so the count also takes in the iteration and the buffer
    // resets. The corpus is already loaded by now, since it came in as an argument.
    toggle_count();
    for (const std::string &s : corpus) {
        // The buffer has room for the arrays of one string, not of a corpus. Without a reset for
        // each string it would fill up, and bump_alloc would then return null.
        vel_bench::bump_reset();
        // The comparison adds 1 for each string that fails, whatever its error code, so a corpus
        // that parses throughout gives 0.
        failures += vel_parse_format(&handle, s.c_str()) != 0;
    }
    toggle_count();
    return failures;
}

// The floor of a corpus: the ABI's own work with no parsing.
int corpus_abi_floor(const std::vector<vel_bench::FloorCase> &cases) {
    static vel_parse_handle handle{};
    vel_bench::use_bump_allocator(handle);
    int failures = 0;
    toggle_count();
    for (const vel_bench::FloorCase &c : cases) {
        vel_bench::bump_reset();
        // Counts the strings for which the floor returns -1, which it does when a string is too
        // long or a hook returns null.
        failures += vel_bench_abi_floor(&handle, c) != 0;
    }
    toggle_count();
    return failures;
}

// Building the cases parses every string for real, so it must stay out of the measurement. The
// static puts it in the first run, and those parses happen outside vel_bench_abi_floor, the
// function that --toggle-collect names for this case.
const std::vector<vel_bench::FloorCase> &floor_cases() {
    static const std::vector<vel_bench::FloorCase> cases =
        vel_bench::make_floor_cases(vel_bench::format_corpus());
    return cases;
}

const std::vector<vel_bench::FloorCase> &short_floor_cases() {
    static const std::vector<vel_bench::FloorCase> cases =
        vel_bench::make_floor_cases(vel_bench::short_format_corpus());
    return cases;
}

// Returns the sum of the argument counts. A text that takes more than 64 arguments would still add
// its full number, though only 64 types are stored.
int corpus_printf(const std::vector<std::string> &corpus) {
    int types[64];
    size_t args = 0;
    toggle_count();
    for (const std::string &s : corpus)
        args += parse_printf_format(s.c_str(), 64, types);
    toggle_count();
    return static_cast<int>(args);
}

int corpus_fspecs() {
    // Static, so that allocating and first touching the slots falls in the first run. The handle
    // is local and is pointed at the same slots each time.
    static std::vector<vel_spec_rec> slots(VEL_MAX_RECORDS);
    vel_parse_handle handle{};
    handle.specs = slots.data();
    handle.spec_count = static_cast<uint32_t>(slots.size());
    const auto &corpus = vel_bench::printf_corpus();
    int records = 0;
    toggle_count();
    for (const std::string &s : corpus) {
        // Each string overwrites the records of the one before, so the slots need to hold only one
        // string's records at a time.
        handle.spec_next = handle.specs;
        records += vel_parse_fspecs(&handle, s.data(), s.data() + s.size());
    }
    toggle_count();
    return records;
}

// One row of the case table. The run member is a plain function pointer, so its lambda cannot
// capture anything and reaches its input through constants and functions of this namespace. What
// the returned int means depends on the case: a return code, a number of failures, or a sum of
// records or arguments.
struct Case {
    const char *name;
    const char *function; // the function whose instructions the case counts
    const char *what;
    int (*run)();
};

// The lambdas put off loading a corpus or building a large string until their case runs, so --list
// reads no files. Names must be unique, because main stops at the first match. The function column
// must match the symbol that callgrind sees, which is why the floor has C linkage.
const Case kCases[] = {
    {"fspecs_short", "vel_parse_fspecs", "vel_parse_fspecs on %-8s",
     [] { return parse_fspecs(kShortSpec); }},
    {"printf_short", "parse_printf_format", "parse_printf_format on %-8s",
     [] { return parse_printf(kShortSpec); }},
    {"fspecs_mixed", "vel_parse_fspecs", "vel_parse_fspecs on the five-spec text",
     [] { return parse_fspecs(kMixedSpecs); }},
    {"printf_mixed", "parse_printf_format", "parse_printf_format on the five-spec text",
     [] { return parse_printf(kMixedSpecs); }},
    {"fields_title_value", "vel_parse_fields",
     "vel_parse_fields, title and value, checks on, cleared arrays",
     [] { return parse_fields(kTitleAndValue, VEL_PARSE_CHECK); }},
    {"format_title_value", "vel_parse_format",
     "vel_parse_format, title and value, checks on, bump hooks",
     [] { return parse_format_bump(kTitleAndValue, VEL_PARSE_CHECK); }},
    {"fields_literal_32000", "vel_parse_fields", "vel_parse_fields, 32000 bytes of literal text",
     [] { return parse_fields(literal_32000().c_str(), 0); }},
    {"format_literal_32000", "vel_parse_format",
     "vel_parse_format, 32000 bytes of literal text, bump hooks",
     [] { return parse_format_bump(literal_32000().c_str(), 0); }},
    {"corpus_format_bump", "vel_parse_format",
     "vel_parse_format over the corpus, bump hooks, flags 0",
     [] { return corpus_format_bump(vel_bench::format_corpus(), 0); }},
    {"corpus_format_bump_check", "vel_parse_format",
     "vel_parse_format over the corpus, bump hooks, checks on",
     [] { return corpus_format_bump(vel_bench::format_corpus(), VEL_PARSE_CHECK); }},
    {"corpus_abi_floor", "vel_bench_abi_floor",
     "the ABI's own work over the corpus with no parsing, bump hooks",
     [] { return corpus_abi_floor(floor_cases()); }},
    {"corpus_printf", "parse_printf_format", "parse_printf_format over the printf corpus",
     [] { return corpus_printf(vel_bench::printf_corpus()); }},
    {"corpus_fspecs", "vel_parse_fspecs", "vel_parse_fspecs over the printf corpus",
     [] { return corpus_fspecs(); }},
    {"format_dense_32000", "vel_parse_format",
     "vel_parse_format, 32000 bytes of dense fields, bump hooks",
     [] { return parse_format_bump(dense_32000().c_str(), 0); }},
    {"short_format_bump", "vel_parse_format",
     "vel_parse_format over the short corpus, bump hooks, flags 0",
     [] { return corpus_format_bump(vel_bench::short_format_corpus(), 0); }},
    {"short_abi_floor", "vel_bench_abi_floor",
     "the ABI's own work over the short corpus with no parsing, bump hooks",
     [] { return corpus_abi_floor(short_floor_cases()); }},
    {"short_printf", "parse_printf_format", "parse_printf_format over the short printf corpus",
     [] { return corpus_printf(vel_bench::short_printf_corpus()); }},
};

} // namespace

// Picks one case and prints its name and result. The exit status is 2 for bad usage or an unknown
// name. Otherwise it is 0, and a failure inside the case shows only in the printed number.
int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Case &c : kCases)
            std::printf("%s\t%s\t%s\n", c.name, c.function, c.what);
        return 0;
    }
    int runs = 0; // 0: the run with collection switched on around it
    if (argc == 4 && std::strcmp(argv[1], "--runs") == 0) {
        runs = std::atoi(argv[2]);
        // atoi gives 0 for text that does not start with a number, so such text is turned away
        // here together with zero and negative counts.
        if (runs < 1) {
            std::fprintf(stderr, "vel_icount: --runs wants a count of 1 or more\n");
            return 2;
        }
    } else if (argc != 2) {
        std::fprintf(stderr, "usage: vel_icount [--list | [--runs N] CASE]\n");
        return 2;
    }
    // The case name comes last in both accepted forms: argv[1] when it stands alone, argv[3] after
    // --runs N.
    const char *name = argv[argc - 1];
    for (const Case &c : kCases) {
        if (std::strcmp(name, c.name) != 0)
            continue;
        int result = 0;
        if (runs == 0) {
            // This run fills the function-local statics that the case uses, so their construction
            // is not in the count of the second run.
            c.run();
            counting = true;
            result = c.run();
        }
        // Does nothing when runs is 0. With --runs 3 the case runs three times and the last result
        // is printed; taking the count of --runs 1 from that of --runs 2 leaves one warm run.
        for (int i = 0; i < runs; i++)
            result = c.run();
        std::printf("%s\t%d\n", c.name, result);
        return 0;
    }
    std::fprintf(stderr, "vel_icount: no case named %s (try --list)\n", name);
    return 2;
}

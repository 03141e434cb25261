// The source scanner of vel-format against generated C and C++ sources with
// the truth planted (tests/support/scan_generator.hpp, which the fixed-seed
// test test_scan_generated shares): the first byte picks C or C++, every
// later one a choice of the generator.  A planted string not found, or found
// elsewhere or with other bytes, a string found that was not planted, a note
// missing or not planted, and a problem of the text all break the invariant;
// the source and the differences are printed first.
#include "fuzz_support.hpp"

#include "scan_generated_check.hpp"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    vel_gen::ByteChoices choices(data + 1, size - 1);
    const vel_gen::Generated g = vel_gen::generate(choices, (data[0] & 1) != 0);
    const std::vector<std::string> faults = vel_gen::scan_and_compare(g);
    if (!faults.empty()) {
        std::fprintf(stderr, "---- generated %s source ----\n%s---- %zu faults ----\n%s",
                     g.cpp ? "C++" : "C", g.source.c_str(), faults.size(),
                     vel_gen::describe(g, faults).c_str());
    }
    FUZZ_CHECK(faults.empty());
    return 0;
}

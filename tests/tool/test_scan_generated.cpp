// The source scanner against generated C and C++ sources with the truth
// planted (tests/support/scan_generator.hpp): over fixed seeds, it must find
// every planted format string at its places and nothing else, and give the
// note of every call it passes over.  fuzz_tool_generated drives the same
// generator from a fuzzer's bytes.
#include "scan_generated_check.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ScanGenerated, FindsEveryPlantedStringAndNothingElse) {
    size_t calls = 0;
    size_t strings = 0;
    std::set<std::string> contexts;
    for (uint64_t seed = 1; seed <= 40; seed++) {
        for (const bool cpp : {false, true}) {
            vel_gen::SeededChoices choices(seed, 30);
            const vel_gen::Generated g = vel_gen::generate(choices, cpp);
            calls += g.calls;
            strings += g.strings.size();
            contexts.insert(g.contexts.begin(), g.contexts.end());
            const std::vector<std::string> faults = vel_gen::scan_and_compare(g);
            if (!faults.empty()) {
                // The source stays in the test's directory for a closer look.
                const std::string name =
                    "scan_generated_" + std::to_string(seed) + (cpp ? ".cpp" : ".c");
                std::ofstream(name, std::ios::binary) << g.source;
                ADD_FAILURE() << name << ": " << faults.size() << " faults\n"
                              << vel_gen::describe(g, faults);
            }
        }
    }
    // Enough calls over the seeds, and each directive form before one.
    EXPECT_GE(calls, 2000u);
    EXPECT_GE(strings, 2000u);
    for (const std::string &form : vel_gen::directive_forms())
        EXPECT_TRUE(contexts.count(form) == 1) << "no planted call after a directive " << form;
}

} // namespace

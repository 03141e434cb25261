// Runs the tool's source scanner over a generated source (scan_generator.hpp)
// and lists every way what it hands on differs from what was planted.
#pragma once

#include "scan_generator.hpp"

#include "source_scanner.hpp"

#include <string>
#include <vector>

namespace vel_gen {

class PlantedSink final : public vel_tool::ScanSink {
  public:
    void string(vel_tool::FoundString f, size_t) override {
        Found found;
        found.text = f.text;
        found.start = f.start;
        found.origin.assign(f.origin.begin(),
                            f.origin.begin() +
                                static_cast<long>(std::min(f.text.size(), f.origin.size())));
        strings.push_back(std::move(found));
    }
    void problem(vel_tool::Diagnostic p) override {
        problems.push_back(p.message + " at offset " + std::to_string(p.input_offset));
    }
    void note(vel_tool::Diagnostic n) override {
        notes.push_back({n.input_offset, n.message});
    }
    void settled(size_t) override {}

    std::vector<Found> strings;
    std::vector<PlantedNote> notes;
    std::vector<std::string> problems;
};

// Empty when the scanner finds exactly the planted strings, at their places,
// gives exactly the planted notes, and finds no problem in the text.
inline std::vector<std::string> scan_and_compare(const Generated &g) {
    const vel_tool::Input input(g.cpp ? "generated.cpp" : "generated.c", g.source);
    std::vector<vel_tool::FunctionSpec> functions;
    for (const auto &[name, argument] : watched())
        functions.push_back({name, argument});
    PlantedSink sink;
    vel_tool::scan_source(input, functions, sink);
    std::vector<std::string> faults = compare(g, std::move(sink.strings), std::move(sink.notes));
    for (const std::string &p : sink.problems)
        faults.push_back("problem " + p);
    return faults;
}

// The faults with the text of the line each one names, for a report.
inline std::string describe(const Generated &g, const std::vector<std::string> &faults,
                            size_t most = 20) {
    std::string out;
    for (size_t k = 0; k < faults.size() && k < most; k++) {
        out += faults[k];
        // The first "line:column" in the fault names its line.
        const size_t colon = faults[k].find(':');
        size_t digits = colon;
        while (digits > 0 && faults[k][digits - 1] >= '0' && faults[k][digits - 1] <= '9')
            digits--;
        if (colon != std::string::npos && digits < colon) {
            const size_t line = std::stoul(faults[k].substr(digits, colon - digits));
            size_t from = 0;
            for (size_t n = 1; n < line && from != std::string::npos; n++) {
                from = g.source.find('\n', from);
                if (from != std::string::npos)
                    from++;
            }
            if (from != std::string::npos) {
                const size_t to = g.source.find('\n', from);
                out += "\n    | " + g.source.substr(from, to == std::string::npos ? to : to - from);
            }
        }
        out += "\n";
    }
    if (faults.size() > most)
        out += "... and " + std::to_string(faults.size() - most) + " more\n";
    return out;
}

} // namespace vel_gen

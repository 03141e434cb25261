// What the harnesses of vel-format share: a sink that keeps what a reader
// hands on and holds it to the readers' invariants, and a run of every
// printer over the diagnostics of one string.
#pragma once

#include "fuzz_support.hpp"

#include "gcc_printer.hpp"
#include "json_printers.hpp"
#include "parsed_string.hpp"
#include "placement.hpp"
#include "sarif_printer.hpp"
#include "terminal_text.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vel_fuzz {

// A string's byte map: one origin per byte and one for its end, one end per
// byte, each within the input and never before its origin.
inline void check_found(const vel_tool::FoundString &f, size_t input_size) {
    // Places are kept for the bytes a parse can point at.
    const size_t kept = std::min(f.text.size(), vel_tool::FoundString::kept_places);
    FUZZ_CHECK(f.origin.size() == kept + 1);
    FUZZ_CHECK(f.until.size() == kept);
    FUZZ_CHECK(f.start <= f.end && f.end <= input_size);
    for (size_t k = 0; k < kept; k++)
        FUZZ_CHECK(f.origin[k] <= f.until[k] && f.until[k] <= input_size);
    FUZZ_CHECK(f.origin.back() <= input_size);
}

// No character of `text` (read as the terminal reads it: a valid UTF-8
// sequence, or else a byte) drives a terminal.
inline void check_terminal_safe(std::string_view text) {
    for (size_t k = 0; k < text.size();) {
        FUZZ_CHECK(text[k] == '\n' || vel_tool::control_length(text, k) == 0);
        k += std::max<size_t>(vel_tool::utf8_length(text, k), 1);
    }
}

// Parses `found` as `check` does, places its reports, and runs every
// printer over them.
inline void check_and_print(const vel_tool::Input &input, const vel_tool::FoundString &found) {
    using namespace vel_tool;
    const ParsedString parsed(found.text, VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE);
    std::vector<Diagnostic> placed;
    for (const Diagnostic &r : parsed.diagnostics) {
        // Messages quote text in the printable form: no line end is raw.
        FUZZ_CHECK(r.message.find_first_of("\n\r") == std::string::npos);
        FUZZ_CHECK(r.piece.begin == -1 ||
                   (r.piece.begin <= r.piece.end &&
                    static_cast<size_t>(r.piece.end) <= found.text.size() + 1));
        Diagnostic d = place(input, found, r);
        FUZZ_CHECK(d.input_offset <= d.input_end && d.input_end <= input.data().size());
        FUZZ_CHECK(d.position.line <= d.end_position.line);
        const std::string gcc = print_gcc(d, false);
        // The message line and the quoted line hold no control byte.
        check_terminal_safe(gcc);
        print_json_line(d);
        sarif_result(d, "0:1", false);
        sarif_result(d, "0:1", true);
        placed.push_back(std::move(d));
    }
    print_string_json(input, found, parsed, placed);
}

} // namespace vel_fuzz

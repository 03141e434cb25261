/*
 * Decodes each operand as one line of text, parses the result as a format string and writes its
 * records, as text or, with `json_records`, as one JSON object that carries the parser's
 * diagnostics. A problem met while decoding goes to standard error, and the string is still
 * parsed. A bad string does not end the loop; it only fixes the exit status at 1.
 */
#include "commands.hpp"

#include "json_printers.hpp"
#include "output.hpp"
#include "parsed_string.hpp"
#include "placement.hpp"
#include "record_printer.hpp"
#include "terminal_text.hpp"
#include "text_reader.hpp"

#include <cstdio>

namespace vel_tool {

int run_inspect(const Options &o) {
    // `style` alone turns on VEL_PARSE_CHECK too.
    const uint32_t flags =
        o.check || o.style ? VEL_PARSE_CHECK | (o.style ? VEL_PARSE_CHECK_STYLE : 0u) : 0u;
    bool all_parsed = true;
    for (size_t k = 0; k < o.operands.size(); k++) {
        const Input input("<arg " + std::to_string(k + 1) + ">", o.operands[k]);
        FoundString found;
        std::vector<Diagnostic> problems;
        decode_line(input.data(), 0, found, problems);
        if (cut_at_zero(found))
            problems.push_back(Diagnostic::of_input(vel::severity::error, found.origin.back(),
                                                    "a zero byte ends the string here"));
        // What earlier strings wrote has to leave the buffer first, or these errors could show
        // above it.
        flush_output();
        for (const Diagnostic &p : problems)
            std::fprintf(stderr, "error: %s: %s\n", input.path().c_str(),
                         terminal_text(p.message).c_str());
        const ParsedString parsed(found.text, flags);
        all_parsed = all_parsed && parsed.ok() && problems.empty();
        if (o.json_records) {
            std::vector<Diagnostic> placed;
            for (const Diagnostic &d : parsed.diagnostics)
                placed.push_back(place(input, found, d));
            write_output(print_string_json(input, found, parsed, placed));
            continue;
        }
        write_output(print_records(found.text, parsed));
        flush_output(); // keep the diagnostics after their string
        for (const Diagnostic &d : parsed.diagnostics)
            std::fprintf(stderr, "%s: %s\n", severity_name(d.severity),
                         terminal_text(d.message).c_str());
    }
    return all_parsed ? 0 : 1;
}

} // namespace vel_tool

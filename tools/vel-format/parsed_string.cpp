#include "parsed_string.hpp"

#include "output.hpp"
#include "placement.hpp"
#include "terminal_text.hpp"

#include "vel_format_check.hpp"

#include <string_view>

namespace vel_tool {

namespace {

vel::options options_of(uint32_t flags) {
    vel::options opts;
    opts.check = (flags & VEL_PARSE_CHECK) != 0;
    opts.check_style = (flags & VEL_PARSE_CHECK_STYLE) != 0;
    return opts;
}

// The library quotes two texts as written rather than as its printable
// copies: the word of an unknown keyword, and the rest of the string from a
// conversion that has no conversion character.  They are quoted here as the
// printable copies are, so that every message shows a newline as "\n".  A
// message cut at the library's 512 bytes keeps the bytes it has.
void quote_as_printable(const vel::problem &p, std::string &message) {
    std::string_view prefix;
    std::string_view suffix;
    if (p.kind == vel::problem_kind::unknown_keyword) {
        prefix = "unknown keyword ignored: '";
        // The closing quote, unless the message was cut before it.
        if (message.size() == prefix.size() + p.length + 1)
            suffix = "'";
    } else if (p.kind == vel::problem_kind::missing_format_character) {
        prefix = "field format missing format character: ";
    } else {
        return;
    }
    if (!message.starts_with(prefix))
        return;
    const std::string_view quoted = std::string_view(message).substr(
        prefix.size(), message.size() - prefix.size() - suffix.size());
    message = std::string(prefix) + printable(quoted) + std::string(suffix);
}

} // namespace

ParsedString::ParsedString(const std::string &text, uint32_t flags)
    : parser_(options_of(flags)), result_(parser_.parse(text)) {
    for (const vel::diagnostic &d : result_.diagnostics()) {
        if (std::string_view(d.message).starts_with("vel_parse_format: out of memory"))
            out_of_memory();
        Diagnostic &report = diagnostics.emplace_back();
        report.severity = d.severity;
        report.message = d.message;
    }
    if (diagnostics.empty())
        return;
    // The checker finds the library's reports in the library's order
    // (fuzz_format_check holds it to that), so the k-th problem is what the
    // k-th report is about.
    size_t k = 0;
    vel::check_all(text, flags, [&](const vel::problem &p) {
        if (k < diagnostics.size()) {
            diagnostics[k].piece = piece_of_problem(text, p);
            quote_as_printable(p, diagnostics[k].message);
        }
        k++;
    });
}

} // namespace vel_tool

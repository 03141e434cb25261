#include "parsed_string.hpp"

#include "output.hpp"
#include "placement.hpp"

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
        if (k < diagnostics.size())
            diagnostics[k].piece = piece_of_problem(text, p);
        k++;
    });
}

} // namespace vel_tool

#include "parsed_string.hpp"

#include "field_locator.hpp"
#include "output.hpp"

#include "vel_format.hpp"

#include <string_view>

namespace vel_tool {

namespace {

// The parse and the splitter run alone report the same things in the same
// order, but for what the parse adds after the splitter.
void attach_pieces(std::vector<Report> &diagnostics, const Located &located) {
    for (size_t k = 0; k < diagnostics.size(); k++) {
        Report &d = diagnostics[k];
        if (k < located.reports.size() && located.reports[k].message == d.message &&
            located.reports[k].severity == d.severity)
            d.piece = located.reports[k].piece;
        else if (std::string_view(d.message).starts_with("format string has too many format specs"))
            d.piece = located.specless_field;
    }
}

} // namespace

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
        diagnostics.push_back(
            Report{d.severity == vel::severity::error ? Severity::error : Severity::warning,
                   d.message, ByteRange{}});
    }
    if (!diagnostics.empty())
        attach_pieces(diagnostics, locate_reports(text, flags));
}

} // namespace vel_tool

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

ParsedString parse_string(const std::string &text, uint32_t flags) {
    vel::options opts;
    opts.check = (flags & VEL_PARSE_CHECK) != 0;
    opts.check_style = (flags & VEL_PARSE_CHECK_STYLE) != 0;
    vel::parser parser(opts);
    const vel::result r = parser.parse(text);

    ParsedString p;
    p.ok = r.ok();
    for (const vel::diagnostic &d : r.diagnostics()) {
        if (std::string_view(d.message).starts_with("vel_parse_format: out of memory"))
            out_of_memory();
        p.diagnostics.push_back(
            Report{d.severity == vel::severity::error ? Severity::error : Severity::warning,
                   d.message, ByteRange{}});
    }
    if (p.ok) {
        const vel_parse_handle &h = parser.raw();
        p.specs.assign(h.specs, h.specs + h.spec_count);
        for (const vel::record rec : r.records()) {
            vel_field_rec copy = rec.raw();
            p.spec_first.push_back(copy.specs == nullptr ? -1L
                                                         : static_cast<long>(copy.specs - h.specs));
            copy.specs = nullptr;
            p.records.push_back(copy);
        }
    }
    if (!p.diagnostics.empty())
        attach_pieces(p.diagnostics, locate_reports(text, flags));
    return p;
}

} // namespace vel_tool

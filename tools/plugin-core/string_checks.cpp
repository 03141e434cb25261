#include "string_checks.hpp"

#include "printable.hpp"

#include "vel_format_check.hpp"

namespace vel_plugin {

std::string StringReport::text() const {
    return message + " [" + rule->id + ']';
}

StringChecker::StringChecker(bool style)
    : flags_(VEL_PARSE_CHECK | (style ? VEL_PARSE_CHECK_STYLE : 0u)),
      parser_(vel_tool::parser_options(flags_)) {}

std::vector<StringReport> StringChecker::check(const std::string &text) {
    std::vector<StringReport> reports;
    // The checker reads a string as the library does (fuzz_format_check
    // holds the two to each other), without allocating: a string it finds
    // nothing in draws no report, and most strings are such.
    if (!vel::check(std::string_view(text.c_str()), flags_))
        return reports;
    const vel::result result = parser_.parse(text);
    for (const vel::diagnostic &d : result.diagnostics()) {
        StringReport &r = reports.emplace_back();
        r.severity = d.severity;
        r.message = d.message;
    }
    if (reports.empty())
        return reports;
    const std::vector<vel_tool::ReportPiece> pieces =
        vel_tool::pieces_of_reports(std::string_view(text.c_str()), flags_, reports.size());
    for (size_t k = 0; k < pieces.size(); k++) {
        StringReport &r = reports[k];
        r.piece = pieces[k].piece;
        r.rule = &vel_tool::rule_of_report(pieces[k].kind, r.message);
        vel_tool::quote_as_printable(r.message, pieces[k].kind);
    }
    return reports;
}

} // namespace vel_plugin

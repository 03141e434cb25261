/*
 * Parses the string once and copies the library's diagnostics, then asks for the piece and kind
 * behind each report, and pairs the two lists by index.
 */
#include "parsed_string.hpp"

#include "output.hpp"
#include "pieces.hpp"
#include "printable.hpp"

#include <string_view>

namespace vel_tool {

ParsedString::ParsedString(const std::string &text, uint32_t flags)
    : parser_(parser_options(flags)), result_(parser_.parse(text)) {
    for (const vel::diagnostic &d : result_.diagnostics()) {
        // Running out of memory says nothing about the string, so it ends the run instead of
        // becoming a diagnostic.
        if (d.message == vel::out_of_memory_message)
            out_of_memory();
        Diagnostic &report = diagnostics.emplace_back();
        report.severity = d.severity;
        report.message = d.message;
    }
    if (diagnostics.empty())
        return;
    const std::vector<ReportPiece> pieces = pieces_of_reports(text, flags, diagnostics.size());
    for (size_t k = 0; k < pieces.size(); k++) {
        Diagnostic &report = diagnostics[k];
        report.piece = pieces[k].piece;
        // The rule is looked up from the message before quote_as_printable is given it.
        report.rule = &rule_of_report(pieces[k].kind, report.message);
        quote_as_printable(report.message, pieces[k].kind);
    }
}

} // namespace vel_tool

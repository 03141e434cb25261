#include "parsed_string.hpp"

#include "output.hpp"
#include "pieces.hpp"
#include "printable.hpp"

#include <string_view>

namespace vel_tool {

ParsedString::ParsedString(const std::string &text, uint32_t flags)
    : parser_(parser_options(flags)), result_(parser_.parse(text)) {
    for (const vel::diagnostic &d : result_.diagnostics()) {
        if (std::string_view(d.message).starts_with("vel_parse_format: out of memory"))
            out_of_memory();
        Diagnostic &report = diagnostics.emplace_back();
        report.severity = d.severity;
        report.message = d.message;
        quote_as_printable(report.message);
    }
    if (diagnostics.empty())
        return;
    const std::vector<ByteRange> pieces = pieces_of_reports(text, flags, diagnostics.size());
    for (size_t k = 0; k < pieces.size(); k++)
        diagnostics[k].piece = pieces[k];
}

} // namespace vel_tool

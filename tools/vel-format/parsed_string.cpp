#include "parsed_string.hpp"

#include "output.hpp"
#include "pieces.hpp"
#include "terminal_text.hpp"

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
// copies: the word of an unknown keyword (the report's piece), and the rest
// of the string from a conversion that has no conversion character.  They
// are quoted here as the printable copies are, so that every message shows
// a newline as "\n".  A message cut at the library's 512 bytes keeps the
// bytes it has.
void quote_as_printable(Diagnostic &d) {
    static constexpr std::string_view keyword = "unknown keyword ignored: '";
    static constexpr std::string_view conversion = "field format missing format character: ";
    std::string &message = d.message;
    std::string_view prefix;
    std::string_view suffix;
    if (message.starts_with(keyword) && d.piece.begin >= 0) {
        prefix = keyword;
        // The closing quote, unless the message was cut before it.
        if (message.size() == prefix.size() + static_cast<size_t>(d.piece.end - d.piece.begin) + 1)
            suffix = "'";
    } else if (message.starts_with(conversion)) {
        prefix = conversion;
    } else {
        return;
    }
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
    const std::vector<ByteRange> pieces = pieces_of_reports(text, flags, diagnostics.size());
    for (size_t k = 0; k < pieces.size(); k++) {
        diagnostics[k].piece = pieces[k];
        quote_as_printable(diagnostics[k]);
    }
}

} // namespace vel_tool

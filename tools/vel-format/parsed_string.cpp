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

// Four messages of the library quote text as written rather than as its
// printable copies: the word of an unknown keyword, and the rest of the
// string from where a conversion spec was read, when it has too many dots,
// an unsupported conversion or no conversion character.  That text is
// quoted here as the printable copies are, so that every message shows a
// newline as "\n".  The closing quote, and the cut of a message at the
// library's 512 bytes, need no care: the printable form keeps a "'" as it
// is, and a cut text's printable form is that of the bytes it kept.
void quote_as_printable(std::string &message) {
    static constexpr std::string_view raw_texts[] = {
        "unknown keyword ignored: '",
        "Too many dots in format: '",
        "unsupported format: '",
        "field format missing format character: ",
    };
    for (const std::string_view prefix : raw_texts) {
        if (message.starts_with(prefix)) {
            message =
                std::string(prefix) + printable(std::string_view(message).substr(prefix.size()));
            return;
        }
    }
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
        quote_as_printable(report.message);
    }
    if (diagnostics.empty())
        return;
    const std::vector<ByteRange> pieces = pieces_of_reports(text, flags, diagnostics.size());
    for (size_t k = 0; k < pieces.size(); k++)
        diagnostics[k].piece = pieces[k];
}

} // namespace vel_tool

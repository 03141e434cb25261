#include "printable.hpp"

namespace vel_tool {

const char *printable_escape(char b) {
    switch (b) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    default:
        return nullptr;
    }
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char b : text) {
        if (const char *escape = printable_escape(b))
            out += escape;
        else
            out += b;
    }
    return out;
}

// The messages of four kinds quote text as written rather than as its
// printable copies: the word of an unknown keyword, and the rest of the
// string from where a conversion spec was read, when it has too many dots,
// an unsupported conversion or no conversion character.  That text, all
// that follows the fixed start of the kind's form (up to its one
// conversion), is quoted here as the printable copies are, so that every
// message shows a newline as "\n".  The closing quote, and the cut of a
// message at the library's 512 bytes, need no care: the printable form
// keeps a "'" as it is, and a cut text's printable form is that of the
// bytes it kept.
void quote_as_printable(std::string &message, vel::problem_kind kind) {
    using k = vel::problem_kind;
    if (kind != k::unknown_keyword && kind != k::too_many_dots && kind != k::unsupported_format &&
        kind != k::missing_format_character)
        return;
    // (A message that does not start so is not of the kind: left alone.)
    const std::string_view form = vel::message_form(kind);
    const size_t start = form.find('%');
    if (message.compare(0, start, form, 0, start) != 0)
        return;
    message = message.substr(0, start) + printable(std::string_view(message).substr(start));
}

} // namespace vel_tool

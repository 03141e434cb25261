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

} // namespace vel_tool

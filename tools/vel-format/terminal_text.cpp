#include "terminal_text.hpp"

#include "printable.hpp"

#include <algorithm>

namespace vel_tool {

size_t utf8_length(std::string_view text, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char b = byte(0);
    if (b < 0x80)
        return 1;
    size_t n = 0;
    unsigned char low = 0x80;  // bounds of the second byte, which rule out
    unsigned char high = 0xBF; // overlong forms, surrogates and values past U+10FFFF
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + n > text.size() || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t k = 2; k < n; k++) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
    }
    return n;
}

size_t control_length(std::string_view text, size_t at) {
    const auto b = static_cast<unsigned char>(text[at]);
    if ((b < 0x20 && b != '\t') || b == 0x7f)
        return 1;
    if (b < 0x80)
        return 0;
    const size_t n = utf8_length(text, at);
    if (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F)
        return 2;
    return n == 0 && b <= 0x9F ? 1 : 0;
}

std::string terminal_text(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Bytes that are kept are copied a run at a time, so that printable
    // text, the common case, is one copy.
    std::string out;
    out.reserve(text.size());
    size_t kept = 0; // where the run of kept bytes not yet copied begins
    for (size_t i = 0; i < text.size();) {
        size_t n = control_length(text, i);
        if (n == 0) {
            i += std::max<size_t>(utf8_length(text, i), 1);
            continue;
        }
        out += text.substr(kept, i - kept);
        if (const char *escape = printable_escape(text[i]); escape != nullptr) {
            out += escape; // a line end: the quote is no control character
            kept = ++i;
            continue;
        }
        for (; n > 0; n--, i++) {
            const auto b = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 0xf];
        }
        kept = i;
    }
    out += text.substr(kept);
    return out;
}

} // namespace vel_tool

#include "escapes.hpp"

namespace vel_tool {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char simple_escape(char c) {
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'e':
        return '\x1b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '\\':
    case '\'':
    case '"':
    case '?':
        return c;
    default:
        // Zero can mean "not a simple escape" because no escape listed here yields a zero byte; \0
        // is read as octal.
        return 0;
    }
}

// Writes one numeric escape value: a byte in narrow literals, UTF-8 in wide.
void append_value(std::string &out, unsigned long value, CharWidth width, EscapeResult &r) {
    if (width == CharWidth::wide) {
        if (value > 0x10FFFF) {
            r.problem = "escape sequence out of range";
            value = 0xFFFD;
        }
        append_utf8(out, value);
        return;
    }
    // The low byte is kept even when out of range: \x141 reports a problem and appends 0x41, an
    // 'A'.
    if (value > 0xFF)
        r.problem = "escape sequence out of range";
    out += static_cast<char>(value & 0xFF);
}

} // namespace

void append_utf8(std::string &out, unsigned long code) {
    // The lead byte tells the length, and each later byte carries six bits: 0x20AC becomes E2 82
    // AC.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

EscapeResult decode_escape(std::string_view in, size_t at, UnknownEscape unknown, CharWidth width,
                           std::string &out) {
    EscapeResult r;
    size_t i = at + 1;
    if (i >= in.size()) {
        // A lone backslash stands for itself.
        r.problem = "backslash at the end of the text";
        out += '\\';
        r.next = i;
        return r;
    }
    const char c = in[i];
    if (const char simple = simple_escape(c); simple != 0) {
        out += simple;
        r.next = i + 1;
        return r;
    }
    if (c >= '0' && c <= '7') {
        unsigned long value = 0;
        size_t digits = 0;
        // Stops after three digits: \1234 gives 83, an 'S', and leaves the '4' as ordinary text.
        while (digits < 3 && i < in.size() && in[i] >= '0' && in[i] <= '7') {
            value = value * 8 + static_cast<unsigned long>(in[i] - '0');
            i++;
            digits++;
        }
        append_value(out, value, width, r);
        r.next = i;
        return r;
    }
    if (c == 'x') {
        i++;
        unsigned long value = 0;
        size_t digits = 0;
        for (; i < in.size() && hex_value(in[i]) >= 0; i++, digits++) {
            // Saturate: every further digit keeps the value out of range.
            if (value <= 0x10FFFFFF)
                value = value * 16 + static_cast<unsigned long>(hex_value(in[i]));
        }
        // Without digits nothing is appended, and decoding resumes right after the 'x'.
        if (digits == 0)
            r.problem = "\\x used with no following hex digits";
        else
            append_value(out, value, width, r);
        r.next = i;
        return r;
    }
    if (c == 'u' || c == 'U') {
        const size_t want = c == 'u' ? 4 : 8;
        i++;
        unsigned long value = 0;
        size_t digits = 0;
        for (; digits < want && i < in.size() && hex_value(in[i]) >= 0; i++, digits++)
            value = value * 16 + static_cast<unsigned long>(hex_value(in[i]));
        if (digits < want) {
            r.problem = c == 'u' ? "incomplete universal character name (\\u takes 4 hex digits)"
                                 : "incomplete universal character name (\\U takes 8 hex digits)";
        } else if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            // Surrogates and values above 0x10FFFF have no valid UTF-8 form, so U+FFFD takes their
            // place.
            r.problem = "invalid universal character name";
            append_utf8(out, 0xFFFD);
        } else {
            // Written as UTF-8 in narrow literals too; `width` matters for octal and \x alone.
            append_utf8(out, value);
        }
        r.next = i;
        return r;
    }
    // Not reported as a problem. \8 and \9 end up here as well, not being octal digits.
    if (unknown == UnknownEscape::keep_backslash)
        out += '\\';
    out += c;
    r.next = i + 1;
    return r;
}

} // namespace vel_tool

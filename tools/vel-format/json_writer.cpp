/*
 * Builds compact JSON by appending to one string. Whatever starts a value goes through
 * before_value first, which places the comma from has_items_, a stack with one flag per open
 * object or array, while key sets after_key_ so that the value behind it gets none. Begin and end
 * calls must pair, since the end methods pop that stack without a check. Quoted text is escaped
 * byte by byte, with utf8_length deciding whether bytes from 0x80 up can be copied.
 */
#include "json_writer.hpp"

#include <cstdio>

namespace vel_tool {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when there is none.
size_t utf8_length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t n = 0;
    unsigned long min = 0;
    unsigned long code = 0;
    // C0 and C1 could only start overlong two-byte forms, and leads above F4 only codes past
    // 0x10FFFF, so both end in the 0 below.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, min = 0x80, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, min = 0x800, code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, min = 0x10000, code = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; k++) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC starts at 2, then gives 130, then 8364,
        // which is 0x20AC.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 gives 0, below 0x800) and surrogates, which the lead byte
    // alone does not rule out.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

void append_u00(std::string &out, unsigned char b) {
    char buf[8];
    snprintf(buf, sizeof buf, "\\u%04x", b);
    out += buf;
}

} // namespace

std::string json_quote(std::string_view bytes) {
    std::string out;
    append_json_quoted(out, bytes);
    return out;
}

void append_json_quoted(std::string &out, std::string_view bytes) {
    // Room for the bytes as they mostly are, so that a long string costs no
    // slack of a doubled buffer.
    out.reserve(out.size() + bytes.size() + 64); // and what closes the line
    out += '"';
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80) {
            const size_t n = utf8_length(bytes, i);
            if (n == 0) {
                append_u00(out, b);
                i++;
            } else {
                out.append(bytes.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (b) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20 || b == 0x7F)
                append_u00(out, b);
            else
                out += static_cast<char>(b);
        }
        i++;
    }
    out += '"';
}

void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    // At the top level the stack is empty and no comma is written. Inside a container the first
    // item finds false and the next finds true, so 1 and 2 come out as 1,2.
    if (!has_items_.empty()) {
        if (has_items_.back())
            out_ += ',';
        has_items_.back() = true;
    }
}

JsonWriter &JsonWriter::begin_object() {
    before_value();
    out_ += '{';
    has_items_.push_back(false);
    return *this;
}

JsonWriter &JsonWriter::end_object() {
    out_ += '}';
    has_items_.pop_back();
    return *this;
}

JsonWriter &JsonWriter::begin_array() {
    before_value();
    out_ += '[';
    has_items_.push_back(false);
    return *this;
}

JsonWriter &JsonWriter::end_array() {
    out_ += ']';
    has_items_.pop_back();
    return *this;
}

JsonWriter &JsonWriter::key(std::string_view name) {
    before_value();
    append_json_quoted(out_, name);
    out_ += ':';
    after_key_ = true;
    return *this;
}

JsonWriter &JsonWriter::string(std::string_view text) {
    before_value();
    append_json_quoted(out_, text);
    return *this;
}

JsonWriter &JsonWriter::string(const char *text) {
    return text == nullptr ? null() : string(std::string_view(text));
}

JsonWriter &JsonWriter::number(long long value) {
    before_value();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter &JsonWriter::boolean(bool flag) {
    before_value();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter &JsonWriter::null() {
    before_value();
    out_ += "null";
    return *this;
}

// The text goes out unchecked and unescaped, so it must be one complete JSON value.
JsonWriter &JsonWriter::raw(std::string_view json) {
    before_value();
    out_ += json;
    return *this;
}

} // namespace vel_tool

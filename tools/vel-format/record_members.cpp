/*
 * Lists a spec record's members beside their fresh values, so that a caller finds the ones that
 * were set by comparing the two, and quotes bytes as a C string literal.
 */
#include "record_members.hpp"

#include <cstdio>

namespace vel_tool {

std::vector<Member> spec_members(const vel_spec_rec &s) {
    // Where -1 is the fresh value, an explicit 0, such as a precision of 0, still counts as set.
    const long long unset = s.conv == '+' || s.conv == 0 ? 0 : -1;
    return {
        {"l_count", s.l_count, 0},
        {"h_count", s.h_count, 0},
        {"j_count", s.j_count, 0},
        {"t_count", s.t_count, 0},
        {"z_count", s.z_count, 0},
        {"q_count", s.q_count, 0},
        {"left", s.left, 0},
        {"zero_pad", s.zero_pad, unset},
        {"dots", s.dots, 0},
        {"alt", s.alt, 0},
        {"stars", s.stars, 0},
        {"star_at0", s.star_at[0], 0},
        {"star_at1", s.star_at[1], 0},
        {"star_at2", s.star_at[2], 0},
        {"at_stars", s.at_stars, 0},
        {"width", s.width, unset},
        {"precision", s.precision, unset},
        {"max_width", s.max_width, unset},
        {"offset", s.offset, 0},
        {"length", s.length, 0},
        {"at_length", s.at_length, 0},
        {"int_size", s.int_size, 0},
        {"spec_flags", s.spec_flags, 0},
    };
}

std::string c_quote(std::string_view bytes) {
    std::string out = "\"";
    for (const char ch : bytes) {
        // Bytes from 0x80 up would be negative in a signed char and pass the test for control
        // characters; as unsigned they are copied unchanged.
        const auto b = static_cast<unsigned char>(ch);
        switch (b) {
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (b < 0x20 || b == 0x7F) {
                char oct[8];
                // All three octal digits are written because a C octal escape takes at most three:
                // byte 1 before the digit 2 gives \0012, which cannot be read as one longer
                // escape.
                snprintf(oct, sizeof oct, "\\%03o", b);
                out += oct;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace vel_tool

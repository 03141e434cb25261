/*
 * Maps record kinds and role bytes to display words; a role without a long name gives its
 * character alone.
 */
#include "vocabulary.hpp"

namespace vel_tool {

const char *kind_name(vel::record_kind kind) {
    switch (kind) {
    case vel::record_kind::text:
        return "text";
    case vel::record_kind::newline:
        return "newline";
    case vel::record_kind::braces:
        return "braces";
    case vel::record_kind::field:
        // Shares the final return, which also serves values outside the listed kinds.
        break;
    }
    return "field";
}

std::string role_label(unsigned char role) {
    std::string out(1, static_cast<char>(role));
    if (const std::string_view name = vel::role_name(static_cast<char>(role)); !name.empty()) {
        out += ' ';
        out += name;
    }
    return out;
}

} // namespace vel_tool

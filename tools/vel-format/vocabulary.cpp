#include "vocabulary.hpp"

#include "vel_format.hpp"

#include <cstdio>

namespace vel_tool {

bool is_field_role(uint32_t role) {
    return role != 0 && role != VEL_REC_TEXT && role != VEL_REC_NEWLINE && role != VEL_REC_BRACES;
}

const char *record_kind(uint32_t role) {
    switch (role) {
    case 0:
        return "end";
    case VEL_REC_TEXT:
        return "text";
    case VEL_REC_NEWLINE:
        return "newline";
    case VEL_REC_BRACES:
        return "braces";
    default:
        return "field";
    }
}

std::string role_label(uint32_t role) {
    std::string out(1, static_cast<char>(role));
    if (const std::string_view name = vel::role_name(static_cast<char>(role)); !name.empty()) {
        out += ' ';
        out += name;
    }
    return out;
}

const char *modifier_name(uint64_t bit) {
    // Every name of the C++ interface's table views a string literal.
    const std::string_view name = vel::modifier_name(static_cast<vel::modifier>(bit));
    return name.empty() ? nullptr : name.data();
}

std::string modifier_names(uint64_t flags, std::string_view separator) {
    std::string out;
    for (int k = 0; k < 64; k++) {
        const uint64_t bit = uint64_t{1} << k;
        if ((flags & bit) == 0)
            continue;
        if (!out.empty())
            out += separator;
        if (const char *name = modifier_name(bit); name != nullptr) {
            out += name;
        } else {
            char hex[24];
            snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(bit));
            out += hex;
        }
    }
    return out;
}

} // namespace vel_tool

/*
 * Splits the text for a watched function into a name and an optional argument number, and
 * validates both. read_function_spec finds the separating colon, small_count reads the digits
 * after it, and is_function_name tests the parts between "::" with is_identifier. Only the
 * spelling is checked, not whether such a function exists.
 */
#include "function_specs.hpp"

namespace vel_tool {

namespace {

bool is_identifier(std::string_view s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9'))
        return false;
    for (const char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '$'))
            return false;
    }
    return true;
}

// A name, or C++ names joined by "::" ("ns::emit", "::emit").
bool is_function_name(std::string_view s) {
    if (s.starts_with("::"))
        s.remove_prefix(2);
    for (;;) {
        const size_t sep = s.find("::");
        // The last part is tested before the loop can end, so "ns::" fails on its empty tail.
        if (!is_identifier(s.substr(0, sep)))
            return false;
        if (sep == std::string_view::npos)
            return true;
        s.remove_prefix(sep + 2);
    }
}

} // namespace

// A whole number from 1 to 9999, written in decimal digits only.
bool small_count(std::string_view digits, unsigned &n) {
    unsigned value = 0;
    // Four digits at most keep accepted values within 9999; leading zeroes count, so "0012" is 12
    // but "00012" is refused. On failure n is left unchanged.
    bool ok = !digits.empty() && digits.size() <= 4;
    for (const char c : digits) {
        ok = ok && c >= '0' && c <= '9';
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (!ok || value == 0)
        return false;
    n = value;
    return true;
}

bool read_function_spec(std::string_view text, std::string &name, unsigned &argument,
                        std::string &problem) {
    // The argument number follows the last ':' that is not part of a "::".
    size_t colon = text.rfind(':');
    // In "ns::emit" the last colon belongs to "::", so there is no number; "ns::emit:2" splits at
    // the final colon.
    if (colon != std::string_view::npos && colon > 0 && text[colon - 1] == ':')
        colon = std::string_view::npos;
    name = std::string(text.substr(0, colon));
    argument = 0;
    if (colon != std::string_view::npos) {
        if (!small_count(text.substr(colon + 1), argument)) {
            problem = "the argument number must be a whole number from 1 to 9999";
            return false;
        }
    }
    if (!is_function_name(name)) {
        problem = "'" + name + "' is not a function name";
        return false;
    }
    return true;
}

} // namespace vel_tool

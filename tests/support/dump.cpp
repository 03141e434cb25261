/*
 * Renders field and spec records as compact text for tests to compare. for_each_member walks the
 * members of a record, and the name and type of each decide how it is written, so a newly listed
 * member appears without a change here. dump_specs joins the text that dump_spec gives for each
 * entry counted by spec_count.
 */
#include "dump.hpp"

#include "members.hpp"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace vel_test {

namespace {

std::string role_text(uint32_t role) {
    // Both cases come first because as plain characters they would put a NUL or a line break into
    // the one-line dump.
    if (role == 0)
        return "0";
    if (role == '\n')
        return "NL";
    return std::string(1, static_cast<char>(role));
}

bool ends_with(const char *s, const char *suffix) {
    const size_t n = strlen(s);
    const size_t k = strlen(suffix);
    return n >= k && strcmp(s + n - k, suffix) == 0;
}

// A member as the dump writes it: a number, or an array's elements as digits.
template <class T> std::string value_text(const T &v) {
    if constexpr (std::is_array_v<T>) {
        std::string out;
        for (const auto &e : v)
            out += std::to_string(static_cast<long long>(e));
        return out;
    } else {
        return std::to_string(static_cast<long long>(v));
    }
}

} // namespace

std::string dump_field(const vel_field_rec &r) {
    std::string out;
    for_each_member<vel_field_rec>([&](const auto &m) {
        const auto &v = r.*m.ptr;
        using T = std::remove_cv_t<std::remove_reference_t<decltype(v)>>;
        if constexpr (std::is_pointer_v<T> || std::is_array_v<T>) {
            return; // the specs pointer; the reserved words
        } else if (strcmp(m.name, "role") == 0) {
            // No space or name is added, so role must be the first member visited for the line to
            // begin with it.
            out += role_text(static_cast<uint32_t>(v));
        } else if (strcmp(m.name, "flags") == 0) {
            char flags[32];
            snprintf(flags, sizeof flags, " flags=0x%llx", static_cast<unsigned long long>(v));
            out += flags;
        } else if (ends_with(m.name, "_len") && strcmp(m.name, "text_len") != 0) {
            out += "/" + value_text(v); // after its offset: content=3/4
        } else {
            // text_len comes here despite its suffix, since it has no offset to follow.
            out += ' ';
            out += strcmp(m.name, "spec_count") == 0 ? "specs" : m.name;
            out += '=' + value_text(v);
        }
    });
    return out;
}

std::string dump_spec(const vel_spec_rec &s) {
    std::string out = s.conv == 0 ? std::string("0") : std::string(1, static_cast<char>(s.conv));
    out += ' ' + std::to_string(s.offset) + "/" + std::to_string(s.length);
    // Literal runs and terminators start all zero, specifications fresh.
    bool zero_based = s.conv == '+';
    // A terminator may be all zero or hold fresh values. If any member with a non-zero fresh value
    // has a byte set, the fresh values become the baseline: with width at -1 and precision at 0,
    // width is left out and precision=0 is shown.
    if (s.conv == 0) {
        zero_based = true;
        for_each_member<vel_spec_rec>([&](const auto &m) {
            if (m.fresh != 0 && !all_bytes(s.*m.ptr, 0))
                zero_based = false;
        });
    }
    for_each_member<vel_spec_rec>([&](const auto &m) {
        if (strcmp(m.name, "conv") == 0 || strcmp(m.name, "offset") == 0 ||
            strcmp(m.name, "length") == 0)
            return; // written first
        const auto &v = s.*m.ptr;
        using T = std::remove_cv_t<std::remove_reference_t<decltype(v)>>;
        bool shown;
        if constexpr (std::is_array_v<T>)
            shown = !all_bytes(v, 0);
        else
            shown = static_cast<long long>(v) != (zero_based ? 0 : m.fresh);
        if (!shown)
            return;
        // The letter counts go by their letter: l_count is "l".
        std::string name = m.name;
        if (ends_with(m.name, "_count"))
            name.resize(name.size() - strlen("_count"));
        out += ' ' + name + '=' + value_text(v);
    });
    return out;
}

std::string dump_specs(const vel_field_rec &r) {
    std::string out;
    // With spec_count 0 the specs pointer is not read and the result is empty.
    for (uint16_t i = 0; i < r.spec_count; i++) {
        if (i != 0)
            out += "; ";
        out += dump_spec(r.specs[i]);
    }
    return out;
}

} // namespace vel_test

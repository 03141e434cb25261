#include "dump.hpp"

#include <cstdio>

namespace vel_test {

namespace {

std::string role_text(uint32_t role) {
    if (role == 0)
        return "0";
    if (role == '\n')
        return "NL";
    return std::string(1, static_cast<char>(role));
}

void add(std::string &out, const char *name, long value) {
    out += ' ';
    out += name;
    out += '=';
    out += std::to_string(value);
}

} // namespace

std::string dump_field(const vel_field_rec &r) {
    char flags[32];
    snprintf(flags, sizeof flags, "0x%llx", static_cast<unsigned long long>(r.flags));
    std::string out = role_text(r.role);
    out += " flags=";
    out += flags;
    add(out, "start", r.start);
    out += " content=" + std::to_string(r.content) + "/" + std::to_string(r.content_len);
    out += " format=" + std::to_string(r.format) + "/" + std::to_string(r.format_len);
    out += " encoding=" + std::to_string(r.encoding) + "/" + std::to_string(r.encoding_len);
    add(out, "end", r.end);
    add(out, "text_len", r.text_len);
    add(out, "number", static_cast<long>(r.number));
    add(out, "specs", r.spec_count);
    return out;
}

std::string dump_spec(const vel_spec_rec &s) {
    std::string out = s.conv == 0 ? std::string("0") : std::string(1, static_cast<char>(s.conv));
    out += ' ' + std::to_string(s.offset) + "/" + std::to_string(s.length);
    // Literal runs and terminators start all zero, specifications fresh.
    const bool zero_based = s.conv == '+' || (s.conv == 0 && s.width == 0 && s.precision == 0 &&
                                              s.max_width == 0 && s.zero_pad == 0);
    auto nonzero = [&](const char *name, long value, long fresh = 0) {
        if (value != (zero_based ? 0 : fresh))
            add(out, name, value);
    };
    nonzero("l", s.l_count);
    nonzero("h", s.h_count);
    nonzero("j", s.j_count);
    nonzero("t", s.t_count);
    nonzero("z", s.z_count);
    nonzero("q", s.q_count);
    nonzero("left", s.left);
    nonzero("zero_pad", s.zero_pad, -1);
    nonzero("dots", s.dots);
    nonzero("alt", s.alt);
    nonzero("stars", s.stars);
    if (s.star_at[0] || s.star_at[1] || s.star_at[2])
        out += " star_at=" + std::to_string(s.star_at[0]) + std::to_string(s.star_at[1]) +
               std::to_string(s.star_at[2]);
    nonzero("at_stars", s.at_stars);
    nonzero("width", s.width, -1);
    nonzero("precision", s.precision, -1);
    nonzero("max_width", s.max_width, -1);
    nonzero("at_length", s.at_length);
    nonzero("int_size", s.int_size);
    nonzero("spec_flags", static_cast<long>(s.spec_flags));
    return out;
}

std::string dump_specs(const vel_field_rec &r) {
    std::string out;
    for (uint16_t i = 0; i < r.spec_count; i++) {
        if (i != 0)
            out += "; ";
        out += dump_spec(r.specs[i]);
    }
    return out;
}

} // namespace vel_test

// The floor of a parse: the ABI's own work for a string with no parsing.  It
// measures the string and counts its bytes (vel_count_fields: strlen and the
// size count), obtains both arrays through the handle's two hooks, writes the
// very records and spec slots that vel_parse_format writes for the string,
// copied from a parse made beforehand, and zeroes both arrays' unused tails.
// What a parser must do at the least to hand back the same results.
#pragma once

#include "vel_format.h"

#include <cstring>
#include <string>
#include <vector>

namespace vel_bench {

// One string with the results that vel_parse_format gives it.
struct FloorCase {
    std::string format;
    std::vector<vel_field_rec> fields; // the records and, when it fits, the terminator
    std::vector<vel_spec_rec> specs;   // every slot the lists take
};

inline std::vector<FloorCase> make_floor_cases(const std::vector<std::string> &corpus) {
    std::vector<FloorCase> cases;
    vel_parse_handle h{};
    for (const std::string &s : corpus) {
        if (vel_parse_format(&h, s.c_str()) != 0)
            continue;
        uint32_t field_slots = 0;
        uint32_t spec_slots = 0;
        vel_count_fields(nullptr, s.c_str(), nullptr, &field_slots, &spec_slots);
        const uint32_t written = h.field_count < field_slots ? h.field_count + 1 : h.field_count;
        cases.push_back({s, std::vector<vel_field_rec>(h.fields, h.fields + written),
                         std::vector<vel_spec_rec>(h.specs, h.specs + h.spec_count)});
    }
    vel_parse_release(&h);
    return cases;
}

} // namespace vel_bench

// Kept out of line, under a name of its own, so that callgrind can count it
// as it counts vel_parse_format.  Returns 0, or -1 when a hook fails.
extern "C" __attribute__((noinline)) inline int vel_bench_abi_floor(vel_parse_handle *h,
                                                                    const vel_bench::FloorCase &c) {
    size_t length = 0;
    uint32_t field_slots = 0;
    uint32_t spec_slots = 0;
    vel_count_fields(h, c.format.c_str(), &length, &field_slots, &spec_slots);
    if (length > VEL_MAX_FORMAT_LEN)
        return -1;
    auto *fields =
        static_cast<vel_field_rec *>(h->alloc_fn(nullptr, field_slots * sizeof(vel_field_rec)));
    auto *specs =
        static_cast<vel_spec_rec *>(h->alloc_fn(nullptr, spec_slots * sizeof(vel_spec_rec)));
    if (fields == nullptr || specs == nullptr)
        return -1;
    memcpy(fields, c.fields.data(), c.fields.size() * sizeof(vel_field_rec));
    memset(fields + c.fields.size(), 0, (field_slots - c.fields.size()) * sizeof(vel_field_rec));
    memcpy(specs, c.specs.data(), c.specs.size() * sizeof(vel_spec_rec));
    memset(specs + c.specs.size(), 0, (spec_slots - c.specs.size()) * sizeof(vel_spec_rec));
    h->fields = fields;
    h->specs = specs;
    return 0;
}

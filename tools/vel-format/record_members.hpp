// The members of spec records by name, and text quoted as C writes it.
#pragma once

#include "vel_format.h"

#include <string>
#include <string_view>
#include <vector>

namespace vel_tool {

struct Member {
    const char *name;
    long long value;
    long long fresh; // its value in a fresh slot
};

// Every member of a spec record but `conv`, in declaration order (star_at as
// three members), each with its fresh value: -1 for width, precision,
// max_width and zero_pad of a conversion, 0 otherwise and for literal runs.
std::vector<Member> spec_members(const vel_spec_rec &s);

// `bytes` in double quotes with C escapes, as the tool reads them back.
std::string c_quote(std::string_view bytes);

} // namespace vel_tool

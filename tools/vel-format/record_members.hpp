// The members of field and spec records by name, and the texts their offsets
// stand for.
#pragma once

#include "vel_format.h"

#include <optional>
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

// The text an offset/length pair of a record stands for in `text`: the
// substring, vel_default_format for VEL_OFF_DEFAULT, nothing for VEL_OFF_NONE.
std::optional<std::string_view> resolve(std::string_view text, long offset, long length);

// The record's own text: a field's characters between its braces, the text
// of doubled braces with single braces, a literal run, or the newline.
std::string_view record_text(std::string_view text, const vel_field_rec &r);

// `bytes` in double quotes with C escapes, as the tool reads them back.
std::string c_quote(std::string_view bytes);

} // namespace vel_tool

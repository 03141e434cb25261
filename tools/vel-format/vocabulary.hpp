// Names the tool shows for record kinds, roles and modifier bits.
#pragma once

#include "vel_format.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vel_tool {

// "field", "text", "newline", "braces", or "end" for a terminator.
const char *record_kind(uint32_t role);

// A field's role as its character and long name ("T title"; "G" has none).
std::string role_label(uint32_t role);

// The long names of the modifier bits in `flags`, in bit order, joined by
// `separator`; bits without a name show as hex.
std::string modifier_names(uint64_t flags, std::string_view separator);

// The long name of one modifier bit, or null.
const char *modifier_name(uint64_t bit);

// True for a record that is a field rather than text, a newline or braces.
bool is_field_role(uint32_t role);

} // namespace vel_tool

// #pragma vel_format (see levels.hpp), read by GCC's C and C++ parsers in
// the order of the code, and the levels it sets at each place.
#pragma once

#include "gcc_headers.hpp"

#include "levels.hpp"

namespace vel_gcc {

// Registers the pragma.  Called from GCC's PLUGIN_PRAGMAS event.
void register_pragma();

// The levels in force at `loc`: those after the last pragma before it.
const vel_plugin::Scope &scope_at(location_t loc);

} // namespace vel_gcc

// The attribute vel_format(N): registered for the C and C++ front ends, and
// read back from the type of a called function.
#pragma once

#include "gcc_headers.hpp"

namespace vel_gcc {

// Registers vel_format(N) (also spelled [[gnu::vel_format(N)]]), which goes
// on a function's type: its N-th parameter, counted from 1 without `this`,
// is a format string.  Called from GCC's PLUGIN_ATTRIBUTES event.
void register_attribute();

// The N of vel_format(N) on a function type (a FUNCTION_TYPE or a
// METHOD_TYPE), or 0 when it has none.
unsigned format_parameter(tree function_type);

} // namespace vel_gcc

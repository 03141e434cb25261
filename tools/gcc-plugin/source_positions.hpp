// Locations made from a line and column of the source, for the places GCC
// does not keep: where the plugin reads the source again to find them.
#pragma once

#include "gcc_headers.hpp"

namespace vel_gcc {

// The location of line:column (counted from 1, in bytes) of `file`, made in
// the line map of `near`, an ordinary location in that file; UNKNOWN_LOCATION
// when that map cannot say it (the line lies in another map).
location_t location_at(location_t near, const char *file, int line, int column);

} // namespace vel_gcc

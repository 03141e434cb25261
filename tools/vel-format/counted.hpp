// "1 record", "2 records": a count with its noun in the right number.
#pragma once

#include <cstddef>
#include <string>

namespace vel_tool {

inline std::string counted(size_t n, const char *noun) {
    return std::to_string(n) + ' ' + noun + (n == 1 ? "" : "s");
}

} // namespace vel_tool

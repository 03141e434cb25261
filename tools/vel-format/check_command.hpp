// `vel-format check`: lint the format strings in text files and C/C++ sources.
#pragma once

#include "arguments.hpp"

namespace vel_tool {

int run_check(const Options &options, const char *version);

} // namespace vel_tool

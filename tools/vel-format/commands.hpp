// The commands of vel-format, each returning its exit status.
#pragma once

#include "arguments.hpp"

namespace vel_tool {

// `vel-format inspect`: print the records of the format strings given.
int run_inspect(const Options &options);

// `vel-format check`: lint the format strings in text files and C/C++ sources.
int run_check(const Options &options, const char *version);

} // namespace vel_tool

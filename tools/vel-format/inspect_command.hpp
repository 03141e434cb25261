// `vel-format inspect`: the records of format strings given as arguments.
#pragma once

#include "arguments.hpp"

namespace vel_tool {

int run_inspect(const Options &options);

} // namespace vel_tool

// The names of watched functions, "NAME" or "NAME:N", as vel-format's
// --function and .vel-format files and the compiler plugins' function=
// argument take them.
#pragma once

#include <string>
#include <string_view>

namespace vel_tool {

// A whole number from 1 to 9999, written in decimal digits only.
bool small_count(std::string_view digits, unsigned &n);

// Reads "NAME" or "NAME:N": a name, or C++ names joined by "::" ("ns::emit",
// "::emit"), and the argument number N from 1 to 9999 (0 when there is
// none).  On an error returns false with `problem` saying what is wrong.
bool read_function_spec(std::string_view text, std::string &name, unsigned &argument,
                        std::string &problem);

} // namespace vel_tool

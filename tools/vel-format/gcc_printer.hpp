// Diagnostics as a compiler prints them, for editors and CI logs.
#pragma once

#include "input.hpp"

#include <string>

namespace vel_tool {

// "path:line:column: error: message [rule]", then the input line, a caret
// under the column and tildes under the rest of the piece on that line.
// `color` adds the terminal colours compilers use.
std::string print_gcc(const Diagnostic &d, bool color);

// "path:line:column: note: message", without the source line.
std::string print_note(const Diagnostic &d, bool color);

} // namespace vel_tool

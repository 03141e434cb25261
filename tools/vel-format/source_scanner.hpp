// Finds the format strings of selected calls in C and C++ sources.
#pragma once

#include "input.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vel_tool {

// A function whose calls carry a format string: in argument `argument`
// (counted from 1), or, when it is 0, in the first argument that begins with
// a string literal.
struct FunctionSpec {
    std::string name;
    unsigned argument = 0;
};

// True for the file names the scanner reads: .c .h .cc .cpp .cxx .hh .hpp .hxx
bool is_source_path(std::string_view path);

// Reads `input` as a compiler would (comments, character and string literals
// with their prefixes, raw strings, line splices, adjacent literals joined,
// every escape) and returns the format argument of each call of a function of
// `functions`.  An argument that is not made only of literals is passed over
// with a note.
ScanResult scan_source(const Input &input, const std::vector<FunctionSpec> &functions);

} // namespace vel_tool

// Finds the format strings of selected calls in C and C++ sources.
#pragma once

#include "input.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vel_tool {

// A function whose calls carry a format string: in argument `argument`
// (counted from 1), or, when it is 0, in the first argument that can be one.
// A name with "::" in it ("ns::emit") matches only calls written with that
// qualification (or one that ends with it, "::ns::emit"); a plain name
// matches its calls however they are qualified.
struct FunctionSpec {
    std::string name;
    unsigned argument = 0;
};

// True for the file names the scanner reads: .c .h .cc .cpp .cxx .hh .hpp .hxx
bool is_source_path(std::string_view path);

// The value of an <inttypes.h> printing macro (PRId64, PRIuMAX, PRIxPTR ...)
// on LP64 Linux ("ld" for PRId64), or empty when `name` is none of them.
std::string_view inttypes_macro(std::string_view name);

// Reads `input` as a compiler would (comments, character and string literals
// with their prefixes, raw strings, line splices, adjacent literals joined,
// every escape) in one pass, and hands `sink` the format strings of the calls
// of `functions`:
// - an argument made of string literals and the <inttypes.h> macros;
// - each branch of a conditional expression whose branches are such
//   arguments, nested ones too;
// - each initialiser of a const-qualified object, or of an array of pointers
//   to literals, defined earlier in the file with string-literal
//   initialisers, that the argument names (checked once, where it stands).
// Declarations and definitions of the functions are not calls.  Any other
// argument is passed over with a note.  Each comment goes to
// `sink.comment()` as it is read.  Nothing is kept of the input but what
// open watched calls and literal initialisers hold.
//
// A text in which no watched name occurs can hold no call, so only its
// problems are looked for, on a faster path; `read_all` takes the general
// path anyway, for the harness (fuzz_tool_scan) that holds the two to the
// same problems.
void scan_source(const Input &input, const std::vector<FunctionSpec> &functions, ScanSink &sink,
                 bool read_all = false);

} // namespace vel_tool

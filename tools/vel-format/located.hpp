// A diagnostic placed in its input: path, and the line and column of the
// first byte of the piece it is about and of the byte after that piece.
#pragma once

#include "input.hpp"
#include "placement.hpp"
#include "rules.hpp"

#include <string>

namespace vel_tool {

struct Diagnostic {
    Severity severity = Severity::error;
    std::string message;
    const Rule *rule = nullptr;
    const Input *input = nullptr;
    size_t input_offset = 0;             // the piece's first byte in the input
    size_t input_end = 0;                // the input offset after the piece
    Position position;                   // of input_offset
    Position end_position;               // of input_end
    ByteRange piece;                     // in the format string; begin -1: the whole string or none
    const FoundString *string = nullptr; // null for a problem of the input itself
};

// Places a parser report of `found`: at the bytes of the input that its
// piece was written with (the escapes and literals of a source, the macro
// names that stood for bytes), or over the whole string when it has none.
Diagnostic place(const Input &input, const FoundString &found, const Report &report);

// Places a problem the tool found in the input itself, over its one byte.
Diagnostic place(const Input &input, const InputProblem &problem);

} // namespace vel_tool

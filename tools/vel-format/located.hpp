// A diagnostic placed in its input: path, line and column.
#pragma once

#include "diagnostic.hpp"
#include "input.hpp"
#include "rules.hpp"

#include <string>

namespace vel_tool {

struct LocatedDiagnostic {
    Severity severity = Severity::error;
    std::string message;
    const Rule *rule = nullptr;
    const Input *input = nullptr;
    size_t input_offset = 0;
    Position position;
    long string_offset = -1;             // offset in the format string; -1: none
    const FoundString *string = nullptr; // null for a problem of the input itself
};

// Places a parser diagnostic of `found`: at the record it concerns, mapped
// back through the escapes and literals it was written with, or at the
// string's start when no record is known.
LocatedDiagnostic place(const Input &input, const FoundString &found, const Diagnostic &d);

// Places a problem the tool found in the input itself.
LocatedDiagnostic place(const Input &input, const InputProblem &problem);

} // namespace vel_tool

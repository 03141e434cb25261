// A report of the parser, with the field it concerns.
#pragma once

#include "input.hpp"

#include <string>

namespace vel_tool {

struct Diagnostic {
    Severity severity = Severity::error;
    std::string message;
    long offset = -1; // offset in the string of the record at fault; -1: the whole string
};

const char *severity_name(Severity s);

} // namespace vel_tool

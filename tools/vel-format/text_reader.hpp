// Reads a text file of format strings: one per line, C escapes decoded.
#pragma once

#include "input.hpp"

namespace vel_tool {

// Every line but empty ones and those whose first character is '#' holds one
// format string; a line of blanks is a format string like any other.  A
// carriage return before the line end is dropped.  An unknown escape such
// as "\}" stands for itself, backslash included.  Each line is handed to
// `sink` as it is read, a '#' line as a comment.
void read_text_lines(const Input &input, ScanSink &sink);

// Hands `sink` the comments ('#' lines) of a text file alone.
void read_text_comments(const Input &input, ScanSink &sink);

// Decodes the C escapes of one line or argument into `found`, whose origins are
// `base` plus the index in `text`; problems go to `problems`.
void decode_line(std::string_view text, size_t base, FoundString &found,
                 std::vector<Diagnostic> &problems);

} // namespace vel_tool

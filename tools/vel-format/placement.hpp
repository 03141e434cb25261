// Where in a format string each report of its parse stands: the piece of
// the string that the message is about.
#pragma once

#include "input.hpp"

#include "vel_format_check.hpp"

#include <string>
#include <string_view>

namespace vel_tool {

// Bytes [begin, end) of a format string; begin -1 for the whole string.
struct ByteRange {
    long begin = -1;
    long end = -1;
};

// A report of the parser with the bytes of the string it is about.
struct Report {
    Severity severity = Severity::error;
    std::string message;
    ByteRange piece;
};

// The piece a report is about, from the problem that vel::check_all finds
// for it (the report of the same place in the library's order), which
// holds the bytes at fault and where the record being read begins:
// - a message on a conversion spec: from its '%' through its conversion
//   character, or to the end of the format text when it has none;
// - a field-name check, and "anchor content must be a decimal width": the
//   field's content;
// - the int-group checks and the anchor format checks: the field's format
//   text (empty when it is an empty explicit one), else the field;
// - "unknown keyword ignored": the word;
// - a refused field number: the record that holds it, from its first byte
//   (a field's '{') through its last;
// - humanize without a format, and the first field whose spec list found
//   no room: from the field's '{' through its '}';
// - any other message on a record: its first byte, the field's '{' (the
//   checker reports these before the field's end is known);
// - a message outside any record (the length and record limits): the
//   whole string.
// This is the one place that decides placement.
ByteRange piece_of_problem(std::string_view text, const vel::problem &problem);

} // namespace vel_tool

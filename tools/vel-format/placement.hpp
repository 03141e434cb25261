// Where each diagnostic stands: the piece of a format string that a report
// of its parse is about, and the input bytes and positions of that piece.
#pragma once

#include "input.hpp"

#include "vel_format_check.hpp"

#include <string_view>

namespace vel_tool {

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

// Places a report of the parse of `found`, whose piece is set: at the bytes
// of the input that its piece was written with (the escapes and literals of
// a source, the macro names that stood for bytes), or over the whole string
// when it has none.
Diagnostic place(const Input &input, const FoundString &found, Diagnostic d);

// Places a problem the tool found in the input itself over its one byte, at
// its input offset; its rule is `source` unless the finder gave one.
Diagnostic place(const Input &input, Diagnostic d);

} // namespace vel_tool

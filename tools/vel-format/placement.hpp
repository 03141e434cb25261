// Where each diagnostic stands: the input bytes and positions of the piece
// of a format string that a report of its parse is about (the piece itself
// comes from pieces.hpp, shared with the compiler plugins).
#pragma once

#include "input.hpp"
#include "pieces.hpp"

namespace vel_tool {

// Places a report of the parse of `found`, whose rule and piece are set (by
// ParsedString): at the bytes of the input that its piece was written with
// (the escapes and literals of a source, the macro names that stood for
// bytes), or over the whole string when it has none.
Diagnostic place(const Input &input, const FoundString &found, Diagnostic d);

// Places a problem the tool found in the input itself over its one byte, at
// its input offset; its rule is `source` unless the finder gave one.
Diagnostic place(const Input &input, Diagnostic d);

} // namespace vel_tool

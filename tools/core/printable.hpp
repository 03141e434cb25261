// Quoted text in the library's printable form, as every message of the tool
// and of the compiler plugins shows it, the library's included.
#pragma once

#include "vel_format_problems.hpp"

#include <string>
#include <string_view>

namespace vel_tool {

// The escape of the printable form for byte `b` ("\n", "\r" or "\""), or null
// when the form keeps it as it is.
const char *printable_escape(char b);

// `text` as the library's printable copies (vel_printable) quote text in its
// messages, without their length limit: a newline as "\n", a carriage return
// as "\r", a double quote as "\"", every other byte as it is.  Every message
// that quotes text, the library's and the tool's own, quotes it so, whatever
// form it is printed in.
std::string printable(std::string_view text);

// Rewrites a message of the library about a problem of `kind` whose quoted
// text is written as it is in the string, rather than as its printable
// copies, so that it quotes that text in the printable form; a message of
// any other kind, or of none, is left as it is.
void quote_as_printable(std::string &message, vel::problem_kind kind);

} // namespace vel_tool

// Text bound for a terminal, made unable to drive it: where its UTF-8
// sequences and control characters are, and the text with each control
// character escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vel_tool {

// The length of the valid UTF-8 sequence that starts at text[at] (1 for an
// ASCII byte), or 0 when the bytes there are not valid UTF-8: a stray
// continuation byte, an overlong form, a surrogate, a value above U+10FFFF or
// a sequence cut short.
size_t utf8_length(std::string_view text, size_t at);

// The number of bytes at text[at] that would drive a terminal rather than show
// on it, or 0: a C0 control byte but the tab, DEL, a C1 control character
// (U+0080 to U+009F, two bytes in UTF-8), or a raw byte 0x80 to 0x9F that is
// not part of valid UTF-8, which terminals in an 8-bit mode read as C1.
size_t control_length(std::string_view text, size_t at);

// `text` with each control character written as the printable form writes
// it, or else, since the printable form keeps it as it is, as a \xNN escape
// of each of its bytes: a message or path that quotes a format string could
// otherwise move the cursor or change the colours of the terminal that shows
// it.  Every other byte, UTF-8 included, is kept.
std::string terminal_text(std::string_view text);

} // namespace vel_tool

// Text bound for a terminal, made unable to drive it.
#pragma once

#include <string>
#include <string_view>

namespace vel_tool {

// True for the bytes that would drive a terminal rather than show on it: the
// control bytes below 0x20 but the tab, and DEL.
constexpr bool is_control_byte(unsigned char b) {
    return (b < 0x20 && b != '\t') || b == 0x7f;
}

// `text` with each control byte written as a \xNN escape: a message or path
// that quotes a format string could otherwise move the cursor or change the
// colours of the terminal that shows it.  Every other byte, UTF-8 included,
// is kept.
std::string terminal_text(std::string_view text);

} // namespace vel_tool

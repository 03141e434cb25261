// Text bound for a terminal, made unable to drive it.
#pragma once

#include <string>
#include <string_view>

namespace vel_tool {

// `text` with each control byte (below 0x20, and DEL) but the tab written as
// a \xNN escape: a message or path that quotes a format string could
// otherwise move the cursor or change the colours of the terminal that shows
// it.  Every other byte, UTF-8 included, is kept.
std::string terminal_text(std::string_view text);

} // namespace vel_tool

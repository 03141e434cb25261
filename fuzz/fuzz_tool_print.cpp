// The escaping of what vel-format prints: terminal text holds no byte that
// drives a terminal and reads back to the input when its escapes are
// decoded (a line end as the printable form writes it, "\n" or "\r", any
// other control byte as "\xNN"); a JSON string is valid UTF-8 with no raw
// control character.
#include "fuzz_support.hpp"

#include "json_writer.hpp"
#include "terminal_text.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

int hex(char c) {
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace vel_tool;
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    const std::string shown = terminal_text(in);
    for (size_t k = 0; k < shown.size();) {
        FUZZ_CHECK(control_length(shown, k) == 0);
        k += std::max<size_t>(utf8_length(shown, k), 1);
    }
    // Every "\n" and "\r" that the escaping wrote stands for a line end of
    // the input, and every "\x" for one byte; a backslash of the input stays
    // as it is.
    std::string back;
    for (size_t k = 0; k < shown.size(); k++) {
        const size_t at = back.size();
        const bool line_end = at < in.size() && (in[at] == '\n' || in[at] == '\r');
        if (line_end && shown[k] == '\\') {
            FUZZ_CHECK(k + 1 < shown.size() && shown[k + 1] == (in[at] == '\n' ? 'n' : 'r'));
            back += in[at];
            k += 1;
        } else if (shown[k] == '\\' && k + 3 < shown.size() && shown[k + 1] == 'x' &&
                   at < in.size() && control_length(in, at) > 0) {
            back += static_cast<char>(hex(shown[k + 2]) * 16 + hex(shown[k + 3]));
            k += 3;
        } else {
            back += shown[k];
        }
    }
    FUZZ_CHECK(back == in);

    const std::string quoted = json_quote(in);
    FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
    for (size_t k = 0; k < quoted.size();) {
        FUZZ_CHECK(static_cast<unsigned char>(quoted[k]) >= 0x20);
        const size_t n = utf8_length(quoted, k);
        FUZZ_CHECK(n > 0);
        k += n;
    }
    return 0;
}

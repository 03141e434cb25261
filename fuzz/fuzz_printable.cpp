// vel_printable2 with any length and brace flag.  The input is a series of
// calls, each: a byte of options (bit 0 braces, bit 1 a null text), four bytes
// of a signed length, a byte giving the text's size, and the text.  Each copy
// must be the escaped text, cut only where it has to be (at most 127
// characters and its zero), and the ring must keep the previous seven copies
// of this thread intact.  Each call is made twice: with the text's last byte
// the last before an inaccessible page (its zero byte, or the last of the
// `len` bytes when that cuts it short), and with its first byte the first
// after one.
#include "fuzz_support.hpp"

#include <deque>

using namespace vel_fuzz;

namespace {

// What the copy says when nothing has to be cut.
std::string escaped(const char *text, int32_t len, bool braces) {
    std::string out = braces ? "{" : "";
    for (int32_t i = 0; i < len && text[i] != '\0'; i++) {
        switch (text[i]) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            out += text[i];
        }
    }
    if (braces)
        out += '}';
    return out;
}

struct Copy {
    const char *buffer;
    std::string seen;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::deque<Copy> alive; // the last seven copies, oldest first
    size_t at = 0;
    while (size - at >= 6) {
        const uint8_t options = data[at];
        uint32_t raw = 0;
        memcpy(&raw, data + at + 1, 4);
        const int32_t len = static_cast<int32_t>(raw);
        const size_t n = std::min<size_t>(data[at + 5], size - at - 6);
        const uint8_t *bytes = data + at + 6;
        at += 6 + n;
        const bool braces = (options & 1) != 0;

        for (const Edge edge : kEdges) {
            // Against the page that ends it, a text the length cuts short
            // has no zero byte: only `len` bytes may be read.
            const bool cut = edge == Edge::end && len >= 0 && static_cast<size_t>(len) < n;
            const char *text = cut ? guarded_input().place(bytes, static_cast<size_t>(len), edge)
                                   : guarded_input().place_string(bytes, n, edge);
            const char *copy = vel_printable2((options & 2) ? nullptr : text, len, braces);
            FUZZ_CHECK(copy != nullptr);
            if (options & 2) {
                FUZZ_CHECK(copy[0] == '\0');
            } else {
                const size_t got = strlen(copy);
                FUZZ_CHECK(got <= 127);
                const std::string want = escaped(text, len, braces);
                FUZZ_CHECK(want.compare(0, got, copy) == 0); // a prefix of the whole copy
                if (want.size() <= 126)
                    FUZZ_CHECK(want == copy);
                else
                    FUZZ_CHECK(got >= 126);
                // A fresh buffer, not one of the seven still alive.
                for (const Copy &c : alive)
                    FUZZ_CHECK(c.buffer != copy);
                alive.push_back({copy, copy});
                if (alive.size() > 7)
                    alive.pop_front();
            }
            for (const Copy &c : alive)
                FUZZ_CHECK(c.seen == c.buffer);
        }
    }
    return 0;
}

/*
 * Builds benchmark strings by repeating a short unit while another whole copy still fits the
 * limit. Literal prose is then cut to the exact size, while the other kinds may end a little
 * short.
 */
#include "large_inputs.hpp"

namespace vel_bench {

const char *kind_name(LargeKind kind) {
    switch (kind) {
    case LargeKind::literal:
        return "literal";
    case LargeKind::dense:
        return "dense";
    case LargeKind::lines:
        return "lines";
    case LargeKind::percents:
        return "percents";
    }
    return "?";
}

namespace {

std::string repeat_to(const std::string &unit, size_t size) {
    std::string s;
    while (s.size() + unit.size() <= size)
        s += unit;
    return s;
}

} // namespace

std::string make_large_input(LargeKind kind, size_t size) {
    switch (kind) {
    case LargeKind::literal: {
        // Cut anywhere: prose has no units to keep whole.
        std::string s = repeat_to("The quick brown fox jumps over the lazy dog; ", size + 46);
        // The 45-byte unit and the extra 46 bytes of limit ensure this only shortens: for 100,
        // three units give 135 bytes.
        s.resize(size);
        return s;
    }
    case LargeKind::dense:
        return repeat_to("{:name/%-8s} ", size);
    case LargeKind::lines:
        // 16 bytes a line keeps 32000 bytes within the record cap.
        return repeat_to("a line of text.\n", size);
    case LargeKind::percents: {
        const std::string head = "{:pct/";
        // Needs a size of at least 7, or the unsigned subtraction wraps.
        return head + repeat_to("%%", size - head.size() - 1) + "}";
    }
    }
    return {};
}

} // namespace vel_bench

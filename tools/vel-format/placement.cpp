#include "placement.hpp"

#include <algorithm>

namespace vel_tool {

Diagnostic place(const Input &input, const FoundString &found, Diagnostic d) {
    d.input = &input;
    d.string = &found;
    const size_t size = found.text.size();
    const auto begin = static_cast<size_t>(d.piece.begin);
    // A piece among the bytes whose places were not kept stands for the
    // whole string (only a string too long to parse has such bytes).
    if (d.piece.begin < 0 || begin > size || (found.places_cut() && begin >= found.until.size())) {
        d.input_offset = found.start;
        d.input_end = found.end;
    } else {
        d.input_offset = found.origin[begin];
        const auto end = std::min(static_cast<size_t>(std::clamp<long>(d.piece.end, d.piece.begin,
                                                                       static_cast<long>(size))),
                                  found.until.size());
        d.input_end = end > begin ? std::max(found.until[end - 1], d.input_offset) : d.input_offset;
    }
    d.position = input.position(d.input_offset);
    d.end_position = input.position(d.input_end);
    return d;
}

Diagnostic place(const Input &input, Diagnostic d) {
    if (d.rule == nullptr)
        d.rule = &source_rule();
    d.input = &input;
    d.input_end = std::min(d.input_offset + 1, std::max(input.data().size(), d.input_offset));
    d.position = input.position(d.input_offset);
    d.end_position = input.position(d.input_end);
    return d;
}

} // namespace vel_tool

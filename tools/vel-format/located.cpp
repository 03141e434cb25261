/*
 * Turns a parser report or a problem of the input into a Diagnostic with its rule, input offsets
 * and positions. Both overloads settle the two offsets first and then ask the input for the
 * matching positions. The result points at the input and the found string, so both must outlive
 * it.
 */
#include "located.hpp"

#include <algorithm>

namespace vel_tool {

Diagnostic place(const Input &input, const FoundString &found, const Report &report) {
    Diagnostic l;
    l.severity = report.severity;
    l.message = report.message;
    l.rule = &rule_for_message(report.message);
    l.input = &input;
    l.string = &found;
    l.piece = report.piece;
    const size_t size = found.text.size();
    // A negative begin wraps to a huge value here, so the sign is tested on the original before
    // this copy is used.
    const auto begin = static_cast<size_t>(report.piece.begin);
    // A piece among the bytes whose places were not kept stands for the
    // whole string (only a string too long to parse has such bytes).
    if (report.piece.begin < 0 || begin > size ||
        (found.places_cut() && begin >= found.until.size())) {
        l.input_offset = found.start;
        l.input_end = found.end;
    } else {
        l.input_offset = found.origin[begin];
        // Keeps until[end - 1] in range: with 10 bytes and all places kept, a piece end of 12
        // becomes 10.
        const auto end =
            std::min(static_cast<size_t>(std::clamp<long>(report.piece.end, report.piece.begin,
                                                          static_cast<long>(size))),
                     found.until.size());
        l.input_end = end > begin ? std::max(found.until[end - 1], l.input_offset) : l.input_offset;
    }
    l.position = input.position(l.input_offset);
    l.end_position = input.position(l.input_end);
    return l;
}

Diagnostic place(const Input &input, const InputProblem &problem) {
    Diagnostic l;
    l.severity = problem.severity;
    l.message = problem.message;
    l.rule = &source_rule();
    l.input = &input;
    l.input_offset = problem.offset;
    // Covers one byte, or none at the end of the input: for 10 bytes, offset 9 ends at 10 and so
    // does offset 10.
    l.input_end = std::min(problem.offset + 1, std::max(input.data().size(), problem.offset));
    l.position = input.position(l.input_offset);
    l.end_position = input.position(l.input_end);
    return l;
}

} // namespace vel_tool

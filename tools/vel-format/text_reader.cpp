#include "text_reader.hpp"

#include "escapes.hpp"

namespace vel_tool {

void decode_line(std::string_view text, size_t base, FoundString &found,
                 std::vector<Diagnostic> &problems) {
    found.start = base;
    // No escape decodes to more bytes than it is written with.
    found.text.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            found.append(text.substr(i, 1), base + i, base + i + 1);
            i++;
            continue;
        }
        std::string bytes;
        const EscapeResult r =
            decode_escape(text, i, UnknownEscape::keep_backslash, CharWidth::narrow, bytes);
        found.append(bytes, base + i, base + r.next);
        if (!r.problem.empty())
            problems.push_back(Diagnostic::of_input(vel::severity::error, base + i, r.problem));
        i = r.next;
    }
    // One more origin, for the offset just past the last byte. With base 10 and a three-character
    // line, it is 13.
    found.origin.push_back(base + text.size());
    found.end = base + text.size();
}

namespace {

// Calls `each(from, line, next)` for every line of `data`: its input offset,
// its text without the line end, and the offset of the next line.
template <typename Each> void for_each_line(std::string_view data, Each each) {
    size_t from = byte_order_mark_size(data);
    while (from < data.size()) {
        size_t to = data.find('\n', from);
        const size_t next = to == std::string_view::npos ? data.size() : to + 1;
        if (to == std::string_view::npos)
            to = data.size();
        std::string_view line = data.substr(from, to - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        each(from, line, next);
        from = next;
    }
}

} // namespace

void read_text_comments(const Input &input, ScanSink &sink) {
    for_each_line(input.data(), [&](size_t from, std::string_view line, size_t) {
        if (!line.empty() && line.front() == '#')
            sink.comment(from + 1, from + line.size());
    });
}

void read_text_lines(const Input &input, ScanSink &sink) {
    std::vector<Diagnostic> problems;
    for_each_line(input.data(), [&](size_t from, std::string_view line, size_t next) {
        if (!line.empty() && line.front() == '#') {
            sink.comment(from + 1, from + line.size());
            sink.settled(next);
        } else if (!line.empty()) {
            FoundString found;
            problems.clear();
            decode_line(line, from, found, problems);
            // A problem at the line's start comes before the string's
            // diagnostics, the others after them.
            for (Diagnostic &p : problems) {
                if (p.input_offset == from)
                    sink.problem(std::move(p));
            }
            sink.string(std::move(found), from);
            for (Diagnostic &p : problems) {
                if (p.input_offset != from)
                    sink.problem(std::move(p));
            }
            sink.settled(next);
        }
    });
    sink.settled(SIZE_MAX);
}

} // namespace vel_tool

#include "text_reader.hpp"

#include "escapes.hpp"

namespace vel_tool {

namespace {

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t\v\f\r") == std::string_view::npos;
}

} // namespace

void decode_line(std::string_view text, size_t base, FoundString &found,
                 std::vector<InputProblem> &problems) {
    found.start = base;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            found.text += text[i];
            found.origin.push_back(base + i);
            i++;
            continue;
        }
        const size_t before = found.text.size();
        const EscapeResult r =
            decode_escape(text, i, UnknownEscape::keep_backslash, CharWidth::narrow, found.text);
        found.origin.insert(found.origin.end(), found.text.size() - before, base + i);
        if (!r.problem.empty())
            problems.push_back(InputProblem{Severity::error, base + i, r.problem});
        i = r.next;
    }
    found.origin.push_back(base + text.size());
}

ScanResult read_text_lines(const Input &input) {
    ScanResult result;
    const std::string_view data = input.data();
    size_t from = byte_order_mark_size(data);
    while (from < data.size()) {
        size_t to = data.find('\n', from);
        const size_t next = to == std::string_view::npos ? data.size() : to + 1;
        if (to == std::string_view::npos)
            to = data.size();
        std::string_view line = data.substr(from, to - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!is_blank(line) && line.front() != '#') {
            FoundString found;
            decode_line(line, from, found, result.problems);
            result.strings.push_back(std::move(found));
        }
        from = next;
    }
    return result;
}

} // namespace vel_tool

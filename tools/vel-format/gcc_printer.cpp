#include "gcc_printer.hpp"

#include "terminal_text.hpp"

#include <algorithm>

namespace vel_tool {

namespace {

constexpr const char *bold = "\033[1m";
constexpr const char *red = "\033[1;31m";
constexpr const char *magenta = "\033[1;35m";
constexpr const char *cyan = "\033[1;36m";
constexpr const char *green = "\033[1;32m";
constexpr const char *reset = "\033[m";

constexpr size_t window = 160; // bytes of a long input line that are shown

std::string where(const Diagnostic &d) {
    return terminal_text(d.input->path()) + ':' + std::to_string(d.position.line) + ':' +
           std::to_string(d.position.column) + ':';
}

std::string head(const Diagnostic &d, const char *label, const char *label_color, bool color,
                 bool with_rule) {
    std::string message = terminal_text(d.message);
    if (with_rule && d.rule != nullptr)
        message += std::string(" [") + d.rule->id + ']';
    if (!color)
        return where(d) + ' ' + label + ": " + message + '\n';
    return std::string(bold) + where(d) + reset + ' ' + label_color + label + ':' + reset + ' ' +
           message + '\n';
}

} // namespace

std::string print_gcc(const Diagnostic &d, bool color) {
    const bool error = d.severity == vel::severity::error;
    std::string out = head(d, error ? "error" : "warning", error ? red : magenta, color, true);
    std::string_view line = d.input->line_text(d.position);
    size_t column = d.position.column;
    // The range ends on this line, or runs to its end.
    size_t end_column =
        d.end_position.line == d.position.line ? d.end_position.column : line.size() + 1;
    end_column = std::clamp(end_column, column, line.size() + 1);
    // A byte-order mark shows as nothing, so it takes no place before the caret.
    if (const size_t mark = d.position.line == 1 ? byte_order_mark_size(line) : 0;
        mark > 0 && column > mark) {
        line.remove_prefix(mark);
        column -= mark;
        end_column -= mark;
    }
    // A long line is shown as a window around the column.
    std::string before;
    std::string after;
    if (line.size() > window) {
        const size_t from = column > window / 2 ? column - 1 - window / 4 : 0;
        if (from > 0)
            before = "...";
        if (from + window < line.size())
            after = "...";
        line = line.substr(from, window);
        column -= from;
        end_column = std::min(end_column - from, line.size() + 1);
    }
    std::string shown = before;
    std::string marks(before.size(), ' ');
    bool caret_placed = false;
    for (size_t i = 0; i < line.size();) {
        // Control characters would move the terminal's cursor; show each as
        // one column.
        const size_t control = control_length(line, i);
        const size_t n = control > 0 ? control : std::max<size_t>(utf8_length(line, i), 1);
        if (control > 0)
            shown += '?';
        else
            shown += line.substr(i, n);
        // A character takes one column, and its mark is the byte it starts at.
        if (i + 1 < column) {
            marks += line[i] == '\t' ? '\t' : ' ';
        } else if (i + 1 < column + n && !caret_placed) {
            marks += '^';
            caret_placed = true;
        } else if (i + 1 < end_column) {
            marks += '~';
        }
        i += n;
    }
    if (!caret_placed)
        marks += '^';
    shown += after;
    out += shown + '\n';
    out += color ? std::string(green) + marks + reset + '\n' : marks + '\n';
    return out;
}

std::string print_note(const Diagnostic &d, bool color) {
    return head(d, "note", cyan, color, false);
}

} // namespace vel_tool

/*
 * Finds the markers that silence diagnostics and answers which lines and rules they cover.
 * find_suppressions goes through the data once, drops markers that in_comment rejects, reads the
 * optional rule list and passes it to Suppressions::add, which merges the lists of a line for
 * covers to look up. Throughout, an empty list stands for every rule.
 */
#include "suppressions.hpp"

#include <algorithm>
#include <cstring>

namespace vel_tool {

namespace {

constexpr std::string_view marker = "vel-format: ignore";

std::string trim(std::string_view s) {
    const size_t from = s.find_first_not_of(" \t");
    if (from == std::string_view::npos)
        return {};
    return std::string(s.substr(from, s.find_last_not_of(" \t") - from + 1));
}

bool in_comment(std::string_view before, bool source) {
    // `before` is only the part of the line ahead of the marker, so comment signs after it do not
    // count.
    const size_t first = before.find_first_not_of(" \t");
    if (!source)
        return first != std::string_view::npos && before[first] == '#';
    return before.find("//") != std::string_view::npos ||
           before.find("/*") != std::string_view::npos ||
           (first != std::string_view::npos && before[first] == '*');
}

} // namespace

bool Suppressions::covers(size_t line, std::string_view rule) const {
    // If the line's own entry names other rules, the search still goes on to the line before.
    for (const size_t l : {line, line - 1}) {
        const auto it = lines_.find(l);
        if (it == lines_.end())
            continue;
        if (it->second.empty() ||
            std::find(it->second.begin(), it->second.end(), rule) != it->second.end())
            return true;
    }
    return false;
}

void Suppressions::add(size_t line, std::vector<std::string> rules) {
    // emplace leaves an existing entry alone, so a second comment on a line is merged below. Lists
    // "a" and "b" become "a", "b"; once a comment names no rules the entry is empty and stays so.
    auto [it, fresh] = lines_.emplace(line, rules);
    if (!fresh && !it->second.empty()) {
        if (rules.empty())
            it->second.clear();
        else
            it->second.insert(it->second.end(), rules.begin(), rules.end());
    }
}

Suppressions find_suppressions(std::string_view data, bool source) {
    Suppressions out;
    size_t line = 1;
    size_t counted_to = 0; // line holds the line number of this offset
    const char *d = data.data();
    for (size_t from = 0; from < data.size();) {
        const void *hit = memmem(d + from, data.size() - from, marker.data(), marker.size());
        if (hit == nullptr)
            break;
        const size_t at = static_cast<size_t>(static_cast<const char *>(hit) - d);
        // Counts only the newlines since the previous hit, so counted_to must move on even when
        // the marker is then rejected.
        line += static_cast<size_t>(std::count(d + counted_to, d + at, '\n'));
        counted_to = at;
        const void *nl = at > 0 ? memrchr(d, '\n', at) : nullptr;
        const size_t line_start =
            nl == nullptr ? 0 : static_cast<size_t>(static_cast<const char *>(nl) - d) + 1;
        // Moves past the marker before the check below, or a rejected marker would be found again
        // forever.
        from = at + marker.size();
        if (!in_comment(data.substr(line_start, at - line_start), source))
            continue;
        std::vector<std::string> rules;
        if (from < data.size() && data[from] == '[') {
            // Stopping at a newline too keeps a list from running on into later lines.
            const size_t close = data.find_first_of("]\n", from);
            if (close != std::string_view::npos && data[close] == ']') {
                std::string_view list = data.substr(from + 1, close - from - 1);
                while (!list.empty()) {
                    const size_t comma = list.find(',');
                    // Blank entries are dropped: "[a, ,b]" names a and b.
                    if (std::string rule = trim(list.substr(0, comma)); !rule.empty())
                        rules.push_back(std::move(rule));
                    list = comma == std::string_view::npos ? std::string_view()
                                                           : list.substr(comma + 1);
                }
            }
        }
        out.add(line, std::move(rules));
    }
    return out;
}

} // namespace vel_tool

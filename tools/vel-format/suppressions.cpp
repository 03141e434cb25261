#include "suppressions.hpp"

#include "printable.hpp"
#include "rules.hpp"
#include "source_scanner.hpp"
#include "text_reader.hpp"

#include <algorithm>
#include <cstring>

namespace vel_tool {

namespace {

constexpr std::string_view prefix = "vel-format:";
constexpr std::string_view keyword = "ignore";
constexpr std::string_view next_line_keyword = "ignore-next-line";
constexpr std::string_view malformed =
    "malformed suppression marker (expected 'vel-format: ignore' or "
    "'vel-format: ignore-next-line', each with or without [RULE,...]); nothing suppressed";

// The bytes that continue a word, a file name or a path: in
// "not-vel-format:", ".vel-format:" or "tools/vel-format:" the prefix is part
// of another word.
bool joins_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '/';
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_space(char c) {
    return is_blank(c) || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// True when a marker may end at text[k]: at the comment's end or white space.
bool ends_marker(std::string_view text, size_t k) {
    return k == text.size() || is_space(text[k]);
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A rule name as a message quotes it: no longer than any id could be.
std::string quoted(std::string_view name) {
    constexpr size_t shown = 32;
    if (name.size() <= shown)
        return "'" + printable(name) + "'";
    return "'" + printable(name.substr(0, shown)) + "...'";
}

// Reads the marker that `rest` (the comment after a "vel-format:") holds
// into `m`; its problem, or empty when it is well formed.
std::string read_marker(std::string_view rest, Marker &m) {
    std::vector<std::string_view> &rules = m.rules;
    size_t k = 0;
    while (k < rest.size() && is_blank(rest[k]))
        k++;
    if (rest.substr(k, next_line_keyword.size()) == next_line_keyword) {
        m.next_line = true;
        k += next_line_keyword.size();
    } else if (rest.substr(k, keyword.size()) == keyword) {
        k += keyword.size();
    } else {
        return std::string(malformed);
    }
    size_t open = k;
    while (open < rest.size() && is_blank(rest[open]))
        open++;
    if (open == rest.size() || rest[open] != '[')
        return ends_marker(rest, k) ? std::string() : std::string(malformed);
    const size_t close = rest.find(']', open);
    if (close == std::string_view::npos)
        return "suppression marker's rule list has no closing ']'; nothing suppressed";
    if (!ends_marker(rest, close + 1))
        return std::string(malformed);
    std::string_view list = rest.substr(open + 1, close - open - 1);
    for (;;) {
        const size_t comma = list.find(',');
        const std::string_view name = trim_blanks(list.substr(0, comma));
        const Rule *rule = name.empty() ? nullptr : find_rule(name);
        if (rule == nullptr) {
            rules.clear();
            return name.empty() ? "suppression marker names an empty rule; nothing suppressed"
                                : "suppression marker names an unknown rule " + quoted(name) +
                                      "; nothing suppressed";
        }
        rules.push_back(rule->id);
        if (comma == std::string_view::npos)
            return {};
        list.remove_prefix(comma + 1);
    }
}

// Keeps the well-formed markers of the comments a reader finds, with the
// lines they stand on.  The comments come in the order of the input, so the
// lines are counted once, forwards.
class MarkerCollector : public ScanSink {
  public:
    MarkerCollector(std::string_view data, Suppressions &out) : data_(data), out_(out) {}

    void string(FoundString, size_t) override {}
    void problem(Diagnostic) override {}
    void note(Diagnostic) override {}
    void settled(size_t) override {}

    void comment(size_t begin, size_t end) override {
        for (Marker &m : read_markers(data_, begin, end)) {
            if (!m.problem.empty())
                continue;
            if (m.offset >= counted_to_) {
                line_ += static_cast<size_t>(
                    std::count(data_.begin() + static_cast<long>(counted_to_),
                               data_.begin() + static_cast<long>(m.offset), '\n'));
                counted_to_ = m.offset;
            }
            out_.add(m.next_line ? line_ + 1 : line_, std::move(m.rules));
        }
    }

  private:
    std::string_view data_;
    Suppressions &out_;
    size_t line_ = 1;
    size_t counted_to_ = 0; // line_ is the line of this offset
};

} // namespace

bool may_hold_markers(std::string_view data) {
    return memmem(data.data(), data.size(), prefix.data(), prefix.size()) != nullptr;
}

std::vector<Marker> read_markers(std::string_view data, size_t begin, size_t end) {
    std::vector<Marker> out;
    const std::string_view text = data.substr(begin, end - begin);
    for (size_t from = 0;;) {
        const size_t at = text.find(prefix, from);
        if (at == std::string_view::npos)
            return out;
        from = at + prefix.size();
        if (at > 0 && joins_word(text[at - 1]))
            continue;
        Marker m;
        m.offset = begin + at;
        m.problem = read_marker(text.substr(from), m);
        out.push_back(std::move(m));
    }
}

bool Suppressions::covers(size_t line, std::string_view rule) const {
    const auto it = lines_.find(line);
    return it != lines_.end() &&
           (it->second.empty() ||
            std::find(it->second.begin(), it->second.end(), rule) != it->second.end());
}

void Suppressions::add(size_t line, std::vector<std::string_view> rules) {
    auto [it, fresh] = lines_.emplace(line, rules);
    if (!fresh && !it->second.empty()) {
        if (rules.empty())
            it->second.clear();
        else
            it->second.insert(it->second.end(), rules.begin(), rules.end());
    }
}

Suppressions find_suppressions(const Input &input, bool source) {
    Suppressions out;
    if (!may_hold_markers(input.data()))
        return out;
    MarkerCollector collector(input.data(), out);
    // Watching no function, the scanner takes its faster path, which finds
    // the comments of the general path (fuzz_tool_scan holds the two to the
    // same comments).
    if (source)
        scan_source(input, {}, collector);
    else
        read_text_comments(input, collector);
    return out;
}

} // namespace vel_tool

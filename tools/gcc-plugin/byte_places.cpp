#include "byte_places.hpp"

#include "source_positions.hpp"

#include <cstring>
#include <string>

namespace vel_gcc {

namespace {

location_t spelling_of(location_t loc) {
    return get_pure_location(
        linemap_resolve_location(line_table, loc, LRK_SPELLING_LOCATION, nullptr));
}

location_t expansion_point_of(location_t loc) {
    return linemap_resolve_location(line_table, loc, LRK_MACRO_EXPANSION_POINT, nullptr);
}

// Whether `a` comes at or after `b` in the unit.
bool at_or_after(location_t a, location_t b) {
    return a == b || linemap_location_before_p(line_table, b, a);
}

// The expansion point, in the written code, of the first macro expanded at
// or after `after` whose definition holds a token spelled at `spelling`
// (one of its replacement tokens, not an argument given to it);
// UNKNOWN_LOCATION when none does.
location_t expansion_holding(location_t spelling, location_t after) {
    location_t best = UNKNOWN_LOCATION;
    const unsigned maps = LINEMAPS_MACRO_USED(line_table);
    for (unsigned i = 0; i < maps; i++) {
        const line_map_macro *map = LINEMAPS_MACRO_MAP_AT(line_table, static_cast<int>(i));
        const location_t *locations = MACRO_MAP_LOCATIONS(map);
        bool holds = false;
        for (unsigned t = 0; t < MACRO_MAP_NUM_MACRO_TOKENS(map) && !holds; t++) {
            holds = locations[2 * t] == locations[2 * t + 1] &&
                    get_pure_location(locations[2 * t]) == spelling;
        }
        if (!holds)
            continue;
        const location_t point = expansion_point_of(MACRO_MAP_EXPANSION_POINT_LOCATION(map));
        if (at_or_after(point, after) && (best == UNKNOWN_LOCATION || at_or_after(best, point)))
            best = point;
    }
    return best;
}

// The text of `line` of `file` without its line end.
std::string source_line(const char *file, int line) {
    const char_span span = location_get_source_line(file, line);
    if (!span)
        return {};
    std::string text(span.get_buffer(), span.length());
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// The ranges of the bytes of a raw string whose R"delim( opening is at
// `column` of `line`, and of its end (the ')' of its closing): its bytes are
// the text as written, over as many lines as it takes, each line end one
// '\n'.  Empty when it cannot be read.
std::vector<source_range> raw_string_ranges(location_t near, const char *file, int line,
                                            size_t open, const std::string &delimiter) {
    std::vector<source_range> ranges;
    const std::string close = ")" + delimiter + "\"";
    std::string text = source_line(file, line);
    size_t at = open + 1;
    for (int lines = 0; lines < 65536; lines++) {
        const size_t end = text.find(close, at);
        const size_t stop = end != std::string::npos ? end + 1 : text.size() + 1;
        for (size_t k = at; k < stop; k++) {
            const location_t loc = location_at(near, file, line, static_cast<int>(k) + 1);
            if (loc == UNKNOWN_LOCATION)
                return {};
            ranges.push_back(source_range{loc, loc});
        }
        if (end != std::string::npos)
            return ranges;
        text = source_line(file, ++line);
        at = 0;
    }
    return {};
}

// The source ranges of the bytes of the literal token at `loc`, as the
// preprocessor decodes it, and of its end (the closing quote); empty when
// its text cannot be read back (it runs over a line splice, say).
std::vector<source_range> byte_ranges(location_t loc) {
    std::vector<source_range> ranges;
    // A token of a macro's definition has a virtual location; its spelling
    // keeps the token's range.
    const source_range r = get_range_from_loc(
        line_table, linemap_resolve_location(line_table, loc, LRK_SPELLING_LOCATION, nullptr));
    const location_t start = spelling_of(r.m_start);
    const expanded_location from = expand_location(start);
    const expanded_location to = expand_location(spelling_of(r.m_finish));
    if (from.file == nullptr || to.file == nullptr || std::strcmp(from.file, to.file) != 0 ||
        from.column < 1)
        return ranges;
    const std::string line = source_line(from.file, from.line);
    if (static_cast<size_t>(from.column) > line.size())
        return ranges;
    // A raw string, the one literal whose bytes may run over lines.
    const size_t quote = line.find('"', static_cast<size_t>(from.column - 1));
    if (quote != std::string::npos && quote > static_cast<size_t>(from.column - 1) &&
        line[quote - 1] == 'R') {
        const size_t open = line.find('(', quote);
        if (open == std::string::npos)
            return ranges;
        return raw_string_ranges(start, from.file, from.line, open,
                                 line.substr(quote + 1, open - quote - 1));
    }
    if (from.line != to.line || to.column < from.column ||
        static_cast<size_t>(to.column) > line.size())
        return ranges;
    const std::string text = line.substr(static_cast<size_t>(from.column - 1),
                                         static_cast<size_t>(to.column - from.column + 1));
    const cpp_ttype type = text.rfind("u8", 0) == 0 ? CPP_UTF8STRING : CPP_STRING;
    cpp_string spelled;
    spelled.len = static_cast<unsigned>(text.size());
    spelled.text = reinterpret_cast<const unsigned char *>(text.c_str());
    cpp_string_location_reader reader(start, line_table);
    cpp_substring_ranges out;
    if (cpp_interpret_string_ranges(parse_in, &spelled, &reader, 1, &out, type) != nullptr)
        return ranges;
    for (int k = 0; k < out.get_num_ranges(); k++)
        ranges.push_back(out.get_range(k));
    return ranges;
}

} // namespace

StringPlaces::StringPlaces(tree string, location_t place)
    : string_(string), place_(place), start_(expansion_point_of(place)) {
    int count = 0;
    location_t *locations = nullptr;
    if (g_string_concat_db != nullptr &&
        g_string_concat_db->get_string_concatenation(place, &count, &locations)) {
        for (int k = 0; k < count; k++)
            literals_.push_back(Literal{locations[k], spelling_of(locations[k]), {}});
    } else {
        literals_.push_back(Literal{place, spelling_of(place), {}});
    }
    read_ = read_literals();
}

// Decodes each literal, and finds where its bytes start in the string; false
// when one cannot be read, or they do not make up the string.
bool StringPlaces::read_literals() {
    long bytes = 0;
    for (Literal &l : literals_) {
        l.ranges = byte_ranges(l.loc);
        if (l.ranges.empty())
            return false;
        l.first = bytes;
        bytes += static_cast<long>(l.ranges.size()) - 1; // its end is no byte
    }
    return bytes == TREE_STRING_LENGTH(string_) - 1;
}

// `loc`, or, when literal `l` comes from a macro's definition, the macro's
// name where it was expanded: the first expansion of a macro that holds it
// after the literal before it, so that the same macro twice in a string
// gives each literal its own.
location_t StringPlaces::shown(Literal &l, location_t loc) {
    if (!l.classified) {
        location_t after = start_;
        for (Literal &m : literals_) {
            if (!m.classified) {
                m.classified = true;
                m.expansion = expansion_holding(m.spelling, after);
            }
            after = m.expansion != UNKNOWN_LOCATION ? m.expansion : m.spelling;
            if (&m == &l)
                break;
        }
    }
    return l.expansion != UNKNOWN_LOCATION ? l.expansion : loc;
}

location_t StringPlaces::byte(long k) {
    if (!read_) {
        // As -Wformat places it (which gives up on more strings).
        const int index = static_cast<int>(k);
        const substring_loc at(place_, TREE_TYPE(string_), index, index, index);
        location_t loc = UNKNOWN_LOCATION;
        return at.get_location(&loc) == nullptr ? loc : UNKNOWN_LOCATION;
    }
    long bytes = 0;
    for (Literal &l : literals_) {
        const long count = static_cast<long>(l.ranges.size()) - 1;
        bytes = l.first + count;
        if (k >= l.first && k < bytes) {
            const source_range r = l.ranges[static_cast<size_t>(k - l.first)];
            return shown(l, make_location(r.m_start, r.m_start, r.m_finish));
        }
    }
    if (k == bytes) { // the string's end: the last literal's closing quote
        const source_range r = literals_.back().ranges.back();
        return shown(literals_.back(), make_location(r.m_start, r.m_start, r.m_finish));
    }
    return UNKNOWN_LOCATION;
}

location_t StringPlaces::piece(long begin, long end) {
    if (begin < 0)
        return whole();
    const location_t caret = byte(begin);
    if (caret == UNKNOWN_LOCATION)
        return UNKNOWN_LOCATION;
    const location_t last = end - 1 > begin ? byte(end - 1) : caret;
    const expanded_location a = expand_location(caret);
    const expanded_location b = expand_location(get_start(last));
    if (last == UNKNOWN_LOCATION || a.file == nullptr || b.file == nullptr ||
        std::strcmp(a.file, b.file) != 0 || a.line != b.line)
        return make_location(caret, get_start(caret), get_finish(caret));
    return make_location(caret, get_start(caret), get_finish(last));
}

location_t StringPlaces::whole() {
    const location_t from = shown(literals_.front(), place_);
    return from == place_ && linemap_location_from_macro_expansion_p(line_table, place_)
               ? spelling_of(place_)
               : from;
}

} // namespace vel_gcc

#include "pragma.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vel_gcc {

namespace {

vel_plugin::Pragmas pragmas;
// The place of each pragma that `pragmas` has read, and its index there.
// The preprocessor runs the pragma as it reads it, so they come in the
// order of the code.
std::vector<location_t> places;

location_t written_at(location_t loc) {
    return get_pure_location(
        linemap_resolve_location(line_table, loc, LRK_MACRO_EXPANSION_POINT, nullptr));
}

void handle_pragma(cpp_reader *reader) {
    std::vector<std::string> words;
    location_t where = UNKNOWN_LOCATION;
    bool readable = true;
    for (;;) {
        location_t loc = UNKNOWN_LOCATION;
        const cpp_token *token = cpp_get_token_with_location(reader, &loc);
        if (token->type == CPP_EOF)
            break;
        if (token->type == CPP_PADDING)
            continue;
        if (where == UNKNOWN_LOCATION)
            where = loc;
        if (token->type == CPP_NAME) {
            words.emplace_back(reinterpret_cast<const char *>(NODE_NAME(token->val.node.node)));
        } else if (token->type == CPP_STRING && token->val.str.len >= 2) {
            // A plain literal: its spelling within the quotes.
            const auto *text = reinterpret_cast<const char *>(token->val.str.text);
            words.emplace_back(text + 1, token->val.str.len - 2);
        } else {
            readable = false;
        }
    }
    if (where == UNKNOWN_LOCATION)
        where = input_location;
    const std::string problem = readable ? pragmas.read(words) : pragmas.read({});
    if (!problem.empty()) {
        warning_at(where, OPT_Wpragmas, "%s", problem.c_str());
        return;
    }
    places.push_back(written_at(where));
}

} // namespace

void register_pragma() {
    cpp_register_pragma(parse_in, nullptr, "vel_format", handle_pragma, false);
}

const vel_plugin::Scope &scope_at(location_t loc) {
    static const vel_plugin::Scope none;
    const location_t at = written_at(loc);
    const auto after = std::partition_point(places.begin(), places.end(), [&](location_t p) {
        return p == at || linemap_location_before_p(line_table, p, at);
    });
    if (after == places.begin())
        return none;
    return pragmas.after(static_cast<size_t>(after - places.begin() - 1));
}

} // namespace vel_gcc

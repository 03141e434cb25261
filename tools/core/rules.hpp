// The kind of check behind each message, used as the rule of a diagnostic.
#pragma once

#include <string_view>

namespace vel_tool {

struct Rule {
    const char *id;          // "field-name", "anchor", ...
    const char *summary;     // a few words
    const char *description; // what the rule holds a string to, in a sentence or two
};

// The rule of a parser message, found by its fixed leading words; "other" for
// a message none of them starts.
const Rule &rule_for_message(std::string_view message);

// The rule of the tool's own reports on its inputs (comments, literals,
// escape sequences).
const Rule &source_rule();

// The rule of the warnings on comments that hold a malformed suppression
// marker.
const Rule &suppression_rule();

// The rule whose id is `id`, or null.
const Rule *find_rule(std::string_view id);

// The rule of a limit: a format string too long for the parser, or a format
// argument that the source scanner passes over for one of its own limits.
const Rule &limit_rule();

// Every rule, in a fixed order, for the SARIF rule table.
const Rule *all_rules(size_t &count);

} // namespace vel_tool

// The kind of check behind each message, used as the rule of a diagnostic.
// A report of the library takes the rule of its problem's kind from the
// table of problems (vel_format_problems.hpp), whose rule ids are these.
#pragma once

#include "vel_format_problems.hpp"

#include <cstddef>
#include <string_view>

namespace vel_tool {

struct Rule {
    const char *id;          // "field-name", "anchor", ...
    const char *summary;     // a few words
    const char *description; // what the rule holds a string to, in a sentence or two
};

// The rule of a report of the library's parse that is about a problem of
// `kind` (pieces_of_reports pairs each report with its problem), and whose
// message is `message`: the table's rule of the kind; "limit" for the
// library's out-of-memory report, which is about no problem of the string;
// "other" for any other report paired with no problem (kind none).
const Rule &rule_of_report(vel::problem_kind kind, std::string_view message);

// Whether the problems under `rule` are the library's warnings (the name
// checks), so that a SARIF log gives it the level "warning" by default;
// false for a rule no problem falls under.
bool rule_of_warnings(const Rule &rule);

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

/*
 * Keeps the table of rules and maps the library's problem kinds to its entries. During compilation
 * the rule ids in vel::problem_table are checked against this table and turned into indexes, so
 * finding the rule of a kind is an array read at run time. The lookup functions hand out
 * references or pointers into this one static table, and rule_of_warnings relies on that to get an
 * index back from an address.
 */
#include "rules.hpp"

namespace vel_tool {

namespace {

// The ids are the link to vel::problem_table: renaming one that a kind uses must be done there
// too, or the static_assert below stops the build.
constexpr Rule rules[] = {
    {"syntax", "Malformed format string",
     "The format string is not well formed: a field or doubled brace is not closed, a field "
     "has no ':' before its content, a backslash ends the string, or an encoding format is "
     "empty."},
    {"descriptor", "Malformed field descriptor",
     "A field descriptor names several roles, an unknown modifier letter or keyword, or the "
     "colon modifier on an 'N' or 'U' field."},
    {"conversion", "Invalid conversion spec",
     "A conversion spec in a field's format text has too many dots, a missing or invalid "
     "integer size, a 'J' without 'N', an unsupported conversion, or no conversion character."},
    {"numbering", "Invalid field number",
     "A field number exceeds the number of fields, or two fields use the same number."},
    {"field-name", "Suspicious field name",
     "A value field's name starts with a digit or holds a percent sign."},
    {"name-style", "Field name style",
     "A value field's name uses underscores or upper case, or is shorter than three "
     "characters (checked with --style)."},
    {"int-group", "Misused int-group modifier",
     "The int-group modifier needs exactly one d, i or u conversion without leading zeroes."},
    {"anchor", "Invalid anchor",
     "An anchor takes a decimal width as its content or '%d'/'%u' as its format, not both."},
    {"humanize", "Humanize without format", "The humanize modifier needs an explicit format text."},
    {"limit", "Limit exceeded",
     "The format string exceeds a size limit of the parser (its length, its records or its "
     "conversion specs), or a format argument exceeds a limit of the source scanner (its "
     "tokens, or the tables of literals a file can hold), so it is not checked."},
    {"source", "Unreadable source",
     "The input itself cannot be read as written: an unterminated comment or literal, a "
     "malformed escape sequence or raw string delimiter."},
    {"suppression", "Malformed suppression marker",
     "A comment holds 'vel-format:' at the start of a word but no well-formed marker: not "
     "'vel-format: ignore' or 'vel-format: ignore-next-line', alone or with a list "
     "[RULE,...] of known rules, so it suppresses nothing."},
    {"other", "Other parser report", "Any other report of the parser."},
};

// The order must match the rules table, since these values index it: limit is 9, and rules[9] is
// the entry with the id "limit". A rule inserted in one needs the same position in the other.
enum RuleIndex {
    syntax,
    descriptor,
    conversion,
    numbering,
    field_name,
    name_style,
    int_group,
    anchor,
    humanize,
    limit,
    source,
    suppression,
    other
};

constexpr size_t rule_count = sizeof rules / sizeof rules[0];

// The index of the rule whose id is `id`, or rule_count.
constexpr size_t index_of(std::string_view id) {
    // The bound is tested before the entry is read, so an unknown id stops at rule_count without
    // reading past the table.
    size_t k = 0;
    while (k < rule_count && id != rules[k].id)
        k++;
    return k;
}

// Every kind of the table falls under one of these rules.
constexpr bool every_kind_has_its_rule() {
    // Counting starts at 1 because kind 0 is none, which make_kind_rules gives a rule by hand.
    for (size_t k = 1; k < vel::problem_kind_count; k++) {
        if (index_of(vel::problem_table[k].rule) == rule_count)
            return false;
    }
    return true;
}

static_assert(every_kind_has_its_rule(), "a rule id of vel_format_problems.hpp names no rule here");

// The rule of each kind, by the kind's index; "other" for none.
struct KindRules {
    RuleIndex of[vel::problem_kind_count];
};

constexpr KindRules make_kind_rules() {
    KindRules r{};
    // Without this line kind 0 would keep the zero from the initialization above, which is syntax.
    r.of[0] = other;
    for (size_t k = 1; k < vel::problem_kind_count; k++)
        r.of[k] = static_cast<RuleIndex>(index_of(vel::problem_table[k].rule));
    return r;
}

// The cast to RuleIndex cannot produce rule_count here, because the static_assert has already
// found an entry for each of these kinds.
constexpr KindRules kind_rules = make_kind_rules();

} // namespace

const Rule &rule_of_report(vel::problem_kind kind, std::string_view message) {
    // Running out of memory is recognised by the message text, so this test comes first and
    // overrides whatever the kind says. Otherwise the kind is used directly as an index and must
    // be below problem_kind_count.
    if (message == vel::out_of_memory_message)
        return rules[limit];
    return rules[kind_rules.of[static_cast<size_t>(kind)]];
}

// Tells whether the kinds under a rule are all warnings. The argument must be an element of the
// table itself, as find_rule returns, because its index comes from pointer subtraction; a copy of
// a Rule would not do.
bool rule_of_warnings(const Rule &rule) {
    const auto index = static_cast<RuleIndex>(&rule - rules);
    bool any = false;
    for (size_t k = 1; k < vel::problem_kind_count; k++) {
        if (kind_rules.of[k] != index)
            continue;
        // A single kind of another severity settles the answer.
        if (vel::problem_table[k].severity != vel::problem_severity::warning)
            return false;
        any = true;
    }
    // A rule that no kind maps to gives false, not true for want of a counterexample.
    return any;
}

const Rule &source_rule() {
    return rules[source];
}

const Rule &suppression_rule() {
    return rules[suppression];
}

// The match is exact, hyphens included: "int-group" is found, while the enumerator's spelling
// "int_group" gives null.
const Rule *find_rule(std::string_view id) {
    for (const Rule &r : rules) {
        if (id == r.id)
            return &r;
    }
    return nullptr;
}

const Rule &limit_rule() {
    return rules[limit];
}

// The array has static storage, so the caller may keep the pointer and must not free it; count is
// set to its length.
const Rule *all_rules(size_t &count) {
    count = sizeof rules / sizeof rules[0];
    return rules;
}

} // namespace vel_tool

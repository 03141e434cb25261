/*
 * Sorts parser messages into a fixed table of rules by how their text begins. Callers get
 * references or pointers into that one table, so a rule can be compared by address and its index
 * found by subtraction.
 */
#include "rules.hpp"

namespace vel_tool {

namespace {

// The rows stand in the order of RuleIndex, which subscripts them: a row added, removed or moved
// here needs the same change there.
constexpr Rule rules[] = {
    {"syntax", "The format string is not well formed: braces, content, format or encoding."},
    {"descriptor", "A field descriptor names several roles, unknown modifiers or keywords."},
    {"conversion", "A conversion spec in a format text is not valid."},
    {"numbering", "Field numbers exceed the number of fields or are used twice."},
    {"field-name", "A value field's name starts with a digit or holds a percent sign."},
    {"name-style", "A value field's name uses underscores, upper case, or is too short."},
    {"int-group", "The int-group modifier needs one d, i or u conversion without leading zeroes."},
    {"anchor", "An anchor takes a decimal width as content or '%d'/'%u' as format."},
    {"humanize", "The humanize modifier needs an explicit format text."},
    {"limit", "The format string exceeds a size limit of the parser."},
    {"source", "The input itself cannot be read as written: a comment, literal or escape."},
    {"other", "Any other report of the parser."},
};

// Values count from 0, so `syntax` picks the first row and `other`, 11, the last.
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
    other
};

struct Prefix {
    const char *words;
    RuleIndex rule;
};

// The first match wins, so a longer prefix must precede a shorter one that it begins with:
// "backslash at the end of string, ignored" gives `descriptor`, and would give `syntax` if the two
// rows were swapped.
constexpr Prefix prefixes[] = {
    {"format string too long", limit},
    {"format string has too many", limit},
    {"vel_parse_format: out of memory", limit},
    {"missing closing", syntax},
    {"missing content", syntax},
    {"backslash at the end of string, ignored", descriptor},
    {"backslash at the end of string", syntax},
    {"zero length encoding format", syntax},
    {"field number", numbering},
    {"unknown keyword ignored", descriptor},
    {"field descriptor uses", descriptor},
    {"colon modifier on", descriptor},
    {"Too many dots in format", conversion},
    {"missing integer size", conversion},
    {"invalid integer size", conversion},
    {"unknown 'J' flag", conversion},
    {"unsupported format", conversion},
    {"field format missing format character", conversion},
    {"field name cannot start with a digit", field_name},
    {"field name contains percent sign", field_name},
    {"use hyphens, not underscores", name_style},
    {"field name should", name_style},
    {"'int-group|i' set on field", int_group},
    {"anchor ", anchor},
    {"humanize modifier", humanize},
};

} // namespace

// The comparison is case-sensitive and covers only the start of the message, so text after the
// prefix may vary. A message that no row matches gets `other`.
const Rule &rule_for_message(std::string_view message) {
    for (const Prefix &p : prefixes) {
        if (message.starts_with(p.words))
            return rules[p.rule];
    }
    return rules[other];
}

const Rule &source_rule() {
    return rules[source];
}

const Rule *all_rules(size_t &count) {
    // Taken from the array itself, so it follows the table when rows change.
    count = sizeof rules / sizeof rules[0];
    return rules;
}

} // namespace vel_tool

#include "rules.hpp"

namespace vel_tool {

namespace {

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

struct Prefix {
    const char *words;
    RuleIndex rule;
};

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

const Rule &suppression_rule() {
    return rules[suppression];
}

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

const Rule *all_rules(size_t &count) {
    count = sizeof rules / sizeof rules[0];
    return rules;
}

} // namespace vel_tool

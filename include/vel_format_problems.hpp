/*
 * vel_format_problems.hpp - every problem the vel format parser reports, in
 * one table (header-only, C++17).
 *
 * A row gives a problem's kind, whether it is reported as an error or a
 * warning, whether the report fails the parse, the vel-format rule it falls
 * under, and its message as the library writes it (a printf form).  The
 * library renders its reports from these forms; the compile-time checker
 * (vel_format_check.hpp), the vel-format tool and the compiler plugins take
 * the kinds, names, severities and rules from here.  A problem is added
 * here, then reported where the grammar finds it.
 */
#ifndef VEL_FORMAT_PROBLEMS_HPP
#define VEL_FORMAT_PROBLEMS_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

// The rows, in the order of the stages that report them:
//     X(kind, severity, fails, rule, message form)
// The comment before a row names the piece of the string the problem is
// about (problem::offset and length in vel_format_check.hpp).
#define VEL_FORMAT_PROBLEMS(X)                                                                     \
    /* The whole string. */                                                                        \
    X(too_long, error, true, "limit", "format string too long (max %zu bytes, len %zu)")           \
    /* The descriptor.  The backslash. */                                                          \
    X(descriptor_backslash_at_end, error, true, "descriptor",                                      \
      "backslash at the end of string, ignored")                                                   \
    /* The word after its comma, as written. */                                                    \
    X(unknown_keyword, error, false, "descriptor", "unknown keyword ignored: '%.*s'")              \
    /* The second role byte. */                                                                    \
    X(multiple_types, error, true, "descriptor", "field descriptor uses multiple types: '%s'")     \
    /* The byte. */                                                                                \
    X(unknown_modifier, error, false, "descriptor",                                                \
      "field descriptor uses unknown modifier: '%s'")                                              \
    /* The byte that joined the colon modifier to the role ('c', 'N' or 'U'). */                   \
    X(colon_on_note_or_units, error, false, "descriptor",                                          \
      "colon modifier on 'N' or 'U' field ignored: '%s'")                                          \
    /* Conversions: from the '%' through the byte that ends the conversion */                      \
    /* (its conversion character; the third '.', or the 'n' or 'v', that */                        \
    /* rejects it; the '}' or '/' after a format text that ran out first). */                      \
    X(too_many_dots, error, true, "conversion", "Too many dots in format: '%s'")                   \
    X(missing_integer_size, error, false, "conversion", "missing integer size: '%s'")              \
    X(invalid_integer_size, error, false, "conversion", "invalid integer size: '%s'")              \
    X(unknown_j_flag, error, false, "conversion", "unknown 'J' flag: '%s'")                        \
    X(unsupported_format, error, true, "conversion", "unsupported format: '%s'")                   \
    X(missing_format_character, error, false, "conversion",                                        \
      "field format missing format character: %s")                                                 \
    /* The splitter.  The opening "{{". */                                                         \
    X(missing_closing_double_brace, error, true, "syntax", "missing closing '}}': '%s'")           \
    /* The byte that ended the descriptor in place of ':' ('/' or '}'), or */                      \
    /* nothing at the string's end. */                                                             \
    X(missing_content, error, true, "syntax", "missing content (':'): '%s'")                       \
    /* The backslash. */                                                                           \
    X(backslash_at_end, error, true, "syntax", "backslash at the end of string")                   \
    /* The second '/'. */                                                                          \
    X(empty_encoding, error, false, "syntax", "zero length encoding format, ignored")              \
    /* The unclosed field's '{'. */                                                                \
    X(missing_closing_brace, error, true, "syntax", "missing closing '}': %s")                     \
    /* The field. */                                                                               \
    X(field_number_exceeds, error, true, "numbering",                                              \
      "field number exceeds number of fields: '%s'")                                               \
    /* The record that takes the number again (problem::value holds it). */                        \
    X(field_number_reused, error, true, "numbering", "field number reused: #%u in '%s'")           \
    /* Field checks (VEL_PARSE_CHECK).  The name checks warn; the piece is */                      \
    /* the name, as written. */                                                                    \
    X(name_starts_with_digit, warning, false, "field-name",                                        \
      "field name cannot start with a digit: '%s'")                                                \
    X(name_contains_percent, warning, false, "field-name",                                         \
      "field name contains percent sign: '%s'")                                                    \
    X(name_has_underscore, warning, false, "name-style",                                           \
      "use hyphens, not underscores, in field name: '%s'")                                         \
    X(name_not_lower_case, warning, false, "name-style", "field name should be lower case: '%s'")  \
    X(name_too_short, warning, false, "name-style",                                                \
      "field name should not be less than %d characters long: '%s'")                               \
    /* The int-group checks: the field's own format text, else the field. */                       \
    X(int_group_invalid_format, error, false, "int-group",                                         \
      "'int-group|i' set on field with invalid format: '%s'")                                      \
    /* (problem::value holds the conversion character.) */                                         \
    X(int_group_invalid_type, error, false, "int-group",                                           \
      "'int-group|i' set on field with invalid type (%c; must be d|i|u): '%s'")                    \
    X(int_group_leading_zeroes, error, false, "int-group",                                         \
      "'int-group|i' set on field with leading zeroes: '%s'")                                      \
    /* The content. */                                                                             \
    X(anchor_content_not_width, error, false, "anchor",                                            \
      "anchor content must be a decimal width: '%s'")                                              \
    /* The format text. */                                                                         \
    X(anchor_width_and_format, error, false, "anchor",                                             \
      "anchor cannot have both static width and format: '%s'")                                     \
    /* The format text. */                                                                         \
    X(anchor_format_invalid, error, false, "anchor", "anchor format must be '%%d' or '%%u: '%s'")  \
    /* The field. */                                                                               \
    X(humanize_without_format, error, true, "humanize",                                            \
      "humanize modifier ('h') requires a format string: '%s'")                                    \
    /* After the pass.  The text from the first byte that has no record to */                      \
    /* the string's end. */                                                                        \
    X(too_many_records, error, true, "limit", "format string has too many records (max %u)")       \
    /* The first field whose spec list found no room. */                                           \
    X(too_many_specs, error, true, "limit", "format string has too many format specs (max %u)")

namespace vel {

// One enumerator per row of the table, after none.
enum class problem_kind : std::uint8_t {
    none,
#define VEL_FORMAT_PROBLEM_KIND(kind, severity, fails, rule, form) kind,
    VEL_FORMAT_PROBLEMS(VEL_FORMAT_PROBLEM_KIND)
#undef VEL_FORMAT_PROBLEM_KIND
};

// Whether a problem comes to the handle's warn_fn or its error_fn.
enum class problem_severity : std::uint8_t { error, warning };

// A row of the table.
struct problem_info {
    std::string_view name;     // the kind's enumerator name; empty for none
    problem_severity severity; // error or warning
    bool fails;                // the library's parse fails with this report
    std::string_view rule;     // the vel-format rule id; empty for none
    const char *form;          // the library's message, a printf form
};

inline constexpr problem_info problem_table[] = {{{}, problem_severity::error, false, {}, ""},
#define VEL_FORMAT_PROBLEM_ROW(kind, severity, fails, rule, form)                                  \
    {#kind, problem_severity::severity, fails, rule, form},
                                                 VEL_FORMAT_PROBLEMS(VEL_FORMAT_PROBLEM_ROW)
#undef VEL_FORMAT_PROBLEM_ROW
};

inline constexpr std::size_t problem_kind_count = sizeof problem_table / sizeof problem_table[0];

// The row of a kind.
constexpr const problem_info &info_of(problem_kind kind) noexcept {
    return problem_table[static_cast<std::size_t>(kind)];
}

// The kind's enumerator name ("missing_closing_brace"); empty for none.
constexpr std::string_view problem_name(problem_kind kind) noexcept {
    return info_of(kind).name;
}

// Whether a kind is reported as a warning (only the name checks are).
constexpr problem_severity severity_of(problem_kind kind) noexcept {
    return info_of(kind).severity;
}

// Whether a report of this kind fails the library's parse.  The others
// (some errors, and every warning) only report; the parse goes on.
constexpr bool fails_parse(problem_kind kind) noexcept {
    return info_of(kind).fails;
}

// The library's message of a kind, as a printf form.
constexpr const char *message_form(problem_kind kind) noexcept {
    return info_of(kind).form;
}

// The vel-format rule a kind falls under ("syntax", "conversion", ...).
constexpr std::string_view rule_of(problem_kind kind) noexcept {
    return info_of(kind).rule;
}

// The library's one report that is not about the string: an allocation of
// the parse's arrays failed.  It falls under the "limit" rule.
inline constexpr const char *out_of_memory_message = "vel_parse_format: out of memory";

} // namespace vel

#endif

#include "pieces.hpp"

#include "vel_format.hpp"
#include "vel_format_check.hpp"

namespace vel_tool {

namespace {

ByteRange range(size_t begin, size_t end) {
    return ByteRange{static_cast<long>(begin), static_cast<long>(end)};
}

// Where the format text that holds the conversion whose '%' is at
// text[percent] ends: at its first '}' or '/' that no backslash escapes, or
// at the string's end.
size_t format_text_end(std::string_view text, size_t percent) {
    size_t k = percent + 1;
    while (k < text.size() && text[k] != '}' && text[k] != '/')
        k += text[k] == '\\' ? 2 : 1;
    return k < text.size() ? k : text.size();
}

// Where the conversion spec whose '%' is at text[percent] ends, in a format
// text that ends at text[to]: after its conversion character, or at the end
// of the format text without one.  The characters that end a spec are those
// of the conversion spec parser: its conversion characters and the rejected
// ones; a leading '@' group is passed over first.
size_t conversion_end(std::string_view text, size_t percent, size_t to) {
    size_t k = percent + 1;
    if (k < to && text[k] == '@') {
        const size_t close = text.substr(0, to).find('@', k + 1);
        if (close == std::string_view::npos)
            return to;
        k = close + 1;
    }
    for (; k < to; k++) {
        if (vel::conversion_characters.find(text[k]) != std::string_view::npos ||
            vel::unsupported_conversions.find(text[k]) != std::string_view::npos)
            return k + 1;
    }
    return to;
}

} // namespace

ByteRange piece_of_problem(std::string_view text, const vel::problem &problem) {
    using kind = vel::problem_kind;
    const size_t offset = problem.offset;
    const size_t end = problem.offset + problem.length;
    switch (problem.kind) {
    case kind::none:
    case kind::too_long:
    case kind::too_many_records:
        return ByteRange{};
    case kind::too_many_dots:
    case kind::missing_integer_size:
    case kind::invalid_integer_size:
    case kind::unknown_j_flag:
    case kind::unsupported_format:
    case kind::missing_format_character:
        return range(offset, conversion_end(text, offset, format_text_end(text, offset)));
    case kind::descriptor_backslash_at_end:
    case kind::multiple_types:
    case kind::unknown_modifier:
    case kind::colon_on_note_or_units:
    case kind::unknown_keyword:
    case kind::name_starts_with_digit:
    case kind::name_contains_percent:
    case kind::name_has_underscore:
    case kind::name_not_lower_case:
    case kind::name_too_short:
    case kind::anchor_content_not_width:
    case kind::int_group_invalid_format:
    case kind::int_group_invalid_type:
    case kind::int_group_leading_zeroes:
    case kind::anchor_width_and_format:
    case kind::anchor_format_invalid:
    case kind::field_number_exceeds:
    case kind::field_number_reused:
    case kind::humanize_without_format:
    case kind::too_many_specs:
        return range(offset, end);
    case kind::missing_closing_double_brace:
    case kind::missing_content:
    case kind::backslash_at_end:
    case kind::empty_encoding:
    case kind::missing_closing_brace:
        break;
    }
    return range(problem.record, problem.record + 1);
}

std::vector<ReportPiece> pieces_of_reports(std::string_view text, uint32_t flags, size_t count) {
    std::vector<ReportPiece> pieces(count);
    size_t k = 0;
    vel::check_all(text, flags, [&](const vel::problem &p) {
        if (k < count)
            pieces[k] = ReportPiece{p.kind, piece_of_problem(text, p)};
        k++;
    });
    return pieces;
}

vel::options parser_options(uint32_t flags) {
    vel::options opts;
    opts.check = (flags & VEL_PARSE_CHECK) != 0;
    opts.check_style = (flags & VEL_PARSE_CHECK_STYLE) != 0;
    return opts;
}

} // namespace vel_tool

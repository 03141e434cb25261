// Placement of the parser's reports (parsed_string, tools/core/pieces.cpp):
// each report takes its piece from the problem of vel::check_all at its place in
// the order, so the checker must find as many problems as the library sent
// reports, each of the kind the message names; and each piece lies in the
// string and is what its message is about: a conversion from its '%' inside
// its format text, a name check on the content, a keyword the word that the
// message shows (in the printable form), a descriptor's other messages the
// byte of the descriptor they concern, anything else of a field from its '{'.
#include "fuzz_support.hpp"

#include "parsed_string.hpp"
#include "printable.hpp"
#include "rules.hpp"

#include "vel_format_check.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The tool's rule for the message of each kind.
std::string_view expected_rule(vel::problem_kind kind) {
    using k = vel::problem_kind;
    switch (kind) {
    case k::too_long:
    case k::too_many_records:
    case k::too_many_specs:
        return "limit";
    case k::descriptor_backslash_at_end:
    case k::unknown_keyword:
    case k::multiple_types:
    case k::unknown_modifier:
    case k::colon_on_note_or_units:
        return "descriptor";
    case k::too_many_dots:
    case k::missing_integer_size:
    case k::invalid_integer_size:
    case k::unknown_j_flag:
    case k::unsupported_format:
    case k::missing_format_character:
        return "conversion";
    case k::missing_closing_double_brace:
    case k::missing_content:
    case k::backslash_at_end:
    case k::empty_encoding:
    case k::missing_closing_brace:
        return "syntax";
    case k::field_number_exceeds:
    case k::field_number_reused:
        return "numbering";
    case k::name_starts_with_digit:
    case k::name_contains_percent:
        return "field-name";
    case k::name_has_underscore:
    case k::name_not_lower_case:
    case k::name_too_short:
        return "name-style";
    case k::int_group_invalid_format:
    case k::int_group_invalid_type:
    case k::int_group_leading_zeroes:
        return "int-group";
    case k::anchor_content_not_width:
    case k::anchor_width_and_format:
    case k::anchor_format_invalid:
        return "anchor";
    case k::humanize_without_format:
        return "humanize";
    case k::none:
        break;
    }
    return "";
}

// Whether text[begin, end) holds no '}' or '/' that a backslash leaves
// plain: a piece of one content or format text.
bool within_one_part(std::string_view text, size_t begin, size_t end) {
    for (size_t k = begin; k < end; k += text[k] == '\\' ? 2 : 1) {
        if (text[k] == '}' || text[k] == '/')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace vel_tool;
    std::string text(reinterpret_cast<const char *>(data), size);
    text.resize(std::strlen(text.c_str()));
    for (const uint32_t flags : {0u, VEL_PARSE_CHECK, VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE}) {
        const ParsedString parsed(text, flags);
        std::vector<vel::problem> problems;
        vel::check_all(text, flags, [&](const vel::problem &p) { problems.push_back(p); });
        FUZZ_CHECK(problems.size() == parsed.diagnostics.size());
        for (size_t k = 0; k < problems.size(); k++) {
            const vel::problem &problem = problems[k];
            const Diagnostic &r = parsed.diagnostics[k];
            const std::string_view rule = rule_for_message(r.message).id;
            FUZZ_CHECK(rule == expected_rule(problem.kind));
            const ByteRange p = r.piece;
            if (p.begin < 0) {
                // The whole string: the length and record limits only.
                FUZZ_CHECK(problem.kind == vel::problem_kind::too_long ||
                           problem.kind == vel::problem_kind::too_many_records);
                continue;
            }
            FUZZ_CHECK(p.begin <= p.end && static_cast<size_t>(p.end) <= text.size());
            const auto begin = static_cast<size_t>(p.begin);
            const auto end = static_cast<size_t>(p.end);
            const std::string_view piece = std::string_view(text).substr(begin, end - begin);
            if (rule == "conversion") {
                FUZZ_CHECK(text[begin] == '%' && end > begin);
                FUZZ_CHECK(within_one_part(text, begin, end));
            } else if (problem.kind == vel::problem_kind::unknown_keyword) {
                FUZZ_CHECK(begin > 0 && text[begin - 1] == ',' && end > begin);
                // The word the message shows, or the start of it when the
                // library cut the report.
                const std::string shown = "unknown keyword ignored: '" + printable(piece) + "'";
                FUZZ_CHECK(r.message == shown ||
                           (r.message.size() >= VEL_MSG_MAX - 1 && shown.starts_with(r.message)));
            } else if (rule == "descriptor") {
                // One byte of the descriptor, after the field's '{'.
                FUZZ_CHECK(end == begin + 1 && begin > problem.record);
                FUZZ_CHECK(text[problem.record] == '{');
                if (problem.kind == vel::problem_kind::descriptor_backslash_at_end)
                    FUZZ_CHECK(text[begin] == '\\' && end == text.size());
                if (problem.kind == vel::problem_kind::colon_on_note_or_units)
                    FUZZ_CHECK(std::strchr("cNU", text[begin]) != nullptr);
            } else if (rule == "field-name" || rule == "name-style" ||
                       problem.kind == vel::problem_kind::anchor_content_not_width) {
                FUZZ_CHECK(begin > 0 && text[begin - 1] == ':' && end > begin);
                FUZZ_CHECK(within_one_part(text, begin, end));
            } else if (rule == "int-group" || rule == "anchor") {
                // The format text after its '/', else the whole field.
                FUZZ_CHECK((begin > 0 && text[begin - 1] == '/') || text[begin] == '{');
            } else if (rule == "numbering") {
                // A record, which may be text.
                FUZZ_CHECK(end > begin);
            } else {
                FUZZ_CHECK(text[begin] == '{' && end > begin);
            }
        }
    }
    return 0;
}

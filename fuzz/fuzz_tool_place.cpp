// Placement of the parser's reports (parsed_string, tools/core/pieces.cpp):
// each report takes its rule and its piece from the problem of
// vel::check_all at its place in the order, so the checker must find as many
// problems as the library sent reports, each of the kind the message is of
// (a message of that kind's form, under that kind's rule); and each piece
// lies in the string and is what its message is about: a conversion from its
// '%' inside its format text, a name check on the content, a keyword the
// word that the message shows (in the printable form), a descriptor's other
// messages the byte of the descriptor they concern, anything else of a field
// from its '{'.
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
            // The report is of the problem's kind (its message is one the
            // kind's form prints, in the printable form, which takes its
            // quoted text for a conversion's), and takes the kind's rule.
            FUZZ_CHECK(vel_fuzz::matches_form(r.message.c_str(), vel::message_form(problem.kind),
                                              r.message.size() >= VEL_MSG_MAX - 1));
            const std::string_view rule = vel::rule_of(problem.kind);
            FUZZ_CHECK(r.rule != nullptr && r.rule == find_rule(rule));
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
                std::string shown(vel::message_form(problem.kind));
                shown.replace(shown.find("%.*s"), 4, printable(piece));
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

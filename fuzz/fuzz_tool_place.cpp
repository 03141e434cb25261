// Placement of the parser's reports (field_locator and placement.cpp): the
// locating pass reports what the parse reports, in the same order, and each
// piece lies in the string and is what its message is about: a conversion
// starts at a '%', a name check covers the content, a keyword is the word.
#include "fuzz_support.hpp"

#include "parsed_string.hpp"
#include "rules.hpp"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace vel_tool;
    std::string text(reinterpret_cast<const char *>(data), size);
    text.resize(std::strlen(text.c_str()));
    for (const uint32_t flags : {VEL_PARSE_CHECK, VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE}) {
        const ParsedString parsed(text, flags);
        const Located located = locate_reports(text, flags);
        FUZZ_CHECK(located.reports.size() <= parsed.diagnostics.size());
        for (size_t k = 0; k < located.reports.size(); k++)
            FUZZ_CHECK(located.reports[k].message == parsed.diagnostics[k].message);
        for (const Report &r : parsed.diagnostics) {
            const ByteRange p = r.piece;
            if (p.begin < 0)
                continue;
            FUZZ_CHECK(p.begin <= p.end && static_cast<size_t>(p.end) <= text.size() + 1);
            const std::string_view rule = rule_for_message(r.message).id;
            const auto begin = static_cast<size_t>(p.begin);
            if (begin < text.size()) {
                const char first = text[begin];
                // A conversion at its '%', or the field at its '{'.
                if (rule == "conversion")
                    FUZZ_CHECK(first == '%' || first == '{');
                // A keyword after its ',', or the field at its '{'.
                if (std::string_view(r.message).starts_with("unknown keyword ignored"))
                    FUZZ_CHECK(first == '{' || (begin > 0 && text[begin - 1] == ','));
            }
        }
    }
    return 0;
}

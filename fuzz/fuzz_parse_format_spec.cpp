// vel_parse_format_spec on its own.  Input: where `before` stands and how far
// `end` lies after it, then the text.  The parser fills a fresh slot, never
// touches the members that belong to the spec list parser, keeps every member
// in its range, and ends at a conversion character, at `end` (with the
// character there as `conv`), or rejects with `conv` unwritten.  All of it
// runs twice: with the text's zero byte the last byte before an inaccessible
// page, and with its first byte the first after one.
#include "fuzz_support.hpp"

using namespace vel_fuzz;

namespace {

vel_spec_rec fresh_slot() {
    vel_spec_rec s{};
    s.zero_pad = -1;
    s.width = s.precision = s.max_width = -1;
    return s;
}

void run(const char *text, size_t b, size_t e) {
    const char *before = text + b;
    const char *end = text + e;

    Reports reports;
    vel_parse_handle h{};
    reports.attach(h);
    vel_spec_rec spec = fresh_slot();
    const char *r = vel_parse_format_spec(&h, &spec, before, end, text);

    FUZZ_CHECK(spec.offset == 0 && spec.length == 0 && spec.at_stars == 0 && spec.at_length == 0);
    FUZZ_CHECK(spec.dots <= 2 && spec.left <= 1 && spec.alt <= 1);
    FUZZ_CHECK(spec.zero_pad >= -1 && spec.zero_pad <= 1);
    FUZZ_CHECK(spec.int_size == 0 || spec.int_size == 8 || spec.int_size == 16 ||
               spec.int_size == 32 || spec.int_size == 64);
    FUZZ_CHECK((spec.spec_flags & ~VEL_SPEC_JN) == 0);
    FUZZ_CHECK(spec.star_at[0] <= 1 && spec.star_at[1] <= 1 && spec.star_at[2] <= 1);
    if (spec.star_at[0] == 0 && spec.star_at[1] == 0 && spec.star_at[2] == 0)
        FUZZ_CHECK(spec.stars == 0);
    if (spec.dots < 2)
        FUZZ_CHECK(spec.max_width == -1); // completing it is the list parser's job
    if (spec.dots == 0)
        FUZZ_CHECK(spec.precision == -1);
    if (spec.zero_pad == -1)
        FUZZ_CHECK(spec.width == -1 && spec.precision == -1 && spec.max_width == -1);

    const std::vector<std::string> &m = reports.lines;
    if (r == nullptr) {
        FUZZ_CHECK(spec.conv == 0);
        FUZZ_CHECK(!m.empty() && (is_report_of(m.back(), vel::problem_kind::too_many_dots) ||
                                  is_report_of(m.back(), vel::problem_kind::unsupported_format)));
    } else if (r == end) {
        FUZZ_CHECK(spec.conv == static_cast<unsigned char>(*end));
        const std::string expected = vel_test::print_form(
            vel::message_form(vel::problem_kind::missing_format_character), text);
        FUZZ_CHECK(!m.empty() && m.back() == "E:" + expected);
    } else {
        FUZZ_CHECK(r > before && r < end);
        FUZZ_CHECK(spec.conv == static_cast<unsigned char>(*r));
        FUZZ_CHECK(*r == '\0' || is_conversion_character(static_cast<unsigned char>(*r)));
    }

    // The same call again gives the same slot and the same reports.
    const std::vector<std::string> first = m;
    reports.lines.clear();
    vel_spec_rec again = fresh_slot();
    FUZZ_CHECK(vel_parse_format_spec(&h, &again, before, end, text) == r);
    FUZZ_CHECK(same_spec(spec, again) && reports.lines == first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4)
        return 0;
    const size_t len = size - 2; // zero bytes inside are allowed
    const size_t b = data[0] % len;
    const size_t e = b + 1 + data[1] % (len - b); // up to the final zero
    for (const Edge edge : kEdges)
        run(guarded_input().place_string(data + 2, len, edge), b, e);
    return 0;
}

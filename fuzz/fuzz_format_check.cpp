// The checker of vel_format_check.hpp against the library.  Each string goes
// through vel_parse_format under flags 0, VEL_PARSE_CHECK and
// VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE, and vel::check_all must name
// exactly the library's reports, in order: the same kind (each message
// rebuilt from the problem and the string must be the message the library
// sent, or match its form where the message shows a text whose bounds the
// problem does not carry), the same severity, and the same outcome.
//
// The input is the string, up to its first zero byte.  An input that starts
// with the byte 0x01 instead stands for a long string, which the input from
// its fourth byte on, repeated, fills: the byte after the 0x01 chooses its
// length, from 4000 to 27900 bytes in steps of 100 (below 0xf0), or from
// 31992 to 32007 (from 0xf0; 0xf8 gives 32000), and the third byte the flags
// (modulo 3: none, check, check with style).  That reaches the record caps
// and the length limit.
//
// Each string is read twice by both: with its last byte the last before an
// inaccessible page (for the library its zero byte; the checker reads a view
// of the bytes alone), and with its first byte the first after one.
#include "fuzz_support.hpp"

#include "vel_format_check.hpp"

#include <string_view>

// The messages are built from the library's forms, chosen at run time.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

using namespace vel_fuzz;

namespace {

// printf into a report's buffer, cut as the library cuts it.
__attribute__((format(printf, 1, 2))) std::string message(const char *form, ...) {
    char buf[VEL_MSG_MAX];
    va_list args;
    va_start(args, form);
    vsnprintf(buf, sizeof buf, form, args);
    va_end(args);
    return buf;
}

// Whether `line` is "<prefix>" + the printable copy, in braces, of `len`
// bytes from `text` + "<suffix>" for some `len` of at least `min_len` and
// at most `max_len`.  A copy stops growing at 126 bytes, so the search ends
// soon after that.
bool shows_braced_copy(const std::string &line, const char *form, const char *text, long min_len,
                       long max_len) {
    for (long len = min_len < 0 ? 0 : min_len; len <= max_len && len <= min_len + 140; len++) {
        const std::string expected =
            message(form, vel_printable2(text, static_cast<int32_t>(len), 1));
        if (expected == line)
            return true;
    }
    return false;
}

// Holds the library's message `line` (without its "E:"/"W:") to the
// problem `p` found in `s` (`n` bytes).
void check_message(const std::string &line, const vel::problem &p, const char *s, size_t n) {
    using k = vel::problem_kind;
    const char *form = vel::message_form(p.kind);
    FUZZ_CHECK(p.offset + p.length <= n || p.kind == k::too_long);
    FUZZ_CHECK(p.record <= p.offset || p.kind == k::too_long);
    const long record_rest = static_cast<long>(n - p.record) - 1;
    switch (p.kind) {
    case k::too_long:
        FUZZ_CHECK(p.offset == 0 && p.length == n);
        FUZZ_CHECK(line == message(form, size_t{VEL_MAX_FORMAT_LEN}, n));
        return;
    case k::descriptor_backslash_at_end:
    case k::backslash_at_end:
        FUZZ_CHECK(s[p.offset] == '\\' && p.length == 1 && p.offset + 1 == n);
        FUZZ_CHECK(line == form);
        return;
    case k::empty_encoding:
        FUZZ_CHECK(s[p.offset] == '/' && p.length == 1);
        FUZZ_CHECK(line == form);
        return;
    case k::unknown_keyword:
        FUZZ_CHECK(s[p.offset - 1] == ',');
        FUZZ_CHECK(line == message(form, static_cast<int>(p.length), s + p.offset));
        return;
    case k::multiple_types:
    case k::unknown_modifier:
    case k::colon_on_note_or_units:
        FUZZ_CHECK(p.length == 1);
        if (p.kind == k::colon_on_note_or_units)
            FUZZ_CHECK(s[p.offset] == 'c' || s[p.offset] == 'N' || s[p.offset] == 'U');
        FUZZ_CHECK(line == message(form, vel_printable(s)));
        return;
    case k::missing_closing_double_brace:
        FUZZ_CHECK(s[p.offset] == '{' && s[p.offset + 1] == '{' && p.length == 2);
        FUZZ_CHECK(line == message(form, vel_printable(s)));
        return;
    case k::missing_content:
        FUZZ_CHECK(p.offset == n ? p.length == 0
                                 : p.length == 1 && (s[p.offset] == '/' || s[p.offset] == '}'));
        FUZZ_CHECK(line == message(form, vel_printable(s)));
        return;
    case k::missing_closing_brace:
        FUZZ_CHECK(s[p.offset] == '{' && p.length == 1 && p.record == p.offset);
        FUZZ_CHECK(line == message(form, vel_printable(s)));
        return;
    case k::field_number_exceeds:
    case k::humanize_without_format:
        FUZZ_CHECK(s[p.offset] == '{' && s[p.offset + p.length - 1] == '}');
        FUZZ_CHECK(line == message(form, vel_printable(s)));
        return;
    case k::field_number_reused:
        FUZZ_CHECK(p.value >= 1 && p.value <= 64 && p.length >= 1);
        FUZZ_CHECK(line == message(form, p.value, vel_printable(s)));
        return;
    case k::too_many_records:
        FUZZ_CHECK(p.offset + p.length == n && p.length >= 1);
        FUZZ_CHECK(line == message(form, unsigned{VEL_MAX_RECORDS}));
        return;
    case k::too_many_specs:
        FUZZ_CHECK(s[p.offset] == '{' && s[p.offset + p.length - 1] == '}');
        FUZZ_CHECK(line == message(form, unsigned{VEL_MAX_RECORDS}));
        return;
    case k::too_many_dots:
    case k::unsupported_format:
    case k::missing_format_character: {
        // The message shows the format text from its start, just after a
        // '/', to the string's end.
        FUZZ_CHECK(s[p.offset] == '%');
        const char last = s[p.offset + p.length - 1];
        if (p.kind == k::too_many_dots)
            FUZZ_CHECK(last == '.');
        else if (p.kind == k::unsupported_format)
            FUZZ_CHECK(vel::unsupported_conversions.find(last) != std::string_view::npos);
        else
            FUZZ_CHECK(last == '}' || last == '/');
        bool found = false;
        for (size_t x = p.offset; x > p.record && !found; x--)
            found = s[x - 1] == '/' && line == message(form, s + x);
        FUZZ_CHECK(found);
        return;
    }
    case k::missing_integer_size:
    case k::invalid_integer_size:
    case k::unknown_j_flag: {
        // The copy runs from the '%', or the '@' that closes a leading
        // group, to the format text's end.
        FUZZ_CHECK(s[p.offset] == '%');
        const char *before = s + p.offset;
        if (before[1] == '@')
            before = strchr(before + 2, '@');
        FUZZ_CHECK(before != nullptr);
        const long from = before - s;
        FUZZ_CHECK(shows_braced_copy(line, form, before,
                                     static_cast<long>(p.offset + p.length) - 1 - from,
                                     static_cast<long>(n) - from));
        return;
    }
    case k::int_group_invalid_type: {
        FUZZ_CHECK(p.value != 0);
        // The conversion character, then the field text: the form's text
        // before its "%c", the character, then the rest of the form.
        const std::string_view whole(form);
        const size_t at = whole.find("%c");
        FUZZ_CHECK(at != std::string_view::npos);
        FUZZ_CHECK(line.compare(0, at, whole, 0, at) == 0);
        FUZZ_CHECK(static_cast<unsigned char>(line[at]) == p.value);
        const std::string rest_form(whole.substr(at + 2));
        FUZZ_CHECK(shows_braced_copy(line.substr(at + 1), rest_form.c_str(), s + p.record + 1, 1,
                                     record_rest));
        return;
    }
    case k::name_too_short: {
        FUZZ_CHECK(s[p.offset - 1] == ':' && (p.length == 1 || p.length == 2));
        // The form with the least length in place of its "%d".
        std::string with_length(form);
        const size_t at = with_length.find("%d");
        FUZZ_CHECK(at != std::string::npos);
        with_length.replace(at, 2, std::to_string(VEL_MIN_NAME_LEN));
        FUZZ_CHECK(shows_braced_copy(line, with_length.c_str(), s + p.record + 1,
                                     static_cast<long>(p.offset) - static_cast<long>(p.record) - 1,
                                     record_rest));
        return;
    }
    case k::name_starts_with_digit:
    case k::name_contains_percent:
    case k::name_has_underscore:
    case k::name_not_lower_case:
    case k::anchor_content_not_width:
        FUZZ_CHECK(s[p.offset - 1] == ':' && p.length >= 1);
        [[fallthrough]];
    case k::int_group_invalid_format:
    case k::int_group_leading_zeroes:
    case k::anchor_width_and_format:
    case k::anchor_format_invalid:
        // The field text between its braces, in braces.
        FUZZ_CHECK(s[p.record] == '{');
        FUZZ_CHECK(shows_braced_copy(line, form, s + p.record + 1,
                                     static_cast<long>(p.offset) - static_cast<long>(p.record) - 1,
                                     record_rest));
        return;
    case k::none:
        break;
    }
    FUZZ_CHECK(!"a problem of no kind");
}

// The checker's own copy of the string: a view of its bytes alone, with no
// zero byte after them, against the same page edge as the library's copy.
GuardedBuffer &checker_input() {
    static GuardedBuffer buffer;
    return buffer;
}

// Compares the two readings of the string `s`, which lies against the page
// at `edge`.
void compare(const char *s, uint32_t flags, Edge edge) {
    const size_t n = strlen(s);
    const std::string_view view(checker_input().place(s, n, edge), n);
    // Every line is held to a message form below, so the catalogue test
    // would only repeat that.
    Reports reports;
    reports.check_catalogue = false;
    vel_parse_handle h{};
    reports.attach(h);
    h.flags = flags;
    const int rc = vel_parse_format(&h, s);
    // On success, where each record begins (a field's or doubled braces'
    // '{', else its first byte) and where it ends.
    std::map<size_t, size_t> records;
    for (uint32_t i = 0; rc == 0 && i < h.field_count; i++) {
        const vel_field_rec &r = h.fields[i];
        const bool braced = r.role != VEL_REC_TEXT && r.role != VEL_REC_NEWLINE;
        records[static_cast<size_t>(r.start - (braced ? 1 : 0))] =
            r.role == VEL_REC_NEWLINE ? static_cast<size_t>(r.start + 1)
                                      : static_cast<size_t>(r.end);
    }
    vel_parse_release(&h);

    std::vector<vel::problem> problems;
    const bool parses =
        vel::check_all(view, flags, [&](const vel::problem &p) { problems.push_back(p); });
    if (problems.size() != reports.lines.size() || parses != (rc == 0)) {
        fprintf(stderr, "flags %u: library rc %d with %zu reports, checker %s with %zu\n", flags,
                rc, reports.lines.size(), parses ? "ok" : "failing", problems.size());
        for (const std::string &line : reports.lines)
            fprintf(stderr, "  library: %s\n", line.c_str());
        for (const vel::problem &p : problems)
            fprintf(stderr, "  checker: %s %zu/%zu\n", vel::problem_name(p.kind).data(), p.offset,
                    p.length);
    }
    FUZZ_CHECK(problems.size() == reports.lines.size());
    FUZZ_CHECK(parses == (rc == 0));
    for (size_t i = 0; i < problems.size(); i++) {
        const vel::problem &p = problems[i];
        const std::string &line = reports.lines[i];
        FUZZ_CHECK(p.severity == vel::severity_of(p.kind));
        FUZZ_CHECK(p.fails == vel::fails_parse(p.kind));
        // Only the last problem may fail the parse, and it does so exactly
        // when the library's parse fails.
        FUZZ_CHECK(p.fails == (rc != 0 && i + 1 == problems.size()));
        FUZZ_CHECK((line[0] == 'W') == (p.severity == vel::problem_severity::warning));
        // A long string may draw thousands of reports: past the first
        // hundred, all but the last few are held to their form's fixed
        // beginning only.
        const char *form = vel::message_form(p.kind);
        if (i >= 100 && i + 10 < problems.size()) {
            const size_t fixed = strcspn(form, "%");
            FUZZ_CHECK(form[fixed] == '\0' ? line.compare(2, std::string::npos, form) == 0
                                           : line.compare(2, fixed, form, fixed) == 0);
            continue;
        }
        if (!matches_form(line.c_str() + 2, form, line.size() == 2 + VEL_MSG_MAX - 1)) {
            fprintf(stderr, "report %zu: library '%s', checker %s\n", i, line.c_str(),
                    vel::problem_name(p.kind).data());
            FUZZ_CHECK(!"the kind names another message");
        }
        check_message(line.substr(2), p, s, n);
        if (rc == 0) {
            // The problem lies in the field the library read when it
            // reported it.
            const auto record = records.find(p.record);
            FUZZ_CHECK(record != records.end() && s[p.record] == '{');
            FUZZ_CHECK(p.offset >= p.record && p.offset + p.length <= record->second);
        }
    }
    // check() gives the first of them.
    const vel::problem first = vel::check(view, flags);
    FUZZ_CHECK(problems.empty()
                   ? !first
                   : first.kind == problems[0].kind && first.offset == problems[0].offset &&
                         first.length == problems[0].length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    constexpr uint32_t kFlags[] = {0u, VEL_PARSE_CHECK, VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE};
    if (size >= 4 && data[0] == 0x01) {
        // A long string is parsed under one setting of the flags, which the
        // third byte chooses: the library's reports on a long string may
        // each print the rest of it, which costs enough once.
        const size_t length = data[1] < 0xf0 ? 4000 + size_t{data[1]} * 100
                                             : VEL_MAX_FORMAT_LEN - 8 + (data[1] - 0xf0);
        std::vector<char> text;
        text.reserve(length);
        for (size_t i = 0; text.size() < length; i = (i + 1) % (size - 3))
            text.push_back(static_cast<char>(data[3 + i]));
        for (const Edge edge : kEdges)
            compare(guarded_input().place_string(text.data(), text.size(), edge),
                    kFlags[data[2] % 3], edge);
        return 0;
    }
    for (const Edge edge : kEdges) {
        const char *text = guarded_input().place_string(data, size, edge);
        for (const uint32_t flags : kFlags)
            compare(text, flags, edge);
    }
    return 0;
}

// The two instantiations of the grammar (vel_format_grammar.hpp) against
// each other, and both against the library's reports.  Each string is read
// three times, under flags 0, VEL_PARSE_CHECK and
// VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE:
//   - by vel_parse_format, whose reports are kept;
//   - by the library's own instantiation of the grammar, run here as the
//     parse entry runs it: the library's source is compiled into this
//     harness, and its splitter runs with the library's scan policy (vector
//     kernels, fast paths) over arrays sized as the entry sizes them, then
//     the numbers and the limits as the entry checks them, into a sink that
//     records each problem's kind, piece, record and value;
//   - by vel::check_all, the checker's instantiation.
// The library's instantiation and the checker must find the same problems,
// member by member (kind, offset, length, record, value, severity and
// whether it fails the parse), in order, with the same outcome as the
// parse.  Each report of vel_parse_format must be, byte for byte, the
// message of the table's form printed with the recorded problem's
// arguments (the printable string, the field's text, the word, the
// numbers), on the callback of its severity.  The older checks stay: each
// message rebuilt from the checker's problem and the string must be the
// message the library sent, or match its form where the message shows a
// text whose bounds the problem does not carry.
//
// The input is the string, up to its first zero byte.  An input that starts
// with the byte 0x01 instead stands for a long string, which the input from
// its fourth byte on, repeated, fills: the byte after the 0x01 chooses its
// length, from 4000 to 27900 bytes in steps of 100 (below 0xf0), or from
// 31992 to 32007 (from 0xf0; 0xf8 gives 32000), and the third byte the flags
// (modulo 3: none, check, check with style).  That reaches the record caps
// and the length limit.
//
// Each string is read twice by all three: with its last byte the last
// before an inaccessible page (for the library its zero byte; the checker
// reads a view of the bytes alone), and with its first byte the first after
// one.
#include "vel_format.cpp"

#include "fuzz_support.hpp"

#include "vel_format_check.hpp"

#include <memory>
#include <string_view>

// The messages are built from the library's forms, chosen at run time.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

using namespace vel_fuzz;

namespace {

// Whether `line` is "<prefix>" + the printable copy, in braces, of `len`
// bytes from `text` + "<suffix>" for some `len` of at least `min_len` and
// at most `max_len`.  A copy stops growing at 126 bytes, so the search ends
// soon after that.
bool shows_braced_copy(const std::string &line, const char *form, const char *text, long min_len,
                       long max_len) {
    for (long len = min_len < 0 ? 0 : min_len; len <= max_len && len <= min_len + 140; len++) {
        const std::string expected =
            vel_test::print_form(form, vel_printable2(text, static_cast<int32_t>(len), 1));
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
        FUZZ_CHECK(line == vel_test::print_form(form, size_t{VEL_MAX_FORMAT_LEN}, n));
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
        FUZZ_CHECK(line == vel_test::print_form(form, static_cast<int>(p.length), s + p.offset));
        return;
    case k::multiple_types:
    case k::unknown_modifier:
    case k::colon_on_note_or_units:
        FUZZ_CHECK(p.length == 1);
        if (p.kind == k::colon_on_note_or_units)
            FUZZ_CHECK(s[p.offset] == 'c' || s[p.offset] == 'N' || s[p.offset] == 'U');
        FUZZ_CHECK(line == vel_test::print_form(form, vel_printable(s)));
        return;
    case k::missing_closing_double_brace:
        FUZZ_CHECK(s[p.offset] == '{' && s[p.offset + 1] == '{' && p.length == 2);
        FUZZ_CHECK(line == vel_test::print_form(form, vel_printable(s)));
        return;
    case k::missing_content:
        FUZZ_CHECK(p.offset == n ? p.length == 0
                                 : p.length == 1 && (s[p.offset] == '/' || s[p.offset] == '}'));
        FUZZ_CHECK(line == vel_test::print_form(form, vel_printable(s)));
        return;
    case k::missing_closing_brace:
        FUZZ_CHECK(s[p.offset] == '{' && p.length == 1 && p.record == p.offset);
        FUZZ_CHECK(line == vel_test::print_form(form, vel_printable(s)));
        return;
    case k::field_number_exceeds:
    case k::humanize_without_format:
        FUZZ_CHECK(s[p.offset] == '{' && s[p.offset + p.length - 1] == '}');
        FUZZ_CHECK(line == vel_test::print_form(form, vel_printable(s)));
        return;
    case k::field_number_reused:
        FUZZ_CHECK(p.value >= 1 && p.value <= 64 && p.length >= 1);
        FUZZ_CHECK(line == vel_test::print_form(form, p.value, vel_printable(s)));
        return;
    case k::too_many_records:
        FUZZ_CHECK(p.offset + p.length == n && p.length >= 1);
        FUZZ_CHECK(line == vel_test::print_form(form, unsigned{VEL_MAX_RECORDS}));
        return;
    case k::too_many_specs:
        FUZZ_CHECK(s[p.offset] == '{' && s[p.offset + p.length - 1] == '}');
        FUZZ_CHECK(line == vel_test::print_form(form, unsigned{VEL_MAX_RECORDS}));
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
            found = s[x - 1] == '/' && line == vel_test::print_form(form, s + x);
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

/* ---- The library's instantiation of the grammar ---- */

// One problem as the library's instantiation found it: what vel::problem
// holds (the severity and the outcome follow from the kind), and the other
// arguments its message takes.
struct Found {
    vel::problem_kind kind = vel::problem_kind::none;
    size_t offset = 0; // the piece, from the string's start
    size_t length = 0;
    size_t record = 0; // the record being read: its first byte
    uint32_t value = 0;
    // The field checks: the offset after the field's '}'.
    size_t field_end = 0;
    // A conversion: its format text's start and end, and the byte before
    // its body (its '%', or the '@' that closes a leading group).
    size_t text = 0;
    size_t text_end = 0;
    size_t before = 0;
};

// What the sinks record, and where the pass stands.
struct Recording {
    const char *format;
    size_t n; // its length
    std::vector<Found> problems;
    size_t record = 0;     // the record being read: its first byte
    size_t next_first = 0; // where the next record must open
    long records_read = 0;
};

// The library's sink for the pass, which records each problem in place of
// rendering its message: the handle (its flags, its spec cursor) and the
// string are the library's sink's.  It goes on after each problem, as the
// library's does, so the grammar stops where a problem fails the parse.
// The record being read is the one the splitter opened last
// (record_opens); each record must open where the one before it ended.
struct RecordingSink : HandleSink {
    Recording *out;

    // The out-of-line scan of long format texts reports here too.
    RecordingSink spec_list_sink() const {
        return *this;
    }

    size_t at(const char *p) const {
        FUZZ_CHECK(p >= format && p <= format + out->n);
        return static_cast<size_t>(p - format);
    }
    bool problem(const vel::grammar::fault &f) const {
        Found p;
        p.kind = f.kind;
        p.offset = at(f.piece);
        p.length = f.length;
        p.record = out->record;
        p.value = f.value;
        if (f.field != nullptr) {
            // A field check's fault: the field is the record being read.
            FUZZ_CHECK(static_cast<size_t>(f.field->start - 1) == out->record);
            p.field_end = static_cast<size_t>(f.field->end);
        }
        out->problems.push_back(p);
        return true;
    }
    bool conversion_problem(const vel::grammar::conversion_fault &f) const {
        const char *last =
            f.last != nullptr ? f.last : vel::grammar::conversion_end(f.before, f.end);
        Found p;
        p.kind = f.kind;
        p.offset = at(f.percent);
        p.length = static_cast<size_t>(last - f.percent + 1);
        p.record = out->record;
        p.text = at(f.text);
        p.text_end = at(f.end);
        p.before = at(f.before);
        out->problems.push_back(p);
        return true;
    }
    void record_opens(const char *first) const {
        FUZZ_CHECK(at(first) == out->next_first);
        out->record = at(first);
    }
    void record_read(long index, const char *first, const char *after, uint32_t) const {
        FUZZ_CHECK(index == out->records_read && at(first) == out->record && after > first);
        out->records_read++;
        out->next_first = at(after);
    }
};

// The sink of the problems after the pass, the numbers': each is about a
// record, from its first byte.
struct AfterPassSink {
    Recording *out;

    bool problem(const vel::grammar::fault &f) const {
        Found p;
        p.kind = f.kind;
        p.offset = static_cast<size_t>(f.piece - out->format);
        p.length = f.length;
        p.record = p.offset;
        p.value = f.value;
        out->problems.push_back(p);
        return true;
    }
};

// What the library's instantiation finds in `s` (`n` bytes), read as
// vel_parse_format reads it: the limit on the length, the arrays sized by
// the count, the splitter over them, the numbers when a field has one, and
// the limits on records and spec slots.
struct Instantiation {
    bool parses = false;
    std::vector<Found> problems;
};

Instantiation read_as_library(const char *s, size_t n, uint32_t flags) {
    Recording out{s, n, {}, 0, 0, 0};
    Instantiation result;
    if (n > VEL_MAX_FORMAT_LEN) {
        Found p;
        p.kind = vel::problem_kind::too_long;
        p.length = n;
        result.problems.push_back(p);
        return result;
    }
    size_t length = 0;
    uint32_t field_slots = 0;
    uint32_t spec_slots = 0;
    vel_count_fields(nullptr, s, &length, &field_slots, &spec_slots);
    FUZZ_CHECK(length == n);
    // The entry's arrays, which it does not clear before the pass: left
    // uninitialised here too, and exactly as long, for the sanitizer.
    const std::unique_ptr<vel_field_rec[]> fields(new vel_field_rec[field_slots]);
    const std::unique_ptr<vel_spec_rec[]> specs(new vel_spec_rec[spec_slots]);
    vel_parse_handle h{};
    h.flags = flags;
    h.fields = h.field_next = fields.get();
    h.field_count = field_slots;
    h.specs = h.spec_next = specs.get();
    h.spec_count = spec_slots;
    const RecordingSink sink{{{&h}, s}, &out};
    RecordingSink pass = sink;
    vel_field_rec *next = fields.get();
    bool numbered = false;
    bool specs_lost = false;
    // The count finds no '{' and no newline exactly when it sizes three
    // records (2b + 1 with b = 1).
    const bool no_breaks = field_slots == 3;
    const char *stop = vel::grammar::split_fields<true, LibraryScan>(
        pass, next, fields.get() + field_slots, specs.get() + spec_slots, s, s + n, numbered,
        &specs_lost, no_breaks);
    result.problems = std::move(out.problems);
    out.problems.clear();
    if (stop == nullptr)
        return result;
    const auto used = static_cast<uint32_t>(next - fields.get());
    FUZZ_CHECK(static_cast<long>(used) == out.records_read);

    // The numbers, read over the records after the pass, as the entry reads them.
    if (numbered) {
        AfterPassSink after{&out};
        const bool numbers_hold = number_records(after, fields.get(), s, used);
        result.problems.insert(result.problems.end(), out.problems.begin(), out.problems.end());
        if (!numbers_hold)
            return result;
    }

    // The limits, as lost_records finds them.
    if (used == field_slots && used > 0 && stops_short(&fields[used - 1], n)) {
        const vel_field_rec &last = fields[used - 1];
        Found p;
        p.kind = vel::problem_kind::too_many_records;
        p.offset = static_cast<size_t>(last.role == VEL_REC_NEWLINE ? last.start + 1 : last.end);
        p.length = n - p.offset;
        p.record = p.offset;
        FUZZ_CHECK(stop == s + p.offset);
        result.problems.push_back(p);
        return result;
    }
    if (specs_lost) {
        // The first field whose spec list found no room: it has a format
        // text, or the default one, and no list.
        for (uint32_t j = 0; j < used; j++) {
            const vel_field_rec &rec = fields[j];
            const bool field = rec.role != VEL_REC_TEXT && rec.role != VEL_REC_NEWLINE &&
                               rec.role != VEL_REC_BRACES;
            if (field && rec.format != VEL_OFF_NONE && rec.specs == nullptr) {
                Found p;
                p.kind = vel::problem_kind::too_many_specs;
                p.offset = p.record = static_cast<size_t>(rec.start - 1);
                p.length = static_cast<size_t>(rec.end) - p.offset;
                result.problems.push_back(p);
                return result;
            }
        }
        FUZZ_CHECK(!"a spec list was lost, but every field has its list");
    }
    result.parses = true;
    return result;
}

// The message vel_parse_format reports for the problem `p` found in `s`
// (`n` bytes), as the library renders it: the table's form printed with
// the problem's arguments.  `whole` is the string's printable copy.  The
// arguments the problem does not hold outright (a field's end, a format
// text's bounds) are first held to the bytes they must stand at.
std::string rendered(const Found &p, const char *s, size_t n, const char *whole) {
    using k = vel::problem_kind;
    const char *form = vel::message_form(p.kind);
    // No message shows more bytes of a text than its buffer holds, so a
    // text is handed over no longer than that: the message is the same,
    // and printing it costs no walk over the rest of a long string.
    constexpr size_t shown = VEL_MSG_MAX;
    // The field's text between its braces, in braces.
    const auto field_text = [&] {
        FUZZ_CHECK(s[p.record] == '{' && p.field_end > p.record + 1 && p.field_end <= n);
        FUZZ_CHECK(s[p.field_end - 1] == '}');
        FUZZ_CHECK(p.offset >= p.record && p.offset + p.length <= p.field_end);
        return vel_printable2(s + p.record + 1, static_cast<int32_t>(p.field_end - p.record - 2),
                              1);
    };
    // A field's format text, which a '/' opens and a '/' or '}' closes,
    // holds the conversion.
    const auto in_format_text = [&] {
        FUZZ_CHECK(p.text > p.record && s[p.text - 1] == '/' && p.text <= p.offset);
        FUZZ_CHECK(p.text_end < n && (s[p.text_end] == '/' || s[p.text_end] == '}'));
        FUZZ_CHECK(p.offset + p.length <= p.text_end + 1);
    };
    switch (p.kind) {
    case k::too_long:
        return vel_test::print_form(form, size_t{VEL_MAX_FORMAT_LEN}, n);
    case k::descriptor_backslash_at_end:
    case k::backslash_at_end:
    case k::empty_encoding:
        return form; // a form without conversions
    case k::unknown_keyword:
        return vel_test::print_form(form, static_cast<int>(std::min(p.length, shown)),
                                    s + p.offset);
    case k::multiple_types:
    case k::unknown_modifier:
    case k::colon_on_note_or_units:
    case k::missing_closing_double_brace:
    case k::missing_content:
    case k::missing_closing_brace:
    case k::field_number_exceeds:
    case k::humanize_without_format:
        return vel_test::print_form(form, whole);
    case k::field_number_reused:
        return vel_test::print_form(form, p.value, whole);
    case k::too_many_dots:
    case k::unsupported_format:
    case k::missing_format_character:
        // The format text from its start to the string's end.
        in_format_text();
        return vel_test::print_form(form,
                                    std::string(s + p.text, std::min(n - p.text, shown)).c_str());
    case k::missing_integer_size:
    case k::invalid_integer_size:
    case k::unknown_j_flag:
        // The conversion from the byte before its body to its format
        // text's end, in braces: the '%', or the '@' closing a group.
        in_format_text();
        if (p.before != p.offset) {
            FUZZ_CHECK(s[p.offset + 1] == '@' && p.before > p.offset + 1 && s[p.before] == '@');
            FUZZ_CHECK(memchr(s + p.offset + 2, '@', p.before - p.offset - 2) == nullptr);
        }
        return vel_test::print_form(
            form, vel_printable2(s + p.before, static_cast<int32_t>(p.text_end - p.before), 1));
    case k::name_too_short:
        return vel_test::print_form(form, VEL_MIN_NAME_LEN, field_text());
    case k::int_group_invalid_type:
        return vel_test::print_form(form, static_cast<int>(p.value), field_text());
    case k::name_starts_with_digit:
    case k::name_contains_percent:
    case k::name_has_underscore:
    case k::name_not_lower_case:
    case k::int_group_invalid_format:
    case k::int_group_leading_zeroes:
    case k::anchor_content_not_width:
    case k::anchor_width_and_format:
    case k::anchor_format_invalid:
        return vel_test::print_form(form, field_text());
    case k::too_many_records:
    case k::too_many_specs:
        return vel_test::print_form(form, unsigned{VEL_MAX_RECORDS});
    case k::none:
        break;
    }
    FUZZ_CHECK(!"a problem of no kind");
    return {};
}

// Prints both instantiations' problems and the reports, for a failing run.
void show(uint32_t flags, int rc, const std::vector<std::string> &lines,
          const Instantiation &library, bool parses, const std::vector<vel::problem> &checker) {
    fprintf(stderr, "flags %u: vel_parse_format rc %d with %zu reports\n", flags, rc, lines.size());
    for (const std::string &line : lines)
        fprintf(stderr, "  report: %s\n", line.c_str());
    fprintf(stderr, "library's grammar %s:\n", library.parses ? "parses" : "fails");
    for (const Found &p : library.problems)
        fprintf(stderr, "  %s %zu/%zu record %zu value %u\n", vel::problem_name(p.kind).data(),
                p.offset, p.length, p.record, p.value);
    fprintf(stderr, "checker %s:\n", parses ? "parses" : "fails");
    for (const vel::problem &p : checker)
        fprintf(stderr, "  %s %zu/%zu record %zu value %u\n", vel::problem_name(p.kind).data(),
                p.offset, p.length, p.record, p.value);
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

    // The library's instantiation and the checker's find the same problems,
    // member by member, with the parse's outcome; each report is the
    // message of the library's problem, byte for byte.
    const Instantiation library = read_as_library(s, n, flags);
    bool same = library.parses == parses && library.parses == (rc == 0) &&
                library.problems.size() == problems.size() &&
                library.problems.size() == reports.lines.size();
    for (size_t i = 0; same && i < problems.size(); i++) {
        const Found &a = library.problems[i];
        const vel::problem &b = problems[i];
        same = a.kind == b.kind && a.offset == b.offset && a.length == b.length &&
               a.record == b.record && a.value == b.value &&
               b.severity == vel::severity_of(a.kind) && b.fails == vel::fails_parse(a.kind);
    }
    if (!same)
        show(flags, rc, reports.lines, library, parses, problems);
    FUZZ_CHECK(same);
    // The printable copy of the whole string, which many messages show: the
    // same for each of them.
    const std::string whole = vel_printable(s);
    for (size_t i = 0; i < library.problems.size(); i++) {
        const Found &p = library.problems[i];
        const std::string &line = reports.lines[i];
        const char letter = vel::severity_of(p.kind) == vel::problem_severity::warning ? 'W' : 'E';
        const std::string expected = rendered(p, s, n, whole.c_str());
        if (line.size() < 2 || line[0] != letter ||
            line.compare(2, std::string::npos, expected) != 0) {
            fprintf(stderr, "report %zu: library '%s', rendered %c:%s\n", i, line.c_str(), letter,
                    expected.c_str());
            FUZZ_CHECK(!"the report is not the problem's message");
        }
    }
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

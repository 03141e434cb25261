// The parse frame: the layout of the shared records, the way reports reach the
// caller's callbacks, each problem of the table of problems as the library
// reports it, and the printable copies made for messages.

#include "capture.hpp"
#include "message_forms.hpp"
#include "vel_format.h"
#include "vel_format_problems.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <latch>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using vel_test::Capture;

/* ---- Records and the handle: the layout callers compile against ---- */

// Member types, in the order the structures declare them.
#define VEL_EXPECT_MEMBER(type, member, member_type)                                               \
    static_assert(std::is_same_v<decltype(type::member), member_type>, #type "::" #member)

// The type checks and the offset checks further down cover different mistakes: changing `zero_pad`
// from int8_t to uint8_t would move nothing in memory, so just the type check would stop the
// build.
VEL_EXPECT_MEMBER(vel_spec_rec, conv, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, l_count, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, h_count, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, j_count, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, t_count, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, z_count, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, q_count, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, left, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, zero_pad, int8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, dots, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, alt, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, stars, uint8_t);
// decltype keeps the array extent, so this fixes the number of slots as well as the element type.
VEL_EXPECT_MEMBER(vel_spec_rec, star_at, uint8_t[3]);
VEL_EXPECT_MEMBER(vel_spec_rec, at_stars, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, width, int16_t);
VEL_EXPECT_MEMBER(vel_spec_rec, precision, int16_t);
VEL_EXPECT_MEMBER(vel_spec_rec, max_width, int16_t);
VEL_EXPECT_MEMBER(vel_spec_rec, offset, int16_t);
VEL_EXPECT_MEMBER(vel_spec_rec, length, int16_t);
VEL_EXPECT_MEMBER(vel_spec_rec, at_length, int16_t);
VEL_EXPECT_MEMBER(vel_spec_rec, int_size, uint8_t);
VEL_EXPECT_MEMBER(vel_spec_rec, spec_flags, uint32_t);

VEL_EXPECT_MEMBER(vel_field_rec, flags, uint64_t);
VEL_EXPECT_MEMBER(vel_field_rec, role, uint32_t);
VEL_EXPECT_MEMBER(vel_field_rec, start, int16_t);
VEL_EXPECT_MEMBER(vel_field_rec, content, int16_t);
VEL_EXPECT_MEMBER(vel_field_rec, format, int16_t);
VEL_EXPECT_MEMBER(vel_field_rec, encoding, int16_t);
VEL_EXPECT_MEMBER(vel_field_rec, end, int16_t);
VEL_EXPECT_MEMBER(vel_field_rec, text_len, int16_t);
VEL_EXPECT_MEMBER(vel_field_rec, content_len, int16_t);
VEL_EXPECT_MEMBER(vel_field_rec, format_len, int16_t);
VEL_EXPECT_MEMBER(vel_field_rec, encoding_len, int16_t);
VEL_EXPECT_MEMBER(vel_field_rec, number, uint32_t);
VEL_EXPECT_MEMBER(vel_field_rec, specs, vel_spec_rec *);
VEL_EXPECT_MEMBER(vel_field_rec, spec_count, uint16_t);
VEL_EXPECT_MEMBER(vel_field_rec, reserved, uint16_t[3]);

VEL_EXPECT_MEMBER(vel_name_entry, value, uint64_t);
VEL_EXPECT_MEMBER(vel_name_entry, name, const char *);

VEL_EXPECT_MEMBER(vel_parse_handle, alloc_fn, void *(*)(void *, size_t));
VEL_EXPECT_MEMBER(vel_parse_handle, free_fn, void (*)(void *));
VEL_EXPECT_MEMBER(vel_parse_handle, error_opaque, void *);
VEL_EXPECT_MEMBER(vel_parse_handle, warn_opaque, void *);
VEL_EXPECT_MEMBER(vel_parse_handle, flags, uint32_t);
VEL_EXPECT_MEMBER(vel_parse_handle, fields, vel_field_rec *);
VEL_EXPECT_MEMBER(vel_parse_handle, field_count, uint32_t);
VEL_EXPECT_MEMBER(vel_parse_handle, specs, vel_spec_rec *);
VEL_EXPECT_MEMBER(vel_parse_handle, spec_count, uint32_t);
VEL_EXPECT_MEMBER(vel_parse_handle, field_next, vel_field_rec *);
VEL_EXPECT_MEMBER(vel_parse_handle, spec_next, vel_spec_rec *);

#undef VEL_EXPECT_MEMBER

// The report callbacks carry a printf-format attribute, which type traits do
// not see; a positional initialiser shows their place and their signature.
int plain_report(void *, const char *, ...) {
    // The body has no role in the test: only the function's address is used, to fill the two
    // callback members below.
    return 0;
}
// The thirteen values follow the declaration order of the handle. The three counters get the
// distinct values 1, 2 and 3, so that exchanging two of those members would still compile here but
// fail the assertion that follows.
constexpr vel_parse_handle kPositional = {nullptr, nullptr, &plain_report, nullptr, &plain_report,
                                          nullptr, 1u,      nullptr,       2u,      nullptr,
                                          3u,      nullptr, nullptr};
static_assert(kPositional.error_fn == &plain_report && kPositional.warn_fn == &plain_report &&
              kPositional.flags == 1u && kPositional.field_count == 2u &&
              kPositional.spec_count == 3u);

// Byte offsets and sizes on the LP64 Linux targets the library is built for:
// natural alignment, members in declaration order, no reordering.
#if UINTPTR_MAX == UINT64_MAX
static_assert(offsetof(vel_spec_rec, conv) == 0);
static_assert(offsetof(vel_spec_rec, l_count) == 1);
static_assert(offsetof(vel_spec_rec, h_count) == 2);
static_assert(offsetof(vel_spec_rec, j_count) == 3);
static_assert(offsetof(vel_spec_rec, t_count) == 4);
static_assert(offsetof(vel_spec_rec, z_count) == 5);
static_assert(offsetof(vel_spec_rec, q_count) == 6);
static_assert(offsetof(vel_spec_rec, left) == 7);
static_assert(offsetof(vel_spec_rec, zero_pad) == 8);
static_assert(offsetof(vel_spec_rec, dots) == 9);
static_assert(offsetof(vel_spec_rec, alt) == 10);
static_assert(offsetof(vel_spec_rec, stars) == 11);
static_assert(offsetof(vel_spec_rec, star_at) == 12);
// `star_at` takes bytes 12 to 14, so this single byte fills the gap and the int16_t members start
// at 16 without padding.
static_assert(offsetof(vel_spec_rec, at_stars) == 15);
static_assert(offsetof(vel_spec_rec, width) == 16);
static_assert(offsetof(vel_spec_rec, precision) == 18);
static_assert(offsetof(vel_spec_rec, max_width) == 20);
static_assert(offsetof(vel_spec_rec, offset) == 22);
static_assert(offsetof(vel_spec_rec, length) == 24);
static_assert(offsetof(vel_spec_rec, at_length) == 26);
static_assert(offsetof(vel_spec_rec, int_size) == 28);
// `int_size` ends at byte 29 and a uint32_t needs a multiple of four, so three bytes of padding
// come before this member. The size of 36 is itself a multiple of four, so the records of an array
// follow each other without a gap.
static_assert(offsetof(vel_spec_rec, spec_flags) == 32);
static_assert(sizeof(vel_spec_rec) == 36);

static_assert(offsetof(vel_field_rec, flags) == 0);
static_assert(offsetof(vel_field_rec, role) == 8);
static_assert(offsetof(vel_field_rec, start) == 12);
static_assert(offsetof(vel_field_rec, content) == 14);
static_assert(offsetof(vel_field_rec, format) == 16);
static_assert(offsetof(vel_field_rec, encoding) == 18);
static_assert(offsetof(vel_field_rec, end) == 20);
static_assert(offsetof(vel_field_rec, text_len) == 22);
static_assert(offsetof(vel_field_rec, content_len) == 24);
static_assert(offsetof(vel_field_rec, format_len) == 26);
static_assert(offsetof(vel_field_rec, encoding_len) == 28);
static_assert(offsetof(vel_field_rec, number) == 32);
// `number` ends at byte 36; the pointer needs a multiple of eight, which leaves four bytes of
// padding.
static_assert(offsetof(vel_field_rec, specs) == 40);
static_assert(offsetof(vel_field_rec, spec_count) == 48);
// Three uint16_t from byte 50 end at 56, a multiple of eight, so the tail of the record is a named
// member instead of padding.
static_assert(offsetof(vel_field_rec, reserved) == 50);
static_assert(sizeof(vel_field_rec) == 56);

static_assert(offsetof(vel_name_entry, value) == 0);
static_assert(offsetof(vel_name_entry, name) == 8);
static_assert(sizeof(vel_name_entry) == 16);

static_assert(offsetof(vel_parse_handle, alloc_fn) == 0);
static_assert(offsetof(vel_parse_handle, free_fn) == 8);
static_assert(offsetof(vel_parse_handle, error_fn) == 16);
static_assert(offsetof(vel_parse_handle, error_opaque) == 24);
static_assert(offsetof(vel_parse_handle, warn_fn) == 32);
static_assert(offsetof(vel_parse_handle, warn_opaque) == 40);
static_assert(offsetof(vel_parse_handle, flags) == 48);
// `flags` is four bytes at 48, so the pointer after it is pushed to 56. The two counters at 64 and
// 80 are followed by four bytes of padding in the same way.
static_assert(offsetof(vel_parse_handle, fields) == 56);
static_assert(offsetof(vel_parse_handle, field_count) == 64);
static_assert(offsetof(vel_parse_handle, specs) == 72);
static_assert(offsetof(vel_parse_handle, spec_count) == 80);
static_assert(offsetof(vel_parse_handle, field_next) == 88);
static_assert(offsetof(vel_parse_handle, spec_next) == 96);
static_assert(sizeof(vel_parse_handle) == 104);
#endif

// The constants callers compare record members with.
static_assert(VEL_PARSE_CHECK == 0x1u && VEL_PARSE_CHECK_STYLE == 0x2u);
// Both marks are negative, so neither can equal an offset into the string, which counts from zero.
static_assert(VEL_OFF_NONE == -1 && VEL_OFF_DEFAULT == -2);
static_assert(VEL_REC_TEXT == 43 && VEL_REC_NEWLINE == 10 && VEL_REC_BRACES == 123);
static_assert(VEL_SPEC_JN == 0x1u);

TEST(Frame, DefaultFormatIsPercentSWithItsZero) {
    // Three bytes are compared, not two, so the terminating zero is part of the check.
    EXPECT_EQ(0, std::memcmp(vel_default_format, "%s", 3));
}

TEST(Frame, ZeroedHandleParsesWithTheCLibraryAllocatorAndNoCallbacks) {
    // Value initialisation sets every member to null or zero, which is how a caller asks for the
    // default allocator and for no reports.
    vel_parse_handle h{};
    ASSERT_EQ(0, vel_parse_format(&h, "{T:Name}{:name/%-8s}\n"));
    // The three records are the two fields and the newline.
    EXPECT_EQ(3u, h.field_count);
    // Each of the two fields has one conversion and one terminating entry after it, 2 + 2 = 4; the
    // newline record adds none.
    EXPECT_EQ(4u, h.spec_count);
    // The arrays came from realloc, so the C library's free takes them back
    // (the sanitizer builds reject a pointer from anywhere else).
    std::free(h.fields);
    std::free(h.specs);
    // The members still hold the freed pointers, so the handle is cleared before it is parsed with
    // again.
    h = vel_parse_handle{};

    // Without callbacks a failing parse still fails, silently and cleanly.
    EXPECT_EQ(-1, vel_parse_format(&h, "{VV:x}"));
    // A failed parse leaves null arrays and zero counts in the handle, so the caller has nothing
    // to free.
    EXPECT_EQ(nullptr, h.fields);
    EXPECT_EQ(nullptr, h.specs);
    EXPECT_EQ(0u, h.field_count);
    EXPECT_EQ(0u, h.spec_count);
}

TEST(Frame, DefaultFormatOffsetAndTerminatorsResolveAsDocumented) {
    const char *format = "{T:Name}{:name/%-8s}\n";
    vel_parse_handle h{};
    ASSERT_EQ(0, vel_parse_format(&h, format));
    ASSERT_EQ(3u, h.field_count);

    const vel_field_rec &title = h.fields[0];
    // `{T:Name}` has no format part of its own, so there is no offset into the caller's string to
    // give. The mark says that `format_len` counts bytes of `vel_default_format` instead.
    EXPECT_EQ(VEL_OFF_DEFAULT, title.format);
    EXPECT_EQ(2, title.format_len);
    EXPECT_EQ("%s", std::string(vel_default_format, static_cast<size_t>(title.format_len)));
    ASSERT_EQ(1, title.spec_count);
    EXPECT_EQ('s', title.specs[0].conv);
    // Index 1 is one past `spec_count`. It may be read because a terminating entry with a zero
    // `conv` follows the conversions of a field.
    EXPECT_EQ(0, title.specs[1].conv);

    const vel_field_rec &value = h.fields[1];
    ASSERT_EQ(1, value.spec_count);
    EXPECT_EQ(0, value.specs[1].conv);
    // `value.specs` starts at entry 2 of the shared array, after the title's conversion and its
    // terminator. Two more entries bring it to 4, which is `spec_count`, so the last terminator is
    // counted in the total although it is not counted in the field's own `spec_count`.
    EXPECT_EQ(h.specs + h.spec_count, value.specs + 2);

    // The field array has a terminating record too, with role 0. Unlike the terminators of the
    // conversions it is not included in the count, so it sits at index `field_count`.
    EXPECT_EQ(0u, h.fields[h.field_count].role);
    // The bound is inclusive so that the terminating record is checked along with the three real
    // ones.
    for (uint32_t i = 0; i <= h.field_count; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, h.fields[i].reserved[0]);
        EXPECT_EQ(0, h.fields[i].reserved[1]);
        EXPECT_EQ(0, h.fields[i].reserved[2]);
    }
    vel_parse_release(&h);
}

/* ---- Reports ---- */

TEST(Reports, MessagesAreCutTo511BytesAndArriveAsPercentS) {
    // The prefix is 26 bytes long: with 484 bytes of word and the closing quote that makes 26 +
    // 484 + 1 = 511.
    const std::string prefix = "unknown keyword ignored: '";
    struct Case {
        size_t word_len;
        bool whole; // the whole message, closing quote included, fits
    };
    // 484 bytes of word make a message of exactly 511 bytes.
    const Case cases[] = {{484, true}, {485, false}, {600, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word_len);
        const std::string word(c.word_len, 'w');
        // The leading comma makes the rest a keyword instead of a run of one-letter roles.
        const std::string descriptor = "," + word;
        vel_parse_handle h{};
        Capture capture;
        capture.attach(h);
        vel_field_rec rec{};
        // The descriptor parser is called directly, without a surrounding field, so that the
        // length of the message depends on the word alone.
        const char *stop = vel_parse_roles(&h, descriptor.c_str(), descriptor.c_str(), &rec);
        // An unknown keyword does not stop the scan: the returned pointer is at the end of the
        // descriptor, past the whole word, even where the message about it was cut.
        EXPECT_EQ(descriptor.c_str() + descriptor.size(), stop);

        const std::string full = prefix + word + "'";
        ASSERT_EQ(1u, capture.messages.size());
        // With 485 bytes the full text is 512 bytes long, and the cut removes just the closing
        // quote; with 600 it removes part of the word as well.
        EXPECT_EQ("error: " + (c.whole ? full : full.substr(0, 511)), capture.messages[0]);
        // The 7 bytes are the "error: " put in front of the captured text. What is left is 511 in
        // all three cases, the exact fit and the two cuts.
        EXPECT_EQ(511u, capture.messages[0].size() - 7);
        // The callback receives a finished text as the argument of "%s", never as the format
        // itself.
        EXPECT_EQ(std::vector<std::string>{"%s"}, capture.raw_formats);
    }
}

TEST(Reports, PercentSignsInReportedTextReachTheCallbackUnformatted) {
    vel_parse_handle h{};
    Capture capture;
    capture.attach(h);
    h.flags = VEL_PARSE_CHECK;
    // The name holds `%n` and `%s`, which would make printf look for arguments that were not
    // passed if the text were used as a format. A warning alone does not fail the parse, hence the
    // 0.
    ASSERT_EQ(0, vel_parse_format(&h, "{:a%n%s}"));
    EXPECT_EQ(std::vector<std::string>{"warning: field name contains percent sign: '{:a%n%s}'"},
              capture.messages);
    EXPECT_EQ(std::vector<std::string>{"%s"}, capture.raw_formats);
    vel_parse_release(&h);
}

TEST(Reports, ErrorsAndWarningsTakeTheirOwnCallbackAndOpaque) {
    // The first field draws the two style warnings and the second one the error, so a single parse
    // uses both callbacks.
    const char *format = "{:Ab}{VV:x}";
    const std::vector<std::string> warnings = {
        "warning: field name should be lower case: '{:Ab}'",
        "warning: field name should not be less than 3 characters long: '{:Ab}'",
    };
    // The error quotes from the start of the string, while each warning above quotes just its own
    // field.
    const std::vector<std::string> errors = {
        "error: field descriptor uses multiple types: '{:Ab}{VV:x}'",
    };
    struct Case {
        const char *name;
        bool with_errors;
        bool with_warnings;
    };
    const Case cases[] = {
        {"both callbacks", true, true},
        {"warn_fn null", true, false},
        {"error_fn null", false, true},
        {"neither", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two separate sinks, one for each opaque pointer: a report that was sent with the wrong
        // opaque would turn up in the other sink.
        Capture error_sink;
        Capture warning_sink;
        vel_parse_handle h{};
        h.flags = VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE;
        if (c.with_errors) {
            h.error_fn = &Capture::on_error;
            h.error_opaque = &error_sink;
        }
        if (c.with_warnings) {
            h.warn_fn = &Capture::on_warning;
            h.warn_opaque = &warning_sink;
        }
        // The result is -1 in all four cases, because whether anyone listens does not change the
        // outcome.
        EXPECT_EQ(-1, vel_parse_format(&h, format));
        // Where a callback is null its list must stay empty and the other list must be unchanged,
        // so reports are dropped and not passed on to the callback that is set.
        EXPECT_EQ(c.with_errors ? errors : std::vector<std::string>{}, error_sink.messages);
        EXPECT_EQ(c.with_warnings ? warnings : std::vector<std::string>{}, warning_sink.messages);
    }
}

TEST(Reports, WarningsAndErrorsArriveInTheOrderFound) {
    vel_parse_handle h{};
    Capture capture;
    // One capture serves both callbacks here, so its list keeps the order between warnings and
    // errors that two sinks would lose.
    capture.attach(h);
    h.flags = VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE;
    EXPECT_EQ(-1, vel_parse_format(&h, "{:Ab}{VV:x}"));
    EXPECT_EQ((std::vector<std::string>{
                  "warning: field name should be lower case: '{:Ab}'",
                  "warning: field name should not be less than 3 characters long: '{:Ab}'",
                  "error: field descriptor uses multiple types: '{:Ab}{VV:x}'",
              }),
              capture.messages);
    EXPECT_EQ(std::vector<std::string>(3, "%s"), capture.raw_formats);
}

/* ---- Each problem of the table, as the library reports it ---- */

using kind = vel::problem_kind;
using vel_test::print_form;

constexpr unsigned kCheck = VEL_PARSE_CHECK;
constexpr unsigned kStyle = VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE;

// A string that draws one report, of the row's kind, and the report's
// message: the kind's form (from the table of problems) printed with the
// arguments written out here.
struct KindCase {
    // The rows must stay in the order of the enumeration, which `rows_cover_every_kind` checks.
    kind k;
    std::string_view unit; // the string: `unit` `times` times over
    // Long inputs are kept as a unit and a count, so the table can be constexpr without holding
    // the built string.
    std::size_t times;
    unsigned flags;
    // A plain function pointer is enough because the lambdas capture nothing. Each one supplies
    // its own number and types of arguments for the form of its kind.
    std::string (*message)(const char *form);
};

// Limits are passed by one step. 32001 bytes exceed 32000, and 8193 newlines make 8193 records
// against 8192. Each `{:a}` takes two conversion entries, its default `%s` and a terminator, so
// 4096 fields fill 8192 entries and the 4097th goes over, while records and string length stay
// below their own limits. Expected quotes are written as reported, which is not always as in the
// input: some start at the `%` and run to the end of the string, and others, such as `{%!d}`, put
// braces around the conversion alone.
constexpr KindCase kKindCases[] = {
    {kind::too_long, "x", 32001, 0,
     [](const char *f) { return print_form(f, std::size_t{32000}, std::size_t{32001}); }},
    {kind::descriptor_backslash_at_end, "{V\\", 1, 0, [](const char *f) { return print_form(f); }},
    {kind::unknown_keyword, "{,colour:x}", 1, 0,
     [](const char *f) { return print_form(f, 6, "colour"); }},
    {kind::multiple_types, "{VL:x}", 1, 0, [](const char *f) { return print_form(f, "{VL:x}"); }},
    {kind::unknown_modifier, "{x:y}", 1, 0, [](const char *f) { return print_form(f, "{x:y}"); }},
    {kind::colon_on_note_or_units, "{Nc:x}", 1, 0,
     [](const char *f) { return print_form(f, "{Nc:x}"); }},
    {kind::too_many_dots, "{:x/%1.2.3.4d}", 1, 0,
     [](const char *f) { return print_form(f, "%1.2.3.4d}"); }},
    {kind::missing_integer_size, "{:x/%!d}", 1, 0,
     [](const char *f) { return print_form(f, "{%!d}"); }},
    {kind::invalid_integer_size, "{:x/%!7d}", 1, 0,
     [](const char *f) { return print_form(f, "{%!7d}"); }},
    {kind::unknown_j_flag, "{:x/%Jd}", 1, 0, [](const char *f) { return print_form(f, "{%Jd}"); }},
    {kind::unsupported_format, "{:x/%5n}", 1, 0,
     [](const char *f) { return print_form(f, "%5n}"); }},
    {kind::missing_format_character, "{:x/ab%}", 1, 0,
     [](const char *f) { return print_form(f, "ab%}"); }},
    {kind::missing_closing_double_brace, "a{{b", 1, 0,
     [](const char *f) { return print_form(f, "a{{b"); }},
    {kind::missing_content, "{T}", 1, 0, [](const char *f) { return print_form(f, "{T}"); }},
    {kind::backslash_at_end, "{:x\\", 1, 0, [](const char *f) { return print_form(f); }},
    {kind::empty_encoding, "{:n/%d/}", 1, 0, [](const char *f) { return print_form(f); }},
    {kind::missing_closing_brace, "{:x", 1, 0, [](const char *f) { return print_form(f, "{:x"); }},
    {kind::field_number_exceeds, "{2:a}", 1, 0,
     [](const char *f) { return print_form(f, "{2:a}"); }},
    {kind::field_number_reused, "{1:a}{1:b}", 1, 0,
     [](const char *f) { return print_form(f, 1u, "{1:a}{1:b}"); }},
    {kind::name_starts_with_digit, "{:1ab}", 1, kCheck,
     [](const char *f) { return print_form(f, "{:1ab}"); }},
    {kind::name_contains_percent, "{:a%b}", 1, kCheck,
     [](const char *f) { return print_form(f, "{:a%b}"); }},
    {kind::name_has_underscore, "{:a_b}", 1, kStyle,
     [](const char *f) { return print_form(f, "{:a_b}"); }},
    {kind::name_not_lower_case, "{:Abc}", 1, kStyle,
     [](const char *f) { return print_form(f, "{:Abc}"); }},
    {kind::name_too_short, "{:ab}", 1, kStyle,
     [](const char *f) { return print_form(f, 3, "{:ab}"); }},
    {kind::int_group_invalid_format, "{i:n/%d items}", 1, kCheck,
     [](const char *f) { return print_form(f, "{i:n/%d items}"); }},
    {kind::int_group_invalid_type, "{i:n/%s}", 1, kCheck,
     [](const char *f) { return print_form(f, 's', "{i:n/%s}"); }},
    {kind::int_group_leading_zeroes, "{i:n/%05d}", 1, kCheck,
     [](const char *f) { return print_form(f, "{i:n/%05d}"); }},
    {kind::anchor_content_not_width, "{[:x}", 1, kCheck,
     [](const char *f) { return print_form(f, "{[:x}"); }},
    {kind::anchor_width_and_format, "{[:5/%d}", 1, kCheck,
     [](const char *f) { return print_form(f, "{[:5/%d}"); }},
    {kind::anchor_format_invalid, "{[:/%s}", 1, kCheck,
     [](const char *f) { return print_form(f, "{[:/%s}"); }},
    {kind::humanize_without_format, "{h:x}", 1, kCheck,
     [](const char *f) { return print_form(f, "{h:x}"); }},
    {kind::too_many_records, "\n", 8193, 0, [](const char *f) { return print_form(f, 8192u); }},
    {kind::too_many_specs, "{:a}", 4097, 0, [](const char *f) { return print_form(f, 8192u); }},
};

// One row per kind, in the table's order.
constexpr bool rows_cover_every_kind() {
    // The count includes the kind with value 0, which has no row, so there is one row fewer than
    // there are kinds.
    if (std::size(kKindCases) != vel::problem_kind_count - 1)
        return false;
    for (std::size_t i = 0; i < std::size(kKindCases); i++) {
        // Row 0 belongs to kind 1, hence the shift by one.
        if (kKindCases[i].k != static_cast<kind>(i + 1))
            return false;
    }
    return true;
}
// Checked at compile time: a kind added to the table of problems stops the build until it has a
// row here, in its place.
static_assert(rows_cover_every_kind());

// The report of each kind is its form printed, it reaches warn_fn when the
// table calls the kind a warning and error_fn otherwise, and the parse fails
// exactly when the table says the kind fails it.
TEST(Reports, EachKindIsItsFormOnTheCallbackOfItsSeverityWithItsOutcome) {
    for (const KindCase &c : kKindCases) {
        SCOPED_TRACE(vel::problem_name(c.k));
        std::string text;
        for (std::size_t i = 0; i < c.times; i++)
            text += c.unit;
        vel_parse_handle h{};
        Capture capture;
        capture.attach(h);
        h.flags = c.flags;
        // The result is kept because the release comes before the checks. Releasing also after a
        // failed parse shows that this is allowed, so one path serves both outcomes.
        const int rc = vel_parse_format(&h, text.c_str());
        vel_parse_release(&h);
        const bool warning = vel::severity_of(c.k) == vel::problem_severity::warning;
        const std::string expected =
            (warning ? "warning: " : "error: ") + c.message(vel::message_form(c.k));
        // The whole list is compared, so a second report fails the row just as a missing one does.
        EXPECT_EQ(std::vector<std::string>{expected}, capture.messages);
        // The outcome is looked up separately from the severity, and one is not derived from the
        // other.
        EXPECT_EQ(vel::fails_parse(c.k) ? -1 : 0, rc);
    }
}

/* ---- Printable copies ---- */

// A run of `n` distinct-looking bytes, so a cut shows where it happened.
std::string run(size_t n) {
    // The letters repeat after 26 bytes, so a cut that is off by a few bytes ends on another
    // letter: a copy of 126 bytes ends with 'v' (125 % 26 = 21), and one byte more would end with
    // 'w'.
    std::string s;
    for (size_t i = 0; i < n; i++)
        s += static_cast<char>('a' + i % 26);
    return s;
}

TEST(Printable, CopiesEscapesAndCutsAsDocumented) {
    // `text` is a std::string so that a row can hold a zero byte; such rows pass the length to the
    // constructor, since a plain literal would end at the zero.
    struct Case {
        const char *name;
        std::string text;
        int32_t len;
        int braces;
        std::string expected;
    };
    const std::string a125(125, 'a');
    // Copying goes on while fewer than 126 bytes are written, and the opening brace counts as one
    // of them. Wrapped, 124 bytes give 1 + 124 + 1 = 126 and still close, while 125 bytes reach
    // 126 and leave no room for the closing brace. An escape is two bytes and is never split:
    // begun at 125 it ends at 127, the longest copy there is, and at 126 it is left out.
    const Case cases[] = {
        {"newline", "a\nb", 3, 0, "a\\nb"},
        {"carriage return and quote", "\r\"x", 3, 0, "\\r\\\"x"},
        {"wrapped", "a\nb", 3, 1, "{a\\nb}"},
        {"braces is a flag", "ab", 2, 7, "{ab}"},
        {"other control bytes and high bytes copied", "\x01\t\x1b\x7f\x80\xff", 6, 0,
         "\x01\t\x1b\x7f\x80\xff"},
        {"backslash and braces copied", "\\{}", 3, 0, "\\{}"},
        {"len shorter than text", "abcdef", 3, 1, "{abc}"},
        {"zero byte inside ends the copy", std::string("ab\0cd", 5), 5, 0, "ab"},
        {"zero byte inside, wrapped", std::string("ab\0cd", 5), 5, 1, "{ab}"},
        {"len 0", "abc", 0, 0, ""},
        {"len 0, wrapped", "abc", 0, 1, "{}"},
        {"negative len reads nothing", "abc", -1, 0, ""},
        {"negative len, wrapped", "abc", -5, 1, "{}"},
        {"126 bytes fit exactly", run(126), 126, 0, run(126)},
        {"127 bytes cut to 126", run(127), 127, 0, run(126)},
        {"200 bytes cut to 126", run(200), 200, 0, run(126)},
        {"124 bytes wrapped still close", run(124), 124, 1, "{" + run(124) + "}"},
        {"125 bytes wrapped reach the limit, no close", run(125), 125, 1, "{" + run(125)},
        {"200 bytes wrapped: brace and 125 bytes", run(200), 200, 1, "{" + run(125)},
        {"escape begun at 125 ends at 127", a125 + "\nzz", 128, 0, a125 + "\\n"},
        {"wrapped escape begun at 125", run(124) + "\"zz", 127, 1, "{" + run(124) + "\\\""},
        {"escape at the limit is dropped", run(126) + "\n", 127, 0, run(126)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The length goes in apart from the text, since some rows pass one that is shorter than
        // the text, zero or negative.
        const char *out = vel_printable2(c.text.data(), c.len, c.braces);
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(c.expected, std::string(out));
        // 127 bytes and the zero byte make 128, the most a copy may take up.
        EXPECT_LE(std::strlen(out), 127u);
    }
}

// A copy cut at the limit ends with its own zero byte, also in a buffer whose
// last copy was longer: one of 127 bytes, an escape begun at 125.
TEST(Printable, CutCopyEndsWithItsZeroInABufferThatHeldALongerOne) {
    const std::string escape_at_125 = std::string(125, 'a') + "\n";
    for (const int braces : {0, 1}) {
        SCOPED_TRACE(braces);
        // 125 letters and an escape of two bytes fill this buffer to 127, with the 'n' of the
        // escape at index 126.
        const char *longer = vel_printable2(escape_at_125.c_str(), 126, 0);
        ASSERT_EQ(std::strlen(longer), 127u);
        // Seven short copies use up the other buffers of the ring, so that the next call comes
        // back to the first one.
        for (int i = 0; i < 7; i++)
            vel_printable2("x", 1, 0);
        const char *cut = vel_printable2(run(200).c_str(), 200, braces);
        ASSERT_EQ(cut, longer); // the same buffer, eight calls on
        // The new zero byte has to be written over the old 'n' at index 126. Without it the string
        // would run on to the old zero at 127 and measure 127.
        EXPECT_EQ(std::strlen(cut), 126u);
        EXPECT_EQ(std::string(cut), braces ? "{" + run(125) : run(126));
    }
}

TEST(Printable, PrintableCopiesTheWholeStringUnwrapped) {
    // This form takes its length from the terminating zero and escapes in the same way, without
    // braces.
    EXPECT_STREQ("a\\nb\\\"", vel_printable("a\nb\""));
    EXPECT_STREQ("", vel_printable(""));
    EXPECT_EQ(run(126), std::string(vel_printable(run(300).c_str())));
}

TEST(Printable, NullTextGivesEmptyWithoutUsingTheRing) {
    // Takes one buffer of the ring, the one the null calls below must not move on from.
    const char *first = vel_printable2("first", 5, 0);
    EXPECT_STREQ("", vel_printable2(nullptr, 5, 1));
    EXPECT_STREQ("", vel_printable(nullptr)); // a null argument is accepted too
    // Had the null calls taken ring buffers, one of the seven calls below
    // would land on `first`'s buffer.
    std::set<const char *> seen{first};
    for (int i = 0; i < 7; i++) {
        const std::string text = "later " + std::to_string(i);
        const char *out = vel_printable2(text.c_str(), static_cast<int32_t>(text.size()), 0);
        // `insert` reports false for a pointer already in the set, so this fails if a buffer comes
        // round too early.
        EXPECT_TRUE(seen.insert(out).second) << "call " << i;
    }
    EXPECT_STREQ("first", first);
    // `first` and the seven later copies make eight; this ninth one lands on the buffer of `first`
    // again.
    EXPECT_EQ(first, vel_printable2("ninth", 5, 0));
    // The old pointer now shows the new text: a result holds its text through seven further calls
    // on its thread, and the eighth overwrites it.
    EXPECT_STREQ("ninth", first);
}

TEST(Printable, RingOfEightBuffersPerThread) {
    std::vector<const char *> results;
    std::vector<std::string> texts;
    for (int i = 0; i < 8; i++) {
        texts.push_back("text " + std::to_string(i));
        results.push_back(vel_printable(texts.back().c_str()));
    }
    // Eight different pointers, so none of the first eight calls reused a buffer.
    EXPECT_EQ(8u, std::set<const char *>(results.begin(), results.end()).size());
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // The texts are compared after all eight calls, which shows that no later copy wrote into
        // an earlier one.
        EXPECT_EQ(texts[i], results[i]);
    }
    const char *ninth = vel_printable("ninth");
    EXPECT_EQ(results[0], ninth);
    EXPECT_STREQ("ninth", results[0]);
    // The ninth call overwrites the oldest result and leaves its neighbour alone.
    EXPECT_EQ(texts[1], results[1]);
}

TEST(Printable, EachThreadHasItsOwnRing) {
    constexpr int kThreads = 3;
    // Fewer calls than the ring has buffers, so a thread does not overwrite its own results before
    // it checks them.
    constexpr int kCalls = 3;
    // Sized before the threads start: each thread then changes only its own inner vector, and the
    // outer one never moves, so no lock is needed.
    std::vector<std::vector<const char *>> results(kThreads);
    // Ints and not bools, because std::vector<bool> packs its elements into shared bytes and
    // threads writing neighbouring slots would race.
    std::vector<int> intact(kThreads, 0); // one slot per thread
    // Every thread makes its calls before any checks, so that a shared ring
    // would show as one thread's text in another's buffer.
    std::latch called(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        // `t` is captured by value, since the loop goes on changing it while the threads run;
        // everything else outlives the threads and is taken by reference.
        threads.emplace_back([&, t] {
            std::vector<std::string> texts;
            for (int i = 0; i < kCalls; i++) {
                texts.push_back("thread " + std::to_string(t) + " call " + std::to_string(i));
                results[t].push_back(vel_printable(texts.back().c_str()));
            }
            // The wait also keeps all the threads alive until the last has made its calls. Their
            // rings exist at the same time, so an address cannot be handed on from a finished
            // thread to a later one.
            called.arrive_and_wait();
            bool ok = true;
            // The texts are read inside the thread that made them, because a per-thread buffer
            // need not outlast its thread.
            for (int i = 0; i < kCalls; i++)
                ok = ok && texts[i] == results[t][i];
            intact[t] = ok ? 1 : 0;
        });
    }
    for (std::thread &th : threads)
        th.join();

    // After the joins the pointers are compared as addresses and no longer read through.
    std::set<const char *> all;
    for (int t = 0; t < kThreads; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(1, intact[t]);
        all.insert(results[t].begin(), results[t].end());
    }
    // Three threads with three calls each must give nine different addresses; a buffer shared
    // between two threads would make the set smaller.
    EXPECT_EQ(static_cast<size_t>(kThreads * kCalls), all.size());
}

} // namespace

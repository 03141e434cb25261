// The compile-time checker of vel_format_check.hpp: a table of strings, each
// with the problems it must find, held by static_assert at compile time,
// read again at run time, and compared with the library's own reports; the
// checked format strings and the run-time escape (the literals they refuse
// are format_check_refused.cpp's); and the vocabulary table that the
// checker shares with vel_format.hpp, against the library's lookups.
#include "vel_format_check.hpp"

#include "capture.hpp"
#include "guarded_pages.hpp"
#include "message_forms.hpp"
#include "vel_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using kind = vel::problem_kind;
constexpr unsigned F0 = 0;
constexpr unsigned C = VEL_PARSE_CHECK;
constexpr unsigned S = VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE;

/* ---- Long strings, built at compile time ---- */

// A zero-terminated string of N bytes: `head`, then `unit` repeated, then
// `tail` at the very end.
template <std::size_t N> struct built_string {
    char data[N + 1];
    constexpr std::string_view view() const {
        return {data, N};
    }
};

template <std::size_t N>
constexpr built_string<N> build(std::string_view head, std::string_view unit,
                                std::string_view tail = {}) {
    built_string<N> s{};
    std::size_t i = 0;
    for (; i < head.size(); i++)
        s.data[i] = head[i];
    for (std::size_t k = 0; i < N - tail.size(); i++, k = (k + 1) % unit.size())
        s.data[i] = unit[k];
    for (std::size_t k = 0; k < tail.size(); k++)
        s.data[i++] = tail[k];
    s.data[N] = '\0';
    return s;
}

// The longest string the library takes, of lines like the benchmark
// corpus's, ending with a whole field.
constexpr auto kLongest = build<VEL_MAX_FORMAT_LEN>(
    "", "{T:Filesystem/%-20s}{k:filesystem/%-20s}{:used-percent/%8d%%}  {:mounted-on}\n", "{:end}");
// The densest 32000-byte strings measured, for the compilers' step limits:
// 4000 fields with a conversion each, and one descriptor of long words.
constexpr auto kDenseFields = build<VEL_MAX_FORMAT_LEN>("", "{:ab/%d}");
constexpr auto kLongWords = build<VEL_MAX_FORMAT_LEN>("{", ",key", ":a}");
constexpr auto kTooLong = build<VEL_MAX_FORMAT_LEN + 1>("", "x");
// Each newline is a record: 8192 fill the field array exactly, 8193 do not
// fit.
constexpr auto kFullRecords = build<VEL_MAX_RECORDS>("", "\n");
constexpr auto kTooManyRecords = build<VEL_MAX_RECORDS + 1>("", "\n");
// The numbering runs before the caps are reported.
constexpr auto kReusedBeforeCap = build<VEL_MAX_RECORDS + 20>("{2:a}{:b}", "\n");
// 4100 fields with the default format need 8200 spec slots: the one at
// offset 4096 * 4 is the first without room, and an int-group field after
// it finds none either.
constexpr auto kTooManySpecs = build<4100 * 4 + 8>("", "{:a}", "{i:n/%d}");
// Fields of the roles without a default format take no spec slots: 4097
// anchors need none, nor do one field of each such role after 4096 fields
// that fill the slots exactly.
constexpr auto kAnchors = build<4097 * 5>("", "{[:5}");
constexpr auto kSlotsFullThenNoFormat = build<4096 * 4 + 20>("", "{:a}", "{C:a}{G:a}{[:5}{]:5}");

/* ---- The table ---- */

struct want {
    kind k = kind::none;
    std::size_t offset = 0;
    std::size_t length = 0;
    std::uint32_t value = 0;
};

struct check_case {
    std::string_view text;
    unsigned flags;
    std::array<want, 4> problems; // kind none ends the list
};

constexpr check_case kCases[] = {
    {"", F0, {}},
    {"{:name/%-8s}\n", S, {}},
    {kLongest.view(), S, {}},
    {kDenseFields.view(), C, {}},
    {kLongWords.view(), C, {}},
    {kTooLong.view(), F0, {{{kind::too_long, 0, VEL_MAX_FORMAT_LEN + 1}}}},
    // The descriptor.
    {"{V\\", F0, {{{kind::descriptor_backslash_at_end, 2, 1}}}},
    {"{, colour ,note:x}", F0, {{{kind::unknown_keyword, 2, 8}}}},
    {"{VL:x}", F0, {{{kind::multiple_types, 2, 1}}}},
    {"{x :y}", F0, {{{kind::unknown_modifier, 1, 1}, {kind::unknown_modifier, 2, 1}}}},
    {"{Nc:x}{cU:y}",
     F0,
     {{{kind::colon_on_note_or_units, 2, 1}, {kind::colon_on_note_or_units, 8, 1}}}},
    {"{N,colon:x}", F0, {}},
    // A long word's white space is trimmed, tabs as well as spaces, on both
    // sides; an empty word is skipped; a word names something only when all
    // its bytes match.
    {"{,\tkey:x}", F0, {}},
    {"{,,key\t:x}", F0, {}},
    {"{,cilon:x}", F0, {{{kind::unknown_keyword, 2, 5}}}},
    // Conversions, placed from the '%' through the byte that ends them.
    {"{:x/%.3d%...d}", F0, {{{kind::too_many_dots, 8, 4}}}},
    {"{:x/%!d}", F0, {{{kind::missing_integer_size, 4, 3}}}},
    {"{:x/%!7d%!}",
     F0,
     {{{kind::invalid_integer_size, 4, 4},
       {kind::missing_integer_size, 8, 3},
       {kind::missing_format_character, 8, 3}}}},
    {"{:x/%@!7@Jd}", F0, {{{kind::unknown_j_flag, 4, 7}}}},
    {"{:x/%5v}", F0, {{{kind::unsupported_format, 4, 3}}}},
    {"{:x/ab%}", F0, {{{kind::missing_format_character, 6, 2}}}},
    {"{:x/%@ab}", F0, {}},
    // The digits after '!' are the integer size, not a width: no leading
    // zero; a width's first digit is one, in the general reading too.
    {"{i:n/%!016d}", C, {}},
    {"{i:n/%05!32d}", C, {{{kind::int_group_leading_zeroes, 5, 7}}}},
    // The splitter.
    {"a{{x}", F0, {{{kind::missing_closing_double_brace, 1, 2}}}},
    {"{V/x}", F0, {{{kind::missing_content, 2, 1}}}},
    {"abc{", F0, {{{kind::missing_content, 4, 0}}}},
    {"{:a\\", F0, {{{kind::backslash_at_end, 3, 1}}}},
    {"{:x/a\\", F0, {{{kind::backslash_at_end, 5, 1}}}}, // in a format text, not a missing '}'
    // The view ends after its '{': the "{}}" after it is never read (at run
    // time no page may be read after it; see TableHoldsAtRunTime).
    {std::string_view("{{}}", 1), F0, {{{kind::missing_content, 1, 0}}}},
    {"{:n/%d/}", F0, {{{kind::empty_encoding, 6, 1}}}},
    {"x{:n/%d/", F0, {{{kind::empty_encoding, 7, 1}, {kind::missing_closing_brace, 1, 1}}}},
    {"{:x/%!d", F0, {{{kind::missing_closing_brace, 0, 1}}}},
    {"{3:a}", F0, {{{kind::field_number_exceeds, 0, 5}}}},
    {"{2:a}{:b}", F0, {{{kind::field_number_reused, 5, 4, 2}}}},
    {"x{1:a}", F0, {{{kind::field_number_reused, 1, 5, 1}}}},
    {"{2:a}{1:b}", F0, {}},
    // Field checks; the name ones warn.
    {"{:1abc}{:a%b}",
     C,
     {{{kind::name_starts_with_digit, 2, 4}, {kind::name_contains_percent, 9, 3}}}},
    {"{:a\\%b}", C, {{{kind::name_contains_percent, 2, 4}}}}, // an escaped '%' is one
    {"{:A_b}", C, {}},
    {"{:A_b}", S, {{{kind::name_not_lower_case, 2, 3}, {kind::name_has_underscore, 2, 3}}}},
    {"{:_A%}",
     S,
     {{{kind::name_has_underscore, 2, 3},
       {kind::name_not_lower_case, 2, 3},
       {kind::name_contains_percent, 2, 3}}}},
    {"{:1}{:%a}",
     S,
     {{{kind::name_starts_with_digit, 2, 1},
       {kind::name_too_short, 2, 1},
       {kind::name_contains_percent, 6, 2}}}},
    {"{i:n/%d items}{i:n/%X}{i:n/%.05d}{i:n}",
     C,
     {{{kind::int_group_invalid_format, 5, 8},
       {kind::int_group_invalid_type, 19, 2, 'X'},
       {kind::int_group_leading_zeroes, 27, 5},
       {kind::int_group_invalid_type, 33, 5, 's'}}}},
    {"{i:n/%5d}{Ti:x}", C, {}},
    {"{[:-5x}{[:5/%s}",
     C,
     {{{kind::anchor_content_not_width, 3, 3},
       {kind::anchor_width_and_format, 12, 2},
       {kind::anchor_format_invalid, 12, 2}}}},
    {"{[:/+12}{]:/%u}{[:5/}", C, {}},
    {"{ih:name}",
     C,
     {{{kind::int_group_invalid_type, 0, 9, 's'}, {kind::humanize_without_format, 0, 9}}}},
    {"{ih:name}", F0, {}},
    // A problem that only reports, then one that fails: check() gives the
    // first.
    {"{i:n/%s}{h:x}",
     C,
     {{{kind::int_group_invalid_type, 5, 2, 's'}, {kind::humanize_without_format, 8, 5}}}},
    {"{h:n/}", C, {}},
    // The caps.
    {kFullRecords.view(), F0, {}},
    {kTooManyRecords.view(), F0, {{{kind::too_many_records, VEL_MAX_RECORDS, 1}}}},
    {kReusedBeforeCap.view(), F0, {{{kind::field_number_reused, 5, 4, 2}}}},
    {kTooManySpecs.view(),
     C,
     {{{kind::int_group_invalid_format, 4100 * 4 + 5, 2}, {kind::too_many_specs, 4096 * 4, 4}}}},
    {kAnchors.view(), C, {}},
    {kSlotsFullThenNoFormat.view(), C, {}},
};

// Whether a problem is the one wanted, with its kind's severity and
// outcome; one of kind none has every member at its default.
constexpr bool matches(const vel::problem &p, const want &w) {
    if (w.k == kind::none)
        return p.kind == kind::none && p.severity == vel::problem_severity::error && !p.fails &&
               p.offset == 0 && p.length == 0 && p.record == 0 && p.value == 0;
    return p.kind == w.k && p.severity == vel::severity_of(w.k) &&
           p.fails == vel::fails_parse(w.k) && p.offset == w.offset && p.length == w.length &&
           p.value == w.value;
}

// Whether the checker finds exactly the case's problems.
constexpr bool finds(const check_case &c) {
    std::size_t i = 0;
    bool same = true;
    vel::check_all(c.text, c.flags, [&](const vel::problem &p) {
        if (i == c.problems.size()) {
            same = false;
            return false;
        }
        same = same && matches(p, c.problems[i++]);
        return same;
    });
    return same && (i == c.problems.size() || c.problems[i].k == kind::none);
}

// Whether check() gives the case's first problem, the walk stopped there.
constexpr bool first_is_checks(const check_case &c) {
    return matches(vel::check(c.text, c.flags), c.problems[0]);
}

// Each case is its own constant evaluation, as a literal of a checked string
// is, with the compiler's limits to itself (and check() another); a case
// that fails names its index in the instantiation.
template <std::size_t I> struct case_holds {
    static_assert(finds(kCases[I]));
    static_assert(first_is_checks(kCases[I]));
    static constexpr bool value = true;
};

template <std::size_t... I> constexpr bool all_cases_hold(std::index_sequence<I...>) {
    return (case_holds<I>::value && ...);
}

static_assert(all_cases_hold(std::make_index_sequence<std::size(kCases)>()));

TEST(FormatCheck, TableCoversEveryKind) {
    std::vector<bool> seen(vel::problem_kind_count);
    for (const check_case &c : kCases)
        for (const want &w : c.problems)
            seen[static_cast<std::size_t>(w.k)] = true;
    for (std::size_t k = 1; k < vel::problem_kind_count; k++) {
        SCOPED_TRACE(vel::problem_table[k].name);
        EXPECT_TRUE(seen[k]) << "no case of this kind";
    }
}

// The table's problems are the library's reports, kind for kind, with the
// same severity and outcome; and check() gives the first.
TEST(FormatCheck, TableAgreesWithTheLibrary) {
    for (const check_case &c : kCases) {
        SCOPED_TRACE(std::string(c.text.substr(0, 60)) + " / flags " + std::to_string(c.flags));
        vel_test::Capture capture;
        vel_parse_handle h{};
        capture.attach(h);
        h.flags = c.flags;
        const std::string text(c.text);
        const int rc = vel_parse_format(&h, text.c_str());
        vel_parse_release(&h);

        std::size_t n = 0;
        bool fails = false;
        for (const want &w : c.problems) {
            if (w.k == kind::none)
                break;
            ASSERT_LT(n, capture.messages.size()) << "the library reports fewer";
            const std::string &line = capture.messages[n++];
            const bool warning = vel::severity_of(w.k) == vel::problem_severity::warning;
            const std::string prefix = warning ? "warning: " : "error: ";
            ASSERT_EQ(prefix, line.substr(0, prefix.size())) << line;
            EXPECT_TRUE(vel_test::is_message_of(line.c_str() + prefix.size(), w.k))
                << line << "\nis no message of " << vel::problem_name(w.k);
            fails = vel::fails_parse(w.k);
        }
        EXPECT_EQ(n, capture.messages.size()) << "the library reports more";
        EXPECT_EQ(fails ? -1 : 0, rc);

        const vel::problem first = vel::check(c.text, c.flags);
        EXPECT_EQ(c.problems[0].k, first.kind);
        EXPECT_EQ(c.problems[0].offset, first.offset);
    }
}

// At run time the checker scans with its tables: each case's bytes alone,
// with no zero byte after them and an inaccessible page next (or right
// before them), give the same problems, and nothing outside them is read.
TEST(FormatCheck, TableHoldsAtRunTime) {
    vel_test::GuardedPages pages;
    for (const check_case &c : kCases) {
        for (const vel_test::Edge edge : vel_test::kEdges) {
            SCOPED_TRACE(std::string(c.text.substr(0, 60)) + " / flags " + std::to_string(c.flags) +
                         (edge == vel_test::Edge::end ? " / at a page's end" : " / after a page"));
            const char *placed = pages.place(c.text, edge);
            ASSERT_NE(placed, nullptr);
            const std::string_view text(placed, c.text.size());
            std::vector<vel::problem> found;
            vel::check_all(text, c.flags, [&found](const vel::problem &p) { found.push_back(p); });
            std::size_t n = 0;
            while (n < c.problems.size() && c.problems[n].k != kind::none)
                n++;
            ASSERT_EQ(n, found.size());
            for (std::size_t i = 0; i < n; i++)
                EXPECT_TRUE(matches(found[i], c.problems[i]))
                    << i << ": " << vel::problem_name(found[i].kind) << " at " << found[i].offset
                    << ", length " << found[i].length;
            EXPECT_TRUE(first_is_checks({text, c.flags, c.problems}));
        }
    }
}

TEST(FormatCheck, ProblemCarriesSeverityOutcomeAndRecord) {
    constexpr vel::problem p = vel::check("ab{:A}{h:n}", S);
    static_assert(p.kind == kind::name_not_lower_case);
    static_assert(p.severity == vel::problem_severity::warning && !p.fails);
    static_assert(p.offset == 4 && p.length == 1 && p.record == 2);
    constexpr vel::problem q = vel::check("ab{:abc}\n{h:n}", C);
    static_assert(q.kind == kind::humanize_without_format && q.fails);
    static_assert(q.offset == 9 && q.length == 5 && q.record == 9);
    static_assert(!vel::check("{:name}", C) && vel::check("{:name}", C).kind == kind::none);
    EXPECT_EQ("missing_closing_brace", vel::problem_name(kind::missing_closing_brace));
}

TEST(FormatCheck, StringEndsAtItsFirstZeroByte) {
    constexpr std::string_view text("{:a}\0{:n", 8);
    static_assert(!vel::check(text, F0));
    static_assert(vel::check(text.substr(5), F0).kind == kind::missing_closing_brace);
}

// A visitor that returns false ends the walk; check_all tells whether the
// parse succeeds.
TEST(FormatCheck, VisitorStopsTheWalk) {
    constexpr auto count = [](std::string_view s, unsigned flags, std::size_t stop_after) {
        std::size_t seen = 0;
        vel::check_all(s, flags, [&](const vel::problem &) { return ++seen < stop_after; });
        return seen;
    };
    static_assert(count("{x:a}{y:b}{z:c}", F0, 99) == 3);
    static_assert(count("{x:a}{y:b}{z:c}", F0, 2) == 2);
    static_assert(vel::check_all("{x:a}", F0, [](const vel::problem &) {}));
    static_assert(!vel::check_all("{x:a}{h:n}", C, [](const vel::problem &) {}));
}

/* ---- Checked format strings ---- */

// What a caller's wrapper looks like: it takes the checked string and hands
// it to the library.
int parse_checked(vel::checked fmt) {
    vel_parse_handle h{};
    h.flags = vel::checked::flags;
    const int rc = vel_parse_format(&h, fmt.c_str());
    vel_parse_release(&h);
    return rc;
}

template <unsigned Flags> constexpr bool accepts(const char *s) {
    return !vel::detail::first_refusal(s, std::char_traits<char>::length(s), Flags);
}

TEST(FormatCheck, CheckedStringsHoldTheirLiteral) {
    constexpr vel::checked fmt = "{T:Name}{:name/%-8s}\n";
    static_assert(fmt.view() == "{T:Name}{:name/%-8s}\n");
    EXPECT_STREQ("{T:Name}{:name/%-8s}\n", fmt.c_str());
    EXPECT_EQ(0, parse_checked("{:used-percent/%8d%%}"));
    // The longest string there is compiles within the default limits.
    constexpr vel::checked longest = kLongest.data;
    EXPECT_EQ(static_cast<std::size_t>(VEL_MAX_FORMAT_LEN), longest.view().size());
    EXPECT_EQ(0, parse_checked(longest));
}

// A constexpr std::string_view of a literal and a constexpr array of static
// storage are constant strings as a literal is.  A view is read up to its
// first zero byte, as the library reads the string it points at.
constexpr char kArrayFormat[] = "{:name/%s}";

// Strings of vague linkage: an inline variable and a static member of a
// template.  g++ with its sanitizers (the asan preset) keeps null pointer
// checks and folds no comparison of their addresses with null; the checker
// must still read them at compile time, to the problem and past it.
inline constexpr char kInlineFormat[] = "{:name/%-8s}{:x/%5!d}";
template <int> struct held_format { static constexpr char text[] = "{:count/%u}{:n"; };
static_assert(vel::check(kInlineFormat, 0).kind == vel::problem_kind::missing_integer_size &&
              vel::check(kInlineFormat, 0).offset == 16);
static_assert(vel::check(held_format<0>::text, 0).kind ==
                  vel::problem_kind::missing_closing_brace &&
              vel::check(held_format<0>::text, 0).offset == 11);

TEST(FormatCheck, CheckedStringsFromConstantViewsAndArrays) {
    constexpr std::string_view view = "{T:Name}{:name/%-8s}\n";
    constexpr vel::checked from_view = view;
    static_assert(from_view.view() == view);
    EXPECT_EQ(view.data(), from_view.c_str());
    EXPECT_EQ(0, parse_checked(view));
    constexpr vel::checked from_array = kArrayFormat;
    EXPECT_EQ(kArrayFormat, from_array.c_str());
    static constexpr char local[] = "{:count/%u}";
    EXPECT_EQ(0, parse_checked(local));
    // "{:n" after the zero byte would be refused; the library never reads it.
    constexpr std::string_view with_zero("{:n}\0{:n", 8);
    constexpr vel::checked up_to_zero = with_zero;
    EXPECT_STREQ("{:n}", up_to_zero.c_str());
    EXPECT_EQ(0, parse_checked(with_zero));
}

// Errors refuse a string under any flags; warnings only under the style
// checks; without VEL_PARSE_CHECK the field checks refuse nothing.
TEST(FormatCheck, RefusalFollowsTheFlags) {
    static_assert(!accepts<F0>("{:n"));
    static_assert(!accepts<C>("{,colour:n}")); // an error that only reports
    static_assert(accepts<F0>("{h:n}") && !accepts<C>("{h:n}"));
    static_assert(accepts<C>("{:Ab}") && !accepts<S>("{:Ab}"));
    static_assert(accepts<C>("{:1abc}") && !accepts<S>("{:1abc}"));
    // Style checks run only with VEL_PARSE_CHECK, as in the library.
    static_assert(accepts<VEL_PARSE_CHECK_STYLE>("{:Ab}"));
    constexpr vel::basic_checked<F0> unchecked_fields = "{h:n}";
    EXPECT_STREQ("{h:n}", unchecked_fields.c_str());
}

TEST(FormatCheck, RuntimeStringsPassUnchecked) {
    std::string text = "{:n"; // would be refused as a literal
    const vel::checked fmt = vel::runtime(text);
    EXPECT_EQ(text.c_str(), fmt.c_str());
    EXPECT_EQ(3u, fmt.view().size());
    EXPECT_EQ(-1, parse_checked(vel::runtime(text.c_str())));
    EXPECT_STREQ("", vel::checked(vel::runtime(static_cast<const char *>(nullptr))).c_str());
}

// The run-time escape views its string, so it refuses a temporary one.
template <class T> constexpr bool takes_runtime = requires(T &&s) {
    vel::runtime(std::forward<T>(s));
};
static_assert(takes_runtime<std::string &> && takes_runtime<const std::string &> &&
              takes_runtime<const char *>);
static_assert(!takes_runtime<std::string> && !takes_runtime<const std::string>);
// Only literals (constant strings) and runtime() make a checked string.
static_assert(!std::is_convertible_v<std::string, vel::checked>);
static_assert(std::is_trivially_copyable_v<vel::checked>);

/* ---- The shared vocabulary ---- */

// Every long name and letter of the table is the library's for the same
// role or bit, and the library has no others.
TEST(FormatCheck, VocabularyIsTheLibrarys) {
    std::uint64_t bits = 0;
    for (const vel::modifier_info &m : vel::modifier_table) {
        SCOPED_TRACE(std::string(m.name));
        const auto bit = static_cast<std::uint64_t>(m.bit);
        bits |= bit;
        for (const std::string_view name : {m.name, m.alias}) {
            if (name.empty())
                continue;
            const std::string descriptor = "{," + std::string(name) + ":x}";
            vel_parse_handle h{};
            ASSERT_EQ(0, vel_parse_format(&h, descriptor.c_str()));
            EXPECT_EQ(bit, h.fields[0].flags);
            vel_parse_release(&h);
        }
        if (m.letter != '\0') {
            const char descriptor[] = {'{', m.letter, ':', 'x', '}', '\0'};
            vel_parse_handle h{};
            ASSERT_EQ(0, vel_parse_format(&h, descriptor));
            EXPECT_EQ(bit, h.fields[0].flags);
            vel_parse_release(&h);
        }
    }
    EXPECT_EQ(bits,
              std::uint64_t{VEL_MOD_COLON | VEL_MOD_COMMA | VEL_MOD_WHITE | VEL_MOD_ENCODING |
                            VEL_MOD_QUOTES | VEL_MOD_NO_QUOTES | VEL_MOD_DISPLAY | VEL_MOD_KEY |
                            VEL_MOD_TRIM | VEL_MOD_LEAF_LIST | VEL_MOD_HUMANIZE | VEL_MOD_HN_SPACE |
                            VEL_MOD_HN_DECIMAL | VEL_MOD_HN_1000 | VEL_MOD_GETTEXT |
                            VEL_MOD_PLURAL | VEL_MOD_ARGUMENT | VEL_MOD_ESCAPE_SLASH |
                            VEL_MOD_ESCAPE_SQUARE | VEL_MOD_ESCAPE_PRIVATE | VEL_MOD_UNITS_ATTR |
                            VEL_MOD_FIRST_CAP | VEL_MOD_INT_GROUP});
    std::size_t named_roles = 0;
    for (const vel::role_info &r : vel::role_table) {
        SCOPED_TRACE(r.role);
        const char *name = vel_lookup_role_name(static_cast<unsigned char>(r.role));
        EXPECT_EQ(r.name, name != nullptr ? std::string_view(name) : std::string_view());
        named_roles += !r.name.empty();
    }
    std::size_t library_roles = 0;
    while (vel_role_names[library_roles].name != nullptr)
        library_roles++;
    EXPECT_EQ(library_roles, named_roles);
    EXPECT_EQ(std::string_view("CDEFGLNPTUVW[]").size(), std::size(vel::role_table));
}

} // namespace

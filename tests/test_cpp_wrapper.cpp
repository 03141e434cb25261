// The C++ interface: ownership of the handle, the record views against the C
// records, the diagnostics, the allocator hooks and the lookups.
#include "hook_log.hpp"
#include "vel_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <ranges>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// A parser owns arrays that its free hook gives back, so a copy would leave two owners of the same
// memory. Moves hand the arrays over and must not throw halfway.
static_assert(!std::is_copy_constructible_v<vel::parser>);
static_assert(!std::is_copy_assignable_v<vel::parser>);
static_assert(std::is_nothrow_move_constructible_v<vel::parser>);
static_assert(std::is_nothrow_move_assignable_v<vel::parser>);
// The tests below index these ranges and subtract their iterators, which needs random access.
static_assert(std::ranges::random_access_range<vel::record_range>);
static_assert(std::ranges::random_access_range<vel::spec_range>);
static_assert(std::forward_iterator<vel::modifier_set::iterator>);
// Records and specs are small views handed out by value, as in the loops over records() and
// specs() below. Copying one copies no text.
static_assert(std::is_trivially_copyable_v<vel::record>);
static_assert(std::is_trivially_copyable_v<vel::spec>);
// The results view the parsed string, so no temporary may be parsed.
template <class T> constexpr bool parses = requires(vel::parser &p, T &&text) {
    // T keeps the caller's value category: std::string & arrives as an lvalue, plain std::string
    // as an rvalue. Because the call depends on T, a rejected overload makes the constant false
    // instead of stopping the build.
    p.parse(std::forward<T>(text));
};
// A const char * may itself be a temporary, since the result views the characters and not the
// pointer.
static_assert(parses<std::string &> && parses<const std::string &> && parses<const char *>);
// The const rvalue is tested separately because it could still bind to an overload taking const
// std::string &.
static_assert(!parses<std::string> && !parses<const std::string>);
// Nor may a temporary parser parse: its result would view freed arrays.
template <class T> constexpr bool temporary_parses = requires(T &&text) {
    vel::parser().parse(std::forward<T>(text));
};
static_assert(!temporary_parses<const char *> && !temporary_parses<std::string &> &&
              !temporary_parses<const std::string &> && !temporary_parses<std::string>);
// The views borrow: an iterator from a temporary view outlives the view.
static_assert(std::ranges::borrowed_range<vel::record_range> &&
              std::ranges::borrowed_range<vel::spec_range> &&
              std::ranges::borrowed_range<vel::span<vel::diagnostic>> &&
              std::ranges::borrowed_range<vel::modifier_set> &&
              std::ranges::borrowed_range<vel::modifier_set::name_range>);

using vel_test::hook_log;
using vel_test::HookLog;

// Options whose hooks log into this thread's hook_log, which starts afresh.
vel::options counted(bool check = false) {
    // Resetting here drops the counts of earlier parsers, so call this before building the parser
    // to be counted and after the previous one is gone. Set fail_on afterwards, or this line wipes
    // it.
    hook_log = HookLog{};
    vel::options o;
    o.check = check;
    o.alloc_fn = vel_test::log_alloc;
    o.free_fn = vel_test::log_free;
    return o;
}

// The text in double quotes, a newline shown as \n.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    // Quotes and backslashes pass through unchanged, so an escaped brace in the input shows up in
    // the expected lines as \} just as typed.
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + '"';
}

// An absent number prints as a dash, which keeps it apart from a real 0.
std::string opt(std::optional<int> v) {
    return v ? std::to_string(*v) : "-";
}

// One line per record, in the wrapper's terms only.
std::string describe(const vel::record &r) {
    static const char *const kinds[] = {"text", "newline", "braces", "field"};
    // The enumerator's value is the index, so the order of this table has to follow
    // vel::record_kind.
    std::string out = kinds[static_cast<int>(r.kind())];
    out += ' ' + std::to_string(r.start()) + ".." + std::to_string(r.end());
    out += " text=" + quoted(r.text());
    // Text, newline and braces records end here, so their expected lines hold just the kind, the
    // range and the text.
    if (!r.is_field())
        return out;
    out += " role=" + std::string(1, r.role());
    // A role letter without a name still prints its parentheses: {G:x} gives "role=G ()".
    out += " (" + std::string(r.role_name()) + ")";
    out += " mods=";
    // A comma follows each name, the last one included, so one modifier reads "mods=argument, #0"
    // and none reads "mods= #0".
    for (std::string_view name : r.modifiers().names())
        out += std::string(name) + ',';
    out += " #" + std::to_string(r.number());
    // An unquoted dash means the part is absent, while "" means it is present but empty. {C:red}
    // prints format=- and {:n//x} prints format="".
    out += " content=" + (r.has_content() ? quoted(r.content()) : "-");
    out += " format=" + (r.has_format() ? quoted(r.format()) : "-");
    if (r.has_default_format())
        out += "(default)";
    out += " encoding=" + (r.has_encoding() ? quoted(r.encoding()) : "-");
    out += " specs=[";
    // Spec offsets count from the start of the format, not of the input. In x%%y%-08.3.5s the
    // literal x%%y is at 0 and the s conversion at 4.
    for (vel::spec s : r.specs()) {
        out += std::string(1, s.conv()) + '@' + std::to_string(s.offset()) + quoted(s.text());
        // A literal run has conversion '+' and no numbers or flags, so it prints just its offset
        // and text.
        if (!s.is_literal()) {
            out += " w" + opt(s.width()) + " p" + opt(s.precision()) + " m" + opt(s.max_width());
            out += s.left() ? " left" : "";
            out += s.zero_pad() ? " zero" : "";
            out += s.alt() ? " alt" : "";
            // The size is joined to the word, so %#!32d ends in "alt int32".
            out += s.int_size() ? " int" + std::to_string(*s.int_size()) : "";
        }
        out += ';';
    }
    return out + ']';
}

std::vector<std::string> describe_all(const vel::result &r) {
    std::vector<std::string> out;
    for (vel::record rec : r.records())
        out.push_back(describe(rec));
    return out;
}

// One input and the describe() lines expected for it, in input order. An empty vector means the
// parse succeeds with no records.
struct RecordCase {
    const char *input;
    std::vector<std::string> records;
};

// A field's start lies after its opening brace and its end after its closing one, while its text
// leaves both out: {T:Name} gives 1..8 with text T:Name. Modifiers are listed in the set's own
// order, so kd,white,quote comes out as white,quotes,display,key. Without a slash there is no
// explicit format, so in {,warning:%.2f} the %.2f is content and the format is the default %s.
const RecordCase record_cases[] = {
    {"{T:Name}{:name/%-8s}\n",
     {R"(field 1..8 text="T:Name" role=T (title) mods= #0 content="Name" format="%s"(default) encoding=- specs=[s@0"%s" w- p- m-;])",
      R"(field 9..20 text=":name/%-8s" role=V (value) mods= #0 content="name" format="%-8s" encoding=- specs=[s@0"%-8s" w8 p- m- left;])",
      R"(newline 20..21 text="\n")"}},
    {"ab}c{{x}}", {R"(text 0..4 text="ab}c")", R"(braces 5..9 text="{x}")"}},
    {"{:n/%d/%s}",
     {R"(field 1..10 text=":n/%d/%s" role=V (value) mods= #0 content="n" format="%d" encoding="%s" specs=[d@0"%d" w- p- m-;])"}},
    {"{:n//x}",
     {R"(field 1..7 text=":n//x" role=V (value) mods= #0 content="n" format="" encoding="x" specs=[])"}},
    {"{C:red}{G:x}{a:}{:}",
     {R"(field 1..7 text="C:red" role=C (color) mods= #0 content="red" format=- encoding=- specs=[])",
      R"(field 8..12 text="G:x" role=G () mods= #0 content="x" format=- encoding=- specs=[])",
      R"(field 13..16 text="a:" role=V (value) mods=argument, #0 content=- format="%s"(default) encoding=- specs=[s@0"%s" w- p- m-;])",
      R"(field 17..19 text=":" role=V (value) mods= #0 content=- format=- encoding=- specs=[])"}},
    {"{kd,white,quote:a\\}b/x%%y%-08.3.5s%#!32d}",
     {R"(field 1..41 text="kd,white,quote:a\}b/x%%y%-08.3.5s%#!32d" role=V (value) mods=white,quotes,display,key, #0 content="a\}b" format="x%%y%-08.3.5s%#!32d" encoding=- specs=[+@0"x%%y";s@4"%-08.3.5s" w8 p3 m5 left zero;d@13"%#!32d" w- p- m- alt int32;])"}},
    {"{2:a}{1:b}x",
     {R"(field 1..5 text="2:a" role=V (value) mods= #2 content="a" format="%s"(default) encoding=- specs=[s@0"%s" w- p- m-;])",
      R"(field 6..10 text="1:b" role=V (value) mods= #1 content="b" format="%s"(default) encoding=- specs=[s@0"%s" w- p- m-;])",
      R"(text 10..11 text="x")"}},
    {"{[:5}{]:}{,warning:%.2f}",
     {R"(field 1..5 text="[:5" role=[ (start-anchor) mods= #0 content="5" format=- encoding=- specs=[])",
      R"(field 6..9 text="]:" role=] (stop-anchor) mods= #0 content=- format=- encoding=- specs=[])",
      R"(field 10..24 text=",warning:%.2f" role=W (warning) mods= #0 content="%.2f" format="%s"(default) encoding=- specs=[s@0"%s" w- p- m-;])"}},
    {"", {}},
};

TEST(CppRecords, DescribeEachKindOfRecord) {
    // One parser serves every row. Each parse replaces the arrays of the one before, so r must not
    // be kept past its own pass.
    vel::parser p;
    for (const RecordCase &c : record_cases) {
        SCOPED_TRACE(c.input);
        const vel::result r = p.parse(c.input);
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r.diagnostics().empty());
        EXPECT_EQ(r.text(), c.input);
        EXPECT_EQ(describe_all(r), c.records);
    }
}

// The C-side meaning of an offset, resolved independently of the wrapper.
std::string_view c_text(const char *s, int16_t offset, int16_t len) {
    // The default format does not lie in the input, so this marker has to be handled before the
    // offset is used as a position in s. Other negative offsets mean no text and give an empty
    // view.
    if (offset == VEL_OFF_DEFAULT)
        return std::string_view(vel_default_format, static_cast<size_t>(len));
    return offset >= 0 ? std::string_view(s + offset, static_cast<size_t>(len))
                       : std::string_view();
}

TEST(CppRecords, AccessorsAgreeWithTheCRecords) {
    vel::parser p(vel::options{true, true, nullptr, nullptr});
    for (const RecordCase &c : record_cases) {
        SCOPED_TRACE(c.input);
        // The handle starts zeroed for each input and has its own arrays, separate from those of
        // p.
        vel_parse_handle h{};
        ASSERT_EQ(vel_parse_format(&h, c.input), 0);
        const vel::result r = p.parse(c.input);
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.records().size(), h.field_count);
        for (size_t i = 0; i < h.field_count; i++) {
            const vel_field_rec &f = h.fields[i];
            const vel::record rec = r.records()[i];
            // The view must point into the parser's own array and not at a copy, so the address is
            // compared with p.raw() and not with h.
            EXPECT_EQ(&rec.raw(), &p.raw().fields[i]);
            // The C records keep the record kind and the field role in one member, so a field is
            // whatever is not one of these three markers.
            const bool field =
                f.role != VEL_REC_TEXT && f.role != VEL_REC_NEWLINE && f.role != VEL_REC_BRACES;
            EXPECT_EQ(rec.is_field(), field);
            // Records that are not fields report a NUL role instead of exposing the C marker
            // value.
            EXPECT_EQ(rec.role(), field ? static_cast<char>(f.role) : '\0');
            // A null name from the C lookup must surface as an empty view, as it must for records
            // that are not fields.
            const char *name = vel_lookup_role_name(f.role);
            EXPECT_EQ(rec.role_name(), field && name != nullptr ? name : "");
            EXPECT_EQ(rec.modifiers().bits(), f.flags);
            EXPECT_EQ(rec.number(), f.number);
            EXPECT_EQ(rec.start(), static_cast<size_t>(f.start));
            // A newline record ends one past its start whatever f.end holds, for example 20..21.
            EXPECT_EQ(rec.end(),
                      static_cast<size_t>(f.role == VEL_REC_NEWLINE ? f.start + 1 : f.end));
            EXPECT_EQ(rec.has_content(), f.content != VEL_OFF_NONE);
            EXPECT_EQ(rec.content(), c_text(c.input, f.content, f.content_len));
            EXPECT_EQ(rec.has_format(), f.format != VEL_OFF_NONE);
            EXPECT_EQ(rec.has_default_format(), f.format == VEL_OFF_DEFAULT);
            EXPECT_EQ(rec.format(), c_text(c.input, f.format, f.format_len));
            EXPECT_EQ(rec.has_encoding(), f.encoding != VEL_OFF_NONE);
            EXPECT_EQ(rec.encoding(), c_text(c.input, f.encoding, f.encoding_len));
            // A null specs pointer counts as no specs, whatever spec_count says.
            ASSERT_EQ(rec.specs().size(), f.specs != nullptr ? f.spec_count : 0u);
            // The specs' offsets and lengths are relative to this text, which may be the library's
            // default format and not part of the input.
            const std::string_view format = c_text(c.input, f.format, f.format_len);
            for (size_t k = 0; k < rec.specs().size(); k++) {
                const vel_spec_rec &s = f.specs[k];
                const vel::spec sp = rec.specs()[k];
                const bool literal = s.conv == '+';
                EXPECT_EQ(sp.conv(), static_cast<char>(s.conv));
                EXPECT_EQ(sp.is_literal(), literal);
                EXPECT_EQ(sp.offset(), static_cast<size_t>(s.offset));
                EXPECT_EQ(sp.text(), format.substr(static_cast<size_t>(s.offset),
                                                   static_cast<size_t>(s.length)));
                // A negative value in the C record means "not given", and literal runs never
                // report numbers. Zero stays a real value.
                auto number = [&](int16_t v) {
                    return literal || v < 0 ? std::nullopt : std::optional<int>(v);
                };
                EXPECT_EQ(sp.width(), number(s.width));
                EXPECT_EQ(sp.precision(), number(s.precision));
                EXPECT_EQ(sp.max_width(), number(s.max_width));
                EXPECT_EQ(sp.left(), s.left == 1);
                EXPECT_EQ(sp.alt(), s.alt == 1);
                EXPECT_EQ(sp.zero_pad(), s.zero_pad == 1);
                // Zero stands for no size in the C record and becomes an empty optional.
                EXPECT_EQ(sp.int_size(),
                          s.int_size ? std::optional<int>(s.int_size) : std::nullopt);
            }
        }
        // The C handle is released by hand on each pass, while p gives back its own arrays.
        vel_parse_release(&h);
    }
}

TEST(CppRecords, RangesWorkWithTheStandardAlgorithms) {
    vel::parser p;
    // This makes five records: text a, field :x, a newline, field :y/%d%s and braces {z}. Index 3
    // below is therefore the second field.
    const vel::result r = p.parse("a{:x}\n{:y/%d%s}{{z}}");
    ASSERT_TRUE(r.ok());
    const vel::record_range recs = r.records();
    EXPECT_EQ(std::ranges::count_if(recs, [](vel::record rec) { return rec.is_field(); }), 2);
    EXPECT_EQ((*std::prev(recs.end())).text(), "{z}");
    EXPECT_EQ(recs.back().kind(), vel::record_kind::braces);
    // A text record also answers content(), with the text itself.
    EXPECT_EQ(recs.front().content(), "a");
    EXPECT_EQ(recs.end() - recs.begin(), 5);
    EXPECT_EQ(recs.begin()[3].format(), "%d%s");
    std::vector<char> convs;
    for (vel::spec s : recs[3].specs())
        convs.push_back(s.conv());
    EXPECT_EQ(convs, (std::vector<char>{'d', 's'}));
}

TEST(CppRecords, AlgorithmsOnATemporaryViewReturnIterators) {
    vel::parser p;
    const vel::result r = p.parse("{T:Name}{:name/%-8s}{:size/%6d}");
    ASSERT_TRUE(r.ok());
    const auto is_size = [](vel::record rec) { return rec.content() == "size"; };
    // The view is a temporary. For a range that is not borrowed, the algorithm would return
    // std::ranges::dangling, and the assertion below would not compile.
    const auto found = std::ranges::find_if(r.records(), is_size);
    static_assert(std::is_same_v<decltype(found), const vel::record_range::iterator>);
    // The end comes from a second temporary view, so iterators of two views over the same result
    // must compare correctly.
    ASSERT_NE(found, r.records().end());
    EXPECT_EQ((*found).format(), "%6d");
    // Here even the record that supplies the specs is a temporary. The iterator stays usable
    // because the specs belong to the parser.
    const auto spec =
        std::ranges::find_if((*found).specs(), [](vel::spec s) { return !s.is_literal(); });
    static_assert(std::is_same_v<decltype(spec), const vel::spec_range::iterator>);
    EXPECT_EQ((*spec).width(), 6);
    // The set and its name range are both gone after this statement, yet the iterator must still
    // yield its name.
    const auto white = std::ranges::find((vel::modifier::colon | vel::modifier::white).names(),
                                         std::string_view("white"));
    EXPECT_EQ(*white, "white");
}

TEST(CppRecords, DefaultFormatIsTheLibrarysText) {
    vel::parser p;
    // The string needs a name because the results view it and the checks below compare addresses
    // inside it.
    const std::string input = "{:name}{:other/%s}";
    const vel::result r = p.parse(input);
    ASSERT_TRUE(r.ok());
    const vel::record implied = r.records()[0];
    EXPECT_TRUE(implied.has_default_format());
    EXPECT_EQ(implied.format(), "%s");
    // Equal text would not be enough: an implied format has to point at the library's own
    // constant.
    EXPECT_EQ(implied.format().data(), vel_default_format);
    EXPECT_EQ(implied.specs()[0].text().data(), vel_default_format);

    const vel::record explicit_s = r.records()[1];
    EXPECT_FALSE(explicit_s.has_default_format());
    EXPECT_EQ(explicit_s.format(), "%s");
    // The first field takes 0 to 6, the second opens at 7, its slash is at 14 and %s starts at 15.
    // An explicit %s points there even though it equals the default.
    EXPECT_EQ(explicit_s.format().data(), input.data() + 15);
    EXPECT_EQ(explicit_s.specs()[0].text().data(), input.data() + 15);
}

/* ---- Diagnostics ---- */

struct DiagnosticCase {
    const char *input;
    vel::options opts;
    // Whether the parse succeeds, which is separate from the severity of its reports: a row can
    // list an error and still be true.
    bool ok;
    // The exact messages in the order they are reported, with nothing extra allowed.
    std::vector<std::pair<vel::severity, std::string>> reports;
};

const vel::options plain{};
// Members are set by position. The first two flags tell the three option sets apart, and the null
// pointers leave the hooks unset.
const vel::options checked{true, false, nullptr, nullptr};
const vel::options styled{true, true, nullptr, nullptr};
constexpr vel::severity E = vel::severity::error;
constexpr vel::severity W = vel::severity::warning;

// An error does not have to fail the parse: {:n/%d/} reports its empty encoding and succeeds,
// while the same text without the closing brace adds a second error and fails. {:Foo_b} appears
// three times to show that its naming warnings need the second flag and not just the first.
const DiagnosticCase diagnostic_cases[] = {
    {"{:a}{VV:x}", plain, false, {{E, "field descriptor uses multiple types: '{:a}{VV:x}'"}}},
    {"{:n/%d/}", plain, true, {{E, "zero length encoding format, ignored"}}},
    {"{:n/%d/",
     plain,
     false,
     {{E, "zero length encoding format, ignored"}, {E, "missing closing '}': {:n/%d/"}}},
    {"{:Foo_b}", plain, true, {}},
    {"{:Foo_b}", checked, true, {}},
    {"{:Foo_b}",
     styled,
     true,
     {{W, "field name should be lower case: '{:Foo_b}'"},
      {W, "use hyphens, not underscores, in field name: '{:Foo_b}'"}}},
    {"{h:x}", checked, false, {{E, "humanize modifier ('h') requires a format string: '{h:x}'"}}},
    {"{N,bogus:x}{Uc:y}",
     plain,
     true,
     {{E, "unknown keyword ignored: 'bogus'"},
      {E, "colon modifier on 'N' or 'U' field ignored: '{N,bogus:x}{Uc:y}'"}}},
};

TEST(CppDiagnostics, ReportsArriveInOrderWithTheirSeverity) {
    for (const DiagnosticCase &c : diagnostic_cases) {
        SCOPED_TRACE(c.input);
        // Options belong to a parser, so each row builds its own.
        vel::parser p(c.opts);
        const vel::result r = p.parse(c.input);
        EXPECT_EQ(r.ok(), c.ok);
        // The conversion to bool must agree with ok().
        EXPECT_EQ(static_cast<bool>(r), c.ok);
        std::vector<std::pair<vel::severity, std::string>> got;
        for (const vel::diagnostic &d : r.diagnostics())
            got.emplace_back(d.severity, d.message);
        EXPECT_EQ(got, c.reports);
        if (!c.ok) {
            EXPECT_TRUE(r.records().empty());
        }
    }
}

TEST(CppDiagnostics, EachParseStartsWithoutTheLastOnesReports) {
    vel::parser p;
    // The size is read within the same statement, so the result is not used after the next parse
    // replaces it.
    EXPECT_EQ(p.parse("{:n/%d/}").diagnostics().size(), 1u);
    const vel::result clean = p.parse("{:n}");
    EXPECT_TRUE(clean.ok());
    EXPECT_TRUE(clean.diagnostics().empty());
}

TEST(CppDiagnostics, NullStringFailsQuietlyAndEmptiesTheParser) {
    vel::parser p;
    // A good parse first gives the parser something to drop, so the null fields pointer at the end
    // shows that the failure emptied it.
    ASSERT_TRUE(p.parse("{:a}").ok());
    // The cast gives the null the type const char *, which is the call under test.
    const vel::result r = p.parse(static_cast<const char *>(nullptr));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.diagnostics().empty());
    EXPECT_TRUE(r.records().empty());
    EXPECT_EQ(r.text(), "");
    EXPECT_EQ(p.raw().fields, nullptr);
}

/* ---- Ownership ---- */

TEST(CppOwnership, MovedParserKeepsItsResultsAndTheSourceStaysUsable) {
    const std::string input = "{:n/%d/}{T:x}";
    vel::parser a(counted(true));
    // This result is taken before the moves and read after each of them, so it must follow the
    // arrays and not the parser object that made them.
    const vel::result r = a.parse(input);
    ASSERT_TRUE(r.ok());

    vel::parser b(std::move(a));
    EXPECT_EQ(hook_log.live(), 2); // nothing freed, nothing copied
    EXPECT_EQ(a.raw().fields, nullptr);
    EXPECT_EQ(r.records().size(), 2u);
    EXPECT_EQ(r.records()[1].role_name(), "title");
    ASSERT_EQ(r.diagnostics().size(), 1u);
    EXPECT_EQ(r.diagnostics()[0].message, "zero length encoding format, ignored");
    EXPECT_TRUE(b.options().check);

    // The moved-from parser kept its options and parses on its own arrays.
    EXPECT_TRUE(a.parse("{:y}").ok());
    // Two allocations belong to b, which took them over, and two to the new parse in a.
    EXPECT_EQ(hook_log.live(), 4);
    EXPECT_TRUE(a.options().check);

    // Move assignment releases what the target held.
    a = std::move(b);
    // The pair from {:y} is freed and the pair from b moves in, leaving two.
    EXPECT_EQ(hook_log.live(), 2);
    EXPECT_EQ(r.records()[0].content(), "n");
    // After going from a to b and back, the records are still at the address the first result
    // points to.
    EXPECT_EQ(a.raw().fields, &r.records()[0].raw());
}

TEST(CppOwnership, DestructionReleasesAfterSuccessAndFailure) {
    {
        vel::parser p(counted());
        ASSERT_TRUE(p.parse("{:a}{:b}").ok());
        EXPECT_EQ(hook_log.live(), 2);
    }
    EXPECT_EQ(hook_log.live(), 0);
    EXPECT_EQ(hook_log.frees(), 2);
    {
        // The log restarts here, so the totals after this block count this parser alone.
        vel::parser p(counted());
        ASSERT_TRUE(p.parse("{:a}").ok());
        EXPECT_FALSE(p.parse("{:a").ok());
        // The parser is still alive, so the failed parse itself must have released both the
        // earlier arrays and its own.
        EXPECT_EQ(hook_log.live(), 0);
    }
    EXPECT_EQ(hook_log.live(), 0);
    // Two allocations for the good parse and two for the failed one, which allocates before it
    // finds the missing brace.
    EXPECT_EQ(hook_log.calls(), 4);
}

TEST(CppOwnership, ManyParsesOnOneParser) {
    vel::parser p(counted());
    // The three good strings give two records each, text\n being a text and a newline record, so
    // one expected count serves them all.
    const std::string strings[] = {"{:a}{:b/%d}", "{:x", "text\n", "{2:a}{1:b}"};
    for (int round = 0; round < 50; round++) {
        for (const std::string &s : strings) {
            SCOPED_TRACE(s);
            const vel::result r = p.parse(s);
            // The count must stay at two however many parses have run. A higher number would mean
            // that an earlier pair was not released.
            EXPECT_EQ(hook_log.live(), r.ok() ? 2 : 0);
            EXPECT_EQ(r.ok(), s != "{:x");
            EXPECT_EQ(r.records().size(), r.ok() ? 2u : 0u);
        }
    }
    p.reset();
    EXPECT_EQ(hook_log.live(), 0);
    EXPECT_EQ(hook_log.frees(), hook_log.calls());
}

TEST(CppOwnership, AParserPerThread) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; t++) {
        // t is captured by value because the loop changes it while threads run. Each thread writes
        // just its own element of failures, so no lock is needed.
        threads.emplace_back([t, &failures] {
            // counted() has to run inside the thread, since it resets the log of the thread that
            // calls it.
            vel::parser p(counted(true));
            const std::string bad = "{:a/%d/}";
            // Thread 0 parses {:name0/%-1d} and thread 3 parses {:name3/%-4d}, so a result leaking
            // between threads would show the wrong width.
            const std::string good =
                "{:name" + std::to_string(t) + "/%-" + std::to_string(t + 1) + "d}\n";
            for (int i = 0; i < 200; i++) {
                const vel::result r = p.parse(i % 2 ? good : bad);
                // Odd passes use the good string and even ones the bad. The checks on ok() and on
                // the sizes come first, so indexing is reached only when there is an element to
                // read.
                const bool as_expected = i % 2 ? r.ok() && r.diagnostics().empty() &&
                                                     r.records()[0].specs()[0].width() == t + 1
                                               : r.ok() && r.diagnostics().size() == 1 &&
                                                     r.diagnostics()[0].message ==
                                                         "zero length encoding format, ignored";
                failures[static_cast<size_t>(t)] += as_expected ? 0 : 1;
            }
            p.reset();
            // Allocations left after the reset count as failures too.
            failures[static_cast<size_t>(t)] += hook_log.live();
        });
    }
    // Join before reading failures, which the threads write to. Destroying a thread that is still
    // joinable would also end the program.
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(failures, (std::vector<int>{0, 0, 0, 0}));
}

TEST(CppOwnership, FailingAllocatorReportsAndLeavesNothing) {
    // A parse makes two allocations, so 1 fails the first and 2 fails the second while one array
    // is already held.
    for (int fail_on : {1, 2}) {
        SCOPED_TRACE(fail_on);
        vel::parser p(counted());
        // This has to follow counted(), which clears the log.
        hook_log.fail_on = fail_on;
        const vel::result r = p.parse("{:a}{:b}");
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.records().empty());
        ASSERT_EQ(r.diagnostics().size(), 1u);
        EXPECT_EQ(r.diagnostics()[0].severity, vel::severity::error);
        EXPECT_EQ(r.diagnostics()[0].message, "vel_parse_format: out of memory");
        EXPECT_EQ(hook_log.live(), 0);
        // With fail_on 1 there is nothing to give back, so 0 frees. With 2 the first array is
        // freed, so 1.
        EXPECT_EQ(hook_log.frees(), fail_on - 1); // the first array goes back

        // The allocator recovers, and so does the parser.
        const vel::result again = p.parse("{:a}{:b}");
        EXPECT_TRUE(again.ok());
        EXPECT_EQ(again.records().size(), 2u);
        EXPECT_EQ(hook_log.live(), 2);
    }
}

// An allocation hook that calls back into the parser it serves, once: it
// parses with it, resets it and moves another parser into it, each of which
// would free the arrays of the parse that is running.
thread_local vel::parser *reenter = nullptr;
// What the inner parse returned. The defaults are the opposite of what the test expects, so a hook
// that never ran cannot pass by accident.
struct Reentry {
    bool refused = false;
    bool ok = true;
    size_t records = 1;
    size_t reports = 1;
};
thread_local Reentry reentry;

void *reentering_alloc(void *ptr, size_t size) {
    // The pointer is cleared before the parser is called, so an allocation made from inside cannot
    // enter this branch again.
    if (vel::parser *p = std::exchange(reenter, nullptr)) {
        // This string would produce a record and a report if it were parsed, so zeros for both
        // show that the parse was turned away.
        const std::string inner = "{:inner/%d/}";
        const vel::result r = p->parse(inner);
        // Plain values are copied out because the result and the string it views end with this
        // block.
        reentry = {r.refused(), r.ok(), r.records().size(), r.diagnostics().size()};
        p->reset();
        vel::parser other;
        *p = std::move(other);
    }
    // The request that triggered the hook is still served, so the outer parse can go on.
    return vel_test::log_alloc(ptr, size);
}

TEST(CppOwnership, AHookThatReentersItsParserIsRefused) {
    vel::options opts = counted();
    opts.alloc_fn = reentering_alloc;
    vel::parser p(opts);
    const std::string first = "{:first}";
    // reenter is still null here, so the hook merely allocates.
    ASSERT_TRUE(p.parse(first).ok()); // arrays that the second parse gives back first

    const std::string second = "{:n/%d/}{T:x}";
    // Arms the hook for the first allocation of the next parse.
    reenter = &p;
    const vel::result r = p.parse(second);
    EXPECT_EQ(reenter, nullptr); // the hook ran
    EXPECT_TRUE(reentry.refused);
    EXPECT_FALSE(reentry.ok);
    EXPECT_EQ(reentry.records, 0u);
    EXPECT_EQ(reentry.reports, 0u);

    // The parse that was running is whole.
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.refused());
    // Full descriptions are compared, because records damaged by the inner calls could still have
    // the right count.
    EXPECT_EQ(
        describe_all(r),
        (std::vector<std::string>{
            R"(field 1..8 text=":n/%d/" role=V (value) mods= #0 content="n" format="%d" encoding=- specs=[d@0"%d" w- p- m-;])",
            R"(field 9..13 text="T:x" role=T (title) mods= #0 content="x" format="%s"(default) encoding=- specs=[s@0"%s" w- p- m-;])"}));
    ASSERT_EQ(r.diagnostics().size(), 1u);
    EXPECT_EQ(r.diagnostics()[0].message, "zero length encoding format, ignored");
    // Just the second parse's pair is live: the first pair was given back and the inner calls left
    // nothing behind.
    EXPECT_EQ(hook_log.live(), 2);
    EXPECT_FALSE(hook_log.bad_request());

    // Outside a parse the same calls run.
    const vel::result again = p.parse(first);
    EXPECT_TRUE(again.ok());
    EXPECT_FALSE(again.refused());
    p.reset();
    EXPECT_EQ(hook_log.live(), 0);
    EXPECT_FALSE(hook_log.bad_request());
}

/* ---- Lookups and modifier sets ---- */

TEST(CppLookups, RolesBothWays) {
    const std::pair<char, std::string_view> roles[] = {
        {'C', "color"},      {'D', "decoration"}, {'E', "error"},   {'F', "format"},
        {'L', "label"},      {'N', "note"},       {'P', "padding"}, {'T', "title"},
        {'U', "units"},      {'V', "value"},      {'W', "warning"}, {'[', "start-anchor"},
        {']', "stop-anchor"}};
    for (const auto &[role, name] : roles) {
        SCOPED_TRACE(name);
        EXPECT_EQ(vel::role_name(role), name);
        EXPECT_EQ(vel::role_from_name(name), role);
    }
    for (char c : {'G', 'x', '\0'})
        EXPECT_EQ(vel::role_name(c), "");
    // Names match as whole words, with case and spaces significant, and a role letter is not
    // accepted as a name.
    for (std::string_view word : {"Value", " value", "valu", "", "G"})
        EXPECT_EQ(vel::role_from_name(word), std::nullopt) << word;
    EXPECT_FALSE(vel::role_wants_default_format('G'));
    EXPECT_TRUE(vel::role_wants_default_format('L'));
}

// The header's modifier table must agree with the names and letters the
// library's descriptor parser accepts.
TEST(CppLookups, ModifierTableAgreesWithTheDescriptorParser) {
    vel::parser p;
    // Collects the bits seen so far, so that two entries sharing one are caught.
    uint64_t all = 0;
    for (const vel::modifier_info &m : vel::modifier_table) {
        SCOPED_TRACE(m.name);
        const auto bit = static_cast<uint64_t>(m.bit);
        // A single bit has nothing in common with the value one below it: 100 and 011 in binary
        // give 0, while 110 and 101 give 100.
        EXPECT_EQ(bit & (bit - 1), 0u);
        EXPECT_EQ(all & bit, 0u);
        all |= bit;
        EXPECT_EQ(vel::modifier_name(m.bit), m.name);
        EXPECT_EQ(vel::modifier_letter(m.bit), m.letter);
        EXPECT_EQ(vel::modifier_from_name(m.name), m.bit);
        if (!m.alias.empty()) {
            EXPECT_EQ(vel::modifier_from_name(m.alias), m.bit);
        }

        // Each spelling is tried on its own: the name and the alias after a comma, the letter
        // bare. An entry without an alias or letter skips that form.
        std::vector<std::string> descriptors{"," + std::string(m.name)};
        if (!m.alias.empty())
            descriptors.push_back("," + std::string(m.alias));
        if (m.letter != '\0')
            descriptors.emplace_back(1, m.letter);
        for (const std::string &descriptor : descriptors) {
            SCOPED_TRACE(descriptor);
            const std::string input = "{" + descriptor + ":x/%s}";
            const vel::result r = p.parse(input);
            ASSERT_TRUE(r.ok());
            EXPECT_TRUE(r.diagnostics().empty());
            // The whole set is compared, so a spelling that also switched on a second modifier
            // would fail.
            EXPECT_EQ(r.records()[0].modifiers(), vel::modifier_set(m.bit));
        }
    }
    // The loop cannot notice an entry missing from the table, so the count is fixed here and has
    // to change when a modifier is added.
    EXPECT_EQ(std::size(vel::modifier_table), 23u);
    for (std::string_view word : {"Colon", "colons", "hn-", " colon", "", "value"})
        EXPECT_EQ(vel::modifier_from_name(word), std::nullopt) << word;
    // Names belong to single known bits. An unnamed bit and a combination of two named ones both
    // give an empty name.
    EXPECT_EQ(vel::modifier_name(static_cast<vel::modifier>(0x100)), "");
    EXPECT_EQ(vel::modifier_name(static_cast<vel::modifier>(VEL_MOD_COLON | VEL_MOD_WHITE)), "");
}

TEST(CppLookups, ModifierSetOperations) {
    // The set is constexpr, so the assertions below are checked while compiling.
    constexpr vel::modifier_set s = vel::modifier::white | vel::modifier::colon;
    static_assert(s.has(vel::modifier::colon) && !s.has(vel::modifier::key));
    static_assert(s.size() == 2 && s.bits() == (VEL_MOD_COLON | VEL_MOD_WHITE));
    // has_all needs each bit asked for, so adding key makes it fail. has_any below is satisfied by
    // white alone.
    static_assert(s.has_all(vel::modifier::colon) && !s.has_all(s | vel::modifier::key));
    static_assert(s.has_any(vel::modifier::key | vel::modifier::white));
    static_assert(s.without(vel::modifier::colon) == vel::modifier_set(vel::modifier::white));
    static_assert(vel::modifier_set().empty());

    // Iteration follows the set's own order: colon comes first although white was written first.
    std::vector<vel::modifier> bits(s.begin(), s.end());
    EXPECT_EQ(bits, (std::vector<vel::modifier>{vel::modifier::colon, vel::modifier::white}));

    // Unnamed bits are iterated but have no name to list.
    const auto odd = vel::modifier_set::from_bits(VEL_MOD_INT_GROUP | 0x100 | VEL_MOD_HUMANIZE);
    // Begin and end come from two separate temporary ranges, which works because the range is
    // borrowed and its iterators compare by position.
    std::vector<std::string_view> names(odd.names().begin(), odd.names().end());
    EXPECT_EQ(names, (std::vector<std::string_view>{"humanize", "int-group"}));
    // Three bits are iterated, the unnamed 0x100 among them, against two names.
    EXPECT_EQ(std::distance(odd.begin(), odd.end()), 3);
}

} // namespace

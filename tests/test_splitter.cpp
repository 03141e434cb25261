// The field splitter, vel_parse_fields, over arrays the test owns: the records
// each kind of string yields, the members each kind of record writes, the
// capacities of both arrays, the numbering pass and the length limit.
#include "capture.hpp"
#include "dump.hpp"
#include "guarded_pages.hpp"
#include "members.hpp"
#include "vel_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vel_test::Capture;
using vel_test::dump_field;
using vel_test::dump_specs;

using vel_test::all_bytes;
using vel_test::kGarbage;

bool is_field(const vel_field_rec &r) {
    return r.role != VEL_REC_TEXT && r.role != VEL_REC_NEWLINE && r.role != VEL_REC_BRACES;
}

// A handle over a field array of `field_cap` records and a spec array of
// `spec_cap` slots, cursors at the first entries, as the parse entry sets them
// up.  Every entry starts as `fill` bytes; one guard entry past each capacity
// always holds the garbage pattern, so that a write beyond it shows.
struct Split {
    std::vector<vel_field_rec> fields;
    std::vector<vel_spec_rec> specs;
    vel_parse_handle h{};
    Capture cap;

    Split(uint32_t field_cap, uint32_t spec_cap, unsigned char fill = 0)
        : fields(field_cap + 1), specs(spec_cap + 1) {
        memset(fields.data(), fill, field_cap * sizeof(vel_field_rec));
        memset(&fields[field_cap], kGarbage, sizeof(vel_field_rec));
        memset(specs.data(), fill, spec_cap * sizeof(vel_spec_rec));
        memset(&specs[spec_cap], kGarbage, sizeof(vel_spec_rec));
        h.fields = h.field_next = fields.data();
        h.field_count = field_cap;
        h.specs = h.spec_next = specs.data();
        h.spec_count = spec_cap;
        cap.attach(h);
    }
    Split(const Split &) = delete;
    Split &operator=(const Split &) = delete;

    int run(const std::string &s) {
        return vel_parse_fields(&h, s.c_str(), s.size());
    }
    int run(const char *s, size_t length) {
        return vel_parse_fields(&h, s, length);
    }

    size_t produced() const {
        return static_cast<size_t>(h.field_next - fields.data());
    }

    // One line per record up to field_next; a field adds its spec list in
    // brackets, or "[null]" when it has none.
    std::vector<std::string> records() const {
        std::vector<std::string> out;
        for (const vel_field_rec *r = fields.data(); r != h.field_next; r++) {
            std::string line = dump_field(*r);
            if (is_field(*r))
                line += r->specs == nullptr ? " [null]" : " [" + dump_specs(*r) + "]";
            out.push_back(line);
        }
        return out;
    }

    bool guards_intact() const {
        return all_bytes(fields.back(), kGarbage) && all_bytes(specs.back(), kGarbage);
    }

    // Every spec list lies inside the spec array and ends at a terminator.
    void expect_spec_lists_terminated() const {
        for (const vel_field_rec *r = fields.data(); r != h.field_next; r++) {
            if (!is_field(*r) || r->specs == nullptr)
                continue;
            ASSERT_GE(r->specs, specs.data());
            ASSERT_LT(r->specs + r->spec_count, h.spec_next);
            EXPECT_EQ(r->specs[r->spec_count].conv, 0);
        }
    }
};

struct SplitCase {
    std::string input;
    std::vector<std::string> records;
    std::vector<std::string> messages;
};

TEST(Splitter, RecordsOfEachKindOfString) {
    const SplitCase cases[] = {
        {"", {}, {}},
        {"abc",
         {"+ flags=0x0 start=0 content=0/3 format=-1/0 encoding=-1/0 end=3 text_len=0 number=0 "
          "specs=0"},
         {}},
        {"a\nb",
         {"+ flags=0x0 start=0 content=0/1 format=-1/0 encoding=-1/0 end=1 text_len=0 number=0 "
          "specs=0",
          "NL flags=0x0 start=1 content=-1/0 format=-1/0 encoding=-1/0 end=-1 text_len=1 number=0 "
          "specs=0",
          "+ flags=0x0 start=2 content=2/1 format=-1/0 encoding=-1/0 end=3 text_len=0 number=0 "
          "specs=0"},
         {}},
        // '}' and backslashes are ordinary characters of literal text.
        {"x}y}}z",
         {"+ flags=0x0 start=0 content=0/6 format=-1/0 encoding=-1/0 end=6 text_len=0 number=0 "
          "specs=0"},
         {}},
        {"a\\{:b}",
         {"+ flags=0x0 start=0 content=0/2 format=-1/0 encoding=-1/0 end=2 text_len=0 number=0 "
          "specs=0",
          "V flags=0x0 start=3 content=4/1 format=-2/2 encoding=-1/0 end=6 text_len=2 number=0 "
          "specs=1 [s 0/2]"},
         {}},
        {"{{x}}",
         {"{ flags=0x0 start=1 content=-1/0 format=-1/0 encoding=-1/0 end=5 text_len=3 number=0 "
          "specs=0"},
         {}},
        {"{{}}",
         {"{ flags=0x0 start=1 content=-1/0 format=-1/0 encoding=-1/0 end=4 text_len=2 number=0 "
          "specs=0"},
         {}},
        {"{{a}b}}",
         {"{ flags=0x0 start=1 content=-1/0 format=-1/0 encoding=-1/0 end=7 text_len=5 number=0 "
          "specs=0"},
         {}},
        // A newline and a '{' inside doubled-brace text belong to it.
        {"{{a\n{b}}",
         {"{ flags=0x0 start=1 content=-1/0 format=-1/0 encoding=-1/0 end=8 text_len=6 number=0 "
          "specs=0"},
         {}},
        {"{:name}",
         {"V flags=0x0 start=1 content=2/4 format=-2/2 encoding=-1/0 end=7 text_len=5 number=0 "
          "specs=1 [s 0/2]"},
         {}},
        // No content and no argument modifier: no default format.
        {"{:}",
         {"V flags=0x0 start=1 content=-1/0 format=-1/0 encoding=-1/0 end=3 text_len=1 number=0 "
          "specs=0 [null]"},
         {}},
        {"{T:}",
         {"T flags=0x0 start=1 content=-1/0 format=-1/0 encoding=-1/0 end=4 text_len=2 number=0 "
          "specs=0 [null]"},
         {}},
        {"{a:}",
         {"V flags=0x200000 start=1 content=-1/0 format=-2/2 encoding=-1/0 end=4 text_len=2 "
          "number=0 specs=1 [s 0/2]"},
         {}},
        // Roles that take no default format.
        {"{C:red}",
         {"C flags=0x0 start=1 content=3/3 format=-1/0 encoding=-1/0 end=7 text_len=5 number=0 "
          "specs=0 [null]"},
         {}},
        {"{G:x}",
         {"G flags=0x0 start=1 content=3/1 format=-1/0 encoding=-1/0 end=5 text_len=3 number=0 "
          "specs=0 [null]"},
         {}},
        {"{[:5}",
         {"[ flags=0x0 start=1 content=3/1 format=-1/0 encoding=-1/0 end=5 text_len=3 number=0 "
          "specs=0 [null]"},
         {}},
        {"{:n/%d/%s}",
         {"V flags=0x0 start=1 content=2/1 format=4/2 encoding=7/2 end=10 text_len=8 number=0 "
          "specs=1 [d 0/2]"},
         {}},
        {"{:n/%d/}",
         {"V flags=0x0 start=1 content=2/1 format=4/2 encoding=-1/0 end=8 text_len=6 number=0 "
          "specs=1 [d 0/2]"},
         {"error: zero length encoding format, ignored"}},
        // An empty explicit format text: no records, but a list (its terminator).
        {"{:n//x}",
         {"V flags=0x0 start=1 content=2/1 format=4/0 encoding=5/1 end=7 text_len=5 number=0 "
          "specs=0 []"},
         {}},
        // The encoding format runs to the '}': a further '/' and a backslash
        // belong to it.
        {"{:a/b/c/d}",
         {"V flags=0x0 start=1 content=2/1 format=4/1 encoding=6/3 end=10 text_len=8 number=0 "
          "specs=1 [+ 0/1]"},
         {}},
        {"{:a/b/c\\}",
         {"V flags=0x0 start=1 content=2/1 format=4/1 encoding=6/2 end=9 text_len=7 number=0 "
          "specs=1 [+ 0/1]"},
         {}},
        // An escaped '}' stays in the content with its backslash.
        {"{:a\\}b}",
         {"V flags=0x0 start=1 content=2/4 format=-2/2 encoding=-1/0 end=7 text_len=5 number=0 "
          "specs=1 [s 0/2]"},
         {}},
        {"{:a{b}",
         {"V flags=0x0 start=1 content=2/3 format=-2/2 encoding=-1/0 end=6 text_len=4 number=0 "
          "specs=1 [s 0/2]"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        Split s(16, 32);
        EXPECT_EQ(s.run(c.input), 0);
        EXPECT_EQ(s.records(), c.records);
        EXPECT_EQ(s.cap.messages, c.messages);
        EXPECT_EQ(s.fields[s.produced()].role, 0u); // terminator
        s.expect_spec_lists_terminated();
        EXPECT_TRUE(s.guards_intact());
    }
}

TEST(Splitter, FailuresReportAndLeaveTheCursorWhereItWas) {
    const struct {
        std::string input;
        std::vector<std::string> messages;
    } cases[] = {
        {"{{x}", {"error: missing closing '}}': '{{x}'"}},
        {"{:a\\", {"error: backslash at the end of string"}},
        {"{:a/b\\", {"error: backslash at the end of string"}},
        {"{}", {"error: missing content (':'): '{}'"}},
        {"{V}", {"error: missing content (':'): '{V}'"}},
        {"{V/x}", {"error: missing content (':'): '{V/x}'"}},
        {"abc{", {"error: missing content (':'): 'abc{'"}},
        {"{:n", {"error: missing closing '}': {:n"}},
        {"{:n/", {"error: missing closing '}': {:n/"}},
        {"{:n/%d", {"error: missing closing '}': {:n/%d"}},
        {"{:n/%d/",
         {"error: zero length encoding format, ignored", "error: missing closing '}': {:n/%d/"}},
        // The whole string is shown as its printable copy.
        {"a\n{:n", {"error: missing closing '}': a\\n{:n"}},
        // Failures of the descriptor and spec parsers end the pass as well.
        {"{VL:x}", {"error: field descriptor uses multiple types: '{VL:x}'"}},
        {"{:x/%n}", {"error: unsupported format: '%n}'"}},
        // The same ends of the string when a field's parts lie in its last 16
        // bytes, or run past the 16 bytes from the content's start.
        {"0123456789abcdef{:a\\", {"error: backslash at the end of string"}},
        {"{:0123456789abcdef/x\\", {"error: backslash at the end of string"}},
        {"{:0123456789abc/\\", {"error: backslash at the end of string"}},
        {"0123456789abcdef{:n/%d", {"error: missing closing '}': 0123456789abcdef{:n/%d"}},
        {"{:0123456789abcdefgh", {"error: missing closing '}': {:0123456789abcdefgh"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        Split s(16, 32);
        EXPECT_EQ(s.run(c.input), -1);
        EXPECT_EQ(s.cap.messages, c.messages);
        EXPECT_EQ(s.h.field_next, s.fields.data());
        EXPECT_TRUE(s.guards_intact());
    }
}

// A field whose content or format text starts at the zero byte, or whose
// parts end just before it, in strings shorter and longer than 16 bytes: the
// zero byte is the last byte before an inaccessible page, or the first byte
// right after one, so that a read past the string's end or before its start
// faults.  A '}' before the field must not be taken for one after it.
TEST(Splitter, FieldsAtTheStringsEndsBesideInaccessiblePages) {
    const struct {
        std::string input;
        int result;
        std::vector<std::string> records; // when it succeeds
        std::vector<std::string> messages;
    } cases[] = {
        {"ddddddddddddd}{:", -1, {}, {"error: missing closing '}': ddddddddddddd}{:"}},
        {"ddddddddddddddddddddddddddddd}{:",
         -1,
         {},
         {"error: missing closing '}': ddddddddddddddddddddddddddddd}{:"}},
        // The format text starts at the zero byte after a content that a
        // backslash made the scan go on from.
        {"dddddddddd}{:\\a/", -1, {}, {"error: missing closing '}': dddddddddd}{:\\a/"}},
        {"ddddddddddddd}/{:a/", -1, {}, {"error: missing closing '}': ddddddddddddd}/{:a/"}},
        {"}{:", -1, {}, {"error: missing closing '}': }{:"}},
        {"0123456789abcdef{:a/b\\", -1, {}, {"error: backslash at the end of string"}},
        {"ddddddddddddd}{:a}",
         0,
         {"+ flags=0x0 start=0 content=0/14 format=-1/0 encoding=-1/0 end=14 text_len=0 "
          "number=0 specs=0",
          "V flags=0x0 start=15 content=16/1 format=-2/2 encoding=-1/0 end=18 text_len=2 "
          "number=0 specs=1 [s 0/2]"},
         {}},
        {"dddddddddddd}{:a/}",
         0,
         {"+ flags=0x0 start=0 content=0/13 format=-1/0 encoding=-1/0 end=13 text_len=0 "
          "number=0 specs=0",
          "V flags=0x0 start=14 content=15/1 format=17/0 encoding=-1/0 end=18 text_len=3 "
          "number=0 specs=0 []"},
         {}},
        {"{:a}",
         0,
         {"V flags=0x0 start=1 content=2/1 format=-2/2 encoding=-1/0 end=4 text_len=2 number=0 "
          "specs=1 [s 0/2]"},
         {}},
        {"ab{:x/%d}",
         0,
         {"+ flags=0x0 start=0 content=0/2 format=-1/0 encoding=-1/0 end=2 text_len=0 number=0 "
          "specs=0",
          "V flags=0x0 start=3 content=4/1 format=6/2 encoding=-1/0 end=9 text_len=5 number=0 "
          "specs=1 [d 0/2]"},
         {}},
    };
    vel_test::GuardedPages pages;
    for (const auto &c : cases) {
        for (const bool at_end : {true, false}) {
            SCOPED_TRACE(c.input + (at_end ? " (zero byte before a page)" : " (after a page)"));
            const char *input =
                pages.place_string(c.input, at_end ? vel_test::Edge::end : vel_test::Edge::start);
            ASSERT_NE(input, nullptr);
            Split s(8, 8);
            EXPECT_EQ(s.run(input, c.input.size()), c.result);
            EXPECT_EQ(s.cap.messages, c.messages);
            EXPECT_EQ(s.records(), c.records);
            EXPECT_TRUE(s.guards_intact());
        }
    }
}

TEST(Splitter, SpecListsFollowOneAnotherWithTheirTerminators) {
    Split s(8, 16);
    ASSERT_EQ(s.run("{:a}{:b/x%dy}"), 0);
    ASSERT_EQ(s.produced(), 2u);
    EXPECT_EQ(s.fields[0].specs, &s.specs[0]);
    EXPECT_EQ(s.fields[1].specs, &s.specs[2]);
    EXPECT_EQ(dump_specs(s.fields[1]), "+ 0/1; d 1/2; + 3/1");
    EXPECT_TRUE(all_bytes(s.specs[1], 0));
    EXPECT_TRUE(all_bytes(s.specs[5], 0));
    EXPECT_EQ(s.h.spec_next, &s.specs[6]);
}

// With every entry pre-filled with garbage, the members a kind of record does
// not use keep it, and the record after the last one is cleared whole.
TEST(Splitter, EachKindWritesOnlyItsOwnMembers) {
    const struct {
        const char *input;
        const char *record; // 16-bit garbage reads -23131, or 42405 unsigned
        bool specs_kept;    // the `specs` member still holds garbage
    } cases[] = {
        {"abc",
         "+ flags=0x0 start=0 content=0/3 format=-1/-23131 encoding=-1/-23131 end=3 "
         "text_len=-23131 number=0 specs=42405",
         true},
        {"\n",
         "NL flags=0x0 start=0 content=-1/-23131 format=-1/-23131 encoding=-1/-23131 end=-1 "
         "text_len=1 number=0 specs=42405",
         true},
        {"{{x}}",
         "{ flags=0x0 start=1 content=-1/-23131 format=-1/-23131 encoding=-1/-23131 end=5 "
         "text_len=3 number=0 specs=42405",
         true},
        {"{:}",
         "V flags=0x0 start=1 content=-1/0 format=-1/0 encoding=-1/0 end=3 text_len=1 number=0 "
         "specs=0",
         false},
        {"{Lc:n/%d/x}",
         "L flags=0x1 start=1 content=4/1 format=6/2 encoding=9/1 end=11 text_len=9 number=0 "
         "specs=1",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        Split s(4, 8, kGarbage);
        ASSERT_EQ(s.run(c.input), 0);
        ASSERT_EQ(s.produced(), 1u);
        const vel_field_rec &r = s.fields[0];
        EXPECT_EQ(dump_field(r), c.record);
        EXPECT_EQ(all_bytes(r.specs, kGarbage), c.specs_kept);
        EXPECT_EQ(r.reserved[0], 0);
        EXPECT_EQ(r.reserved[1], 0);
        EXPECT_EQ(r.reserved[2], 0);
        EXPECT_TRUE(all_bytes(s.fields[1], 0));
        EXPECT_TRUE(all_bytes(s.fields[2], kGarbage));
        EXPECT_TRUE(s.cap.messages.empty());
    }
}

TEST(Splitter, EmptyStringClearsOnlyTheRecordAtTheCursor) {
    Split s(4, 8, kGarbage);
    EXPECT_EQ(s.run(""), 0);
    EXPECT_EQ(s.h.field_next, s.fields.data());
    EXPECT_TRUE(all_bytes(s.fields[0], 0));
    EXPECT_TRUE(all_bytes(s.fields[1], kGarbage));
    EXPECT_EQ(s.h.spec_next, s.specs.data());
    EXPECT_TRUE(s.cap.messages.empty());

    Split none(0, 8, kGarbage);
    EXPECT_EQ(none.run(""), 0);
    EXPECT_TRUE(none.guards_intact()); // the guard is record 0 here
}

TEST(Splitter, FullFieldArrayStopsThePassWithoutTerminator) {
    Split two(2, 8);
    EXPECT_EQ(two.run("ab{:x}cd"), 0);
    EXPECT_EQ(two.records(),
              (std::vector<std::string>{
                  "+ flags=0x0 start=0 content=0/2 format=-1/0 encoding=-1/0 end=2 text_len=0 "
                  "number=0 specs=0",
                  "V flags=0x0 start=3 content=4/1 format=-2/2 encoding=-1/0 end=6 text_len=2 "
                  "number=0 specs=1 [s 0/2]"}));
    EXPECT_EQ(two.h.field_next, &two.fields[2]);
    EXPECT_TRUE(two.guards_intact());
    EXPECT_TRUE(two.cap.messages.empty());

    Split none(0, 8);
    EXPECT_EQ(none.run("ab{:x}cd"), 0);
    EXPECT_EQ(none.h.field_next, none.fields.data());
    EXPECT_EQ(none.h.spec_next, none.specs.data());
    EXPECT_TRUE(none.guards_intact());
    EXPECT_TRUE(none.cap.messages.empty());
}

// A list that finds no room leaves the field with its format but no specs;
// the cursor stays, so a later, shorter list may still fit.
TEST(Splitter, FullSpecArrayLeavesTheFieldWithoutSpecs) {
    const struct {
        const char *input;
        uint32_t spec_cap;
        std::vector<std::string> records;
        size_t spec_next;
    } cases[] = {
        {"{:a}x",
         1,
         {"V flags=0x0 start=1 content=2/1 format=-2/2 encoding=-1/0 end=4 text_len=2 number=0 "
          "specs=0 [null]",
          "+ flags=0x0 start=4 content=4/1 format=-1/0 encoding=-1/0 end=5 text_len=0 number=0 "
          "specs=0"},
         0},
        {"{:a}{:b/%d}x",
         3,
         {"V flags=0x0 start=1 content=2/1 format=-2/2 encoding=-1/0 end=4 text_len=2 number=0 "
          "specs=1 [s 0/2]",
          "V flags=0x0 start=5 content=6/1 format=8/2 encoding=-1/0 end=11 text_len=5 number=0 "
          "specs=0 [null]",
          "+ flags=0x0 start=11 content=11/1 format=-1/0 encoding=-1/0 end=12 text_len=0 "
          "number=0 specs=0"},
         2},
        {"{:b/}",
         0,
         {"V flags=0x0 start=1 content=2/1 format=4/0 encoding=-1/0 end=5 text_len=3 number=0 "
          "specs=0 [null]"},
         0},
        // The room test comes before a literal run is closed, with the
        // cursor one slot before the array's end and at its end.
        {"{:a/%d}{:b/ab%d}",
         3,
         {"V flags=0x0 start=1 content=2/1 format=4/2 encoding=-1/0 end=7 text_len=5 number=0 "
          "specs=1 [d 0/2]",
          "V flags=0x0 start=8 content=9/1 format=11/4 encoding=-1/0 end=16 text_len=7 number=0 "
          "specs=0 [null]"},
         2},
        {"{:a/%d}{:b/ab%d}",
         2,
         {"V flags=0x0 start=1 content=2/1 format=4/2 encoding=-1/0 end=7 text_len=5 number=0 "
          "specs=1 [d 0/2]",
          "V flags=0x0 start=8 content=9/1 format=11/4 encoding=-1/0 end=16 text_len=7 number=0 "
          "specs=0 [null]"},
         2},
        {"{:a/%d}{:b/ab}",
         3,
         {"V flags=0x0 start=1 content=2/1 format=4/2 encoding=-1/0 end=7 text_len=5 number=0 "
          "specs=1 [d 0/2]",
          "V flags=0x0 start=8 content=9/1 format=11/2 encoding=-1/0 end=14 text_len=5 number=0 "
          "specs=0 [null]"},
         2},
        {"{:a/%d}{:b/ab}",
         2,
         {"V flags=0x0 start=1 content=2/1 format=4/2 encoding=-1/0 end=7 text_len=5 number=0 "
          "specs=1 [d 0/2]",
          "V flags=0x0 start=8 content=9/1 format=11/2 encoding=-1/0 end=14 text_len=5 number=0 "
          "specs=0 [null]"},
         2},
        {"{:a/%d}{:b/ab%d}",
         4,
         {"V flags=0x0 start=1 content=2/1 format=4/2 encoding=-1/0 end=7 text_len=5 number=0 "
          "specs=1 [d 0/2]",
          "V flags=0x0 start=8 content=9/1 format=11/4 encoding=-1/0 end=16 text_len=7 number=0 "
          "specs=0 [null]"},
         2},
        {"{:a/%d}{:b/ab%d}",
         5,
         {"V flags=0x0 start=1 content=2/1 format=4/2 encoding=-1/0 end=7 text_len=5 number=0 "
          "specs=1 [d 0/2]",
          "V flags=0x0 start=8 content=9/1 format=11/4 encoding=-1/0 end=16 text_len=7 number=0 "
          "specs=2 [+ 0/2; d 2/2]"},
         5},
        {"{:b/%d%d%d}{:c/}",
         3,
         {"V flags=0x0 start=1 content=2/1 format=4/6 encoding=-1/0 end=11 text_len=9 number=0 "
          "specs=0 [null]",
          "V flags=0x0 start=12 content=13/1 format=15/0 encoding=-1/0 end=16 text_len=3 "
          "number=0 specs=0 []"},
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        Split s(8, c.spec_cap);
        EXPECT_EQ(s.run(c.input), 0);
        EXPECT_EQ(s.records(), c.records);
        EXPECT_EQ(s.h.spec_next, &s.specs[c.spec_next]);
        s.expect_spec_lists_terminated();
        EXPECT_TRUE(s.guards_intact());
        EXPECT_TRUE(s.cap.messages.empty());
    }
}

std::string newlines(size_t n) {
    return std::string(n, '\n');
}

TEST(Splitter, NumberingPass) {
    // The printable copy shows 62 escaped newlines and then stops at 126 bytes.
    std::string reused64 = "error: field number reused: #64 in '";
    for (int k = 0; k < 62; k++)
        reused64 += "\\n";
    reused64 += "{6'";

    std::vector<uint32_t> numbers65;
    for (uint32_t k = 1; k <= 63; k++)
        numbers65.push_back(k);
    numbers65.push_back(65);
    numbers65.push_back(65);

    const struct {
        std::string input;
        int result;
        std::vector<uint32_t> numbers; // when it succeeds
        std::vector<std::string> messages;
    } cases[] = {
        // Without a number in any descriptor no pass runs.
        {"a{:b}", 0, {0, 0}, {}},
        {"{2:a}{1:b}", 0, {2, 1}, {}},
        {"a{2:b}", 0, {1, 2}, {}},
        // A number may equal the record count.
        {"a\n{3:b}", 0, {1, 2, 3}, {}},
        {newlines(63) + "{65:a}{65:b}", 0, numbers65, {}},
        {"{2:a}{:b}", -1, {}, {"error: field number reused: #2 in '{2:a}{:b}'"}},
        {"{0:a}{1:b}", -1, {}, {"error: field number reused: #1 in '{0:a}{1:b}'"}},
        {"x{1:a}", -1, {}, {"error: field number reused: #1 in 'x{1:a}'"}},
        {"{3:a}", -1, {}, {"error: field number exceeds number of fields: '{3:a}'"}},
        {newlines(62) + "{64:a}{64:b}", -1, {}, {reused64}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        Split s(128, 16);
        EXPECT_EQ(s.run(c.input), c.result);
        EXPECT_EQ(s.cap.messages, c.messages);
        if (c.result != 0)
            continue;
        std::vector<uint32_t> numbers;
        for (const vel_field_rec *r = s.fields.data(); r != s.h.field_next; r++)
            numbers.push_back(r->number);
        EXPECT_EQ(numbers, c.numbers);
    }
}

// The numbering pass runs after the cursor has moved, and numbers the records
// before the one it refuses.
TEST(Splitter, NumberingFailureComesAfterTheCursorMoved) {
    Split s(8, 8);
    EXPECT_EQ(s.run("{2:a}{:b}"), -1);
    EXPECT_EQ(s.h.field_next, &s.fields[2]);
    EXPECT_EQ(s.fields[0].number, 2u);
    EXPECT_EQ(s.fields[1].number, 2u);
    EXPECT_TRUE(all_bytes(s.fields[2], 0));
}

TEST(Splitter, LengthLimit) {
    const std::string longest(VEL_MAX_FORMAT_LEN, 'a');
    Split ok(4, 4);
    EXPECT_EQ(ok.run(longest), 0);
    EXPECT_EQ(ok.records(), (std::vector<std::string>{
                                "+ flags=0x0 start=0 content=0/32000 format=-1/0 encoding=-1/0 "
                                "end=32000 text_len=0 number=0 specs=0"}));
    EXPECT_TRUE(ok.cap.messages.empty());

    // Refused on the length given, before anything is written.
    Split s(4, 4, kGarbage);
    EXPECT_EQ(vel_parse_fields(&s.h, "ab", VEL_MAX_FORMAT_LEN + 1), -1);
    EXPECT_EQ(s.cap.messages, (std::vector<std::string>{
                                  "error: format string too long (max 32000 bytes, len 32001)"}));
    EXPECT_EQ(s.h.field_next, s.fields.data());
    EXPECT_EQ(s.h.spec_next, s.specs.data());
    for (const auto &r : s.fields)
        EXPECT_TRUE(all_bytes(r, kGarbage));
    for (const auto &spec : s.specs)
        EXPECT_TRUE(all_bytes(spec, kGarbage));
}

// A string longer than the limit fails as a long `length` does, whatever
// `length` says, since its offsets would not fit their 16-bit members; the
// message gives the 32001 bytes measured.
TEST(Splitter, StringLongerThanTheLimitFailsWhateverTheLength) {
    const struct {
        std::string input;
        size_t length;
        const char *message;
    } cases[] = {
        {std::string(40000, 'a') + "{i:n/%s}", 10,
         "error: format string too long (max 32000 bytes, len 32001)"},
        {std::string(65534, 'a') + "{i:n/%s}", 10,
         "error: format string too long (max 32000 bytes, len 32001)"},
        {std::string(32001, 'a'), 0, "error: format string too long (max 32000 bytes, len 32001)"},
        {std::string(32001, 'a'), 32000,
         "error: format string too long (max 32000 bytes, len 32001)"},
        // A `length` past the limit is reported as given.
        {std::string(40000, 'a'), 32001,
         "error: format string too long (max 32000 bytes, len 32001)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.input.size()) + " bytes, length " + std::to_string(c.length));
        Split s(4, 4, kGarbage);
        s.h.flags = VEL_PARSE_CHECK;
        EXPECT_EQ(vel_parse_fields(&s.h, c.input.c_str(), c.length), -1);
        EXPECT_EQ(s.cap.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(s.h.field_next, s.fields.data());
        EXPECT_EQ(s.h.spec_next, s.specs.data());
        for (const auto &r : s.fields)
            EXPECT_TRUE(all_bytes(r, kGarbage));
    }
    // The longest string still parses with a short `length`.
    Split ok(4, 4);
    EXPECT_EQ(vel_parse_fields(&ok.h, std::string(VEL_MAX_FORMAT_LEN, 'a').c_str(), 3), 0);
    EXPECT_EQ(ok.produced(), 1u);
}

// `length` is looked at before the string, and the string is measured no
// further than one byte past the limit: the bytes here end at an inaccessible
// page, most of them with no zero byte, so that a read past them faults.
TEST(Splitter, LengthFirstThenAMeasureBoundedByTheLimit) {
    const std::string past_limit(VEL_MAX_FORMAT_LEN + 1, 'a');
    const struct {
        const char *name;
        std::string bytes; // placed as they are, no zero byte added
        size_t length;
        int result;
        std::string message; // of a failure
        size_t records;      // of a success
    } cases[] = {
        {"a length past the limit", "a", VEL_MAX_FORMAT_LEN + 1, -1,
         "error: format string too long (max 32000 bytes, len 32001)", 0},
        {"the largest length", "a", SIZE_MAX, -1,
         "error: format string too long (max 32000 bytes, len " + std::to_string(SIZE_MAX) + ")",
         0},
        {"32001 bytes, a short length", past_limit, 10, -1,
         "error: format string too long (max 32000 bytes, len 32001)", 0},
        {"32001 bytes, length 0", past_limit, 0, -1,
         "error: format string too long (max 32000 bytes, len 32001)", 0},
        {"40000 bytes, the longest length", std::string(40000, 'a'), VEL_MAX_FORMAT_LEN, -1,
         "error: format string too long (max 32000 bytes, len 32001)", 0},
        {"the longest string, a short length", std::string(VEL_MAX_FORMAT_LEN, 'a') + '\0', 10, 0,
         "", 1},
        {"a short string, a longer length", std::string("ab{:x}\0", 7), 500, 0, "", 2},
    };
    vel_test::GuardedPages pages;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const char *input = pages.place(c.bytes, vel_test::Edge::end);
        ASSERT_NE(input, nullptr);
        Split s(4, 4, kGarbage);
        EXPECT_EQ(s.run(input, c.length), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(s.cap.messages.empty());
            EXPECT_EQ(s.produced(), c.records);
            continue;
        }
        EXPECT_EQ(s.cap.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(s.h.field_next, s.fields.data());
        for (const auto &r : s.fields)
            EXPECT_TRUE(all_bytes(r, kGarbage));
    }
}

TEST(Splitter, NullArgumentsFailQuietly) {
    EXPECT_EQ(vel_parse_fields(nullptr, "{:a}", 4), -1);

    Split s(4, 4, kGarbage);
    EXPECT_EQ(vel_parse_fields(&s.h, nullptr, 0), -1);
    EXPECT_TRUE(s.cap.messages.empty());
    EXPECT_EQ(s.h.field_next, s.fields.data());
    EXPECT_EQ(s.h.spec_next, s.specs.data());
    for (const auto &r : s.fields)
        EXPECT_TRUE(all_bytes(r, kGarbage));
}

TEST(Splitter, ShortLengthDoesNotShortenThePass) {
    const char *input = "abc{:x/%d}\nd";
    Split full(8, 8);
    ASSERT_EQ(vel_parse_fields(&full.h, input, strlen(input)), 0);
    ASSERT_EQ(full.produced(), 4u);
    for (size_t length : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(length);
        Split s(8, 8);
        EXPECT_EQ(vel_parse_fields(&s.h, input, length), 0);
        EXPECT_EQ(s.records(), full.records());
    }
}

// Format texts of the shapes that are read quickly keep every record of the
// list: text after a leading "%s", a backslash past the first bytes.
TEST(Splitter, FormatTextsKeepEveryRecord) {
    const struct {
        const char *input;
        const char *specs;
    } cases[] = {
        {"{:x/%s items}", "s 0/2; + 2/6"},
        {"{:x/%s}", "s 0/2"},
        {"{:x/%sx}", "s 0/2; + 2/1"},
        {"{:x/abcdef\\%d}", "+ 0/9"},
        {"{:x/abcdef\\%d%d}", "+ 0/9; d 9/2"},
        {"{:x/%.0Ls}", "s 0/5 zero_pad=1 dots=1 precision=0 max_width=0"},
        {"{:x/%.0D}", "D 0/4 l=1 zero_pad=1 dots=1 precision=0 max_width=0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        Split s(4, 16);
        ASSERT_EQ(s.run(c.input), 0);
        ASSERT_EQ(s.produced(), 1u);
        EXPECT_EQ(dump_specs(s.fields[0]), c.specs);
        EXPECT_TRUE(s.cap.messages.empty());
    }
}

// Literal text ends at a '{' or newline at any offset: in the bytes looked at
// one at a time, in the 16-byte blocks and in the wider steps over long runs.
// A field's content and format text end at their '}' at any offset as well,
// and a '%' or backslash in a format text is found at any offset.
TEST(Splitter, FindsEachStopAtEveryOffset) {
    for (size_t k = 1; k <= 200; k++) {
        const std::string run(k, 'a');
        const std::string len = std::to_string(k);
        const std::string tail(120, 'z');
        for (const char *brk : {"\n", "{:x}"}) {
            const std::string input = run + brk + tail;
            SCOPED_TRACE("break after " + len + ": " + brk);
            Split s(8, 8);
            ASSERT_EQ(s.run(input), 0);
            ASSERT_EQ(s.produced(), 3u);
            EXPECT_EQ(s.fields[0].content_len, static_cast<int16_t>(k));
            EXPECT_EQ(s.fields[1].start, static_cast<int16_t>(brk[0] == '\n' ? k : k + 1));
            EXPECT_EQ(s.fields[2].content, static_cast<int16_t>(k + strlen(brk)));
        }
        {
            SCOPED_TRACE("content of " + len);
            Split s(8, 8);
            ASSERT_EQ(s.run("{:" + run + "}" + tail), 0);
            EXPECT_EQ(s.fields[0].content_len, static_cast<int16_t>(k));
            EXPECT_EQ(s.fields[0].end, static_cast<int16_t>(k + 3));
        }
        {
            SCOPED_TRACE("format text of " + len);
            Split s(8, 8);
            ASSERT_EQ(s.run("{:x/" + run + "%d}" + tail), 0);
            EXPECT_EQ(s.fields[0].format_len, static_cast<int16_t>(k + 2));
            EXPECT_EQ(dump_specs(s.fields[0]), "+ 0/" + len + "; d " + len + "/2");
        }
        {
            SCOPED_TRACE("escaped '%' after " + len);
            Split s(8, 8);
            ASSERT_EQ(s.run("{:x/" + run + "\\%d}" + tail), 0);
            EXPECT_EQ(dump_specs(s.fields[0]), "+ 0/" + std::to_string(k + 3));
        }
    }
}

// The ends of a field's content and format text do not depend on where the
// field lies in the string: near its start, across 16-byte blocks, or within
// the last 16 bytes before its end.  Backslashes escape a '}' or '/' on
// either side of a block's edge.
TEST(Splitter, PartsEndWhereverTheFieldLies) {
    const struct {
        const char *field;
        int16_t content_len;
        int16_t format_len;
    } cases[] = {
        {"{:name/%-8s}", 4, 4},
        {"{:a\\}b/x\\/y}", 4, 4},
        {"{:\\\\/%s}", 2, 2},
        {"{:0123456789abcdef/%d}", 16, 2},
        {"{:012345678901234\\}x/%d}", 18, 2},
        {"{:x/0123456789abcdefghij%d}", 1, 22},
        {"{:x/0123456789abcde\\/f}", 1, 18},
        {"{:x}", 1, -1},
    };
    for (const auto &c : cases) {
        for (size_t before = 0; before < 40; before++) {
            for (size_t after : {0, 1, 5, 17}) {
                const std::string input =
                    std::string(before, 'a') + c.field + std::string(after, 'z');
                SCOPED_TRACE(input);
                Split s(8, 8);
                ASSERT_EQ(s.run(input), 0);
                const vel_field_rec &field = s.fields[before == 0 ? 0 : 1];
                ASSERT_TRUE(is_field(field));
                const auto content = static_cast<int16_t>(before + 2);
                EXPECT_EQ(field.content, content);
                EXPECT_EQ(field.content_len, c.content_len);
                if (c.format_len < 0) {
                    EXPECT_EQ(field.format, VEL_OFF_DEFAULT);
                } else {
                    EXPECT_EQ(field.format, content + c.content_len + 1);
                    EXPECT_EQ(field.format_len, c.format_len);
                }
                EXPECT_EQ(field.end, static_cast<int16_t>(before + strlen(c.field)));
                EXPECT_TRUE(s.cap.messages.empty());
            }
        }
    }
}

} // namespace

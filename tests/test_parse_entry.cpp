// The parse entry: the size estimate, the arrays obtained and given back
// through the handle's hooks, the handle's state after success, failure and
// release, and the refusal of strings that do not fit the capped arrays.
#include "capture.hpp"
#include "dump.hpp"
#include "hook_log.hpp"
#include "members.hpp"
#include "vel_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vel_test::Capture;
using vel_test::dump_field;
using vel_test::dump_spec;
using vel_test::dump_specs;

using vel_test::all_bytes;
using vel_test::all_bytes_zero;
using vel_test::hook_log;
using vel_test::HookLog;
using vel_test::log_alloc;
using vel_test::log_free;
using vel_test::members_only;
using vel_test::same_bytes;

// Builds the text that hook_log.allocs is expected to hold for an array of n records. specs_alloc
// does the same for spec slots, so a test can state both the element type and the count of each
// request.
std::string fields_alloc(size_t n) {
    return vel_test::array_alloc<vel_field_rec>(n);
}

std::string specs_alloc(size_t n) {
    return vel_test::array_alloc<vel_spec_rec>(n);
}

// Sorts a copy, leaving the log as it was. The tests use it where two blocks are freed, so that
// the order in which they are given back is not pinned.
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Covers the result members only. Hooks, flags and the error target belong to the caller and are
// left out here, since a release keeps them.
void expect_empty(const vel_parse_handle &h) {
    EXPECT_EQ(h.fields, nullptr);
    EXPECT_EQ(h.field_count, 0u);
    EXPECT_EQ(h.specs, nullptr);
    EXPECT_EQ(h.spec_count, 0u);
    EXPECT_EQ(h.field_next, nullptr);
    EXPECT_EQ(h.spec_next, nullptr);
}

std::string repeat(const std::string &s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t k = 0; k < n; k++)
        out += s;
    return out;
}

// Gives each test a zeroed handle whose allocations and frees go to the shared hook_log and whose
// messages go to cap.
class ParseEntry : public ::testing::Test {
  protected:
    vel_parse_handle h{};
    Capture cap;

    void SetUp() override {
        // The log is shared by all the tests, so without this reset the block numbers and a
        // leftover fail_on would carry over from the test before.
        hook_log = HookLog{};
        h.alloc_fn = log_alloc;
        h.free_fn = log_free;
        cap.attach(h);
    }

    void TearDown() override {
        // Also runs when an ASSERT ends a test early, so the arrays are given back then too. After
        // a test that has already released or failed, the handle is empty and this frees nothing.
        vel_parse_release(&h);
    }
};

// With b the number of '{' and newline characters and p the number of '%', the estimates are 2 *
// (1 + b) + 1 records and 2 * (1 + b) + 2 * p + 3 spec slots, each capped at 8192. For
// "{a}{b}\n%%", b is 3 and p is 2, which gives 9 and 15. 4094 newlines give 8191 records, still
// under the cap, while the 8193 spec slots are cut to 8192.
TEST(CountFields, EstimatesBothArraysAndTheLength) {
    const struct {
        std::string input;
        uint32_t field_slots;
        uint32_t spec_slots;
    } cases[] = {
        {"", 3, 5},
        {"{a}{b}\n%%", 9, 15},
        {"{T:Name}{:name/%-8s}\n", 9, 13},
        // Escaped and doubled characters count all the same.
        {"\\{{x}}\\%", 7, 11},
        {std::string(4094, '\n'), 8191, 8192},
        {std::string(4095, '\n'), 8192, 8192},
        {std::string(5000, '%'), 3, 8192},
        {std::string(40000, '{'), 8192, 8192},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.substr(0, 40));
        // The outputs start at values that no case expects, so one that is never written shows as
        // a mismatch.
        size_t length = 12345;
        uint32_t field_slots = 0xFFFFFFFF;
        uint32_t spec_slots = 0xFFFFFFFF;
        vel_count_fields(nullptr, c.input.c_str(), &length, &field_slots, &spec_slots);
        EXPECT_EQ(field_slots, c.field_slots);
        EXPECT_EQ(spec_slots, c.spec_slots);
        EXPECT_EQ(length, c.input.size());
    }
}

// Long strings are counted many bytes at a time; every byte must still count
// once, wherever it falls in a block, in the last partial block, or across
// the rounds in which the per-lane counters are summed.
TEST(CountFields, CountsEveryByteOfLongStrings) {
    const struct {
        const char *name;
        size_t length;
        std::vector<size_t> marks; // places of '{', '\n' and '%' in turn
        size_t every = 0;          // also a '%' at each multiple of this
    } cases[] = {
        {"short, ends of 16-byte blocks", 47, {0, 15, 16, 31, 32, 46}},
        {"just below 256 bytes", 255, {0, 31, 32, 223, 224, 239, 240, 254}},
        {"256 bytes", 256, {0, 31, 32, 63, 224, 225, 254, 255}},
        {"257 bytes, one byte past the blocks", 257, {0, 128, 255, 256}},
        {"odd tail", 1000, {1, 33, 511, 967, 968, 983, 984, 998, 999}},
        {"one lane hit in every block", 20000, {19999}, 32},
        {"every byte of one lane in two rounds", 16400, {0}, 16},
        {"every byte of one lane, as many as one count holds", 4080, {}, 16},
        {"every byte of one lane, one block more", 4096, {}, 16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string s(c.length, 'x');
        const char kinds[] = {'{', '\n', '%'};
        // The marks cycle through the three kinds by position in the list: {0, 15, 16, 31, 32, 46}
        // puts '{' at 0 and 31, a newline at 15 and 32, and '%' at 16 and 46.
        for (size_t i = 0; i < c.marks.size(); i++)
            s[c.marks[i]] = kinds[i % 3];
        // Only bytes still 'x' are replaced, so a mark that falls on a multiple keeps its kind.
        // With length 16400, a step of 16 and a mark at 0, the '{' stays and the other 1024
        // multiples become '%'.
        for (size_t i = 0; c.every != 0 && i < s.size(); i += c.every)
            if (s[i] == 'x')
                s[i] = '%';
        size_t breaks = 0;
        size_t percents = 0;
        for (const char ch : s) {
            breaks += ch == '{' || ch == '\n';
            percents += ch == '%';
        }
        // At the cap a miscounted byte could go unseen, because the result would be 8192 either
        // way. Any new case has to stay under it.
        ASSERT_LT(2 * (1 + breaks) + 2 * percents + 3, 8192u) << "stays below the caps";
        uint32_t field_slots = 0;
        uint32_t spec_slots = 0;
        vel_count_fields(nullptr, s.c_str(), nullptr, &field_slots, &spec_slots);
        EXPECT_EQ(field_slots, 2 * (1 + breaks) + 1);
        EXPECT_EQ(spec_slots, 2 * (1 + breaks) + 2 * percents + 3);
    }
}

TEST(CountFields, NullLengthIsSkipped) {
    uint32_t field_slots = 0;
    uint32_t spec_slots = 0;
    vel_count_fields(nullptr, "{a}%d", nullptr, &field_slots, &spec_slots);
    EXPECT_EQ(field_slots, 5u);
    EXPECT_EQ(spec_slots, 9u);
}

// A title and a value field and a newline, '{T:Name}{:name/%-8s}\n', with
// checks asked for: the two arrays, every record and spec slot, and their
// parts in the caller's string.
TEST_F(ParseEntry, TitleAndValueFields) {
    h.flags = VEL_PARSE_CHECK;
    const char *input = "{T:Name}{:name/%-8s}\n";
    ASSERT_EQ(vel_parse_format(&h, input), 0);
    // The sizes are the estimates for this string, 9 and 13, and the records are requested before
    // the spec slots.
    EXPECT_EQ(hook_log.allocs, (std::vector<std::string>{fields_alloc(9), specs_alloc(13)}));
    EXPECT_TRUE(cap.messages.empty());

    ASSERT_EQ(h.fields, hook_log.blocks[0]);
    ASSERT_EQ(h.specs, hook_log.blocks[1]);
    // After a successful parse the counts give the slots used, not the slots allocated. Two fields
    // and a newline make 3 records, and two lists of one spec and one terminator make 4 spec
    // slots.
    EXPECT_EQ(h.field_count, 3u);
    EXPECT_EQ(h.spec_count, 4u);
    EXPECT_EQ(h.field_next, h.fields + 3);
    EXPECT_EQ(h.spec_next, h.specs + 4);

    const vel_field_rec *f = h.fields;
    // Pairs are offset/length in the input: "Name" starts at 3 and has 4 characters, and end=8 is
    // the place after the '}'. The field gives no format, so its offset is the marker -2 and the
    // length 2 is that of the default "%s".
    EXPECT_EQ(dump_field(f[0]), "T flags=0x0 start=1 content=3/4 format=-2/2 encoding=-1/0 end=8 "
                                "text_len=6 number=0 specs=1");
    EXPECT_EQ(f[0].specs, h.specs);
    EXPECT_EQ(dump_field(f[1]), "V flags=0x0 start=9 content=10/4 format=15/4 encoding=-1/0 "
                                "end=20 text_len=10 number=0 specs=1");
    // The first list takes slot 0 for its spec and slot 1 for its terminator, so the second one
    // starts at slot 2.
    EXPECT_EQ(f[1].specs, h.specs + 2);
    EXPECT_EQ(dump_field(f[2]), "NL flags=0x0 start=20 content=-1/0 format=-1/0 encoding=-1/0 "
                                "end=-1 text_len=1 number=0 specs=0");
    EXPECT_EQ(f[2].specs, nullptr);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(all_bytes(f[k].reserved, 0));
    }
    EXPECT_TRUE(all_bytes_zero(&f[3], 1)); // the terminator record; the rest stays cleared
    EXPECT_TRUE(all_bytes_zero(&f[4], 5));

    EXPECT_EQ(dump_spec(h.specs[0]), "s 0/2");
    // Spec offsets count from the start of the field's format text, not of the input, hence 0
    // although "%-8s" stands at 15.
    EXPECT_EQ(dump_spec(h.specs[2]), "s 0/4 left=1 zero_pad=0 width=8");
    EXPECT_TRUE(all_bytes_zero(&h.specs[1], 1));
    EXPECT_TRUE(all_bytes_zero(&h.specs[3], 1 + 9)); // terminator, then the unused slots

    // The records resolve against the caller's string.
    EXPECT_EQ(std::string(input + f[0].content, static_cast<size_t>(f[0].content_len)), "Name");
    EXPECT_EQ(std::string(input + f[1].format, static_cast<size_t>(f[1].format_len)), "%-8s");

    vel_parse_release(&h);
    EXPECT_EQ(sorted(hook_log.freed), (std::vector<int>{1, 2}));
    expect_empty(h);
}

// Every byte of both arrays is the parser's: the records' and slots' padding
// reads 0 like the members they do not use, and so does everything past the
// results, whatever the hook's memory held.
TEST_F(ParseEntry, ArraysHoldNoByteOfTheMemoryBefore) {
    const char *const inputs[] = {
        "{T:Name}{:name/%-8s}\n",
        "a {{b}} c\n{Lc:Size}{,humanize:size/%5.2f%% of %-*.*s/%x}{[:10}{:id/%@lld@%jd}",
        "{:a/%s}{:b/%%}{:c/x}{N:note}{6V:two}{5:one}",
        "",
    };
    for (const char *input : inputs) {
        SCOPED_TRACE(input);
        uint32_t field_slots = 0;
        uint32_t spec_slots = 0;
        // The estimate is taken again here because the handle no longer tells how long the arrays
        // are once the parse has set the counts to the slots used.
        vel_count_fields(nullptr, input, nullptr, &field_slots, &spec_slots);
        ASSERT_EQ(vel_parse_format(&h, input), 0);
        EXPECT_TRUE(all_bytes_zero(h.fields + h.field_count, field_slots - h.field_count));
        EXPECT_TRUE(all_bytes_zero(h.specs + h.spec_count, spec_slots - h.spec_count));
        for (uint32_t k = 0; k < h.field_count; k++) {
            SCOPED_TRACE(k);
            // Comparing bytes rather than members is what brings the padding between members into
            // the check.
            EXPECT_TRUE(same_bytes(h.fields[k], members_only(h.fields[k])));
        }
        for (uint32_t k = 0; k < h.spec_count; k++) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(same_bytes(h.specs[k], members_only(h.specs[k])));
        }
        // The release comes before the log is replaced. Otherwise the next parse would free these
        // arrays into a log that never saw them allocated.
        vel_parse_release(&h);
        hook_log = HookLog{};
    }
}

// An empty string is a success with no records: the arrays exist at their smallest sizes, 3 and 5,
// with both cursors at the start. That sets it apart from a failure, which leaves null pointers.
TEST_F(ParseEntry, EmptyStringKeepsClearedArrays) {
    ASSERT_EQ(vel_parse_format(&h, ""), 0);
    EXPECT_EQ(hook_log.allocs, (std::vector<std::string>{fields_alloc(3), specs_alloc(5)}));
    EXPECT_EQ(h.field_count, 0u);
    EXPECT_EQ(h.spec_count, 0u);
    ASSERT_NE(h.fields, nullptr);
    ASSERT_NE(h.specs, nullptr);
    EXPECT_EQ(h.field_next, h.fields);
    EXPECT_EQ(h.spec_next, h.specs);
    EXPECT_TRUE(all_bytes_zero(h.fields, 3));
    EXPECT_TRUE(all_bytes_zero(h.specs, 5));
    EXPECT_TRUE(hook_log.freed.empty());
    EXPECT_TRUE(cap.messages.empty());
}

TEST_F(ParseEntry, AllocationFailureEmptiesTheHandle) {
    // A refused request is logged as well. When the first fails, the second is never made and
    // there is nothing to free; when the second fails, block 1 has to be given back.
    const struct {
        int fail_on;
        std::vector<std::string> allocs;
        std::vector<int> freed;
    } cases[] = {
        {1, {fields_alloc(5)}, {}},
        {2, {fields_alloc(5), specs_alloc(7)}, {1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fail_on);
        hook_log = HookLog{};
        hook_log.fail_on = c.fail_on;
        cap.messages.clear();
        EXPECT_EQ(vel_parse_format(&h, "{:a}"), -1);
        EXPECT_EQ(hook_log.allocs, c.allocs);
        EXPECT_EQ(hook_log.freed, c.freed);
        EXPECT_EQ(cap.messages,
                  (std::vector<std::string>{"error: vel_parse_format: out of memory"}));
        expect_empty(h);
    }
}

// The missing '}' is found only while splitting, when both arrays are already allocated, so this
// failure has two blocks to free where a failed allocation has at most one.
TEST_F(ParseEntry, SplitterFailureFreesBothArrays) {
    EXPECT_EQ(vel_parse_format(&h, "{:n"), -1);
    EXPECT_EQ(hook_log.allocs, (std::vector<std::string>{fields_alloc(5), specs_alloc(7)}));
    EXPECT_EQ(sorted(hook_log.freed), (std::vector<int>{1, 2}));
    EXPECT_EQ(cap.messages, (std::vector<std::string>{"error: missing closing '}': {:n"}));
    expect_empty(h);
}

TEST_F(ParseEntry, ReleaseIsHarmlessOnEmptyHandles) {
    vel_parse_release(nullptr);
    vel_parse_release(&h); // fresh, zeroed results
    expect_empty(h);
    EXPECT_TRUE(hook_log.freed.empty());

    ASSERT_EQ(vel_parse_format(&h, "a"), 0);
    vel_parse_release(&h);
    // The first release cleared the pointers, so the second finds nothing to free and the log
    // still shows each block once.
    vel_parse_release(&h);
    EXPECT_EQ(sorted(hook_log.freed), (std::vector<int>{1, 2}));
    expect_empty(h);
    EXPECT_EQ(h.alloc_fn, log_alloc); // the caller's members stay
    EXPECT_EQ(h.error_opaque, &cap);
}

TEST_F(ParseEntry, ReuseReleasesThePreviousResultsFirst) {
    ASSERT_EQ(vel_parse_format(&h, "{:a}"), 0);
    ASSERT_EQ(hook_log.blocks.size(), 2u);
    // Only the list of requests is cleared. The block list goes on growing, which is why the
    // second parse's record array is blocks[2] below.
    hook_log.allocs.clear();

    // The fresh arrays may reuse the old addresses, so the frees are checked
    // before the first allocation of the second parse.
    h.alloc_fn = [](void *ptr, size_t size) -> void * {
        // This runs at both allocations of the second parse and must hold at each, so nothing more
        // may be freed between them. The lambda captures nothing, as it has to convert to a plain
        // function pointer.
        EXPECT_EQ(sorted(hook_log.freed), (std::vector<int>{1, 2}));
        return log_alloc(ptr, size);
    };
    ASSERT_EQ(vel_parse_format(&h, "x\n"), 0);
    EXPECT_EQ(hook_log.allocs, (std::vector<std::string>{fields_alloc(5), specs_alloc(7)}));
    EXPECT_EQ(h.fields, hook_log.blocks[2]);
    EXPECT_EQ(h.field_count, 2u);
    EXPECT_EQ(h.spec_count, 0u);
    EXPECT_EQ(h.fields[0].role, static_cast<uint32_t>(VEL_REC_TEXT));
    EXPECT_EQ(h.fields[1].role, static_cast<uint32_t>(VEL_REC_NEWLINE));
}

TEST_F(ParseEntry, NullArgumentsTouchNothing) {
    EXPECT_EQ(vel_parse_format(nullptr, "x"), -1);

    ASSERT_EQ(vel_parse_format(&h, "{:a}"), 0);
    // The whole handle is compared byte for byte, so a null string must be refused before the
    // earlier results are released or any member is changed. Those results stay usable and are
    // freed in TearDown.
    unsigned char before[sizeof h];
    memcpy(before, &h, sizeof h);
    EXPECT_EQ(vel_parse_format(&h, nullptr), -1);
    EXPECT_EQ(memcmp(before, &h, sizeof h), 0);
    EXPECT_EQ(hook_log.allocs.size(), 2u);
    EXPECT_TRUE(hook_log.freed.empty());
    EXPECT_TRUE(cap.messages.empty());
}

TEST_F(ParseEntry, WithoutHooksUsesTheCLibrary) {
    vel_parse_handle plain{};
    ASSERT_EQ(vel_parse_format(&plain, "{:a/%d}"), 0);
    EXPECT_EQ(plain.field_count, 1u);
    EXPECT_EQ(dump_specs(plain.fields[0]), "d 0/2");
    // TearDown knows only the fixture's handle, so this one is released here.
    vel_parse_release(&plain);
    expect_empty(plain);
    EXPECT_TRUE(hook_log.allocs.empty());
}

// The splitter stops silently at a full array; the entry refuses the string
// instead of returning it cut short.
TEST_F(ParseEntry, StringsBeyondTheCappedArrays) {
    const std::string too_many_records = "error: format string has too many records (max 8192)";
    const std::string too_many_specs = "error: format string has too many format specs (max 8192)";
    // The cases come in pairs around the limit. A newline takes one record, so 8192 fit. A default
    // list takes a spec and a terminator, so 4096 fields use exactly 8192 slots and one more field
    // needs 8194. A single list of 8191 specs reaches the same limit with its one terminator.
    const struct {
        const char *name;
        std::string input;
        std::vector<std::string> messages; // none: it succeeds
    } cases[] = {
        {"8192 newlines fill the array exactly", std::string(8192, '\n'), {}},
        {"8193 newlines", std::string(8193, '\n'), {too_many_records}},
        {"8191 specs and a terminator", "{:a/" + repeat("%d", 8191) + "}", {}},
        {"8192 specs and a terminator", "{:a/" + repeat("%d", 8192) + "}", {too_many_specs}},
        {"4096 default lists", repeat("{:a}", 4096), {}},
        {"4097 default lists", repeat("{:a}", 4097), {too_many_specs}},
        // Both arrays overflow: only the records are reported.
        {"4097 fields and 4096 newlines",
         repeat("{:a}", 4097) + std::string(4096, '\n'),
         {too_many_records}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hook_log = HookLog{};
        cap.messages.clear();
        const int result = vel_parse_format(&h, c.input.c_str());
        EXPECT_EQ(cap.messages, c.messages);
        if (c.messages.empty()) {
            EXPECT_EQ(result, 0);
        } else {
            EXPECT_EQ(result, -1);
            // The refusal comes after the arrays have been obtained and filled, so both must be
            // given back.
            EXPECT_EQ(sorted(hook_log.freed), (std::vector<int>{1, 2}));
            expect_empty(h);
        }
        // Frees the results of a successful case before the next round replaces the log; after a
        // refusal it does nothing.
        vel_parse_release(&h);
    }
}

TEST_F(ParseEntry, FullArrayOfNewlinesHasNoTerminator) {
    // The string is a temporary that is gone after this statement. The checks below still work
    // because records hold offsets into the text, and none of them reads the text itself.
    ASSERT_EQ(vel_parse_format(&h, std::string(8192, '\n').c_str()), 0);
    EXPECT_EQ(hook_log.allocs[0], fields_alloc(8192));
    EXPECT_EQ(h.field_count, 8192u);
    // The cursor stands one past the end of the array, with no cleared record there to stop at. A
    // loop over the records therefore has to be bounded by field_count.
    EXPECT_EQ(h.field_next, h.fields + 8192);
    EXPECT_EQ(dump_field(h.fields[8191]), "NL flags=0x0 start=8191 content=-1/0 format=-1/0 "
                                          "encoding=-1/0 end=-1 text_len=1 number=0 specs=0");
    EXPECT_EQ(h.spec_count, 0u);
}

// Called directly over arrays of the same size, the splitter keeps its plain
// behaviour: a full array ends the pass, successfully and without a message.
TEST(SplitterAtTheCap, DirectCallsStaySilent) {
    std::vector<vel_field_rec> fields(VEL_MAX_RECORDS);
    std::vector<vel_spec_rec> specs(VEL_MAX_RECORDS);
    Capture cap;
    // Prepares the handle by hand for the splitter: on entry the counts are capacities and the
    // cursors stand at the first slot. It returns the result and the number of records written.
    // The arrays are shared by both runs and not cleared between them.
    auto run = [&](const std::string &s) {
        vel_parse_handle h{};
        cap.attach(h);
        h.fields = h.field_next = fields.data();
        h.field_count = VEL_MAX_RECORDS;
        h.specs = h.spec_next = specs.data();
        h.spec_count = VEL_MAX_RECORDS;
        const int result = vel_parse_fields(&h, s.c_str(), s.size());
        return std::make_pair(result, static_cast<size_t>(h.field_next - fields.data()));
    };

    EXPECT_EQ(run(std::string(8193, '\n')), std::make_pair(0, size_t{8192}));
    // All 4097 records fit, but the first 4096 lists use up the 8192 spec slots. The last record
    // is still written, with its format marked as the default and no list behind it.
    EXPECT_EQ(run(repeat("{:a}", 4097)), std::make_pair(0, size_t{4097}));
    EXPECT_EQ(fields[4096].specs, nullptr);
    // The first run left a newline record in this place, also without a list. The default marker
    // shows that the second run really wrote it.
    EXPECT_EQ(fields[4096].format, VEL_OFF_DEFAULT);
    EXPECT_TRUE(cap.messages.empty());
}

} // namespace

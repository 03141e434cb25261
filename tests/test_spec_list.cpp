// The spec list parser: a whole format text into literal runs and
// specifications in the handle's spec array, each list ended by a terminator.
#include "capture.hpp"
#include "dump.hpp"
#include "members.hpp"
#include "vel_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using vel_test::Capture;
using vel_test::dump_spec;

constexpr size_t kToEnd = std::string::npos;
using vel_test::kGarbage;
using vel_test::members_zero;

bool is_garbage(const vel_spec_rec &s) {
    return vel_test::all_bytes(s, kGarbage);
}

// A spec array of `capacity` slots, all garbage, with the cursor at `cursor`.
// Two more garbage slots follow the capacity so that a write past it shows.
struct SpecArray {
    std::vector<vel_spec_rec> slots;
    vel_parse_handle h{};
    Capture cap;

    SpecArray(size_t capacity, size_t cursor) : slots(capacity + 2) {
        memset(slots.data(), kGarbage, slots.size() * sizeof(vel_spec_rec));
        h.specs = slots.data();
        h.spec_count = static_cast<uint32_t>(capacity);
        h.spec_next = h.specs + cursor;
        cap.attach(h);
    }

    int parse(const std::string &str, size_t text = 0, size_t end = kToEnd) {
        const char *s = str.c_str();
        return vel_parse_fspecs(&h, s + text, s + (end == kToEnd ? str.size() : end));
    }

    size_t cursor() const {
        return static_cast<size_t>(h.spec_next - h.specs);
    }

    // The records of `n` slots from `from`, as dump_spec shows them.
    std::string records(size_t from, size_t n) const {
        std::string out;
        for (size_t i = from; i < from + n; i++) {
            if (i != from)
                out += "; ";
            out += dump_spec(slots[i]);
        }
        return out;
    }
};

struct Case {
    std::string str; // the string that holds the format text
    int result;
    std::string records;
    std::vector<std::string> messages;
    size_t text = 0; // where the format text starts in `str`
    size_t end = kToEnd;
};

std::string missing_conversion(const std::string &text) {
    return "error: field format missing format character: " + text;
}

void check(const std::vector<Case> &cases) {
    constexpr size_t kCursor = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.str + " text=" + std::to_string(c.text) + " end=" + std::to_string(c.end));
        SpecArray a(64, kCursor);
        ASSERT_EQ(a.parse(c.str, c.text, c.end), c.result);
        const size_t n = static_cast<size_t>(c.result);
        EXPECT_EQ(a.records(kCursor, n), c.records);
        EXPECT_TRUE(members_zero(a.slots[kCursor + n])) << "terminator";
        EXPECT_EQ(a.cursor(), kCursor + n + 1);
        EXPECT_TRUE(is_garbage(a.slots[kCursor - 1])) << "slot before the cursor";
        EXPECT_TRUE(is_garbage(a.slots[kCursor + n + 1])) << "slot after the terminator";
        EXPECT_EQ(a.cap.messages, c.messages);
    }
}

TEST(SpecListParser, LiteralRunsAndDoubledPercent) {
    check({
        {"", 0, "", {}},
        {"abc", 1, "+ 0/3", {}},
        {"%5d%s", 2, "d 0/3 zero_pad=0 width=5; s 3/2", {}},
        {"x%dy", 3, "+ 0/1; d 1/2; + 3/1", {}},
        {"%%", 1, "+ 1/1", {}},
        {"%%d", 1, "+ 1/2", {}},
        {"a%%b", 1, "+ 0/4", {}},
        {"%d%%", 2, "d 0/2; + 3/1", {}},
        {"%%%%", 1, "+ 1/3", {}},
        {"%%%d", 2, "+ 1/1; d 2/2", {}},
        {"%d%%%%x", 2, "d 0/2; + 3/4", {}},
        {"%d%s%%", 3, "d 0/2; s 2/2; + 5/1", {}},
        // A text that only begins with "%s" keeps the rest.
        {"%s items", 2, "s 0/2; + 2/6", {}},
        {"%sx", 2, "s 0/2; + 2/1", {}},
    });
}

TEST(SpecListParser, BackslashTakesTheNextCharacter) {
    check({
        {"\\%d", 1, "+ 0/3", {}},
        {"\\\\%d", 2, "+ 0/2; d 2/2", {}},
        {"\\%%d", 2, "+ 0/2; d 2/2", {}},
        {"%d\\%d", 2, "d 0/2; + 2/3", {}},
        {"a\\", 1, "+ 0/2", {}},
        // A backslash that is the text's last character leaves `end` alone.
        {"a\\%d", 1, "+ 0/2", {}, 0, 2},
        // Before a zero byte only the backslash is passed over.
        {std::string("a\\\0%d", 5), 2, "+ 0/3; d 3/2", {}},
        // A backslash past the bytes looked at one at a time.
        {"abcdef\\%d", 1, "+ 0/9", {}},
        // A last backslash takes nothing past `end`, also where the byte at
        // `end` is one that closes a field's format text.
        {"a\\}%d", 1, "+ 0/2", {}, 0, 2},
        {"a\\/%d", 1, "+ 0/2", {}, 0, 2},
        {"abcdef\\}%d", 1, "+ 0/7", {}, 0, 7},
    });
}

// The scans find a '%' and a backslash at any offset in a run, in the bytes
// looked at one at a time, in the 16-byte blocks and in the wider steps over
// long runs, whatever byte follows the text's end.
TEST(SpecListParser, FindsEachStopAtEveryOffset) {
    for (size_t k = 0; k <= 200; k++) {
        const std::string run(k, 'a');
        const std::string before = k == 0 ? "" : "+ 0/" + std::to_string(k) + "; ";
        const std::string plain = before + "d " + std::to_string(k) + "/2";
        const std::string escaped = "+ 0/" + std::to_string(k + 3);
        for (const char *after : {"", "}", "/", "x"}) {
            SCOPED_TRACE("run of " + std::to_string(k) + " then '" + after + "'");
            const std::string conversion = run + "%d";
            const std::string backslash = run + "\\%d";
            SpecArray a(2 * k + 16, 0);
            ASSERT_EQ(a.parse(conversion + after, 0, conversion.size()), k == 0 ? 1 : 2);
            EXPECT_EQ(a.records(0, k == 0 ? 1 : 2), plain);
            SpecArray b(2 * k + 16, 0);
            ASSERT_EQ(b.parse(backslash + after, 0, backslash.size()), 1);
            EXPECT_EQ(b.records(0, 1), escaped);
        }
    }
}

TEST(SpecListParser, CompletesEachSpecification) {
    check({
        {"%.5s", 1, "s 0/4 zero_pad=0 dots=1 precision=5 max_width=5", {}},
        {"%..5s", 1, "s 0/5 zero_pad=0 dots=2 max_width=5", {}},
        {"%5.s", 1, "s 0/4 zero_pad=0 dots=1 width=5", {}},
        {"%5.3.2f", 1, "f 0/7 zero_pad=0 dots=2 width=5 precision=3 max_width=2", {}},
        {"%.0s", 1, "s 0/4 zero_pad=1 dots=1 precision=0 max_width=0", {}},
        // The same where the common shape does not apply.
        {"%.0Ls", 1, "s 0/5 zero_pad=1 dots=1 precision=0 max_width=0", {}},
        {"%.0D", 1, "D 0/4 l=1 zero_pad=1 dots=1 precision=0 max_width=0", {}},
        // Only a precision of 0 or more is copied, and only into a negative
        // maximum width, also one that wrapped.
        {"%.40000s", 1, "s 0/8 zero_pad=0 dots=1 precision=-25536", {}},
        {"%.5.40000s", 1, "s 0/10 zero_pad=0 dots=2 precision=5 max_width=5", {}},
        {"%D", 1, "D 0/2 l=1", {}},
        {"%O", 1, "O 0/2 l=1", {}},
        {"%U", 1, "U 0/2 l=1", {}},
        {"%llD", 1, "D 0/4 l=1", {}},
        {"%hU", 1, "U 0/3 l=1 h=1", {}},
        {"%lld", 1, "d 0/4 l=2", {}},
        {"a%-5.2Ob",
         3,
         "+ 0/1; O 1/6 l=1 left=1 zero_pad=0 dots=1 width=5 precision=2 max_width=2; "
         "+ 7/1",
         {}},
        // Without a conversion character the length takes in the one at `end`.
        {"%", 1, "0 0/2", {missing_conversion("%")}},
        {"a%", 2, "+ 0/1; 0 1/2", {missing_conversion("a%")}},
        {"{:x/%5}", 1, "} 0/3 zero_pad=0 width=5", {missing_conversion("%5}")}, 4, 6},
        {"{:x/ab%}", 2, "+ 0/2; } 2/2", {missing_conversion("ab%}")}, 4, 7},
        {"{:x/%d%5}", 2, "d 0/2; } 2/3 zero_pad=0 width=5", {missing_conversion("%d%5}")}, 4, 8},
        // A zero byte before `end` ends a conversion; the scan goes on.
        {std::string("%5\0d", 4), 2, "0 0/3 zero_pad=0 width=5; + 3/1", {}},
        {"%d%Jd", 2, "d 0/2; d 2/3", {"error: unknown 'J' flag: '{%Jd}'"}},
        // '$' is passed over and sets nothing, before or after a flag.
        {"%$d", 1, "d 0/3", {}},
        {"%-$d", 1, "d 0/4 left=1", {}},
    });
}

TEST(SpecListParser, EndsWhereverTheTextEnds) {
    // The byte at `end` belongs to no run and goes on no conversion, whether
    // it is one that could (a digit, a letter, '%', '-') or one that closes a
    // text; a '}', '/' or zero byte before `end` is a byte of the run.
    check({
        {"%5d", 1, "d 0/3 zero_pad=0 width=5", {missing_conversion("%5d")}, 0, 2},
        {"%12d", 1, "2 0/3 zero_pad=0 width=1", {missing_conversion("%12d")}, 0, 2},
        {"%-5s", 1, "- 0/2", {missing_conversion("%-5s")}, 0, 1},
        {"%.5s", 1, "5 0/3 dots=1", {missing_conversion("%.5s")}, 0, 2},
        {"%lld", 1, "l 0/3 l=1", {missing_conversion("%lld")}, 0, 2},
        {"%d%s", 1, "d 0/2", {}, 0, 2},
        {"ab%d", 1, "+ 0/2", {}, 0, 2},
        {"ab%%d", 2, "+ 0/2; % 2/2", {missing_conversion("ab%%d")}, 0, 3},
        {"a\\%d", 1, "+ 0/2", {}, 0, 2},
        // A digit at `end` closes no text: the scans test each place
        // against `end` and read nothing past it.
        {"ab0cd%%x", 1, "+ 0/2", {}, 0, 2},
        {"a}b/c%d", 2, "+ 0/5; d 5/2", {}},
        {"a}b/c%d", 1, "+ 0/3", {}, 0, 3},
        {"%d}/%s", 3, "d 0/2; + 2/2; s 4/2", {}},
        {std::string("%d\0x%s", 6), 3, "d 0/2; + 2/2; s 4/2", {}},
        {"%-#12.34lldxyz",
         2,
         "d 0/11 l=2 left=1 zero_pad=0 dots=1 alt=1 width=12 precision=34 "
         "max_width=34; + 11/2",
         {},
         0,
         13},
    });
}

TEST(SpecListParser, LeadingAtGroups) {
    check({
        {"%@*@d", 1, "d 0/5 at_stars=1 at_length=3", {}},
        {"%@@5d", 1, "d 0/5 zero_pad=0 width=5 at_length=2", {}},
        {"%@**x@-d", 1, "d 0/8 left=1 at_stars=2 at_length=5", {}},
        {"a%@@sb", 3, "+ 0/1; s 1/4 at_length=2; + 5/1", {}},
        // Inside a group neither '%' nor a backslash means anything.
        {"%@%@d", 1, "d 0/5 at_length=3", {}},
        {"%@\\@d", 1, "d 0/5 at_length=3", {}},
        // An '@' later in the conversion opens no group.
        {"%-@d", 1, "d 0/4 left=1", {}},
        // Reports about the body show it from the closing '@'.
        {"%@x@!7d", 1, "d 0/7 at_length=3", {"error: invalid integer size: '{@!7d}'"}},
    });
}

TEST(SpecListParser, UnclosedAtGroupEndsTheList) {
    // The record runs to `end`: conv is the character there, the length
    // takes it in, and the body is not parsed, so nothing is reported.
    check({
        {"%@", 1, "0 0/3 at_length=2", {}},
        {"%@**d", 1, "0 0/6 at_stars=2 at_length=5", {}},
        {"%@*%d", 1, "0 0/6 at_stars=1 at_length=5", {}},
        {"%@%%", 1, "0 0/5 at_length=4", {}},
        {"%@5.3!7Jn", 1, "0 0/10 at_length=9", {}},
        {"x%@", 2, "+ 0/1; 0 1/3 at_length=2", {}},
        {"{:x/a%@*5}", 2, "+ 0/1; } 1/5 at_stars=1 at_length=4", {}, 4, 9},
        // The '@' at `end` lies outside the text and closes nothing.
        {"%@x@d", 1, "@ 0/4 at_length=3", {}, 0, 3},
        // The completion still applies to the character at `end`.
        {"%@D", 1, "D 0/3 l=1 at_length=2", {}, 0, 2},
    });
}

TEST(SpecListParser, UnclosedAtGroupReadsNothingPastEnd) {
    // The text and the character at `end` fill the buffer exactly, with no
    // zero byte after them, so that any read further is out of bounds.
    const std::string bytes = "%@**}";
    auto buffer = std::make_unique<char[]>(bytes.size());
    memcpy(buffer.get(), bytes.data(), bytes.size());
    SpecArray a(4, 0);
    ASSERT_EQ(vel_parse_fspecs(&a.h, buffer.get(), buffer.get() + bytes.size() - 1), 1);
    EXPECT_EQ(a.records(0, 1), "} 0/5 at_stars=2 at_length=4");
    EXPECT_TRUE(members_zero(a.slots[1]));
    EXPECT_TRUE(a.cap.messages.empty());
}

TEST(SpecListParser, RejectedSpecificationFailsTheCall) {
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"%...d", "error: Too many dots in format: '%...d'"},
        {"%.3d%...d", "error: Too many dots in format: '%.3d%...d'"},
        {"ab%d%n", "error: unsupported format: 'ab%d%n'"},
        {"x%5v", "error: unsupported format: 'x%5v'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SpecArray a(16, 2);
        EXPECT_EQ(a.parse(c.text), -1);
        EXPECT_EQ(a.cursor(), 2u);
        EXPECT_EQ(a.cap.messages, std::vector<std::string>{c.message});
    }
}

TEST(SpecListParser, RoomForEveryRecordAndTheTerminator) {
    const struct {
        const char *text;
        size_t capacity;
        size_t cursor;
        int result;
        std::vector<std::string> messages;
    } cases[] = {
        // 'x%dy' needs four slots: three records and the terminator.
        {"x%dy", 4, 0, 3, {}},
        {"x%dy", 3, 0, -2, {}},
        {"x%dy", 10, 6, 3, {}},
        {"x%dy", 10, 7, -2, {}},
        {"%d", 1, 0, -2, {}},
        {"%d", 2, 0, 1, {}},
        {"abc", 1, 0, -2, {}},
        {"abc", 2, 0, 1, {}},
        {"x%d", 2, 0, -2, {}},
        {"%d", 4, 4, -2, {}},
        {"%@@d", 1, 0, -2, {}},
        {"%@", 1, 0, -2, {}},
        // In 'a%' every byte starts a record, the most a text of two bytes
        // can have: it fits in a slot a byte and one for the terminator.
        {"a%", 3, 0, 2, {"error: field format missing format character: a%"}},
        {"a%", 2, 0, -2, {}},
        {"a%", 13, 10, 2, {"error: field format missing format character: a%"}},
        {"a%", 13, 11, -2, {}},
        // A "%%" takes no slot of its own, also where the room is exact.
        {"a%%b", 2, 0, 1, {}},
        {"a%%b", 1, 0, -2, {}},
        {"%%%d", 3, 0, 2, {}},
        {"%%%d", 2, 0, -2, {}},
        {"x%%%d", 13, 10, 2, {}},
        {"x%%%d", 13, 11, -2, {}},
        // An empty text needs only its terminator.
        {"", 4, 3, 0, {}},
        {"", 4, 4, -2, {}},
        {"", 0, 0, -2, {}},
        // The room is checked before the conversion is parsed.
        {"%Jd", 1, 0, -2, {}},
        {"a%Jd", 2, 0, -2, {}},
        {"%...d", 1, 0, -2, {}},
        {"%Jd%Jd", 2, 0, -2, {"error: unknown 'J' flag: '{%Jd%Jd}'"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " capacity=" + std::to_string(c.capacity) +
                     " cursor=" + std::to_string(c.cursor));
        SpecArray a(c.capacity, c.cursor);
        EXPECT_EQ(a.parse(c.text), c.result);
        const size_t moved = c.result >= 0 ? static_cast<size_t>(c.result) + 1 : 0;
        EXPECT_EQ(a.cursor(), c.cursor + moved);
        if (c.result >= 0) {
            EXPECT_TRUE(members_zero(a.slots[c.cursor + static_cast<size_t>(c.result)]));
        }
        EXPECT_TRUE(is_garbage(a.slots[c.capacity])) << "first slot past the capacity";
        EXPECT_TRUE(is_garbage(a.slots[c.capacity + 1]));
        EXPECT_EQ(a.cap.messages, c.messages);
    }
}

TEST(SpecListParser, ACallAfterAFailureWritesItsSlotsWhole) {
    // The failed calls leave partial records behind; the next call at the
    // same cursor must not inherit any of their members.
    SpecArray a(5, 0);
    ASSERT_EQ(a.parse("a%5.3.2hlJNd%!8xb%d"), -2);
    ASSERT_EQ(a.cursor(), 0u);
    EXPECT_EQ(a.parse("%lld"), 1);
    EXPECT_EQ(a.records(0, 1), "d 0/4 l=2");
    EXPECT_TRUE(members_zero(a.slots[1]));
    EXPECT_EQ(a.cursor(), 2u);

    ASSERT_EQ(a.parse("%-08.3d%...d"), -1);
    ASSERT_EQ(a.cursor(), 2u);
    EXPECT_EQ(a.parse("b"), 1);
    EXPECT_EQ(a.records(2, 1), "+ 0/1");
    EXPECT_TRUE(members_zero(a.slots[3]));
    EXPECT_EQ(a.cursor(), 4u);
}

TEST(SpecListParser, SuccessiveListsFollowOneAnother) {
    SpecArray a(8, 0);
    EXPECT_EQ(a.parse("ab"), 1);
    EXPECT_EQ(a.parse("%5s"), 1);
    EXPECT_EQ(a.parse(""), 0);
    EXPECT_EQ(a.cursor(), 5u);
    EXPECT_EQ(a.records(0, 1), "+ 0/2");
    EXPECT_TRUE(members_zero(a.slots[1]));
    EXPECT_EQ(a.records(2, 1), "s 0/3 zero_pad=0 width=5");
    EXPECT_TRUE(members_zero(a.slots[3]));
    EXPECT_TRUE(members_zero(a.slots[4]));
    EXPECT_TRUE(is_garbage(a.slots[5]));
}

TEST(SpecListParser, AnyByteButPercentBelongsToARun) {
    for (int b = 1; b < 256; b++) {
        if (b == '%')
            continue;
        SCOPED_TRACE(b);
        const char c = static_cast<char>(b);
        SpecArray a(8, 0);
        ASSERT_EQ(a.parse(std::string("a") + c + "z"), 1);
        EXPECT_EQ(a.records(0, 1), "+ 0/3");
        // Only a backslash takes the '%' after it into the run.
        const std::string before_spec = std::string(1, c) + "%d";
        if (b == '\\') {
            ASSERT_EQ(a.parse(before_spec), 1);
            EXPECT_EQ(a.records(2, 1), "+ 0/3");
        } else {
            ASSERT_EQ(a.parse(before_spec), 2);
            EXPECT_EQ(a.records(2, 2), "+ 0/1; d 1/2");
        }
        EXPECT_TRUE(a.cap.messages.empty());
    }
}

} // namespace

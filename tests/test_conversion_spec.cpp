// The conversion spec parser: one conversion from the character after its
// '%' (or closing '@') to its conversion character, into a fresh spec slot.
#include "capture.hpp"
#include "dump.hpp"
#include "members.hpp"
#include "ring.hpp"
#include "vel_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vel_test::Capture;
using vel_test::dump_spec;
using vel_test::ring_order;

constexpr size_t kToEnd = std::string::npos;

struct Case {
    std::string str;  // the string that holds the format text
    long ret;         // offset of the result in `str`, -1 for null
    std::string spec; // the slot afterwards, as dump_spec shows it
    std::vector<std::string> messages;
    // The format text starts at `text`; the body follows `before`; the text
    // ends at `end` (kToEnd: the end of `str`).
    size_t text = 0;
    size_t before = 0;
    size_t end = kToEnd;
};

struct Outcome {
    long ret;
    vel_spec_rec spec;
    std::vector<std::string> messages;
};

Outcome run(const Case &c, vel_spec_rec spec = vel_test::fresh_spec()) {
    vel_parse_handle h{};
    Capture cap;
    cap.attach(h);
    const char *s = c.str.c_str();
    const char *end = s + (c.end == kToEnd ? c.str.size() : c.end);
    const char *r = vel_parse_format_spec(&h, &spec, s + c.before, end, s + c.text);
    return {r == nullptr ? -1 : r - s, spec, cap.messages};
}

std::string missing_conversion(const std::string &text) {
    return "error: field format missing format character: " + text;
}

std::string unknown_j(const std::string &copy) {
    return "error: unknown 'J' flag: '" + copy + "'";
}

std::string invalid_size(const std::string &copy) {
    return "error: invalid integer size: '" + copy + "'";
}

std::string missing_size(const std::string &copy) {
    return "error: missing integer size: '" + copy + "'";
}

std::string too_many_dots(const std::string &text) {
    return "error: Too many dots in format: '" + text + "'";
}

std::string unsupported(const std::string &text) {
    return "error: unsupported format: '" + text + "'";
}

void check(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.str + " text=" + std::to_string(c.text) +
                     " before=" + std::to_string(c.before) + " end=" + std::to_string(c.end));
        const Outcome out = run(c);
        EXPECT_EQ(out.ret, c.ret);
        EXPECT_EQ(dump_spec(out.spec), c.spec);
        EXPECT_EQ(out.messages, c.messages);
    }
}

TEST(ConversionSpecParser, FlagsCountersAndNumbers) {
    check({
        {"%5d", 2, "d 0/0 zero_pad=0 width=5", {}},
        {"%-#08.3lld", 9, "d 0/0 l=2 left=1 zero_pad=1 dots=1 alt=1 width=8 precision=3", {}},
        {"%#x", 2, "x 0/0 alt=1", {}},
        {"%.d", 2, "d 0/0 dots=1", {}},
        {"%..5s", 4, "s 0/0 zero_pad=0 dots=2 max_width=5", {}},
        {"%5.3.2f", 6, "f 0/0 zero_pad=0 dots=2 width=5 precision=3 max_width=2", {}},
        {"%*.*d", 4, "d 0/0 dots=1 stars=2 star_at=110", {}},
        {"%-5.*d", 5, "d 0/0 left=1 zero_pad=0 dots=1 stars=1 star_at=010 width=5", {}},
        {"%..*s", 4, "s 0/0 dots=2 stars=1 star_at=001", {}},
        {"%hhzjtqd", 7, "d 0/0 h=2 j=1 t=1 z=1 q=1", {}},
        {"%lhlhld", 6, "d 0/0 l=3 h=2", {}},
        // No order is imposed: digits accumulate across other characters.
        {"%5-3d", 4, "d 0/0 left=1 zero_pad=0 width=53", {}},
        {"%3!8 2d", 6, "d 0/0 zero_pad=0 width=32 int_size=8", {}},
        {"%1*2.3*4d", 8, "d 0/0 zero_pad=0 dots=1 stars=2 star_at=110 width=12 precision=34", {}},
        // Passed over in silence.
        {"%+ Ld", 4, "d 0/0", {}},
        {"%$I'\\\x80\xff"
         "Nbkrwyd",
         13,
         "d 0/0",
         {}},
        // A zero byte ends the conversion like a conversion character.
        {std::string("%5\0d", 4), 2, "0 0/0 zero_pad=0 width=5", {}},
        {std::string("%\0d", 3), 1, "0 0/0", {}},
    });
}

TEST(ConversionSpecParser, NumbersKeepTheirLow16Bits) {
    check({
        {"%32767d", 6, "d 0/0 zero_pad=0 width=32767", {}},
        {"%32768d", 6, "d 0/0 zero_pad=0 width=-32768", {}},
        {"%40000d", 6, "d 0/0 zero_pad=0 width=-25536", {}},
        // 65535 wraps to -1, which reads as absent; 65536 wraps to 0.
        {"%65535d", 6, "d 0/0 zero_pad=0", {}},
        {"%65536d", 6, "d 0/0 zero_pad=0 width=0", {}},
        // A digit after a wrapped-negative value starts the number afresh.
        {"%999999d", 7, "d 0/0 zero_pad=0 width=9", {}},
        {"%655351d", 7, "d 0/0 zero_pad=0 width=1", {}},
        {"%.40000d", 7, "d 0/0 zero_pad=0 dots=1 precision=-25536", {}},
        {"%..70000d", 8, "d 0/0 zero_pad=0 dots=2 max_width=4464", {}},
    });
}

TEST(ConversionSpecParser, ZeroPadComesFromTheFirstDigitAnywhere) {
    check({
        {"%05d", 3, "d 0/0 zero_pad=1 width=5", {}},
        {"%00005d", 6, "d 0/0 zero_pad=1 width=5", {}},
        {"%-0d", 3, "d 0/0 left=1 zero_pad=1 width=0", {}},
        {"%.05d", 4, "d 0/0 zero_pad=1 dots=1 precision=5", {}},
        {"%5.0f", 4, "f 0/0 zero_pad=0 dots=1 width=5 precision=0", {}},
        {"%..0s", 4, "s 0/0 zero_pad=1 dots=2 max_width=0", {}},
        {"%*07d", 4, "d 0/0 zero_pad=1 stars=1 star_at=100 width=7", {}},
        {"%-*s", 3, "s 0/0 left=1 stars=1 star_at=100", {}},
        // The digits of an integer size are not the conversion's digits.
        {"%!08d", 4, "d 0/0 int_size=8", {}},
        {"%!8 0d", 5, "d 0/0 zero_pad=1 width=0 int_size=8", {}},
        {"%!16 70d", 7, "d 0/0 zero_pad=0 width=70 int_size=16", {}},
    });
}

TEST(ConversionSpecParser, IntegerSizes) {
    check({
        {"%!8d", 3, "d 0/0 int_size=8", {}},
        {"%!16d", 4, "d 0/0 int_size=16", {}},
        {"%!32d", 4, "d 0/0 int_size=32", {}},
        {"%!64u", 4, "u 0/0 int_size=64", {}},
        {"%!016d", 5, "d 0/0 int_size=16", {}},
        {"%!0008d", 6, "d 0/0 int_size=8", {}},
        {"%!00000000000000000064d", 22, "d 0/0 int_size=64", {}},
        {"%!8!64d", 6, "d 0/0 int_size=64", {}},
        {"%!7d", 3, "d 0/0", {invalid_size("{%!7d}")}},
        {"%!0d", 3, "d 0/0", {invalid_size("{%!0d}")}},
        {"%!128d", 5, "d 0/0", {invalid_size("{%!128d}")}},
        // Sizes that only a wrapping accumulator would take for 8 or 64.
        {"%!4294967304d", 12, "d 0/0", {invalid_size("{%!4294967304d}")}},
        {"%!18446744073709551680d", 22, "d 0/0", {invalid_size("{%!18446744073709551680d}")}},
        // An invalid size keeps the earlier valid one.
        {"%!8!7d", 5, "d 0/0 int_size=8", {invalid_size("{%!8!7d}")}},
        {"%!d", 2, "d 0/0", {missing_size("{%!d}")}},
        {"%!-8d", 4, "d 0/0 left=1 zero_pad=0 width=8", {missing_size("{%!-8d}")}},
        {"%!!16d", 5, "d 0/0 int_size=16", {missing_size("{%!!16d}")}},
        // At the end of the text.
        {"%!", 2, "0 0/0", {missing_size("{%!}"), missing_conversion("%!")}},
        {"%!64", 4, "0 0/0 int_size=64", {missing_conversion("%!64")}},
        {"%!7", 3, "0 0/0", {invalid_size("{%!7}"), missing_conversion("%!7")}},
        // The digits stop at `end`: only "1" is read here.
        {"%!16d", 3, "6 0/0", {invalid_size("{%!1}"), missing_conversion("%!16d")}, 0, 0, 3},
    });
}

TEST(ConversionSpecParser, TheLettersJN) {
    check({
        {"%JNd", 3, "d 0/0 spec_flags=1", {}},
        {"%Jd", 2, "d 0/0", {unknown_j("{%Jd}")}},
        // The character after a lone 'J' is taken by the table as usual.
        {"%JXNd", 2, "X 0/0", {unknown_j("{%JXNd}")}},
        {"%JJNd", 4, "d 0/0 spec_flags=1", {unknown_j("{%JJNd}")}},
        {"%J", 2, "0 0/0", {unknown_j("{%J}"), missing_conversion("%J")}},
        {"%JN", 3, "0 0/0 spec_flags=1", {missing_conversion("%JN")}},
        // An 'N' at `end` lies outside the text and does not pair.
        {"%JN", 2, "N 0/0", {unknown_j("{%J}"), missing_conversion("%JN")}, 0, 0, 2},
    });
}

TEST(ConversionSpecParser, EveryConversionCharacterEndsTheSpec) {
    // The length letter that 'D', 'O' and 'U' imply is the list parser's.
    for (char conv : std::string("diouxXDOUeEfFgGaAcCsSpm")) {
        const std::string text = std::string("%") + conv + "%d";
        SCOPED_TRACE(text);
        const Outcome out = run({text, 0, "", {}});
        EXPECT_EQ(out.ret, 1);
        EXPECT_EQ(dump_spec(out.spec), std::string(1, conv) + " 0/0");
        EXPECT_TRUE(out.messages.empty());
    }
}

TEST(ConversionSpecParser, EveryUnnamedByteIsPassedOver) {
    const std::string named = "-#.!Jhjlqtz0123456789*diouxXDOUeEfFgGaAcCsSpmnv";
    for (int b = 1; b < 256; b++) {
        if (named.find(static_cast<char>(b)) != std::string::npos)
            continue;
        const std::string text = std::string("%") + static_cast<char>(b) + "d";
        SCOPED_TRACE(b);
        const Outcome out = run({text, 0, "", {}});
        EXPECT_EQ(out.ret, 2);
        EXPECT_EQ(dump_spec(out.spec), "d 0/0");
        EXPECT_TRUE(out.messages.empty());
    }
}

TEST(ConversionSpecParser, EndOfTextStoresTheCharacterAtEnd) {
    check({
        {"%", 1, "0 0/0", {missing_conversion("%")}},
        // The terminating zero at `end` is reported; a zero before it is not.
        {"%5", 2, "0 0/0 zero_pad=0 width=5", {missing_conversion("%5")}},
        {"{:x/%5}", 6, "} 0/0 zero_pad=0 width=5", {missing_conversion("%5}")}, 4, 4, 6},
        {"{:x/%-/y}", 6, "/ 0/0 left=1", {missing_conversion("%-/y}")}, 4, 4, 6},
        {"{:x/ab%}", 7, "} 0/0", {missing_conversion("ab%}")}, 4, 6, 7},
        // Even a conversion character is only stored when it stands at `end`.
        {"%5d", 2, "d 0/0 zero_pad=0 width=5", {missing_conversion("%5d")}, 0, 0, 2},
    });
}

TEST(ConversionSpecParser, MessagesShowTheSpecCopyOrTheText) {
    const std::string long_text = "%J" + std::string(200, ' ') + "d";
    check({
        // The spec copy runs from `before` to `end`, in braces.
        {"{:x/%Jd and %s}", 6, "d 0/0", {unknown_j("{%Jd and %s}")}, 4, 4, 14},
        {"{:x/a%!7d%s}", 8, "d 0/0", {invalid_size("{%!7d%s}")}, 4, 5, 11},
        {"%@!7d", 4, "d 0/0", {invalid_size("{@!7d}")}, 0, 1},
        // It is a printable copy: escaped, and cut without a closing brace.
        {"%J\"\nd", 4, "d 0/0", {unknown_j("{%J\\\"\\nd}")}},
        {long_text, 202, "d 0/0", {unknown_j("{" + long_text.substr(0, 125))}},
        // `text` is shown as it stands, up to the end of its string.
        {"{:x/%J\n}", 7, "} 0/0", {unknown_j("{%J\\n}"), missing_conversion("%J\n}")}, 4, 4, 7},
    });
}

TEST(ConversionSpecParser, RejectsKeepingEarlierUpdatesAndConv) {
    const std::vector<Case> cases = {
        {"%...d", -1, "? 0/0 dots=2", {too_many_dots("%...d")}},
        {"%-5.3.2.d",
         -1,
         "? 0/0 left=1 zero_pad=0 dots=2 width=5 precision=3 max_width=2",
         {too_many_dots("%-5.3.2.d")}},
        {"{:x/%...d} and more", -1, "? 0/0 dots=2", {too_many_dots("%...d} and more")}, 4, 4, 9},
        {"%n", -1, "? 0/0", {unsupported("%n")}},
        {"%-08hn", -1, "? 0/0 h=1 left=1 zero_pad=1 width=8", {unsupported("%-08hn")}},
        {"{:x/%5v}", -1, "? 0/0 zero_pad=0 width=5", {unsupported("%5v}")}, 4, 4, 7},
        {"%!7J n",
         -1,
         "? 0/0",
         {invalid_size("{%!7J n}"), unknown_j("{%!7J n}"), unsupported("%!7J n")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.str);
        vel_spec_rec spec = vel_test::fresh_spec();
        spec.conv = '?';
        const Outcome out = run(c, spec);
        EXPECT_EQ(out.ret, -1);
        EXPECT_EQ(dump_spec(out.spec), c.spec);
        EXPECT_EQ(out.messages, c.messages);
    }
}

TEST(ConversionSpecParser, LeavesTheListParsersMembersAlone) {
    vel_spec_rec spec = vel_test::fresh_spec();
    spec.offset = 7;
    spec.length = 9;
    spec.at_stars = 3;
    spec.at_length = 11;
    const std::string text = "%-#0*5.3.2hljqtz!8JNd";
    const Outcome out = run({text, 0, "", {}}, spec);
    EXPECT_EQ(out.ret, static_cast<long>(text.size()) - 1);
    EXPECT_EQ(dump_spec(out.spec), "d 7/9 l=1 h=1 j=1 t=1 z=1 q=1 left=1 zero_pad=1 dots=2 alt=1 "
                                   "stars=1 star_at=100 at_stars=3 width=5 precision=3 "
                                   "max_width=2 at_length=11 int_size=8 spec_flags=1");
}

TEST(ConversionSpecParser, TakesASpecCopyPerMessageEvenWithoutCallback) {
    // Only the messages that show the spec copy take a buffer.
    const struct {
        const char *text;
        size_t copies;
    } cases[] = {
        {"%Jd", 1},   {"%!7d", 1}, {"%!d", 1}, {"%J!7!d", 3}, {"%!", 1},
        {"%...d", 0}, {"%5", 0},   {"%n", 0},  {"%5d", 0},
    };
    for (const auto &c : cases) {
        vel_test::expect_printable_copies(c.text, c.copies, [&](vel_parse_handle *h) {
            vel_spec_rec spec = vel_test::fresh_spec();
            vel_parse_format_spec(h, &spec, c.text, c.text + strlen(c.text), c.text);
        });
    }
}

} // namespace

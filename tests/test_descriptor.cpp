// The descriptor parser: a field's role, modifiers and number, the reports it
// makes, and what it leaves in the record when it accepts or rejects.
#include "capture.hpp"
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
using vel_test::ring_order;

using vel_test::kGarbage;

vel_field_rec garbage_record() {
    vel_field_rec rec;
    memset(&rec, kGarbage, sizeof rec);
    return rec;
}

std::string unknown_modifier(const std::string &format) {
    return "error: field descriptor uses unknown modifier: '" + format + "'";
}

std::string colon_ignored(const std::string &format) {
    return "error: colon modifier on 'N' or 'U' field ignored: '" + format + "'";
}

std::string multiple_types(const std::string &format) {
    return "error: field descriptor uses multiple types: '" + format + "'";
}

std::string unknown_keyword(const std::string &word) {
    return "error: unknown keyword ignored: '" + word + "'";
}

const std::string kBackslashAtEnd = "error: backslash at the end of string, ignored";

std::vector<std::string> repeated(const std::string &message, size_t n) {
    return std::vector<std::string>(n, message);
}

struct Accepted {
    std::string format; // the whole string; the descriptor starts at `at`
    size_t at;
    size_t stop; // offset of the byte that ends the descriptor
    uint32_t role;
    uint64_t flags;
    uint32_t number;
    std::vector<std::string> messages;
};

constexpr uint64_t kAllLetters =
    VEL_MOD_ARGUMENT | VEL_MOD_COLON | VEL_MOD_DISPLAY | VEL_MOD_ENCODING | VEL_MOD_FIRST_CAP |
    VEL_MOD_GETTEXT | VEL_MOD_HUMANIZE | VEL_MOD_INT_GROUP | VEL_MOD_KEY | VEL_MOD_LEAF_LIST |
    VEL_MOD_NO_QUOTES | VEL_MOD_PLURAL | VEL_MOD_QUOTES | VEL_MOD_TRIM | VEL_MOD_WHITE;

const std::string kLongFormat = "{x:" + std::string(200, 'a') + "}";

const std::vector<Accepted> &accepted_cases() {
    static const std::vector<Accepted> cases = {
        // Ends: the zero byte right away, ':', '}', '/', each left in place.
        {"{", 1, 1, 'V', 0, 0, {}},
        {"{:x}", 1, 1, 'V', 0, 0, {}},
        {"{V:x}", 1, 2, 'V', 0, 0, {}},
        {"{V}", 1, 2, 'V', 0, 0, {}},
        {"{V/%d}", 1, 2, 'V', 0, 0, {}},
        {"{Lwc:x}", 1, 4, 'L', 0x5, 0, {}},
        {"{G:x}", 1, 2, 'G', 0, 0, {}},
        {"{[:x}", 1, 2, '[', 0, 0, {}},
        {"{]:x}", 1, 2, ']', 0, 0, {}},
        {"{acdefghiklnpqtw:x}", 1, 16, 'V', kAllLetters, 0, {}},
        // The colon rule, after each byte taken on its own.
        {"{Nc:x}", 1, 3, 'N', 0, 0, {colon_ignored("{Nc:x}")}},
        {"{cN:x}", 1, 3, 'N', 0, 0, {colon_ignored("{cN:x}")}},
        {"{Uc:x}", 1, 3, 'U', 0, 0, {colon_ignored("{Uc:x}")}},
        {"{Ncc:x}", 1, 4, 'N', 0, 0, repeated(colon_ignored("{Ncc:x}"), 2)},
        {"{Vc:x}", 1, 3, 'V', VEL_MOD_COLON, 0, {}},
        // A colon bit or an 'N'/'U' role from a long word escapes the rule.
        {"{N,colon:x}", 1, 8, 'N', VEL_MOD_COLON, 0, {}},
        {"{Vc,note:x}", 1, 8, 'N', VEL_MOD_COLON, 0, {}},
        {"{c,note:x}", 1, 7, 'N', VEL_MOD_COLON, 0, {}},
        {"{,units,colon:x}", 1, 13, 'U', VEL_MOD_COLON, 0, {}},
        {"{cN,colon:x}", 1, 9, 'N', VEL_MOD_COLON, 0, {colon_ignored("{cN,colon:x}")}},
        // Long words: roles replace roles silently, modifiers accumulate.
        {"{T,value:x}", 1, 8, 'V', 0, 0, {}},
        {"{,title,label:x}", 1, 13, 'L', 0, 0, {}},
        {"{,color:x}", 1, 7, 'C', 0, 0, {}},
        {"{,start-anchor:x}", 1, 14, '[', 0, 0, {}},
        {"{,stop-anchor}", 1, 13, ']', 0, 0, {}},
        {"{,G:x}", 1, 3, 'V', 0, 0, {unknown_keyword("G")}},
        {"{,hn,hn-decimal:x}", 1, 15, 'V', 0x28000, 0, {}},
        {"{, hn , key :x}", 1, 12, 'V', 0x8080, 0, {}},
        {"{, colon :x}", 1, 9, 'V', VEL_MOD_COLON, 0, {}},
        {"{,escape-private,units-attr/%d}",
         1,
         27,
         'V',
         VEL_MOD_ESCAPE_PRIVATE | VEL_MOD_UNITS_ATTR,
         0,
         {}},
        {"{,key", 1, 5, 'V', VEL_MOD_KEY, 0, {}},
        {"{a:x}", 1, 2, 'V', VEL_MOD_ARGUMENT, 0, {}},
        {"{,a:x}", 1, 3, 'V', 0, 0, {unknown_keyword("a")}},
        {"{,Colon:x}", 1, 7, 'V', 0, 0, {unknown_keyword("Colon")}},
        {"{,,:x}", 1, 3, 'V', 0, 0, {}},
        // After a word everything up to the end is words.
        {"{,colonV:x}", 1, 8, 'V', 0, 0, {unknown_keyword("colonV")}},
        {"{,key 2:x}", 1, 7, 'V', 0, 0, {unknown_keyword("key 2")}},
        // The word is reported as written: untrimmed, raw bytes, no escapes.
        {"{, zz :x}", 1, 6, 'V', 0, 0, {unknown_keyword(" zz ")}},
        {"{,a\nb\":x}", 1, 6, 'V', 0, 0, {unknown_keyword("a\nb\"")}},
        // Inside a word a backslash escapes nothing, not even the zero byte.
        {"{,key\\:x}", 1, 6, 'V', 0, 0, {unknown_keyword("key\\")}},
        {"{,x\\", 1, 4, 'V', 0, 0, {unknown_keyword("x\\")}},
        // Numbers: every digit of the descriptor, modulo 256.
        {"{12:x}", 1, 3, 'V', 0, 12, {}},
        {"{300:x}", 1, 4, 'V', 0, 44, {}},
        {"{256:x}", 1, 4, 'V', 0, 0, {}},
        {"{9999:x}", 1, 5, 'V', 0, 15, {}},
        {"{1c2:x}", 1, 4, 'V', VEL_MOD_COLON, 12, {}},
        {"{2L7,key:x}", 1, 8, 'L', VEL_MOD_KEY, 27, {}},
        // Unknown bytes are reported with the whole string and passed over.
        {"{x:x}", 1, 2, 'V', 0, 0, {unknown_modifier("{x:x}")}},
        {"{ V:x}", 1, 3, 'V', 0, 0, {unknown_modifier("{ V:x}")}},
        {"{1x2:x}", 1, 4, 'V', 0, 12, {unknown_modifier("{1x2:x}")}},
        {"{bjmorsuvxyz:x}", 1, 12, 'V', 0, 0, repeated(unknown_modifier("{bjmorsuvxyz:x}"), 11)},
        {"{ABHIJKMOQRSXYZ:x}", 1, 15, 'V', 0, 0,
         repeated(unknown_modifier("{ABHIJKMOQRSXYZ:x}"), 14)},
        {"{{|~\x7f\x80\xff\t\x01:x}", 1, 9, 'V', 0, 0,
         repeated(unknown_modifier("{{|~\x7f\x80\xff\t\x01:x}"), 8)},
        // The string shown is the printable copy: escaped, and cut at 126 bytes.
        {"{\"\r\n:x}", 1, 4, 'V', 0, 0, repeated(unknown_modifier("{\\\"\\r\\n:x}"), 3)},
        {kLongFormat, 1, 2, 'V', 0, 0, {unknown_modifier(kLongFormat.substr(0, 126))}},
        {"ab{Nx:y}", 3, 5, 'N', 0, 0, {unknown_modifier("ab{Nx:y}")}},
        // A backslash takes the next byte, whatever it is, without effect.
        {"{\\:V:x}", 1, 4, 'V', 0, 0, {}},
        {"{\\V\\1\\c\\\\\\}\\/\\xL:x}", 1, 16, 'L', 0, 0, {}},
        {"{N\\c:x}", 1, 4, 'N', 0, 0, {}},
        {"{\\\n\\\xff:x}", 1, 5, 'V', 0, 0, {}},
        {"{V\\\\", 1, 4, 'V', 0, 0, {}},
        // An escaped comma opens no word: the letters after it count one by one.
        {"{\\,colon:x}", 1, 8, 'V', VEL_MOD_COLON | VEL_MOD_LEAF_LIST | VEL_MOD_NO_QUOTES, 0,
         repeated(unknown_modifier("{\\,colon:x}"), 2)},
    };
    return cases;
}

TEST(DescriptorParser, AcceptsAndFillsOnlyFlagsRoleAndNumber) {
    for (const Accepted &c : accepted_cases()) {
        SCOPED_TRACE(c.format);
        vel_parse_handle h{};
        Capture cap;
        cap.attach(h);
        vel_field_rec rec = garbage_record();
        vel_field_rec expected = garbage_record();
        expected.flags = c.flags;
        expected.role = c.role;
        expected.number = c.number;

        const char *format = c.format.c_str();
        EXPECT_EQ(vel_parse_roles(&h, format, format + c.at, &rec), format + c.stop);
        EXPECT_EQ(rec.role, c.role);
        EXPECT_EQ(rec.flags, c.flags);
        EXPECT_EQ(rec.number, c.number);
        EXPECT_EQ(memcmp(&rec, &expected, sizeof rec), 0) << "a member besides the three written";
        EXPECT_EQ(cap.messages, c.messages);
    }
}

TEST(DescriptorParser, EveryUnnamedByteIsOneUnknownModifier) {
    // The bytes that mean something in a descriptor; all others are unknown.
    const std::string named = "/:}\\,0123456789CDEFGLNPTUVW[]acdefghiklnpqtw";
    for (int b = 1; b < 256; b++) {
        if (named.find(static_cast<char>(b)) != std::string::npos)
            continue;
        const std::string format = std::string("{T") + static_cast<char>(b) + "5:x}";
        SCOPED_TRACE(b);
        vel_parse_handle h{};
        Capture cap;
        cap.attach(h);
        vel_field_rec rec = garbage_record();
        EXPECT_EQ(vel_parse_roles(&h, format.c_str(), format.c_str() + 1, &rec),
                  format.c_str() + 4);
        EXPECT_EQ(rec.role, uint32_t{'T'});
        EXPECT_EQ(rec.flags, 0u);
        EXPECT_EQ(rec.number, 5u);
        const char *shown = vel_printable(format.c_str());
        EXPECT_EQ(cap.messages, std::vector<std::string>{unknown_modifier(shown)});
    }
}

struct Rejected {
    std::string format; // the descriptor starts after the first byte
    std::vector<std::string> messages;
};

TEST(DescriptorParser, RejectsWithoutTouchingTheRecord) {
    const std::vector<Rejected> cases = {
        {"{VL:x}", {multiple_types("{VL:x}")}},
        {"{VV:x}", {multiple_types("{VV:x}")}},
        {"{[]:x}", {multiple_types("{[]:x}")}},
        {"{2V3V:x}", {multiple_types("{2V3V:x}")}},
        // Reports made before the rejecting byte stay made.
        {"{xVcN:x}", {unknown_modifier("{xVcN:x}"), multiple_types("{xVcN:x}")}},
        {"{V\\", {kBackslashAtEnd}},
        {"{\\", {kBackslashAtEnd}},
        {"{V\\\\\\", {kBackslashAtEnd}},
        {"{Nc\\", {colon_ignored("{Nc\\"), kBackslashAtEnd}},
    };
    for (const Rejected &c : cases) {
        SCOPED_TRACE(c.format);
        vel_parse_handle h{};
        Capture cap;
        cap.attach(h);
        vel_field_rec rec = garbage_record();
        const vel_field_rec before = rec;
        const char *format = c.format.c_str();
        EXPECT_EQ(vel_parse_roles(&h, format, format + 1, &rec), nullptr);
        EXPECT_EQ(memcmp(&rec, &before, sizeof rec), 0);
        EXPECT_EQ(cap.messages, c.messages);
    }
}

TEST(DescriptorParser, NullDescriptorSetsTheDefaultsSilently) {
    vel_parse_handle h{};
    Capture cap;
    cap.attach(h);
    vel_field_rec rec = garbage_record();
    vel_field_rec expected = garbage_record();
    expected.flags = 0;
    expected.role = 'V';
    expected.number = 0;
    EXPECT_EQ(vel_parse_roles(&h, "{V:x}", nullptr, &rec), nullptr);
    EXPECT_EQ(memcmp(&rec, &expected, sizeof rec), 0);
    EXPECT_TRUE(cap.messages.empty());
}

TEST(DescriptorParser, EachCallStartsAfresh) {
    vel_parse_handle h{};
    vel_field_rec rec = garbage_record();
    const char *first = "{Lwk12:x}";
    ASSERT_NE(vel_parse_roles(&h, first, first + 1, &rec), nullptr);
    const char *second = "{:x}";
    ASSERT_EQ(vel_parse_roles(&h, second, second + 1, &rec), second + 1);
    EXPECT_EQ(rec.role, uint32_t{'V'});
    EXPECT_EQ(rec.flags, 0u);
    EXPECT_EQ(rec.number, 0u);
}

TEST(DescriptorParser, TakesAPrintableCopyPerMessageEvenWithoutCallback) {
    const struct {
        const char *format;
        size_t copies;
    } cases[] = {
        {"{x:y}", 1},   {"{xyz:y}", 3}, {"{Nc:y}", 1}, {"{Ncc:y}", 2}, {"{VL:y}", 1},
        {"{,zz:y}", 0}, {"{V\\", 0},    {"{V:y}", 0},  {"{xVV:y}", 2},
    };
    for (const auto &c : cases) {
        vel_test::expect_printable_copies(c.format, c.copies, [&](vel_parse_handle *h) {
            vel_field_rec rec = garbage_record();
            vel_parse_roles(h, c.format, c.format + 1, &rec);
        });
    }
}

} // namespace

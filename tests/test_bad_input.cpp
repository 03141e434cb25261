// Hostile and truncated strings through vel_parse_format, with checks and
// style on: every byte value alone and after each opening of a construct,
// every prefix of a set of rich strings, and the size limits.  Each string
// gets its exact outcome and its messages, in order, on the right callback.
#include "capture.hpp"
#include "dump.hpp"
#include "vel_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vel_test::Capture;
using vel_test::dump_field;
using vel_test::dump_specs;

constexpr uint32_t kChecks = VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE;

struct Outcome {
    int rc = 0;
    std::vector<std::string> messages;
    std::vector<std::string> records; // dump_field of each record
    std::vector<std::string> specs;   // dump_specs of each record
};

Outcome parse(const std::string &format) {
    vel_parse_handle h{};
    Capture cap;
    cap.attach(h);
    h.flags = kChecks;
    Outcome out;
    out.rc = vel_parse_format(&h, format.c_str());
    out.messages = cap.messages;
    if (out.rc == 0) {
        for (uint32_t i = 0; i < h.field_count; i++) {
            out.records.push_back(dump_field(h.fields[i]));
            out.specs.push_back(dump_specs(h.fields[i]));
        }
    } else {
        EXPECT_EQ(h.fields, nullptr);
        EXPECT_EQ(h.specs, nullptr);
        EXPECT_EQ(h.field_count, 0u);
        EXPECT_EQ(h.spec_count, 0u);
    }
    vel_parse_release(&h);
    return out;
}

// How a short string reads in messages: newline, carriage return and '"'
// escaped by a backslash (short strings are never cut).
std::string shown(const std::string &s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out;
}

std::string no_content(const std::string &s) {
    return "error: missing content (':'): '" + shown(s) + "'";
}

std::string no_close(const std::string &s) {
    return "error: missing closing '}': " + shown(s);
}

std::string no_pair(const std::string &s) {
    return "error: missing closing '}}': '" + shown(s) + "'";
}

std::string unknown_modifier(const std::string &s) {
    return "error: field descriptor uses unknown modifier: '" + shown(s) + "'";
}

bool is_role(char c) {
    return std::string("CDEFGLNPTUVW[]").find(c) != std::string::npos;
}

bool is_modifier_letter(char c) {
    return std::string("acdefghiklnpqtw").find(c) != std::string::npos;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// --- every byte value, alone and after each opening ---

// The messages of a failing string, or none for a success.
struct Expected {
    int rc;
    std::vector<std::string> messages;
};

Expected ok(std::vector<std::string> messages = {}) {
    return {0, std::move(messages)};
}

Expected fails(std::vector<std::string> messages) {
    return {-1, std::move(messages)};
}

// What each opening does with the byte `c` that follows it and ends the
// string.  The openings are '{', '{:', '{:x/', '{:x/%', '{{' and '{,'.
Expected after_brace(char c) {
    const std::string s = std::string("{") + c;
    if (c == '{')
        return fails({no_pair(s)});
    if (c == ':')
        return fails({no_close(s)});
    if (c == '\\')
        return fails({"error: backslash at the end of string, ignored"});
    if (c == '/' || c == '}' || c == ',' || is_digit(c) || is_role(c) || is_modifier_letter(c))
        return fails({no_content(s)});
    return fails({unknown_modifier(s), no_content(s)});
}

Expected after_colon(char c) {
    const std::string s = std::string("{:") + c;
    if (c == '}')
        return ok();
    if (c == '\\')
        return fails({"error: backslash at the end of string"});
    return fails({no_close(s)});
}

Expected after_format_slash(char c) {
    const std::string s = std::string("{:x/") + c;
    if (c == '}')
        return ok({"warning: field name should not be less than 3 characters long: '{:x/}'"});
    if (c == '\\')
        return fails({"error: backslash at the end of string"});
    if (c == '/')
        return fails({"error: zero length encoding format, ignored", no_close(s)});
    return fails({no_close(s)});
}

Expected after_percent(char c) {
    const std::string s = std::string("{:x/%") + c;
    if (c == '}')
        return ok({"error: field format missing format character: %}",
                   "warning: field name should not be less than 3 characters long: '{:x/%}'"});
    if (c == '\\')
        return fails({"error: backslash at the end of string"});
    if (c == '/')
        return fails({"error: zero length encoding format, ignored", no_close(s)});
    return fails({no_close(s)});
}

Expected after_pair(char c) {
    return fails({no_pair(std::string("{{") + c)});
}

Expected after_comma(char c) {
    const std::string s = std::string("{,") + c;
    if (c == ':')
        return fails({no_close(s)});
    if (c == ',' || c == '/' || c == '}')
        return fails({no_content(s)});
    // No name is a single character, and a word keeps its bytes as written.
    return fails({"error: unknown keyword ignored: '" + std::string(1, c) + "'", no_content(s)});
}

TEST(BadInput, EveryByteAlone) {
    for (int b = 1; b < 256; b++) {
        const char c = static_cast<char>(b);
        const std::string s(1, c);
        SCOPED_TRACE("byte " + std::to_string(b));
        const Outcome out = parse(s);
        if (c == '{') {
            EXPECT_EQ(out.rc, -1);
            EXPECT_EQ(out.messages, std::vector<std::string>{no_content(s)});
            continue;
        }
        EXPECT_EQ(out.rc, 0);
        EXPECT_TRUE(out.messages.empty());
        const std::string record =
            c == '\n' ? "NL flags=0x0 start=0 content=-1/0 format=-1/0 encoding=-1/0 end=-1 "
                        "text_len=1 number=0 specs=0"
                      : "+ flags=0x0 start=0 content=0/1 format=-1/0 encoding=-1/0 end=1 "
                        "text_len=0 number=0 specs=0";
        EXPECT_EQ(out.records, std::vector<std::string>{record});
    }
}

TEST(BadInput, EveryByteAfterEachOpening) {
    const struct {
        const char *opening;
        Expected (*expect)(char);
    } openings[] = {
        {"{", after_brace},       {"{:", after_colon}, {"{:x/", after_format_slash},
        {"{:x/%", after_percent}, {"{{", after_pair},  {"{,", after_comma},
    };
    for (const auto &o : openings) {
        for (int b = 1; b < 256; b++) {
            const char c = static_cast<char>(b);
            const std::string s = o.opening + std::string(1, c);
            SCOPED_TRACE("'" + shown(s) + "' (byte " + std::to_string(b) + ")");
            const Expected want = o.expect(c);
            const Outcome out = parse(s);
            EXPECT_EQ(out.rc, want.rc);
            EXPECT_EQ(out.messages, want.messages);
        }
    }
}

// The three strings of the openings that parse also give the records they
// must.
TEST(BadInput, OpeningsThatCloseGiveTheirRecords) {
    const struct {
        const char *input;
        const char *record;
        const char *specs;
    } cases[] = {
        {"{:}",
         "V flags=0x0 start=1 content=-1/0 format=-1/0 encoding=-1/0 end=3 text_len=1 number=0 "
         "specs=0",
         ""},
        {"{:x/}",
         "V flags=0x0 start=1 content=2/1 format=4/0 encoding=-1/0 end=5 text_len=3 number=0 "
         "specs=0",
         ""},
        {"{:x/%}",
         "V flags=0x0 start=1 content=2/1 format=4/1 encoding=-1/0 end=6 text_len=4 number=0 "
         "specs=1",
         "} 0/2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const Outcome out = parse(c.input);
        ASSERT_EQ(out.rc, 0);
        EXPECT_EQ(out.records, std::vector<std::string>{c.record});
        EXPECT_EQ(out.specs, std::vector<std::string>{c.specs});
    }
}

// --- every prefix of rich strings ---

// The outcome of every prefix up to `last` characters (from the end of the
// previous step on).  "$P" in a message stands for the prefix as messages
// show it.
struct Step {
    size_t last;
    int rc;
    std::vector<std::string> messages;
};

constexpr const char *kNoContent = "error: missing content (':'): '$P'";
constexpr const char *kNoClose = "error: missing closing '}': $P";
constexpr const char *kNoPair = "error: missing closing '}}': '$P'";

std::string unknown_word(const char *word) {
    return std::string("error: unknown keyword ignored: '") + word + "'";
}

std::string fill(const std::string &message, const std::string &prefix) {
    std::string out = message;
    const size_t at = out.find("$P");
    if (at != std::string::npos)
        out.replace(at, 2, shown(prefix));
    return out;
}

TEST(BadInput, EveryPrefixOfRichStrings) {
    const struct {
        std::string input;
        std::vector<Step> steps;
    } cases[] = {
        // A title and a value field, and a newline.
        {"{T:Name}{:name/%-8s}\n",
         {{0, 0, {}},
          {2, -1, {kNoContent}},
          {7, -1, {kNoClose}},
          {8, 0, {}},
          {9, -1, {kNoContent}},
          {19, -1, {kNoClose}},
          {21, 0, {}}}},
        {"{{x}}abc{:hits/%5d}",
         {{0, 0, {}},
          {1, -1, {kNoContent}},
          {4, -1, {kNoPair}},
          {8, 0, {}},
          {9, -1, {kNoContent}},
          {18, -1, {kNoClose}},
          {19, 0, {}}}},
        {"a\nb{L:total}\n", {{3, 0, {}}, {5, -1, {kNoContent}}, {11, -1, {kNoClose}}, {13, 0, {}}}},
        {"{2:first}{1:second}",
         {{0, 0, {}},
          {2, -1, {kNoContent}},
          {8, -1, {kNoClose}},
          {9, -1, {"error: field number exceeds number of fields: '$P'"}},
          {11, -1, {kNoContent}},
          {18, -1, {kNoClose}},
          {19, 0, {}}}},
        {"{:a\\}b/%d}",
         {{0, 0, {}},
          {1, -1, {kNoContent}},
          {3, -1, {kNoClose}},
          {4, -1, {"error: backslash at the end of string"}},
          {9, -1, {kNoClose}},
          {10, 0, {}}}},
        {"{:count/%u/%08x}",
         {{0, 0, {}},
          {1, -1, {kNoContent}},
          {10, -1, {kNoClose}},
          {11, -1, {"error: zero length encoding format, ignored", kNoClose}},
          {15, -1, {kNoClose}},
          {16, 0, {}}}},
        {"{:size/%@*@!32d}",
         {{0, 0, {}}, {1, -1, {kNoContent}}, {15, -1, {kNoClose}}, {16, 0, {}}}},
        {"{[:-10}{:name}{]:}",
         {{0, 0, {}},
          {2, -1, {kNoContent}},
          {6, -1, {kNoClose}},
          {7, 0, {}},
          {8, -1, {kNoContent}},
          {13, -1, {kNoClose}},
          {14, 0, {}},
          {16, -1, {kNoContent}},
          {17, -1, {kNoClose}},
          {18, 0, {}}}},
        // Long names: each cut word is unknown, each whole one is found.
        {"{,label,colon,white:Total}",
         {{0, 0, {}},
          {2, -1, {kNoContent}},
          {3, -1, {unknown_word("l"), kNoContent}},
          {4, -1, {unknown_word("la"), kNoContent}},
          {5, -1, {unknown_word("lab"), kNoContent}},
          {6, -1, {unknown_word("labe"), kNoContent}},
          {8, -1, {kNoContent}},
          {9, -1, {unknown_word("c"), kNoContent}},
          {10, -1, {unknown_word("co"), kNoContent}},
          {11, -1, {unknown_word("col"), kNoContent}},
          {12, -1, {unknown_word("colo"), kNoContent}},
          {14, -1, {kNoContent}},
          {15, -1, {unknown_word("w"), kNoContent}},
          {16, -1, {unknown_word("wh"), kNoContent}},
          {17, -1, {unknown_word("whi"), kNoContent}},
          {18, -1, {unknown_word("whit"), kNoContent}},
          {19, -1, {kNoContent}},
          {25, -1, {kNoClose}},
          {26, 0, {}}}},
        {"{i:count/%d}", {{0, 0, {}}, {2, -1, {kNoContent}}, {11, -1, {kNoClose}}, {12, 0, {}}}},
        {"{:rate/%d%% done}",
         {{0, 0, {}}, {1, -1, {kNoContent}}, {16, -1, {kNoClose}}, {17, 0, {}}}},
        // The second field's checks run once it closes: a style warning,
        // then the humanize failure showing the whole string.
        {"{h:size/%5.2f}{h:n}",
         {{0, 0, {}},
          {2, -1, {kNoContent}},
          {13, -1, {kNoClose}},
          {14, 0, {}},
          {16, -1, {kNoContent}},
          {18, -1, {kNoClose}},
          {19,
           -1,
           {"warning: field name should not be less than 3 characters long: '{h:n}'",
            "error: humanize modifier ('h') requires a format string: '$P'"}}}},
        // A rejected conversion is only reached once the field closes.
        {"{:val/%5.2.1.d}",
         {{0, 0, {}},
          {1, -1, {kNoContent}},
          {14, -1, {kNoClose}},
          {15, -1, {"error: Too many dots in format: '%5.2.1.d}'"}}}},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(c.steps.back().last, c.input.size()) << c.input;
        size_t n = 0;
        for (const Step &step : c.steps) {
            for (; n <= step.last; n++) {
                const std::string prefix = c.input.substr(0, n);
                SCOPED_TRACE("'" + shown(prefix) + "'");
                const Outcome out = parse(prefix);
                std::vector<std::string> want;
                for (const std::string &m : step.messages)
                    want.push_back(fill(m, prefix));
                EXPECT_EQ(out.rc, step.rc);
                EXPECT_EQ(out.messages, want);
            }
        }
    }
}

// --- sizes at and past the limits ---

TEST(BadInput, LengthLimit) {
    // The last field of a string of the longest length keeps offsets that
    // fit their 16-bit members.
    const std::string longest = std::string(31990, 'a') + "{:name/%d}";
    ASSERT_EQ(longest.size(), 32000u);
    const Outcome out = parse(longest);
    ASSERT_EQ(out.rc, 0);
    EXPECT_TRUE(out.messages.empty());
    const std::vector<std::string> records = {
        "+ flags=0x0 start=0 content=0/31990 format=-1/0 encoding=-1/0 end=31990 text_len=0 "
        "number=0 specs=0",
        "V flags=0x0 start=31991 content=31992/4 format=31997/2 encoding=-1/0 end=32000 "
        "text_len=8 number=0 specs=1",
    };
    EXPECT_EQ(out.records, records);
    EXPECT_EQ(out.specs[1], "d 0/2");

    const struct {
        std::string input;
        const char *message;
    } too_long[] = {
        {std::string(31991, 'a') + "{:name/%d}",
         "error: format string too long (max 32000 bytes, len 32001)"},
        {std::string(40000, '{'), "error: format string too long (max 32000 bytes, len 40000)"},
    };
    for (const auto &c : too_long) {
        SCOPED_TRACE(c.input.size());
        const Outcome bad = parse(c.input);
        EXPECT_EQ(bad.rc, -1);
        EXPECT_EQ(bad.messages, std::vector<std::string>{c.message});
    }
}

TEST(BadInput, FortyThousandBracesCapBothEstimates) {
    uint32_t fields = 0;
    uint32_t specs = 0;
    size_t length = 0;
    vel_count_fields(nullptr, std::string(40000, '{').c_str(), &length, &fields, &specs);
    EXPECT_EQ(length, 40000u);
    EXPECT_EQ(fields, 8192u);
    EXPECT_EQ(specs, 8192u);
}

// A string of the longest length that never closes its doubled braces: the
// message shows the start of the string, cut to the printable copy's limit.
TEST(BadInput, UnclosedBracesOfTheLongestLength) {
    const Outcome out = parse(std::string(32000, '{'));
    EXPECT_EQ(out.rc, -1);
    EXPECT_EQ(out.messages, std::vector<std::string>{"error: missing closing '}}': '" +
                                                     std::string(126, '{') + "'"});
}

TEST(BadInput, RecordCap) {
    const Outcome most = parse(std::string(8192, '\n'));
    ASSERT_EQ(most.rc, 0);
    EXPECT_TRUE(most.messages.empty());
    ASSERT_EQ(most.records.size(), 8192u);
    EXPECT_EQ(most.records.back(), "NL flags=0x0 start=8191 content=-1/0 format=-1/0 "
                                   "encoding=-1/0 end=-1 text_len=1 number=0 specs=0");

    const Outcome over = parse(std::string(8193, '\n'));
    EXPECT_EQ(over.rc, -1);
    EXPECT_EQ(over.messages,
              std::vector<std::string>{"error: format string has too many records (max 8192)"});
}

// 5000 conversions back to back need 5001 spec slots and fit the cap of 8192;
// with a literal run after each they need 10001 and do not.
TEST(BadInput, SpecCap) {
    std::string packed = "{:name/";
    std::string spaced = "{:name/";
    for (int i = 0; i < 5000; i++) {
        packed += "%d";
        spaced += "%d ";
    }
    packed += "}";
    spaced += "}";

    vel_parse_handle h{};
    Capture cap;
    cap.attach(h);
    h.flags = kChecks;
    ASSERT_EQ(vel_parse_format(&h, packed.c_str()), 0);
    EXPECT_TRUE(cap.messages.empty());
    ASSERT_EQ(h.field_count, 1u);
    EXPECT_EQ(h.fields[0].spec_count, 5000);
    EXPECT_EQ(h.spec_count, 5001u);
    EXPECT_EQ(vel_test::dump_spec(h.fields[0].specs[4999]), "d 9998/2");
    EXPECT_EQ(h.fields[0].specs[5000].conv, 0);
    vel_parse_release(&h);

    const Outcome over = parse(spaced);
    EXPECT_EQ(over.rc, -1);
    EXPECT_EQ(over.messages, std::vector<std::string>{
                                 "error: format string has too many format specs (max 8192)"});
}

// At the cap of 8192 spec slots, a field whose list would need the last slot
// or the one past it fails the parse, with the cursor one slot before the
// array's end or at it, before a literal run is closed and after it.
TEST(BadInput, SpecCapWithTheCursorAtTheEnd) {
    auto repeat = [](const char *piece, int n) {
        std::string out;
        for (int i = 0; i < n; i++)
            out += piece;
        return out;
    };
    const std::string one_before = "{:x/%d%d}" + repeat("{:x/%d}", 4094); // cursor at 8191
    const std::string at_end = repeat("{:x/%d}", 4096);                   // cursor at 8192
    const char *too_many = "error: format string has too many format specs (max 8192)";
    for (const std::string *head : {&one_before, &at_end}) {
        for (const char *last : {"{:y/ab%d}", "{:y/ab}", "{:y/%d}", "{:y/}"}) {
            SCOPED_TRACE(std::to_string(head->size()) + " bytes, then " + last);
            vel_parse_handle h{};
            Capture cap;
            cap.attach(h);
            const bool fits = head == &one_before && strcmp(last, "{:y/}") == 0;
            EXPECT_EQ(vel_parse_format(&h, (*head + last).c_str()), fits ? 0 : -1);
            EXPECT_EQ(cap.messages,
                      fits ? std::vector<std::string>{} : std::vector<std::string>{too_many});
            vel_parse_release(&h);
        }
    }
    // The exact fit: the last list's terminator takes the last slot.
    vel_parse_handle h{};
    const std::string exact = repeat("{:x/%d}", 4095) + "{:y/ab}";
    ASSERT_EQ(vel_parse_format(&h, exact.c_str()), 0);
    EXPECT_EQ(h.spec_count, 8192u);
    EXPECT_EQ(vel_test::dump_specs(h.fields[4095]), "+ 0/2");
    vel_parse_release(&h);
}

} // namespace

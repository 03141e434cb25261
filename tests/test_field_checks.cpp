// The optional field checks: the name, int-group, anchor and humanize rules,
// each report on its own callback and in order, and which flags run them.
#include "capture.hpp"
#include "dump.hpp"
#include "vel_format.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

namespace {

using vel_test::Capture;
using vel_test::dump_field;
using vel_test::dump_specs;

// Runs the name rules for the leading digit and the percent sign, and all of the int-group, anchor
// and humanize rules. The table below also sets the style bit alone, to show that it reports
// nothing without this one.
constexpr uint32_t kCheck = VEL_PARSE_CHECK;
// Style adds the underscore, upper case and minimum length warnings on top of the plain checks, so
// it has to carry the check bit as well.
constexpr uint32_t kStyle = VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE;

// What one parse leaves behind, held entirely in strings, so it stays valid after the handle is
// released and two parses can be compared with plain equality.
struct Outcome {
    int result;
    std::vector<std::string> messages;
    std::vector<std::string> records; // field and spec dumps, on success
};

// Parses the input once on a fresh, zeroed handle, so no messages, fields or flags carry over from
// one call to the next. The result is returned, not asserted, because some rows expect the parse
// to fail.
Outcome parse(const std::string &input, uint32_t flags) {
    vel_parse_handle h{};
    Capture cap;
    cap.attach(h);
    h.flags = flags;
    // The parse runs while this object is being initialized, so the messages can only be copied on
    // the next line, once the callbacks have fired.
    Outcome out{vel_parse_format(&h, input.c_str()), {}, {}};
    out.messages = cap.messages;
    // The result is part of the loop condition, so a failed parse yields no records and its field
    // array is never read.
    for (uint32_t i = 0; out.result == 0 && i < h.field_count; i++)
        out.records.push_back(dump_field(h.fields[i]) + " [" + dump_specs(h.fields[i]) + "]");
    // Must come after the dumps, which read the handle's fields. It is reached on the failure path
    // too.
    vel_parse_release(&h);
    return out;
}

// One row serves both tests below: the first checks the result and messages under these flags, and
// the second uses the result to decide whether the records can be compared.
struct CheckCase {
    std::string input;
    uint32_t flags;
    int result;
    std::vector<std::string> messages;
};

// A 'V' field whose field text is cut in its message: '{', then 125 bytes.
const std::string kLongName = "{:1" + std::string(200, 'a') + "}";

// Every row must also parse with flags 0, even one whose expected result is -1, because the second
// test reuses the table. A malformed string therefore does not belong here. The int-group rows
// show the type letter that the check sees: 's' when the field has no format, '+' when the format
// is plain text such as 'abc'. An int-group field stops at its first error, while anchor errors
// add up: '{[:x/%s}' gives three. For humanize an empty format is enough, so '{h:n/}' passes and
// '{h:n}' fails.
const CheckCase kCases[] = {
    // Name checks: warnings.
    {"{:1abc}", kCheck, 0, {"warning: field name cannot start with a digit: '{:1abc}'"}},
    {"ab{:1x}", kCheck, 0, {"warning: field name cannot start with a digit: '{:1x}'"}},
    {kLongName,
     kCheck,
     0,
     {"warning: field name cannot start with a digit: '{:1" + std::string(123, 'a') + "'"}},
    {"{:a%b}", kCheck, 0, {"warning: field name contains percent sign: '{:a%b}'"}},
    {"{:a%%b}", kCheck, 0, {"warning: field name contains percent sign: '{:a%%b}'"}},
    {"{:a%}", kCheck, 0, {"warning: field name contains percent sign: '{:a%}'"}},
    {"{:a%}", kStyle, 0, {"warning: field name contains percent sign: '{:a%}'"}},
    {"{:%a}", kStyle, 0, {"warning: field name contains percent sign: '{:%a}'"}},
    {"{:%}", kStyle, 0, {"warning: field name contains percent sign: '{:%}'"}},
    {"{:a_b_c}", kStyle, 0, {"warning: use hyphens, not underscores, in field name: '{:a_b_c}'"}},
    {"{:Ab}",
     kStyle,
     0,
     {"warning: field name should be lower case: '{:Ab}'",
      "warning: field name should not be less than 3 characters long: '{:Ab}'"}},
    {"{:ab}",
     kStyle,
     0,
     {"warning: field name should not be less than 3 characters long: '{:ab}'"}},
    {"{:1}",
     kStyle,
     0,
     {"warning: field name cannot start with a digit: '{:1}'",
      "warning: field name should not be less than 3 characters long: '{:1}'"}},
    {"{:abc}", kStyle, 0, {}},
    {"{:hits}", kStyle, 0, {}},
    {"{:%A}",
     kStyle,
     0,
     {"warning: field name contains percent sign: '{:%A}'",
      "warning: field name should be lower case: '{:%A}'"}},
    {"{:a\\_b}", kStyle, 0, {"warning: use hyphens, not underscores, in field name: '{:a\\_b}'"}},
    // Each style warning comes once, however many characters cause it.
    {"{:ABc}", kStyle, 0, {"warning: field name should be lower case: '{:ABc}'"}},
    {"{:a__b_}", kStyle, 0, {"warning: use hyphens, not underscores, in field name: '{:a__b_}'"}},
    // Warnings in the order of the characters that cause them.
    {"{:A_b}",
     kStyle,
     0,
     {"warning: field name should be lower case: '{:A_b}'",
      "warning: use hyphens, not underscores, in field name: '{:A_b}'"}},
    {"{:_A%}",
     kStyle,
     0,
     {"warning: use hyphens, not underscores, in field name: '{:_A%}'",
      "warning: field name should be lower case: '{:_A%}'",
      "warning: field name contains percent sign: '{:_A%}'"}},
    // Without style, only the digit and percent warnings remain.
    {"{:a_b_c}", kCheck, 0, {}},
    {"{:Ab}", kCheck, 0, {}},
    {"{:ab}", kCheck, 0, {}},
    {"{:1}", kCheck, 0, {"warning: field name cannot start with a digit: '{:1}'"}},
    {"{:%A}", kCheck, 0, {"warning: field name contains percent sign: '{:%A}'"}},
    {"{:a\\_b}", kCheck, 0, {}},
    // No name, or not a 'V' field, or not a field at all: no name checks.
    {"{:}", kStyle, 0, {}},
    {"{L:1_A}", kStyle, 0, {}},
    {"{{:1_A}}\n1_A%", kStyle, 0, {}},
    // Style alone runs nothing.
    {"{:Ab}", VEL_PARSE_CHECK_STYLE, 0, {}},
    {"{h:n}", VEL_PARSE_CHECK_STYLE, 0, {}},

    // Int-group checks: errors, at most one per field.
    {"{i:n/%5d}", kCheck, 0, {}},
    {"{i:n/%d}", kCheck, 0, {}},
    {"{i:n/%i}", kCheck, 0, {}},
    {"{i:n/%lu}", kCheck, 0, {}},
    {"{i:n/%5.0d}", kCheck, 0, {}},
    {"{i:n/%05d}",
     kCheck,
     0,
     {"error: 'int-group|i' set on field with leading zeroes: '{i:n/%05d}'"}},
    {"{i:n/%.05d}",
     kCheck,
     0,
     {"error: 'int-group|i' set on field with leading zeroes: '{i:n/%.05d}'"}},
    {"{i:n/%s}",
     kCheck,
     0,
     {"error: 'int-group|i' set on field with invalid type (s; must be d|i|u): '{i:n/%s}'"}},
    {"{i:n/%X}",
     kCheck,
     0,
     {"error: 'int-group|i' set on field with invalid type (X; must be d|i|u): '{i:n/%X}'"}},
    {"{i:n}",
     kCheck,
     0,
     {"error: 'int-group|i' set on field with invalid type (s; must be d|i|u): '{i:n}'"}},
    {"{i:n/abc}",
     kCheck,
     0,
     {"error: 'int-group|i' set on field with invalid type (+; must be d|i|u): '{i:n/abc}'"}},
    {"{i:n/%d items}",
     kCheck,
     0,
     {"error: 'int-group|i' set on field with invalid format: '{i:n/%d items}'"}},
    {"{i:name/%d%d}",
     kCheck,
     0,
     {"error: 'int-group|i' set on field with invalid format: '{i:name/%d%d}'"}},
    {"{i:}", kCheck, 0, {"error: 'int-group|i' set on field with invalid format: '{i:}'"}},
    {"{i:name/}",
     kCheck,
     0,
     {"error: 'int-group|i' set on field with invalid format: '{i:name/}'"}},
    {"{T,int-group:x}", kCheck, 0, {}},
    {"{Ci:x}", kCheck, 0, {}},

    // Anchor checks: errors.
    {"{[:10}", kCheck, 0, {}},
    {"{[:-10}", kCheck, 0, {}},
    {"{[:-}", kCheck, 0, {}},
    {"{[:1x}", kCheck, 0, {"error: anchor content must be a decimal width: '{[:1x}'"}},
    {"{[:-5x}", kCheck, 0, {"error: anchor content must be a decimal width: '{[:-5x}'"}},
    {"{[:--5}", kCheck, 0, {"error: anchor content must be a decimal width: '{[:--5}'"}},
    {"{[:ab}", kCheck, 0, {"error: anchor content must be a decimal width: '{[:ab}'"}},
    {"{[:10/%d}",
     kCheck,
     0,
     {"error: anchor cannot have both static width and format: '{[:10/%d}'"}},
    {"{[:5/%s}",
     kCheck,
     0,
     {"error: anchor cannot have both static width and format: '{[:5/%s}'",
      "error: anchor format must be '%d' or '%u: '{[:5/%s}'"}},
    {"{[:x/%s}",
     kCheck,
     0,
     {"error: anchor content must be a decimal width: '{[:x/%s}'",
      "error: anchor cannot have both static width and format: '{[:x/%s}'",
      "error: anchor format must be '%d' or '%u: '{[:x/%s}'"}},
    {"{[:/%d}", kCheck, 0, {}},
    {"{]:/%u}", kCheck, 0, {}},
    {"{[:/12}", kCheck, 0, {}},
    {"{[:/ 12}", kCheck, 0, {}},
    {"{[:/+12}", kCheck, 0, {}},
    {"{[:/-12}", kCheck, 0, {}},
    {"{[:/12/34}", kCheck, 0, {}},
    {"{[:5/}", kCheck, 0, {}},
    // A stop anchor is checked as a start anchor is.
    {"{]:10}", kCheck, 0, {}},
    {"{]:-}", kCheck, 0, {}},
    {"{]:1x}", kCheck, 0, {"error: anchor content must be a decimal width: '{]:1x}'"}},
    {"{]:10/%d}",
     kCheck,
     0,
     {"error: anchor cannot have both static width and format: '{]:10/%d}'"}},
    {"{]:5/%s}",
     kCheck,
     0,
     {"error: anchor cannot have both static width and format: '{]:5/%s}'",
      "error: anchor format must be '%d' or '%u: '{]:5/%s}'"}},
    {"{]:/%s}", kCheck, 0, {"error: anchor format must be '%d' or '%u: '{]:/%s}'"}},
    {"{]:/12}", kCheck, 0, {}},
    // A width past the range of long still reads to the text's end.
    {"{[:/99999999999999999999999}", kCheck, 0, {}},
    {"{[:/%s}", kCheck, 0, {"error: anchor format must be '%d' or '%u: '{[:/%s}'"}},
    {"{[:/%5d}", kCheck, 0, {"error: anchor format must be '%d' or '%u: '{[:/%5d}'"}},
    {"{[:/%i}", kCheck, 0, {"error: anchor format must be '%d' or '%u: '{[:/%i}'"}},
    {"{[:/12x}", kCheck, 0, {"error: anchor format must be '%d' or '%u: '{[:/12x}'"}},
    {"{[:/-}", kCheck, 0, {"error: anchor format must be '%d' or '%u: '{[:/-}'"}},

    // Humanize check: fails the parse, showing the whole string.
    {"{h:n}", kCheck, -1, {"error: humanize modifier ('h') requires a format string: '{h:n}'"}},
    {"x{h:n}y", kCheck, -1, {"error: humanize modifier ('h') requires a format string: 'x{h:n}y'"}},
    {"{,hn:n}", kCheck, -1, {"error: humanize modifier ('h') requires a format string: '{,hn:n}'"}},
    {"{T,humanize:x}",
     kCheck,
     -1,
     {"error: humanize modifier ('h') requires a format string: '{T,humanize:x}'"}},
    {"{[h:}", kCheck, -1, {"error: humanize modifier ('h') requires a format string: '{[h:}'"}},
    {"{[h:5}", kCheck, -1, {"error: humanize modifier ('h') requires a format string: '{[h:5}'"}},
    {"{h:n/%d}", kCheck, 0, {}},
    {"{h:n/}", kCheck, 0, {}},
    {"{[h:/%d}", kCheck, 0, {}},
    {"{[h:5/}", kCheck, 0, {}},
    {"{ih:name}",
     kCheck,
     -1,
     {"error: 'int-group|i' set on field with invalid type (s; must be d|i|u): '{ih:name}'",
      "error: humanize modifier ('h') requires a format string: '{ih:name}'"}},
};

// Compares whole message lists, so a missing, extra or reordered report fails the row just as a
// wrong text does.
TEST(FieldChecks, ReportInOrderOnTheirCallbacks) {
    for (const auto &c : kCases) {
        // The flags are part of the trace because the same input appears in several rows: '{:Ab}'
        // is tried with style, with the plain check and with style alone.
        SCOPED_TRACE(c.input + " flags=" + std::to_string(c.flags));
        const Outcome out = parse(c.input, c.flags);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.messages, c.messages);
    }
}

// Without the check flag nothing is reported and every string parses; the
// checks that let the parse go on leave the records as they were.
TEST(FieldChecks, WithoutTheCheckFlagNothingRuns) {
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.input + " flags=" + std::to_string(c.flags));
        // The row's own flags are ignored here, so '{h:n}', which fails under the check flag, has
        // to succeed.
        const Outcome plain = parse(c.input, 0);
        EXPECT_EQ(plain.result, 0);
        EXPECT_TRUE(plain.messages.empty());
        // Rows that fail under their flags have no records to compare.
        if (c.result == 0) {
            // Parses again with the checks on and compares the dumps. '{i:n/%05d}', for example,
            // reports an error yet must produce the same field and specs as the silent parse.
            EXPECT_EQ(parse(c.input, c.flags).records, plain.records);
        }
    }
}

// The anchor check reads its number with strtol, which sets errno on a number
// out of range; the caller's errno is left as it was.
TEST(FieldChecks, AnchorWidthOutOfRangeLeavesErrnoAlone) {
    // One width above the range of long and one below it, on a start and a stop anchor, so both
    // overflow directions of strtol are met in a single parse.
    const std::string input = "{[:/99999999999999999999999}{]:/-99999999999999999999999}";
    // Caller-owned storage with room to spare for the two fields. This test calls vel_parse_fields
    // directly and hands it these arrays, where parse() leaves the storage to vel_parse_format.
    vel_field_rec fields[4] = {};
    vel_spec_rec specs[8] = {};
    vel_parse_handle h{};
    Capture cap;
    cap.attach(h);
    // Without this flag the anchor check would not run, and the errno comparison would pass
    // without proving anything.
    h.flags = kCheck;
    h.fields = h.field_next = fields;
    // Here the count is set beforehand to the length of the array, whereas parse() reads it
    // afterwards to walk the parsed fields.
    h.field_count = 4;
    h.specs = h.spec_next = specs;
    h.spec_count = 8;
    // Two starting values catch two different mistakes: 0 shows up an ERANGE left behind by
    // strtol, and EDOM shows up an errno that was merely cleared to 0.
    for (const int before : {0, EDOM}) {
        SCOPED_TRACE(before);
        // Both cursors go back to the start of their arrays, so the second round has the same room
        // as the first. The records themselves are not cleared in between.
        h.field_next = fields;
        h.spec_next = specs;
        // Set last before the call, so that building the trace or resetting the cursors cannot
        // disturb the value under test.
        errno = before;
        ASSERT_EQ(vel_parse_fields(&h, input.c_str(), input.size()), 0);
        EXPECT_EQ(errno, before);
    }
    // The capture spans both rounds, so this covers both parses: a width out of range is still
    // accepted as a width and draws no report.
    EXPECT_TRUE(cap.messages.empty());
}

} // namespace

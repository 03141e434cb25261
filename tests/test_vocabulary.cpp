// The role and modifier vocabulary: the exported role table, the modifier
// names and letters as a descriptor sets them, the name lookup, and the two
// queries on role characters.

#include "capture.hpp"
#include "guarded_pages.hpp"
#include "vel_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using vel_test::Capture;

// The expected rows are kept here, apart from the library's own table. The first test compares the
// two row by row, and the role name test turns these rows into a map for lookups by value, so a
// new role needs its row at the same position here as in vel_role_names.
struct RoleRow {
    uint32_t value;
    const char *name;
};

// The exported role table, row by row.
const RoleRow kRoleRows[] = {
    {'C', "color"},   {'D', "decoration"},   {'E', "error"},       {'F', "format"}, {'L', "label"},
    {'N', "note"},    {'P', "padding"},      {'T', "title"},       {'U', "units"},  {'V', "value"},
    {'W', "warning"}, {'[', "start-anchor"}, {']', "stop-anchor"},
};

// What one descriptor leaves in a record, and the reports it makes.
struct Parsed {
    // Where the parse stopped in the descriptor's text, so it may be read only while the string
    // passed to parse_descriptor lives. The test that dereferences it keeps that string in a
    // local; the test that passes a char pointer makes a temporary and only compares with null.
    const char *stop;
    // Empty-initialised before the parse, so the role 'V' that the tests expect must come from
    // vel_parse_roles.
    vel_field_rec rec;
    std::vector<std::string> messages;
};

Parsed parse_descriptor(const std::string &descriptor) {
    vel_parse_handle h{};
    Capture capture;
    // Attached before the parse, so that the reports made during it are collected.
    capture.attach(h);
    Parsed p{};
    p.stop = vel_parse_roles(&h, descriptor.c_str(), descriptor.c_str(), &p.rec);
    // Copied out because the capture ends with this function.
    p.messages = capture.messages;
    return p;
}

/* ---- The role table ---- */

TEST(Vocabulary, RoleTableRowsInOrderThenTerminator) {
    // 13 rows, so vel_role_names[13] is where the terminator must stand.
    const size_t rows = sizeof kRoleRows / sizeof kRoleRows[0];
    for (size_t i = 0; i < rows; i++) {
        SCOPED_TRACE(kRoleRows[i].name);
        EXPECT_EQ(kRoleRows[i].value, vel_role_names[i].value);
        // A null name here means that the table ended early. ASSERT leaves the test at once,
        // before the loop can index past the terminator.
        ASSERT_NE(nullptr, vel_role_names[i].name);
        EXPECT_STREQ(kRoleRows[i].name, vel_role_names[i].name);
        EXPECT_EQ(kRoleRows[i].value, vel_name_lookup(vel_role_names, kRoleRows[i].name, -1));
    }
    // A zero value with a null name ends the table, as in kCustom and kEmpty below.
    EXPECT_EQ(0u, vel_role_names[rows].value);
    EXPECT_EQ(nullptr, vel_role_names[rows].name);
}

/* ---- The modifier table and letters, through descriptors ---- */

TEST(Vocabulary, EveryModifierNameSetsItsBit) {
    // Some bits have two names: "hn" sets the bit of "humanize", "list" that of "leaf-list", and
    // "quote" and "no-quote" those of their plurals.
    const struct {
        const char *name;
        uint64_t bit;
    } cases[] = {
        {"argument", VEL_MOD_ARGUMENT},
        {"colon", VEL_MOD_COLON},
        {"comma", VEL_MOD_COMMA},
        {"display", VEL_MOD_DISPLAY},
        {"encoding", VEL_MOD_ENCODING},
        {"escape-private", VEL_MOD_ESCAPE_PRIVATE},
        {"escape-slash", VEL_MOD_ESCAPE_SLASH},
        {"escape-square", VEL_MOD_ESCAPE_SQUARE},
        {"first-cap", VEL_MOD_FIRST_CAP},
        {"gettext", VEL_MOD_GETTEXT},
        {"humanize", VEL_MOD_HUMANIZE},
        {"hn", VEL_MOD_HUMANIZE},
        {"hn-space", VEL_MOD_HN_SPACE},
        {"hn-decimal", VEL_MOD_HN_DECIMAL},
        {"hn-1000", VEL_MOD_HN_1000},
        {"int-group", VEL_MOD_INT_GROUP},
        {"key", VEL_MOD_KEY},
        {"leaf-list", VEL_MOD_LEAF_LIST},
        {"list", VEL_MOD_LEAF_LIST},
        {"no-quotes", VEL_MOD_NO_QUOTES},
        {"no-quote", VEL_MOD_NO_QUOTES},
        {"plural", VEL_MOD_PLURAL},
        {"quotes", VEL_MOD_QUOTES},
        {"quote", VEL_MOD_QUOTES},
        {"trim", VEL_MOD_TRIM},
        {"units-attr", VEL_MOD_UNITS_ATTR},
        {"white", VEL_MOD_WHITE},
    };
    for (const auto &c : cases) {
        // The comma makes the parse read a long name: ",colon" is the modifier colon, while text
        // without a comma is read as letters, as the next test does.
        const std::string descriptor = std::string(",") + c.name;
        SCOPED_TRACE(descriptor);
        const Parsed p = parse_descriptor(descriptor);
        ASSERT_NE(nullptr, p.stop);
        // A stop at the terminating zero shows that the whole descriptor was consumed.
        EXPECT_EQ('\0', *p.stop);
        // The flags are compared whole, so "hn-space" must set its own bit and not bring the
        // humanize bit along.
        EXPECT_EQ(c.bit, p.rec.flags);
        EXPECT_EQ(static_cast<uint32_t>('V'), p.rec.role); // no modifier name is a role
        EXPECT_TRUE(p.messages.empty());
    }
}

// The loop walks all 26 letters, so the eleven missing from the map are checked to be refused.
// Modifiers such as comma, units-attr and the escape and hn- ones are reached by their long names,
// not by a lower-case letter.
TEST(Vocabulary, FifteenLettersSetBitsAndTheOtherLowerCaseLettersDoNot) {
    const std::map<char, uint64_t> bits = {
        {'a', VEL_MOD_ARGUMENT},  {'c', VEL_MOD_COLON},     {'d', VEL_MOD_DISPLAY},
        {'e', VEL_MOD_ENCODING},  {'f', VEL_MOD_FIRST_CAP}, {'g', VEL_MOD_GETTEXT},
        {'h', VEL_MOD_HUMANIZE},  {'i', VEL_MOD_INT_GROUP}, {'k', VEL_MOD_KEY},
        {'l', VEL_MOD_LEAF_LIST}, {'n', VEL_MOD_NO_QUOTES}, {'p', VEL_MOD_PLURAL},
        {'q', VEL_MOD_QUOTES},    {'t', VEL_MOD_TRIM},      {'w', VEL_MOD_WHITE},
    };
    for (char letter = 'a'; letter <= 'z'; letter++) {
        // The parentheses matter: they make a string of one letter, where braces would make one of
        // two characters.
        const std::string descriptor(1, letter);
        SCOPED_TRACE(descriptor);
        const Parsed p = parse_descriptor(descriptor);
        ASSERT_NE(nullptr, p.stop);
        EXPECT_EQ(static_cast<uint32_t>('V'), p.rec.role);
        if (auto it = bits.find(letter); it != bits.end()) {
            EXPECT_EQ(it->second, p.rec.flags);
            EXPECT_TRUE(p.messages.empty());
        } else {
            EXPECT_EQ(0u, p.rec.flags);
            // The whole list is compared, so exactly one report is expected; for 'b' it ends in
            // 'b' within quotes.
            EXPECT_EQ(std::vector<std::string>{"error: field descriptor uses unknown modifier: '" +
                                               descriptor + "'"},
                      p.messages);
        }
    }
}

TEST(Vocabulary, ModifierNamesAreTrimmedExactAndCaseSensitive) {
    const struct {
        const char *descriptor;
        uint64_t flags;
        const char *unknown; // the word reported as unknown, or null
    } cases[] = {
        {", hn-space \t", VEL_MOD_HN_SPACE, nullptr},
        {",Colon", 0, "Colon"},
        {",colons", 0, "colons"},
        {",hn-", 0, "hn-"},
        {",hn-spac", 0, "hn-spac"},
        {",G", 0, "G"}, // a role letter without a long name
        {",a", 0, "a"}, // a modifier letter is no long name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.descriptor);
        const Parsed p = parse_descriptor(c.descriptor);
        ASSERT_NE(nullptr, p.stop);
        EXPECT_EQ(c.flags, p.rec.flags);
        EXPECT_EQ(static_cast<uint32_t>('V'), p.rec.role);
        if (c.unknown == nullptr)
            EXPECT_TRUE(p.messages.empty());
        else
            EXPECT_EQ(std::vector<std::string>{std::string("error: unknown keyword ignored: '") +
                                               c.unknown + "'"},
                      p.messages);
    }
}

/* ---- Name lookup ---- */

// A table of the caller's own, with a name that is a prefix of another and a
// name given twice.
const vel_name_entry kCustom[] = {
    {0x1, "colon"}, {0x2, "hn"}, {0x4, "hn-space"}, {0x8, "twice"}, {0x10, "twice"}, {0, nullptr},
};
// Only the terminator, so a lookup must give 0 at the first row.
const vel_name_entry kEmpty[] = {{0, nullptr}};

TEST(Vocabulary, NameLookupTrimsAndMatchesWholeNamesOnly) {
    struct Case {
        const char *name;
        const vel_name_entry *table;
        // A std::string built with an explicit count, so that a word can hold zero bytes; a plain
        // literal would be cut at the first one.
        std::string word;
        // The number of bytes to look at, or -1 to read up to the zero byte. With 5, "colonel" is
        // looked up as "colon" and gives 0x1; with 6, "note  xyz" is "note" and two blanks, which
        // are trimmed.
        ssize_t len;
        // The value of the matching row, or 0 when no name matches.
        uint64_t expected;
    };
    const Case cases[] = {
        {"blanks around, len -1", vel_role_names, " note\t", -1, 'N'},
        {"every C white space byte", vel_role_names, " \t\n\v\f\rvalue \t\n\v\f\r", -1, 'V'},
        {"len cuts the text to a name", kCustom, "colonel", 5, 0x1},
        {"len keeps trailing blanks only", vel_role_names, "note  xyz", 6, 'N'},
        {"len 0 on a name", vel_role_names, "note", 0, 0},
        {"white space only", vel_role_names, " \t\n ", -1, 0},
        {"empty, len -1", vel_role_names, "", -1, 0},
        {"upper case", kCustom, "Colon", -1, 0},
        {"extension of a name", kCustom, "colons", -1, 0},
        {"prefix of a name", kCustom, "hn-", -1, 0},
        {"shorter name that is a prefix", kCustom, "hn", -1, 0x2},
        {"longer name after its prefix", kCustom, "hn-space", -1, 0x4},
        {"trailing blanks", kCustom, "hn-space   ", -1, 0x4},
        {"zero byte right after a name", vel_role_names, std::string("note\0xyz", 8), 8, 'N'},
        {"zero bytes padding a name", kCustom, std::string("hn\0\0", 4), 4, 0x2},
        {"zero byte inside a name", vel_role_names, std::string("no\0te", 5), 5, 0},
        {"zero byte first", vel_role_names, std::string("\0note", 5), 5, 0},
        {"zero byte after blanks", vel_role_names, std::string("  \0note", 7), 7, 0},
        // The zero byte does not end the word: the blank before it stays.
        {"blank before a zero byte", vel_role_names, std::string("note \0", 6), 6, 0},
        {"blanks after a zero byte", vel_role_names, std::string("note\0  ", 7), 7, 'N'},
        {"first of two equal names", kCustom, "twice", -1, 0x8},
        {"role letter is no name", vel_role_names, "V", -1, 0},
        {"table with no entries", kEmpty, "note", -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, vel_name_lookup(c.table, c.word.data(), c.len));
    }
}

// A null word is allowed with length 0, so the length must be tested before the first byte is
// read.
TEST(Vocabulary, NameLookupWithLenZeroDoesNotReadTheWord) {
    EXPECT_EQ(0u, vel_name_lookup(vel_role_names, nullptr, 0));
}

// A word of `len` bytes with no zero byte after it, its last byte the last
// before an inaccessible page: the lookup reads those bytes and no more.
TEST(Vocabulary, NameLookupReadsLenBytesAndNoMore) {
    // "no" is a prefix of "note": a lookup that went on comparing after its two bytes would touch
    // the inaccessible page.
    const struct {
        std::string word;
        uint64_t expected;
    } cases[] = {
        {"note", 'N'}, {"  value \t", 'V'}, {"notes", 0}, {"no", 0}, {" start-anchor", '['},
    };
    vel_test::GuardedPages pages;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const char *word = pages.place(c.word, vel_test::Edge::end);
        ASSERT_NE(word, nullptr);
        // The length is given explicitly, as -1 would search for a zero byte that is not there.
        EXPECT_EQ(c.expected,
                  vel_name_lookup(vel_role_names, word, static_cast<ssize_t>(c.word.size())));
    }
}

/* ---- Queries on role characters ---- */

TEST(Vocabulary, RoleNameForEveryByteValue) {
    std::map<uint32_t, std::string> named;
    for (const RoleRow &row : kRoleRows)
        named[row.value] = row.name;
    // Values outside the 13 rows must give null, 0 among them, although the terminator row holds
    // that value.
    for (uint32_t role = 0; role < 256; role++) {
        SCOPED_TRACE(role);
        const char *name = vel_lookup_role_name(role);
        if (auto it = named.find(role); it != named.end()) {
            // Must come before the comparison below, which builds on a std::string and may not be
            // given a null pointer.
            ASSERT_NE(nullptr, name);
            EXPECT_EQ(it->second, name);
        } else {
            EXPECT_EQ(nullptr, name);
        }
    }
    // Values above one byte are compared whole, never cut to their low byte.
    for (uint32_t role : {0x100u + 'V', 0x10000u + ']', 0xffffffffu}) {
        SCOPED_TRACE(role);
        // 0x100 + 'V' is 0x156; its low byte alone, 0x56, would wrongly find "value".
        EXPECT_EQ(nullptr, vel_lookup_role_name(role));
    }
}

TEST(Vocabulary, DefaultFormatForEveryByteValue) {
    // The roles that take no default format. 'G' is one of them although the role table has no
    // name for it.
    const std::string without = "CG[]";
    for (uint32_t role = 0; role < 256; role++) {
        SCOPED_TRACE(role);
        const bool takes_none =
            role != 0 && without.find(static_cast<char>(role)) != std::string::npos;
        // Every other value gives 1, including bytes that are no role at all, such as 0.
        EXPECT_EQ(takes_none ? 0 : 1, vel_role_wants_default_format(role));
    }
    for (uint32_t role : {0x100u + 'C', 0x10000u + '[', 0xffffffffu}) {
        SCOPED_TRACE(role);
        // 0x100 + 'C' is 0x143: cut to its low byte it would be 'C' and give 0.
        EXPECT_EQ(1, vel_role_wants_default_format(role));
    }
}

} // namespace

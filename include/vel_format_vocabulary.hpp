/*
 * vel_format_vocabulary.hpp - the vocabulary of the vel format language as
 * constexpr tables (header-only, C++17): its roles, its modifiers, its
 * conversion characters, and what each byte of a descriptor and of a
 * conversion spec stands for.
 *
 * The one copy of the vocabulary.  The library builds its byte-class tables
 * and its name tables from it at compile time; the C++ interface
 * (vel_format.hpp), the compile-time checker (vel_format_check.hpp) and the
 * vel-format tool read it.  A role, a modifier or a conversion character is
 * added here and nowhere else (a modifier's bit also needs its VEL_MOD_
 * constant in vel_format.h).
 */
#ifndef VEL_FORMAT_VOCABULARY_HPP
#define VEL_FORMAT_VOCABULARY_HPP

#include "vel_format.h"

#include <cstdint>
#include <string_view>

namespace vel {

// One modifier bit of a field.
enum class modifier : std::uint64_t {
    colon = VEL_MOD_COLON,
    comma = VEL_MOD_COMMA,
    white = VEL_MOD_WHITE,
    encoding = VEL_MOD_ENCODING,
    quotes = VEL_MOD_QUOTES,
    no_quotes = VEL_MOD_NO_QUOTES,
    display = VEL_MOD_DISPLAY,
    key = VEL_MOD_KEY,
    trim = VEL_MOD_TRIM,
    leaf_list = VEL_MOD_LEAF_LIST,
    humanize = VEL_MOD_HUMANIZE,
    hn_space = VEL_MOD_HN_SPACE,
    hn_decimal = VEL_MOD_HN_DECIMAL,
    hn_1000 = VEL_MOD_HN_1000,
    gettext = VEL_MOD_GETTEXT,
    plural = VEL_MOD_PLURAL,
    argument = VEL_MOD_ARGUMENT,
    escape_slash = VEL_MOD_ESCAPE_SLASH,
    escape_square = VEL_MOD_ESCAPE_SQUARE,
    escape_private = VEL_MOD_ESCAPE_PRIVATE,
    units_attr = VEL_MOD_UNITS_ATTR,
    first_cap = VEL_MOD_FIRST_CAP,
    int_group = VEL_MOD_INT_GROUP,
};

// What a descriptor may call a modifier: its long name, a second long name
// where it has one, and its letter ('\0' when it has none).
struct modifier_info {
    modifier bit;
    std::string_view name;
    std::string_view alias;
    char letter;
};

// Every modifier, in the order of its bit.
inline constexpr modifier_info modifier_table[] = {
    {modifier::colon, "colon", "", 'c'},
    {modifier::comma, "comma", "", '\0'},
    {modifier::white, "white", "", 'w'},
    {modifier::encoding, "encoding", "", 'e'},
    {modifier::quotes, "quotes", "quote", 'q'},
    {modifier::no_quotes, "no-quotes", "no-quote", 'n'},
    {modifier::display, "display", "", 'd'},
    {modifier::key, "key", "", 'k'},
    {modifier::trim, "trim", "", 't'},
    {modifier::leaf_list, "leaf-list", "list", 'l'},
    {modifier::humanize, "humanize", "hn", 'h'},
    {modifier::hn_space, "hn-space", "", '\0'},
    {modifier::hn_decimal, "hn-decimal", "", '\0'},
    {modifier::hn_1000, "hn-1000", "", '\0'},
    {modifier::gettext, "gettext", "", 'g'},
    {modifier::plural, "plural", "", 'p'},
    {modifier::argument, "argument", "", 'a'},
    {modifier::escape_slash, "escape-slash", "", '\0'},
    {modifier::escape_square, "escape-square", "", '\0'},
    {modifier::escape_private, "escape-private", "", '\0'},
    {modifier::units_attr, "units-attr", "", '\0'},
    {modifier::first_cap, "first-cap", "", 'f'},
    {modifier::int_group, "int-group", "", 'i'},
};

// One role of a field: its character and its long name (empty for 'G',
// which has none).
struct role_info {
    char role;
    std::string_view name;
};

// Every role, in the order of its character.
inline constexpr role_info role_table[] = {
    {'C', "color"},
    {'D', "decoration"},
    {'E', "error"},
    {'F', "format"},
    {'G', ""},
    {'L', "label"},
    {'N', "note"},
    {'P', "padding"},
    {'T', "title"},
    {'U', "units"},
    {'V', "value"},
    {'W', "warning"},
    {'[', "start-anchor"},
    {']', "stop-anchor"},
};

// Whether a field of `role` takes the default format when it gives no format
// text: every role does but 'C', 'G', '[' and ']', and so does any value that
// is no role.
constexpr bool role_takes_default_format(std::uint32_t role) noexcept {
    return !(role == 'C' || role == 'G' || role == '[' || role == ']');
}

// The conversion characters, which end a conversion spec and are kept as its
// `conv`.
inline constexpr std::string_view conversion_characters = "diouxXDOUeEfFgGaAcCsSpm";

// The characters that end a conversion spec by rejecting it.
inline constexpr std::string_view unsupported_conversions = "nv";

// Whether a conversion character stands for the length letter 'l' with its
// lower-case letter ('D' for "ld"): a spec that ends with it counts one 'l'.
constexpr bool is_long_conversion(unsigned char conv) noexcept {
    return conv == 'D' || conv == 'O' || conv == 'U';
}

namespace detail {

// The classes below are how the library and the checker read a byte; they
// are not an interface of their own.

// The byte that opens a long word of a descriptor.
inline constexpr char long_word_mark = ',';

// Whether a byte ends a long word: the mark of the next one, or a byte that
// ends the descriptor (the zero byte, '/', ':' or '}').
constexpr bool ends_long_word(char c) noexcept {
    return c == long_word_mark || c == '/' || c == ':' || c == '}' || c == '\0';
}

// Whether a byte ends a descriptor.
constexpr bool ends_descriptor(char c) noexcept {
    return c != long_word_mark && ends_long_word(c);
}

// What one byte of a descriptor means when it stands on its own.  A
// descriptor ends at an end byte; a backslash takes the byte after it as
// nothing; a comma opens a long word; digits make the field's number; a role
// character sets the role and a letter its modifier bit.
enum class descriptor_byte : std::uint8_t { other, end, backslash, comma, digit, role, letter };

struct descriptor_classes {
    descriptor_byte kind[256];
    std::uint64_t bit[256]; // the modifier bit of each letter
};

constexpr descriptor_classes make_descriptor_classes() noexcept {
    descriptor_classes t{};
    for (unsigned c = 0; c < 256; c++)
        t.kind[c] =
            ends_descriptor(static_cast<char>(c)) ? descriptor_byte::end : descriptor_byte::other;
    t.kind[static_cast<unsigned char>('\\')] = descriptor_byte::backslash;
    t.kind[static_cast<unsigned char>(long_word_mark)] = descriptor_byte::comma;
    for (unsigned c = '0'; c <= '9'; c++)
        t.kind[c] = descriptor_byte::digit;
    for (const role_info &r : role_table)
        t.kind[static_cast<unsigned char>(r.role)] = descriptor_byte::role;
    for (const modifier_info &m : modifier_table) {
        if (m.letter != '\0') {
            t.kind[static_cast<unsigned char>(m.letter)] = descriptor_byte::letter;
            t.bit[static_cast<unsigned char>(m.letter)] = static_cast<std::uint64_t>(m.bit);
        }
    }
    return t;
}

// What one byte of a conversion spec does: sets a flag ('-' left, '#'
// alternate form), counts a dot, opens an integer size ('!'), begins the
// pair "JN" ('J'), counts a length letter (h, j, l, q, t, z), adds a digit,
// counts a '*', ends the conversion (a conversion character, or the zero
// byte) or rejects it; any other byte is passed over.
enum class spec_byte : std::uint8_t {
    skip,
    left,
    alt,
    dot,
    int_size,
    jn,
    h,
    j,
    l,
    q,
    t,
    z,
    digit,
    star,
    conversion,
    nul,
    unsupported
};

struct spec_classes {
    spec_byte kind[256];
};

constexpr spec_classes make_spec_classes() noexcept {
    spec_classes t{};
    for (auto &k : t.kind)
        k = spec_byte::skip;
    t.kind[static_cast<unsigned char>('-')] = spec_byte::left;
    t.kind[static_cast<unsigned char>('#')] = spec_byte::alt;
    t.kind[static_cast<unsigned char>('.')] = spec_byte::dot;
    t.kind[static_cast<unsigned char>('!')] = spec_byte::int_size;
    t.kind[static_cast<unsigned char>('J')] = spec_byte::jn;
    t.kind[static_cast<unsigned char>('h')] = spec_byte::h;
    t.kind[static_cast<unsigned char>('j')] = spec_byte::j;
    t.kind[static_cast<unsigned char>('l')] = spec_byte::l;
    t.kind[static_cast<unsigned char>('q')] = spec_byte::q;
    t.kind[static_cast<unsigned char>('t')] = spec_byte::t;
    t.kind[static_cast<unsigned char>('z')] = spec_byte::z;
    for (unsigned c = '0'; c <= '9'; c++)
        t.kind[c] = spec_byte::digit;
    t.kind[static_cast<unsigned char>('*')] = spec_byte::star;
    for (const char c : conversion_characters)
        t.kind[static_cast<unsigned char>(c)] = spec_byte::conversion;
    t.kind[0] = spec_byte::nul;
    for (const char c : unsupported_conversions)
        t.kind[static_cast<unsigned char>(c)] = spec_byte::unsupported;
    return t;
}

} // namespace detail

} // namespace vel

#endif /* VEL_FORMAT_VOCABULARY_HPP */

/*
 * vel_format_vocabulary.hpp - the roles and modifiers of the vel format
 * language as constexpr tables (header-only, C++17).
 *
 * One copy of the vocabulary for the C++ side: the C++ interface
 * (vel_format.hpp) and the compile-time checker (vel_format_check.hpp) both
 * read these tables.  They agree with the library's own name tables, which a
 * test holds them to: every long name and letter here is one the library's
 * descriptor parser accepts for the same role or bit.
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

} // namespace vel

#endif /* VEL_FORMAT_VOCABULARY_HPP */

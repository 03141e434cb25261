// The format strings that the argument of a watched call stands for.
#pragma once

#include "input.hpp"
#include "literal_objects.hpp"
#include "source_lexer.hpp"

#include <string_view>
#include <vector>

namespace vel_tool {

struct ArgumentStrings {
    std::vector<FoundString> strings;
    bool ok = false;          // the argument is made only of what strings are found in
    bool candidate = false;   // it holds a literal or names an object: it may be the format
    std::string_view dropped; // it names an object whose initialisers were not kept
};

// The strings of the argument made of `tokens`: its literals and
// <inttypes.h> macros joined; each branch of its conditionals, nested ones
// too; or the initialisers of the object it names (`fmt`, `fmts[i]`), only
// the first time one is named, read again by `lexer`.  `literals` holds the
// bytes of its literals, by Token::string; they are taken.
ArgumentStrings argument_strings(const std::vector<Token> &tokens,
                                 std::vector<FoundString> &literals, LiteralObjects &objects,
                                 SourceLexer &lexer);

// Whether the kept start of an argument too long to keep whole may be the
// format: past any parentheses (or none but them kept), it starts with a
// literal or names an object, or it holds a literal.
bool could_be_format(const std::vector<Token> &start, LiteralObjects &objects);

} // namespace vel_tool

// Decoding of C escape sequences, shared by the text-file reader, the source
// scanner and the arguments of `inspect`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vel_tool {

enum class UnknownEscape {
    keep_backslash, // "\}" stays backslash and '}' (text files, arguments)
    drop_backslash, // "\}" is '}', as C compilers read it
};

enum class CharWidth {
    narrow, // one byte per unit: values above 0xFF are out of range
    wide,   // u, U and L literals: each value is written as UTF-8
};

struct EscapeResult {
    size_t next = 0;     // index in the input after the sequence
    std::string problem; // empty, or what is wrong with the sequence
};

// Decodes the escape sequence whose backslash is at `in[at]`, appending the
// bytes it stands for to `out`: \a \b \e \f \n \r \t \v \\ \' \" \?, octal of
// one to three digits, \x with its hex digits, and \u / \U (UTF-8).  A
// malformed sequence is decoded as well as it can be and described in
// `problem`.
EscapeResult decode_escape(std::string_view in, size_t at, UnknownEscape unknown, CharWidth width,
                           std::string &out);

// Appends `code` (at most 0x10FFFF) as UTF-8.
void append_utf8(std::string &out, unsigned long code);

} // namespace vel_tool

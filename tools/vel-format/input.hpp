// One input of the tool (a file, standard input or a command-line argument),
// the format strings found in it, and the diagnostics of both.
#pragma once

#include "pieces.hpp"
#include "rules.hpp"

#include "vel_format.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel_tool {

struct Position {
    size_t line = 1;       // counted from 1
    size_t column = 1;     // counted from 1, in bytes
    size_t line_start = 0; // input offset of the line's first byte
};

// An input's bytes with line positions found on demand: no table of line
// starts is kept, only the last position asked for, from which the next is
// counted.  Positions are asked for in nearly increasing order, so the
// counting stays linear in the input.  Not to be shared between threads.
class Input {
  public:
    Input(std::string path, std::string data);

    const std::string &path() const {
        return path_;
    }
    const std::string &data() const {
        return data_;
    }
    Position position(size_t offset) const;
    // The text of the line that holds `at`, without its line end.
    std::string_view line_text(const Position &at) const;
    // The column of `at` counted in code points of UTF-8 (from 1), as SARIF
    // counts; a column past the line's end counts one per byte there.
    size_t code_point_column(const Position &at) const;

  private:
    std::string path_;
    std::string data_;
    mutable Position cached_; // the position of offset cached_offset_
    mutable size_t cached_offset_ = 0;
    // The end of the line last shown, and the code points counted on it, so
    // that many diagnostics on one long line cost no more than the line.
    mutable size_t line_of_end_ = SIZE_MAX;
    mutable size_t line_end_ = 0;
    mutable size_t counted_line_ = SIZE_MAX;
    mutable size_t counted_bytes_ = 0;
    mutable size_t counted_points_ = 0;
};

// The size of the UTF-8 byte-order mark that some editors write at the start
// of a file (3), or 0 when `data` does not start with one.  Compilers skip it,
// and so do the readers of files.
size_t byte_order_mark_size(std::string_view data);

// A format string as the program would pass it, with the input bytes each of
// its bytes came from: [origin[k], until[k]) for byte k, an escape sequence or
// a macro name for each byte it stands for.  A string longer than the parser
// takes draws only a message about the whole string, so the places of its
// bytes are kept for its first `kept_places` bytes only: memory for places
// stays bounded however long a literal is.
struct FoundString {
    static constexpr size_t kept_places = VEL_MAX_FORMAT_LEN + 1;

    std::string text;
    std::vector<size_t> origin;    // one entry per kept byte of `text`, then one for its end
    std::vector<size_t> until;     // one entry per kept byte of `text`
    size_t start = 0;              // input offset where the string is written
    size_t end = 0;                // input offset after its last literal
    size_t zero_origin = SIZE_MAX; // where its first zero byte was written, if it has one

    // Appends `bytes`, all written at [from, to) of the input.
    void append(std::string_view bytes, size_t from, size_t to);
    // Appends the bytes of `part` and their places, all but its end entry.
    void append(const FoundString &part);
    // Places are missing for the bytes from until.size() on.
    bool places_cut() const {
        return until.size() < text.size();
    }
};

// "error" or "warning".
const char *severity_name(vel::severity s);

// A diagnostic of the tool, made in two steps.  What finds it says what it
// is and where: the parse of a format string gives its rule and the piece
// of the string it is about, a reader of an input the input offset of the
// byte at fault.  place() then puts it in its input: the input bytes of its
// piece, and their lines and columns (and the rule "source" when none was
// given).
struct Diagnostic {
    vel::severity severity = vel::severity::error;
    std::string message;
    ByteRange piece;         // in the format string; begin -1: the whole string or none
    size_t input_offset = 0; // the piece's first byte in the input
    // Set by the parse of a format string, by the scanner for one of its
    // limits, else by place().
    const Rule *rule = nullptr;
    const Input *input = nullptr;
    const FoundString *string = nullptr; // null for a problem of the input itself
    size_t input_end = 0;                // the input offset after the piece
    Position position;                   // of input_offset
    Position end_position;               // of input_end

    // A problem of the input itself rather than of a format string in it (an
    // unterminated comment, a malformed escape sequence), or a note on what
    // was passed over, at input offset `offset`.
    static Diagnostic of_input(vel::severity severity, size_t offset, std::string message) {
        Diagnostic d;
        d.severity = severity;
        d.message = std::move(message);
        d.input_offset = offset;
        return d;
    }
};

// Cuts `found` at its first zero byte, as the program's C string ends there;
// true when it did.
bool cut_at_zero(FoundString &found);

// What a reader of an input hands on, in the order it finds it.
class ScanSink {
  public:
    virtual ~ScanSink() = default;
    // A format string to check.  `order` is where it stands among the
    // input's problems and strings: its start, or, for the initialisers of
    // an object a call names, the call's argument.
    virtual void string(FoundString found, size_t order) = 0;
    virtual void problem(Diagnostic problem) = 0;
    virtual void note(Diagnostic note) = 0;
    // A comment, whose text without its delimiters ("//", "/*" and "*/",
    // or a text file's leading '#') stands at input offsets [begin, end),
    // line splices and all.  An unterminated block comment is none.
    virtual void comment(size_t /*begin*/, size_t /*end*/) {}
    // Nothing more will come with an order below `offset`.
    virtual void settled(size_t offset) = 0;
};

} // namespace vel_tool

// One input of the tool (a file, standard input or a command-line argument)
// and the format strings found in it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vel_tool {

struct Position {
    size_t line = 1;   // counted from 1
    size_t column = 1; // counted from 1, in bytes
};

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
    // The text of line `line` (counted from 1) without its line end.
    std::string_view line_text(size_t line) const;

  private:
    std::string path_;
    std::string data_;
    std::vector<size_t> line_starts_;
};

// The size of the UTF-8 byte-order mark that some editors write at the start
// of a file (3), or 0 when `data` does not start with one.  Compilers skip it,
// and so do the readers of files.
size_t byte_order_mark_size(std::string_view data);

// A format string as the program would pass it, with the input offset each of
// its bytes came from (an escape sequence maps to its backslash).
struct FoundString {
    std::string text;
    std::vector<size_t> origin; // one entry per byte of `text`, then one for its end
    size_t start = 0;           // input offset where the string is written
};

enum class Severity { error, warning };

// A problem of the input itself rather than of a format string in it: an
// unterminated comment, a malformed escape sequence.
struct InputProblem {
    Severity severity = Severity::error;
    size_t offset = 0;
    std::string message;
};

// Cuts `found` at its first zero byte, as the program's C string ends there;
// true when it did.
bool cut_at_zero(FoundString &found);

struct ScanResult {
    std::vector<FoundString> strings;
    std::vector<InputProblem> problems;
    std::vector<InputProblem> notes; // for --verbose: what was passed over and why
};

} // namespace vel_tool

// The lexer of the source scanner: reads C and C++ source as a compiler does
// (line splices, comments, preprocessing directives, character and string
// literals with their prefixes, raw strings, every escape), reports the
// problems of the text, and hands on the tokens of its code.
#pragma once

#include "escapes.hpp"
#include "input.hpp"
#include "logical_text.hpp"
#include "scan_reports.hpp"
#include "source_scanner.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace vel_tool {

enum class Kind { none, identifier, string, punct, other };

// A token as the readers of calls and declarations need it: its text views
// the lexer's text; the bytes of a string literal are held by whoever kept
// them, or read again from the token.
struct Token {
    Kind kind = Kind::none;
    std::string_view text; // an identifier, or punctuation ("(", "::", "->")
    size_t offset = 0;     // input offset of its first character
    size_t end = 0;        // input offset after it
    int string = -1;       // index of a literal's bytes, where they were kept
    size_t from = 0;       // a literal's logical index of its prefix (or quote),
    size_t quote = 0;      // and of its opening quote, to read it again
    CharWidth width = CharWidth::narrow;
    bool raw = false;
};

template <class T> bool is_punct(const T &t, char c) {
    return t.kind == Kind::punct && t.text.size() == 1 && t.text[0] == c;
}

template <class T> bool is_punct(const T &t, std::string_view p) {
    return t.kind == Kind::punct && t.text == p;
}

// A piece of a string that adjacent literals make: a string literal, or a
// macro of <inttypes.h>, which stands for one.
inline bool is_literal_piece(const Token &t) {
    return t.kind == Kind::string ||
           (t.kind == Kind::identifier && !inttypes_macro(t.text).empty());
}

// What the lexer hands the tokens of code to: those outside directives, and
// those of #define bodies, each body a stream of its own.
class TokenReader {
  public:
    // True when the bytes of the string literal about to be read are to be
    // kept, as it may be part of a format argument.
    virtual bool wants_literal() const = 0;
    // Keeps such a literal's bytes; its token then carries the index returned.
    virtual int keep_literal(FoundString bytes) = 0;
    virtual void token(const Token &t) = 0;
    // A directive starts: a '#' (or "%:") is the first token of a line.
    virtual void directive_begins() = 0;
    // The body of a #define starts: the directive's tokens from here to its
    // end are code of their own.
    virtual void macro_body_begins() = 0;
    // It ends at `at`, the input offset of the line end (or input end).
    virtual void macro_body_ends(size_t at) = 0;

  protected:
    ~TokenReader() = default;
};

class SourceLexer {
  public:
    SourceLexer(std::string_view input, ScanReports &reports);

    // The text read: the input with its line splices taken out.
    const LogicalText &text() const {
        return logical_;
    }

    // Reads the whole text, past a byte-order mark, and reports its problems
    // and comments.  With `reader` null no token is handed on, and names,
    // blanks and most punctuation are passed over on a faster path.
    void run(TokenReader *reader);

    // The bytes of a string-literal token read again from the text; its
    // problems were reported when it was lexed.
    FoundString reread(const Token &t);

  private:
    // Where the lexer stands in a preprocessing directive.
    enum class Directive {
        none,         // not in one, nor at the start of a line
        line_start,   // no token yet on this line: a '#' starts one
        name,         // after its '#'
        skipped,      // in one whose tokens count for nothing
        macro_name,   // after "#define"
        macro_params, // in a function-like macro's parameter list
        macro_body,   // in a #define body, read as code of its own
    };

    bool quiet_step(size_t n);
    void problem(size_t logical, std::string message);
    void settle();
    bool reads_tokens() const;

    void skip_line_comment();
    void comment(size_t from, size_t to);
    void skip_block_comment();
    void lex_number();
    void punct(size_t length, std::string_view spelling = {});
    void lex_punct();
    void lex_identifier();
    bool lex_literal(size_t from, std::string_view prefix);
    void lex_char_literal(size_t from);
    void lex_string(size_t from, CharWidth width);
    FoundString read_string(size_t &at, size_t from, CharWidth width, bool keep, bool report);
    void lex_raw_string(size_t from);
    bool read_raw(size_t &at, size_t from, bool keep, bool report, FoundString &value);
    void string_token(FoundString value, bool keep, size_t from, size_t quote, CharWidth width,
                      bool raw);

    void token(const Token &t);
    void first_or_directive_token(const Token &t);
    void end_of_line();
    void begin_directive();
    void directive_token(const Token &t);
    void end_directive();

    std::string_view data_; // the input
    LogicalText logical_;
    std::string_view s_; // its characters
    ScanReports &reports_;
    TokenReader *reader_ = nullptr;
    size_t boundary_ = 0; // where the last token the faster path lexed ends
    size_t start_ = 0;    // after a byte-order mark
    size_t i_ = 0;
    std::string scratch_;
    Directive directive_ = Directive::line_start;
    size_t macro_depth_ = 0; // parentheses open in a macro's parameter list
};

} // namespace vel_tool

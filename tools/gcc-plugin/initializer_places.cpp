#include "initializer_places.hpp"

#include "source_positions.hpp"

#include <cstring>
#include <string>

namespace vel_gcc {

namespace {

constexpr int max_lines = 4096; // of one declaration

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

// The tokens of a declaration, read from its source lines: just enough of
// the language to find where each string literal starts (comments, the
// prefixes of literals, raw strings, character literals).
class TokenReader {
  public:
    enum Kind { end, word, string, character, punctuation, unreadable };

    struct Token {
        Kind kind = end;
        char c = 0;       // the punctuation byte
        std::string text; // a word
        int line = 0;     // where the token starts
        int column = 0;   // counted from 1, in bytes
        int end_line = 0; // and where its last byte is
        int end_column = 0;
    };

    TokenReader(const char *file, int line, int column) : file_(file), line_(line - 1) {
        next_line();
        at_ = static_cast<size_t>(column - 1);
    }

    Token next() {
        Token t = token();
        t.end_line = line_;
        t.end_column = static_cast<int>(at_);
        return t;
    }

  private:
    Token token() {
        Token t;
        if (!skip_blanks()) {
            t.kind = bad_ ? unreadable : end;
            return t;
        }
        t.line = line_;
        t.column = static_cast<int>(at_) + 1;
        const char c = text_[at_];
        if (is_word_byte(c)) {
            while (at_ < text_.size() && is_word_byte(text_[at_]))
                t.text += text_[at_++];
            // A literal's prefix: the literal starts at the prefix.
            if (at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\'') &&
                is_prefix(t.text)) {
                const bool raw = t.text.back() == 'R';
                t.kind = text_[at_] == '"' ? string : character;
                if (!(raw ? skip_raw_string() : skip_quoted(text_[at_])))
                    t.kind = unreadable;
                return t;
            }
            t.kind = word;
            return t;
        }
        if (c == '"' || c == '\'') {
            t.kind = c == '"' ? string : character;
            if (!skip_quoted(c))
                t.kind = unreadable;
            return t;
        }
        t.kind = punctuation;
        t.c = c;
        at_++;
        return t;
    }

    static bool is_prefix(const std::string &w) {
        return w == "u8" || w == "u" || w == "U" || w == "L" || w == "R" || w == "u8R" ||
               w == "uR" || w == "UR" || w == "LR";
    }

    bool next_line() {
        if (++lines_ > max_lines)
            return false;
        line_++;
        const char_span span = location_get_source_line(file_, line_);
        if (!span)
            return false;
        text_.assign(span.get_buffer(), span.length());
        at_ = 0;
        // A line splice joins lines in a way this reader does not follow,
        // and a preprocessing line may change what the compiler read.
        if (!text_.empty() && text_.back() == '\\')
            bad_ = true;
        const size_t first = text_.find_first_not_of(" \t\f\v\r");
        if (first != std::string::npos && text_[first] == '#' && lines_ > 1)
            bad_ = true;
        return !bad_;
    }

    // Passes over blanks and comments; false at the end of the file or on a
    // line it cannot read.
    bool skip_blanks() {
        for (;;) {
            if (bad_)
                return false;
            if (at_ >= text_.size()) {
                if (!next_line())
                    return false;
                continue;
            }
            const char c = text_[at_];
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r') {
                at_++;
            } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
                at_ = text_.size();
            } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '*') {
                at_ += 2;
                for (;;) {
                    const size_t close = text_.find("*/", at_);
                    if (close != std::string::npos) {
                        at_ = close + 2;
                        break;
                    }
                    if (!next_line())
                        return false;
                }
            } else {
                return true;
            }
        }
    }

    // From the opening quote at at_ past the closing one, on this line.
    bool skip_quoted(char quote) {
        for (size_t k = at_ + 1; k < text_.size(); k++) {
            if (text_[k] == '\\') {
                k++;
            } else if (text_[k] == quote) {
                at_ = k + 1;
                return true;
            }
        }
        return false;
    }

    // R"delim( ... )delim", which may run over several lines.
    bool skip_raw_string() {
        const size_t open = text_.find('(', at_);
        if (open == std::string::npos)
            return false;
        const std::string close = ")" + text_.substr(at_ + 1, open - at_ - 1) + "\"";
        at_ = open + 1;
        for (;;) {
            const size_t found = text_.find(close, at_);
            if (found != std::string::npos) {
                at_ = found + close.size();
                return true;
            }
            if (!next_line())
                return false;
        }
    }

    const char *file_;
    int line_;
    int lines_ = 0;
    bool bad_ = false;
    std::string text_;
    size_t at_ = 0;
};

// The token's location, with its range when it ends on its line.
location_t location_of(location_t near, const char *file, const TokenReader::Token &t) {
    const location_t start = location_at(near, file, t.line, t.column);
    if (start == UNKNOWN_LOCATION || t.end_line != t.line)
        return start;
    const location_t finish = location_at(near, file, t.line, t.end_column);
    return finish == UNKNOWN_LOCATION ? start : make_location(start, start, finish);
}

} // namespace

std::vector<location_t> initializer_literals(tree object) {
    std::vector<location_t> found;
    const location_t name_loc = DECL_SOURCE_LOCATION(object);
    if (DECL_NAME(object) == NULL_TREE ||
        linemap_location_from_macro_expansion_p(line_table, name_loc))
        return found;
    const expanded_location at = expand_location(name_loc);
    if (at.file == nullptr || at.line <= 0 || at.column <= 0)
        return found;
    TokenReader reader(at.file, at.line, at.column);
    using T = TokenReader;
    T::Token t = reader.next();
    if (t.kind != T::word || t.text != IDENTIFIER_POINTER(DECL_NAME(object)))
        return found;
    // The declarator's brackets and attributes, up to its '='.
    int depth = 0;
    for (t = reader.next();; t = reader.next()) {
        if (t.kind == T::end || t.kind == T::unreadable)
            return found;
        if (t.kind != T::punctuation)
            continue;
        if (t.c == '(' || t.c == '[')
            depth++;
        else if ((t.c == ')' || t.c == ']') && depth > 0)
            depth--;
        else if (depth == 0 && t.c == '=')
            break;
        else if (depth == 0 && (t.c == ';' || t.c == ',' || t.c == '{'))
            return found;
    }
    t = reader.next();
    const bool braced = t.kind == T::punctuation && t.c == '{';
    if (braced)
        t = reader.next();
    // Each element: the first string literal in it, up to the ',' or the
    // '}' that ends it (or the ';' or ',' that ends an initializer without
    // braces).
    depth = 0;
    location_t first = UNKNOWN_LOCATION;
    bool element_open = false;
    for (;; t = reader.next()) {
        if (t.kind == T::end || t.kind == T::unreadable)
            return {};
        if (t.kind == T::punctuation) {
            const bool closes =
                depth == 0 && (braced ? t.c == '}' || t.c == ',' : t.c == ';' || t.c == ',');
            if (closes) {
                if (element_open || t.c == ',')
                    found.push_back(first);
                if (!braced || t.c == '}')
                    return found;
                first = UNKNOWN_LOCATION;
                element_open = false;
                continue;
            }
            if (braced && depth == 0 && !element_open && (t.c == '[' || t.c == '.'))
                return {}; // a designator: the order is not the written one
            if (t.c == '(' || t.c == '[' || t.c == '{')
                depth++;
            else if ((t.c == ')' || t.c == ']' || t.c == '}') && depth > 0)
                depth--;
        } else if (t.kind == T::string && first == UNKNOWN_LOCATION) {
            first = location_of(name_loc, at.file, t);
            if (first == UNKNOWN_LOCATION)
                return {};
        }
        element_open = true;
    }
}

} // namespace vel_gcc

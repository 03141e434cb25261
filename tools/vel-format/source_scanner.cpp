#include "source_scanner.hpp"

#include "escapes.hpp"

#include <algorithm>
#include <unordered_map>

namespace vel_tool {

namespace {

// The text after line splices are taken out, with the input offset of each
// character.
struct Logical {
    std::string chars;
    std::vector<size_t> at; // one entry per character, then the input's size
};

Logical splice_lines(std::string_view data) {
    Logical l;
    l.chars.reserve(data.size());
    l.at.reserve(data.size() + 1);
    for (size_t i = 0; i < data.size(); i++) {
        if (data[i] == '\\') {
            if (i + 1 < data.size() && data[i + 1] == '\n') {
                i++;
                continue;
            }
            if (i + 2 < data.size() && data[i + 1] == '\r' && data[i + 2] == '\n') {
                i += 2;
                continue;
            }
        }
        l.chars += data[i];
        l.at.push_back(i);
    }
    l.at.push_back(data.size());
    return l;
}

enum class Kind { identifier, string, punct, other };

struct Token {
    Kind kind = Kind::other;
    std::string text;  // identifier name, or the punctuation character
    size_t offset = 0; // input offset of its first character
    FoundString value; // a string literal's decoded bytes
};

bool is_ident_start(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}

bool is_ident_char(unsigned char c) {
    return is_ident_start(c) || (c >= '0' && c <= '9');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

class Lexer {
  public:
    Lexer(const Input &input, ScanResult &result)
        : data_(input.data()), l_(splice_lines(input.data())), result_(result),
          i_(byte_order_mark_size(l_.chars)) {}

    std::vector<Token> run() {
        std::vector<Token> tokens;
        const std::string &s = l_.chars;
        while (i_ < s.size()) {
            const char c = s[i_];
            if (c == '/' && peek(1) == '/') {
                skip_line_comment();
            } else if (c == '/' && peek(1) == '*') {
                skip_block_comment();
            } else if (is_ident_start(static_cast<unsigned char>(c))) {
                lex_identifier(tokens);
            } else if (is_digit(c) || (c == '.' && is_digit(peek(1)))) {
                lex_number();
            } else if (c == '"') {
                tokens.push_back(lex_string(i_, CharWidth::narrow));
            } else if (c == '\'') {
                lex_char_literal(i_);
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                i_++;
            } else {
                Token t;
                t.kind = Kind::punct;
                t.text = std::string(1, c);
                t.offset = l_.at[i_];
                tokens.push_back(std::move(t));
                i_++;
            }
        }
        return tokens;
    }

  private:
    char peek(size_t ahead) const {
        return i_ + ahead < l_.chars.size() ? l_.chars[i_ + ahead] : '\0';
    }

    void problem(size_t logical, std::string message) {
        result_.problems.push_back(
            InputProblem{Severity::error, l_.at[logical], std::move(message)});
    }

    void skip_line_comment() {
        while (i_ < l_.chars.size() && l_.chars[i_] != '\n')
            i_++;
    }

    void skip_block_comment() {
        const size_t opened = i_;
        i_ += 2;
        while (i_ + 1 < l_.chars.size() && !(l_.chars[i_] == '*' && l_.chars[i_ + 1] == '/'))
            i_++;
        if (i_ + 1 >= l_.chars.size()) {
            problem(opened, "unterminated comment");
            i_ = l_.chars.size();
            return;
        }
        i_ += 2;
    }

    void lex_number() {
        const std::string &s = l_.chars;
        i_++;
        while (i_ < s.size()) {
            const char c = s[i_];
            if ((c == '+' || c == '-') &&
                std::string_view("eEpP").find(s[i_ - 1]) != std::string_view::npos) {
                i_++;
            } else if (c == '\'' && i_ + 1 < s.size() &&
                       is_ident_char(static_cast<unsigned char>(s[i_ + 1]))) {
                i_ += 2; // digit separator
            } else if (is_ident_char(static_cast<unsigned char>(c)) || c == '.') {
                i_++;
            } else {
                break;
            }
        }
    }

    void lex_identifier(std::vector<Token> &tokens) {
        const size_t from = i_;
        while (i_ < l_.chars.size() && is_ident_char(static_cast<unsigned char>(l_.chars[i_])))
            i_++;
        const std::string name = l_.chars.substr(from, i_ - from);
        const char next = peek(0);
        if (next == '"' || next == '\'') {
            const bool raw = !name.empty() && name.back() == 'R';
            const std::string prefix = raw ? name.substr(0, name.size() - 1) : name;
            if (prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" ||
                prefix == "L") {
                const CharWidth width =
                    prefix.empty() || prefix == "u8" ? CharWidth::narrow : CharWidth::wide;
                if (next == '\'' && !raw) {
                    lex_char_literal(from);
                    return;
                }
                if (next == '"') {
                    tokens.push_back(raw ? lex_raw_string(from) : lex_string(from, width));
                    return;
                }
            }
        }
        Token t;
        t.kind = Kind::identifier;
        t.text = name;
        t.offset = l_.at[from];
        tokens.push_back(std::move(t));
    }

    void lex_char_literal(size_t from) {
        const std::string &s = l_.chars;
        i_++; // the opening quote
        while (i_ < s.size() && s[i_] != '\'' && s[i_] != '\n')
            i_ += s[i_] == '\\' && i_ + 1 < s.size() ? 2 : 1;
        if (i_ >= s.size() || s[i_] != '\'') {
            problem(from, "unterminated character literal");
            return;
        }
        i_++;
    }

    // An ordinary string literal; `from` is where its prefix (or quote) stands.
    Token lex_string(size_t from, CharWidth width) {
        const std::string &s = l_.chars;
        Token t;
        t.kind = Kind::string;
        t.offset = l_.at[from];
        t.value.start = l_.at[from];
        i_++; // the opening quote
        while (i_ < s.size() && s[i_] != '"' && s[i_] != '\n') {
            if (s[i_] != '\\') {
                t.value.text += s[i_];
                t.value.origin.push_back(l_.at[i_]);
                i_++;
                continue;
            }
            const size_t before = t.value.text.size();
            const EscapeResult r =
                decode_escape(s, i_, UnknownEscape::drop_backslash, width, t.value.text);
            t.value.origin.insert(t.value.origin.end(), t.value.text.size() - before, l_.at[i_]);
            if (!r.problem.empty())
                problem(i_, r.problem);
            i_ = r.next;
        }
        t.value.origin.push_back(l_.at[i_]);
        if (i_ >= s.size() || s[i_] != '"')
            problem(from, "unterminated string literal");
        else
            i_++;
        return t;
    }

    // R"delim(...)delim": line splices are not taken out inside, so the text
    // is read from the input itself.
    Token lex_raw_string(size_t from) {
        Token t;
        t.kind = Kind::string;
        t.offset = l_.at[from];
        t.value.start = l_.at[from];
        const size_t quote = l_.at[i_];
        // The delimiter has at most 16 characters, so the '(' is looked for
        // in the 17 bytes after the quote only: a quote without one costs no
        // more than that.
        const std::string_view window = data_.substr(quote + 1, 17);
        const size_t paren = window.find('(');
        const size_t open = paren == std::string_view::npos ? paren : quote + 1 + paren;
        const std::string_view delim =
            paren == std::string_view::npos ? std::string_view() : window.substr(0, paren);
        const bool bad_delim = open == std::string_view::npos ||
                               delim.find_first_of(" ()\\\t\v\f\n\"") != std::string_view::npos;
        if (bad_delim) {
            // Not a literal at all: the call's argument is then no string to
            // check, and the bytes after the quote are read as code.
            problem(i_, "invalid raw string delimiter");
            t.kind = Kind::other;
            i_++;
            return t;
        }
        const std::string close = ")" + std::string(delim) + "\"";
        const size_t body = open + 1;
        size_t stop = data_.find(close, body);
        size_t resume = stop == std::string_view::npos ? data_.size() : stop + close.size();
        if (stop == std::string_view::npos) {
            problem(i_, "unterminated raw string literal");
            stop = data_.size();
        }
        // A CRLF line end inside is a newline, as compilers read the file.
        for (size_t k = body; k < stop; k++) {
            if (data_[k] == '\r' && k + 1 < stop && data_[k + 1] == '\n')
                continue;
            t.value.text += data_[k];
            t.value.origin.push_back(k);
        }
        t.value.origin.push_back(stop);
        i_ = static_cast<size_t>(std::lower_bound(l_.at.begin(), l_.at.end() - 1, resume) -
                                 l_.at.begin());
        return t;
    }

    std::string_view data_;
    Logical l_;
    ScanResult &result_;
    size_t i_ = 0;
};

const FunctionSpec *find_function(const std::vector<FunctionSpec> &functions,
                                  const std::string &name) {
    for (const FunctionSpec &f : functions) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

struct Argument {
    size_t first = 0; // token indices [first, last)
    size_t last = 0;
};

// The arguments of every watched call, found in one pass over the tokens so
// that calls nested in calls cost no more than the tokens they hold.  Any
// closing bracket closes the innermost open one, and a comma separates the
// arguments of the innermost open call.
class CallArguments {
  public:
    // `called[k]` is the function that tokens[k] names where tokens[k + 1] is
    // the '(' of a watched call, else null.
    CallArguments(const std::vector<Token> &tokens,
                  const std::vector<const FunctionSpec *> &called) {
        std::vector<size_t> open; // the open brackets, innermost last
        for (size_t k = 0; k < tokens.size(); k++) {
            if (tokens[k].kind != Kind::punct)
                continue;
            const char c = tokens[k].text[0];
            if (c == '(' || c == '[' || c == '{') {
                open.push_back(k);
                if (k > 0 && called[k - 1] != nullptr)
                    calls_.emplace(k, Call{k + 1, {}, false});
            } else if (c == ')' || c == ']' || c == '}') {
                if (open.empty())
                    continue;
                if (auto it = calls_.find(open.back()); it != calls_.end()) {
                    Call &call = it->second;
                    if (k > call.first || !call.args.empty())
                        call.args.push_back(Argument{call.first, k});
                    call.closed = true;
                }
                open.pop_back();
            } else if (c == ',' && !open.empty()) {
                if (auto it = calls_.find(open.back()); it != calls_.end()) {
                    Call &call = it->second;
                    call.args.push_back(Argument{call.first, k});
                    call.first = k + 1;
                }
            }
        }
    }

    // The arguments of the call whose '(' is at tokens[open], or null when
    // its closing ')' never comes.
    const std::vector<Argument> *of(size_t open) const {
        const auto it = calls_.find(open);
        return it != calls_.end() && it->second.closed ? &it->second.args : nullptr;
    }

  private:
    struct Call {
        size_t first;               // where the argument being read starts
        std::vector<Argument> args; // complete once `closed`
        bool closed;
    };
    std::unordered_map<size_t, Call> calls_;
};

bool only_literals(const std::vector<Token> &tokens, const Argument &a) {
    if (a.first == a.last)
        return false;
    for (size_t k = a.first; k < a.last; k++) {
        if (tokens[k].kind != Kind::string)
            return false;
    }
    return true;
}

FoundString join_literals(const std::vector<Token> &tokens, const Argument &a) {
    FoundString joined;
    joined.start = tokens[a.first].value.start;
    for (size_t k = a.first; k < a.last; k++) {
        const FoundString &part = tokens[k].value;
        joined.text += part.text;
        joined.origin.insert(joined.origin.end(), part.origin.begin(), part.origin.end() - 1);
    }
    joined.origin.push_back(tokens[a.last - 1].value.origin.back());
    return joined;
}

} // namespace

bool is_source_path(std::string_view path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return false;
    const std::string_view ext = path.substr(dot + 1);
    for (const char *known : {"c", "h", "cc", "cpp", "cxx", "hh", "hpp", "hxx"}) {
        if (ext == known)
            return true;
    }
    return false;
}

ScanResult scan_source(const Input &input, const std::vector<FunctionSpec> &functions) {
    ScanResult result;
    const std::vector<Token> tokens = Lexer(input, result).run();
    // The function each watched call's name token names.
    std::vector<const FunctionSpec *> called(tokens.size(), nullptr);
    for (size_t k = 0; k + 1 < tokens.size(); k++) {
        if (tokens[k].kind == Kind::identifier && tokens[k + 1].kind == Kind::punct &&
            tokens[k + 1].text == "(")
            called[k] = find_function(functions, tokens[k].text);
    }
    const CallArguments arguments(tokens, called);
    for (size_t k = 0; k + 1 < tokens.size(); k++) {
        const FunctionSpec *f = called[k];
        if (f == nullptr)
            continue;
        const std::vector<Argument> *found = arguments.of(k + 1);
        if (found == nullptr) {
            result.notes.push_back(
                InputProblem{Severity::warning, tokens[k].offset,
                             "call of '" + f->name + "' is not closed; skipped"});
            continue;
        }
        const std::vector<Argument> &args = *found;
        const Argument *chosen = nullptr;
        if (f->argument != 0) {
            if (f->argument > args.size()) {
                result.notes.push_back(InputProblem{Severity::warning, tokens[k].offset,
                                                    "call of '" + f->name + "' has no argument " +
                                                        std::to_string(f->argument) + "; skipped"});
                continue;
            }
            chosen = &args[f->argument - 1];
            if (!only_literals(tokens, *chosen)) {
                const size_t at =
                    chosen->first < chosen->last ? tokens[chosen->first].offset : tokens[k].offset;
                result.notes.push_back(
                    InputProblem{Severity::warning, at,
                                 "argument " + std::to_string(f->argument) + " of '" + f->name +
                                     "' is not made only of string literals; skipped"});
                continue;
            }
        } else {
            // The format argument is the first that begins with a literal.
            for (const Argument &a : args) {
                if (a.first < a.last && tokens[a.first].kind == Kind::string) {
                    chosen = &a;
                    break;
                }
            }
            if (chosen == nullptr) {
                result.notes.push_back(InputProblem{
                    Severity::warning, tokens[k].offset,
                    "call of '" + f->name + "' has no string literal argument; skipped"});
                continue;
            }
            if (!only_literals(tokens, *chosen)) {
                result.notes.push_back(
                    InputProblem{Severity::warning, tokens[chosen->first].offset,
                                 "format argument of '" + f->name +
                                     "' is not made only of string literals; skipped"});
                continue;
            }
        }
        result.strings.push_back(join_literals(tokens, *chosen));
    }
    return result;
}

} // namespace vel_tool

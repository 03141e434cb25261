#include "source_lexer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace vel_tool {

namespace {

/* ---- Character classes ---- */

// `newline` ends a line (and a directive); `pair` may start a token of two
// characters that the readers must see whole ("<:", "%>", "##", "&&"...).
enum Class : unsigned char {
    other,
    space,
    newline,
    ident,
    digit,
    dquote,
    squote,
    slash,
    dot,
    colon,
    minus,
    pair
};

constexpr std::array<unsigned char, 256> make_classes() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; c++) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80)
            t[c] = ident;
        else if (c >= '0' && c <= '9')
            t[c] = digit;
        else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            t[c] = space;
    }
    t['"'] = dquote;
    t['\''] = squote;
    t['\n'] = newline;
    t['/'] = slash;
    t['.'] = dot;
    t[':'] = colon;
    t['-'] = minus;
    t['<'] = t['%'] = t['#'] = t['&'] = pair;
    return t;
}

constexpr std::array<unsigned char, 256> classes = make_classes();

// The bytes that start no comment, literal or number: blanks, most
// punctuation, and the letters of names.
constexpr std::array<bool, 256> make_quiet() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; c++)
        t[c] = classes[c] == space || classes[c] == newline || classes[c] == other ||
               classes[c] == colon || classes[c] == minus || classes[c] == pair ||
               classes[c] == ident;
    return t;
}

constexpr std::array<bool, 256> quiet = make_quiet();

bool is_ident_char(char c) {
    const unsigned char k = classes[static_cast<unsigned char>(c)];
    return k == ident || k == digit;
}

/* ---- Literal prefixes ---- */

enum class Literal { none, character, string, raw_string };

struct Prefixed {
    Literal literal = Literal::none;
    CharWidth width = CharWidth::narrow;
};

// What the name `prefix` (empty for none) right before `quote` makes of the
// literal: an encoding prefix (u8, u, U, L) with R for a raw string, or
// none, when the name is a token of its own.  A raw character literal is
// none either.
Prefixed literal_after(std::string_view prefix, char quote) {
    const bool raw = !prefix.empty() && prefix.back() == 'R';
    const std::string_view encoding = raw ? prefix.substr(0, prefix.size() - 1) : prefix;
    const bool narrow = encoding.empty() || encoding == "u8";
    if (!narrow && encoding != "u" && encoding != "U" && encoding != "L")
        return {};
    if (quote == '\'')
        return {raw ? Literal::none : Literal::character};
    return {raw ? Literal::raw_string : Literal::string,
            narrow ? CharWidth::narrow : CharWidth::wide};
}

} // namespace

SourceLexer::SourceLexer(std::string_view input, ScanReports &reports)
    : data_(input), logical_(input), s_(logical_.chars()), reports_(reports) {}

void SourceLexer::run(TokenReader *reader) {
    reader_ = reader;
    start_ = i_ = byte_order_mark_size(s_);
    const size_t n = s_.size();
    while (i_ < n) {
        if (reader_ == nullptr && !quiet_step(n)) {
            settle();
            continue;
        }
        const char c = s_[i_];
        switch (classes[static_cast<unsigned char>(c)]) {
        case newline:
            if (reader_ != nullptr)
                end_of_line();
            [[fallthrough]];
        case space:
            do
                i_++;
            while (i_ < n && classes[static_cast<unsigned char>(s_[i_])] == space);
            break;
        case ident:
            lex_identifier();
            break;
        case digit:
            lex_number();
            break;
        case dot:
            if (i_ + 1 < n && classes[static_cast<unsigned char>(s_[i_ + 1])] == digit)
                lex_number();
            else
                punct(1);
            break;
        case dquote:
        case squote:
            lex_literal(i_, {});
            break;
        case slash:
            if (i_ + 1 < n && s_[i_ + 1] == '/')
                skip_line_comment();
            else if (i_ + 1 < n && s_[i_ + 1] == '*')
                skip_block_comment();
            else
                punct(1);
            break;
        case minus:
            punct(i_ + 1 < n && s_[i_ + 1] == '>' ? 2 : 1);
            break;
        case colon:
        case pair:
            lex_punct();
            break;
        default:
            punct(1);
            break;
        }
        boundary_ = i_;
        settle();
    }
    if (directive_ != Directive::none && directive_ != Directive::line_start)
        end_directive();
}

// The faster path where no call can be: names, blanks and most punctuation
// are passed over in one loop, and where it stops, what the general path
// would have seen there is found from the few bytes before.  False when it
// has dealt with what it stopped at.
bool SourceLexer::quiet_step(size_t n) {
    while (i_ < n && quiet[static_cast<unsigned char>(s_[i_])])
        i_++;
    if (i_ >= n)
        return false;
    const unsigned char k = classes[static_cast<unsigned char>(s_[i_])];
    if (k == digit && i_ > start_ && classes[static_cast<unsigned char>(s_[i_ - 1])] == ident) {
        // A digit inside a name.
        while (i_ < n && is_ident_char(s_[i_]))
            i_++;
        return false;
    }
    if (k != dquote && k != squote)
        return true;
    // The name right before a quote, which may be its prefix; it cannot
    // reach back into the token lexed before it ("2'u" is a number).
    const size_t lower = std::max(start_, boundary_);
    size_t from = i_;
    while (from > lower && i_ - from < 4 && is_ident_char(s_[from - 1]))
        from--;
    if (from == i_ || (from > lower && is_ident_char(s_[from - 1])))
        return true; // no name, or a longer one than any prefix
    if (!lex_literal(from, s_.substr(from, i_ - from)))
        return true;
    boundary_ = i_;
    return false;
}

/* ---- Reports ---- */

void SourceLexer::problem(size_t logical, std::string message) {
    reports_.problem(logical_.at(logical), std::move(message));
}

// After a token whose problems have all been reported.  (A token may report
// a later byte before its own start, as an unterminated literal with a bad
// escape does.)
__attribute__((always_inline)) inline void SourceLexer::settle() {
    if (reports_.unsettled())
        reports_.settle(logical_.at(i_));
}

// Whether tokens now reach the reader.
bool SourceLexer::reads_tokens() const {
    return directive_ == Directive::none || directive_ == Directive::line_start ||
           directive_ == Directive::macro_body;
}

/* ---- Comments, numbers, punctuation, names ---- */

void SourceLexer::skip_line_comment() {
    const size_t text = i_ + 2;
    const void *nl = std::memchr(s_.data() + i_, '\n', s_.size() - i_);
    i_ = nl == nullptr ? s_.size() : static_cast<size_t>(static_cast<const char *>(nl) - s_.data());
    comment(text, i_);
}

void SourceLexer::comment(size_t from, size_t to) {
    reports_.comment(logical_.at(from), logical_.at(to));
}

void SourceLexer::skip_block_comment() {
    const size_t opened = i_;
    const char *d = s_.data();
    const char *close = nullptr;
    for (size_t k = i_ + 2; k < s_.size();) {
        const void *star = std::memchr(d + k, '*', s_.size() - k);
        if (star == nullptr)
            break;
        k = static_cast<size_t>(static_cast<const char *>(star) - d) + 1;
        if (k < s_.size() && d[k] == '/') {
            close = d + k - 1;
            break;
        }
    }
    if (close == nullptr) {
        problem(opened, "unterminated comment");
        i_ = s_.size();
        return;
    }
    comment(opened + 2, static_cast<size_t>(close - d));
    i_ = static_cast<size_t>(close - d) + 2;
}

void SourceLexer::lex_number() {
    i_++;
    while (i_ < s_.size()) {
        const char c = s_[i_];
        if ((c == '+' || c == '-') &&
            (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E' || s_[i_ - 1] == 'p' || s_[i_ - 1] == 'P')) {
            i_++;
        } else if (c == '\'' && i_ + 1 < s_.size() && is_ident_char(s_[i_ + 1])) {
            i_ += 2; // digit separator
        } else if (is_ident_char(c) || c == '.') {
            i_++;
        } else {
            break;
        }
    }
    if (reader_ != nullptr)
        token(Token{Kind::other, {}, logical_.at(i_), logical_.at(i_)});
}

// A punctuation token of `length` characters; a digraph is given the
// spelling of what it stands for.
__attribute__((always_inline)) inline void SourceLexer::punct(size_t length,
                                                              std::string_view spelling) {
    if (reader_ == nullptr) {
        i_ += length;
        return;
    }
    Token t{Kind::punct, spelling.empty() ? s_.substr(i_, length) : spelling, logical_.at(i_), 0};
    i_ += length;
    t.end = logical_.at(i_);
    token(t);
}

// The digraphs "<:" ":>" "<%" "%>" "%:" "%:%:", and the tokens whose halves
// would mislead the readers: "##" (no directive) and "&&" (no reference
// before a name).
void SourceLexer::lex_punct() {
    const size_t n = s_.size();
    const char c = s_[i_];
    const char d = i_ + 1 < n ? s_[i_ + 1] : '\0';
    size_t length = 1;
    std::string_view spelling;
    if (c == ':') {
        if (d == ':') {
            length = 2;
        } else if (d == '>') {
            length = 2;
            spelling = "]";
        }
    } else if (c == '<') {
        // "<::" that neither ':' nor '>' follows is '<' and "::".
        if (d == '%') {
            length = 2;
            spelling = "{";
        } else if (d == ':' && !(i_ + 2 < n && s_[i_ + 2] == ':' &&
                                 !(i_ + 3 < n && (s_[i_ + 3] == ':' || s_[i_ + 3] == '>')))) {
            length = 2;
            spelling = "[";
        }
    } else if (c == '%') {
        if (d == '>') {
            length = 2;
            spelling = "}";
        } else if (d == ':') {
            const bool twice = i_ + 3 < n && s_[i_ + 2] == '%' && s_[i_ + 3] == ':';
            length = twice ? 4 : 2;
            spelling = twice ? "##" : "#";
        }
    } else if ((c == '#' || c == '&') && d == c) {
        length = 2;
    }
    punct(length, spelling);
}

__attribute__((always_inline)) inline void SourceLexer::lex_identifier() {
    const size_t from = i_;
    while (i_ < s_.size() && is_ident_char(s_[i_]))
        i_++;
    const std::string_view name = s_.substr(from, i_ - from);
    if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'') && lex_literal(from, name))
        return;
    if (reader_ != nullptr)
        token(Token{Kind::identifier, name, logical_.at(from), logical_.at(i_)});
}

/* ---- Literals ---- */

// Lexes the literal whose quote is at i_ and whose prefix `prefix` (empty
// for none) stands at `from`; false, with nothing read, when the prefix and
// quote make no literal.
bool SourceLexer::lex_literal(size_t from, std::string_view prefix) {
    const Prefixed p = literal_after(prefix, s_[i_]);
    switch (p.literal) {
    case Literal::none:
        return false;
    case Literal::character:
        lex_char_literal(from);
        return true;
    case Literal::string:
        lex_string(from, p.width);
        return true;
    case Literal::raw_string:
        lex_raw_string(from);
        return true;
    }
    return false;
}

void SourceLexer::lex_char_literal(size_t from) {
    i_++; // the opening quote
    while (i_ < s_.size() && s_[i_] != '\'' && s_[i_] != '\n')
        i_ += s_[i_] == '\\' && i_ + 1 < s_.size() ? 2 : 1;
    if (i_ >= s_.size() || s_[i_] != '\'') {
        problem(from, "unterminated character literal");
        return;
    }
    i_++;
    token(Token{Kind::other, {}, logical_.at(from), logical_.at(i_)});
}

// An ordinary string literal; `from` is where its prefix (or quote) stands.
// Its escapes are checked whether or not its bytes are kept.
void SourceLexer::lex_string(size_t from, CharWidth width) {
    const bool keep = reader_ != nullptr && reads_tokens() && reader_->wants_literal();
    const size_t quote = i_;
    FoundString value = read_string(i_, from, width, keep, true);
    string_token(std::move(value), keep, from, quote, width, false);
}

// Reads the ordinary string literal whose quote is at `at`, up to its end,
// reporting its problems when `report`, its bytes when `keep`.
FoundString SourceLexer::read_string(size_t &at, size_t from, CharWidth width, bool keep,
                                     bool report) {
    FoundString value;
    value.start = logical_.at(from);
    at++; // the opening quote
    const size_t n = s_.size();
    while (at < n) {
        // Plain bytes up to the next quote, backslash or line end.
        size_t k = at;
        while (k < n && s_[k] != '"' && s_[k] != '\\' && s_[k] != '\n')
            k++;
        if (keep) {
            for (size_t j = at; j < k; j++) {
                const size_t in = logical_.at(j);
                value.append(s_.substr(j, 1), in, in + 1);
            }
        }
        at = k;
        if (at >= n || s_[at] != '\\')
            break;
        scratch_.clear();
        const EscapeResult r =
            decode_escape(s_, at, UnknownEscape::drop_backslash, width, scratch_);
        if (keep)
            value.append(scratch_, logical_.at(at), logical_.at(r.next));
        if (report && !r.problem.empty())
            problem(at, r.problem);
        at = r.next;
    }
    value.origin.push_back(logical_.at(at));
    if (at >= n || s_[at] != '"') {
        if (report)
            problem(from, "unterminated string literal");
    } else {
        at++;
    }
    value.end = logical_.at(at);
    return value;
}

// R"delim(...)delim": line splices are not taken out inside, so the text is
// read from the input itself.
void SourceLexer::lex_raw_string(size_t from) {
    const size_t quote = i_;
    const bool keep = reader_ != nullptr && reads_tokens() && reader_->wants_literal();
    FoundString value;
    if (!read_raw(i_, from, keep, true, value)) {
        // Not a literal at all: the call's argument is then no string to
        // check, and the bytes after the quote are read as code.
        i_++;
        token(Token{Kind::other, {}, logical_.at(from), logical_.at(quote) + 1});
        return;
    }
    string_token(std::move(value), keep, from, quote, CharWidth::narrow, true);
}

// Reads the raw string whose quote is at `at`; false, with `at` unmoved,
// when its delimiter is malformed.
bool SourceLexer::read_raw(size_t &at, size_t from, bool keep, bool report, FoundString &value) {
    const size_t quote = logical_.at(at);
    // The delimiter has at most 16 characters, so the '(' is looked for in
    // the 17 bytes after the quote only: a quote without one costs no more
    // than that.
    const std::string_view window = data_.substr(quote + 1, 17);
    const size_t paren = window.find('(');
    const std::string_view delim =
        paren == std::string_view::npos ? std::string_view() : window.substr(0, paren);
    if (paren == std::string_view::npos ||
        delim.find_first_of(" ()\\\t\v\f\n\"") != std::string_view::npos) {
        if (report)
            problem(at, "invalid raw string delimiter");
        return false;
    }
    value.start = logical_.at(from);
    const std::string close = ")" + std::string(delim) + "\"";
    const size_t body = quote + 1 + paren + 1;
    size_t stop = data_.find(close, body);
    const size_t resume = stop == std::string_view::npos ? data_.size() : stop + close.size();
    if (stop == std::string_view::npos) {
        if (report)
            problem(at, "unterminated raw string literal");
        stop = data_.size();
    }
    if (keep) {
        // A CRLF line end inside is a newline, as compilers read the file.
        for (size_t k = body; k < stop; k++) {
            if (data_[k] == '\r' && k + 1 < stop && data_[k + 1] == '\n')
                continue;
            value.append(data_.substr(k, 1), k, k + 1);
        }
    }
    value.origin.push_back(stop);
    value.end = resume;
    at = logical_.from_input(resume);
    return true;
}

FoundString SourceLexer::reread(const Token &t) {
    size_t at = t.quote;
    FoundString value;
    if (t.raw)
        read_raw(at, t.from, true, false, value);
    else
        value = read_string(at, t.from, t.width, true, false);
    return value;
}

void SourceLexer::string_token(FoundString value, bool keep, size_t from, size_t quote,
                               CharWidth width, bool raw) {
    Token t{Kind::string, {}, value.start, value.end};
    t.from = from;
    t.quote = quote;
    t.width = width;
    t.raw = raw;
    if (keep)
        t.string = reader_->keep_literal(std::move(value));
    token(t);
}

/* ---- Directives ---- */

// A directive is a unit of its own: it starts with a '#' (or "%:") that is
// the first token of a line and ends at the first line end that no splice
// takes out (a comment inside it, even over several lines, is a blank of
// it).  Its tokens reach no reader, but those of a #define body, which is
// read as code of its own.
void SourceLexer::token(const Token &t) {
    if (reader_ == nullptr)
        return;
    if (directive_ == Directive::none)
        reader_->token(t);
    else
        first_or_directive_token(t);
}

// The first token of a line, or a token of a directive: kept out of the way
// of the others.
__attribute__((noinline)) void SourceLexer::first_or_directive_token(const Token &t) {
    if (directive_ != Directive::line_start) {
        directive_token(t);
    } else if (is_punct(t, '#')) {
        begin_directive();
    } else {
        directive_ = Directive::none;
        reader_->token(t);
    }
}

void SourceLexer::end_of_line() {
    if (directive_ != Directive::none && directive_ != Directive::line_start)
        end_directive();
    directive_ = Directive::line_start;
}

void SourceLexer::begin_directive() {
    directive_ = Directive::name;
    reader_->directive_begins();
}

void SourceLexer::directive_token(const Token &t) {
    switch (directive_) {
    case Directive::name:
        directive_ = t.kind == Kind::identifier && t.text == "define" ? Directive::macro_name
                                                                      : Directive::skipped;
        return;
    case Directive::macro_name:
        // The macro's name, and its parameter list when a '(' touches it.
        if (t.kind != Kind::identifier) {
            directive_ = Directive::skipped;
        } else if (i_ < s_.size() && s_[i_] == '(') {
            directive_ = Directive::macro_params;
            macro_depth_ = 0;
        } else {
            directive_ = Directive::macro_body;
            reader_->macro_body_begins();
        }
        return;
    case Directive::macro_params:
        if (is_punct(t, '('))
            macro_depth_++;
        else if (is_punct(t, ')') && --macro_depth_ == 0) {
            directive_ = Directive::macro_body;
            reader_->macro_body_begins();
        }
        return;
    case Directive::macro_body:
        reader_->token(t);
        return;
    default:
        return;
    }
}

void SourceLexer::end_directive() {
    if (directive_ == Directive::macro_body)
        reader_->macro_body_ends(logical_.at(i_));
    directive_ = Directive::none;
}

} // namespace vel_tool

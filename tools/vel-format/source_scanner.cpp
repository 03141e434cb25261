#include "source_scanner.hpp"

#include "escapes.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace vel_tool {

namespace {

/* ---- Line splices ---- */

// The text with line splices (a backslash before a line end) taken out, as a
// view of the input when it has none, with the input offset of each
// character found again from the few places where splices were.
class Logical {
  public:
    explicit Logical(std::string_view data) {
        const char *d = data.data();
        const size_t n = data.size();
        size_t copied = 0;
        for (size_t i = 0;;) {
            const void *hit = i < n ? std::memchr(d + i, '\\', n - i) : nullptr;
            if (hit == nullptr)
                break;
            const size_t b = static_cast<size_t>(static_cast<const char *>(hit) - d);
            size_t len = 0;
            if (b + 1 < n && d[b + 1] == '\n')
                len = 2;
            else if (b + 2 < n && d[b + 1] == '\r' && d[b + 2] == '\n')
                len = 3;
            if (len == 0) {
                i = b + 1;
                continue;
            }
            copy_.append(d + copied, b - copied);
            copied = b + len;
            removed_ += len;
            splices_.push_back({copy_.size(), removed_});
            i = b + len;
        }
        if (splices_.empty()) {
            chars_ = data;
        } else {
            copy_.append(d + copied, n - copied);
            chars_ = copy_;
        }
    }

    std::string_view chars() const {
        return chars_;
    }

    // The input offset of the character at `logical` (or of the end).
    // Offsets are asked for in nearly increasing order, so the splice found
    // last is tried first.
    size_t at(size_t logical) const {
        if (splices_.empty())
            return logical;
        const size_t n = splices_.size();
        size_t k = hint_; // splices_[k - 1] is the last splice at or before `logical`
        if (!(k == 0 || splices_[k - 1].first <= logical) ||
            !(k == n || logical < splices_[k].first)) {
            if (k < n && logical >= splices_[k].first &&
                (k + 1 == n || logical < splices_[k + 1].first)) {
                k++;
            } else {
                k = static_cast<size_t>(
                    std::upper_bound(splices_.begin(), splices_.end(), logical,
                                     [](size_t v, const std::pair<size_t, size_t> &sp) {
                                         return v < sp.first;
                                     }) -
                    splices_.begin());
            }
            hint_ = k;
        }
        return logical + (k == 0 ? 0 : splices_[k - 1].second);
    }

    // The logical index of the first character at or after input offset `in`.
    size_t from_input(size_t in) const {
        size_t lo = 0;
        size_t hi = chars_.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (at(mid) < in)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

  private:
    std::string_view chars_;
    std::string copy_;
    size_t removed_ = 0;
    std::vector<std::pair<size_t, size_t>> splices_; // (logical index, bytes removed before it)
    mutable size_t hint_ = 0;
};

/* ---- Character classes ---- */

enum Class : unsigned char { other, space, ident, digit, dquote, squote, slash, dot, colon, minus };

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
    t['/'] = slash;
    t['.'] = dot;
    t[':'] = colon;
    t['-'] = minus;
    return t;
}

constexpr std::array<unsigned char, 256> classes = make_classes();

// The bytes that start no comment, literal or number: blanks, most
// punctuation, and the letters of names.
constexpr std::array<bool, 256> make_quiet() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; c++)
        t[c] = classes[c] == space || classes[c] == other || classes[c] == colon ||
               classes[c] == minus || classes[c] == ident;
    return t;
}

constexpr std::array<bool, 256> quiet = make_quiet();

bool is_ident_char(char c) {
    const unsigned char k = classes[static_cast<unsigned char>(c)];
    return k == ident || k == digit;
}

/* ---- Tokens ---- */

enum class Kind { none, identifier, string, punct, other };

// A token as the call and declaration readers need it: its text views the
// logical text; a string literal's bytes are held by whoever asked for them.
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

inline bool is_punct(const Token &t, char c) {
    return t.kind == Kind::punct && t.text.size() == 1 && t.text[0] == c;
}

inline bool is_punct(const Token &t, std::string_view p) {
    return t.kind == Kind::punct && t.text == p;
}

bool is_literal_piece(const Token &t) {
    return t.kind == Kind::string ||
           (t.kind == Kind::identifier && !inttypes_macro(t.text).empty());
}

// Keywords after which a name and '(' start an expression, not a declaration.
bool precedes_expression(std::string_view word) {
    static constexpr std::string_view words[] = {
        "return",   "else",   "do",      "case",   "throw", "co_return", "co_yield",
        "co_await", "sizeof", "alignof", "typeid", "and",   "or",        "not",
        "xor",      "bitand", "bitor",   "compl",  "new",   "delete",    "__extension__"};
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

/* ---- Watched functions ---- */

class Watched {
  public:
    explicit Watched(const std::vector<FunctionSpec> &functions) : functions_(functions) {
        for (const FunctionSpec &f : functions_) {
            const size_t sep = f.name.rfind("::");
            const std::string_view last = sep == std::string::npos
                                              ? std::string_view(f.name)
                                              : std::string_view(f.name).substr(sep + 2);
            if (last.empty())
                continue;
            first_[static_cast<unsigned char>(last[0])] = true;
            qualified_ = qualified_ || sep != std::string::npos;
        }
    }

    bool any_qualified() const {
        return qualified_;
    }

    // True when no call can be in `text`: the last part of no watched name
    // occurs in it.
    bool absent_from(std::string_view text) const {
        for (const FunctionSpec &f : functions_) {
            const size_t sep = f.name.rfind("::");
            const std::string_view last = sep == std::string::npos
                                              ? std::string_view(f.name)
                                              : std::string_view(f.name).substr(sep + 2);
            if (!last.empty() && memmem(text.data(), text.size(), last.data(), last.size()))
                return false;
        }
        return true;
    }

    // The function a call of `name`, written with the qualification `chain`
    // ("ns::emit", or `name` alone), calls, or null.  A qualified spec that
    // matches comes before a plain one.
    const FunctionSpec *find(std::string_view name, std::string_view chain) const {
        if (name.empty() || !first_[static_cast<unsigned char>(name[0])])
            return nullptr;
        const FunctionSpec *plain = nullptr;
        for (const FunctionSpec &f : functions_) {
            const std::string_view spec = f.name;
            if (spec.find("::") == std::string_view::npos) {
                if (spec == name && plain == nullptr)
                    plain = &f;
                continue;
            }
            if (chain == spec || (chain.size() > spec.size() + 2 && chain.ends_with(spec) &&
                                  chain.substr(chain.size() - spec.size() - 2, 2) == "::"))
                return &f;
        }
        return plain;
    }

  private:
    const std::vector<FunctionSpec> &functions_;
    std::array<bool, 256> first_{};
    bool qualified_ = false;
};

/* ---- The scanner ---- */

// An open call of a watched function.
struct Call {
    const FunctionSpec *function = nullptr;
    std::string name;  // as written, for notes
    size_t offset = 0; // of its name
    size_t open = 0;   // index in the bracket stack of its '('
    unsigned argument = 1;
    bool decided = false; // the format argument has been found (or given up on)
    bool keeping = false; // the tokens of the current argument are kept
    bool overflow = false;
    bool tainted = false; // the current argument holds a watched call
    std::vector<Token> tokens;
    std::vector<FoundString> strings;
};

// An object defined with string-literal initialisers, each kept as its
// tokens: their bytes are read again only when a call names the object.
struct LiteralObject {
    std::vector<std::vector<Token>> initialisers;
    bool array = false;
    bool checked = false;
};

constexpr size_t max_argument_tokens = 1 << 16;

class Scanner {
  public:
    Scanner(const Input &input, const std::vector<FunctionSpec> &functions, ScanSink &sink,
            bool read_all)
        : data_(input.data()), logical_(input.data()), s_(logical_.chars()), watched_(functions),
          sink_(sink), problems_only_(!read_all && watched_.absent_from(s_)),
          object_budget_((size_t{32} << 20) + (s_.data() == data_.data() ? s_.size() : 0)) {}

    void run() {
        start_ = i_ = byte_order_mark_size(s_);
        const size_t n = s_.size();
        while (i_ < n) {
            if (problems_only_ && !quiet_step(n)) {
                settle();
                continue;
            }
            const char c = s_[i_];
            switch (classes[static_cast<unsigned char>(c)]) {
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
                lex_string(i_, CharWidth::narrow);
                break;
            case squote:
                lex_char_literal(i_);
                break;
            case slash:
                if (i_ + 1 < n && s_[i_ + 1] == '/')
                    skip_line_comment();
                else if (i_ + 1 < n && s_[i_ + 1] == '*')
                    skip_block_comment();
                else
                    punct(1);
                break;
            case colon:
                punct(i_ + 1 < n && s_[i_ + 1] == ':' ? 2 : 1);
                break;
            case minus:
                punct(i_ + 1 < n && s_[i_ + 1] == '>' ? 2 : 1);
                break;
            default:
                punct(1);
                break;
            }
            boundary_ = i_;
            settle();
        }
        for (const Call &call : calls_)
            sink_.note(Diagnostic::of_input(vel::severity::warning, call.offset,
                                            "call of '" + call.name + "' is not closed; skipped"));
        calls_.clear();
        sink_.settled(SIZE_MAX);
    }

  private:
    // The faster path where no call can be: names, blanks and most
    // punctuation are passed over in one loop, and where it stops, what
    // the general path would have seen there is found from the few bytes
    // before.  False when it has dealt with what it stopped at.
    bool quiet_step(size_t n) {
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
        const std::string_view name = s_.substr(from, i_ - from);
        const bool raw = name.back() == 'R';
        const std::string_view prefix = raw ? name.substr(0, name.size() - 1) : name;
        if (prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L") {
            if (k == squote && !raw) {
                lex_char_literal(from);
                boundary_ = i_;
                return false;
            }
            if (k == dquote) {
                if (raw)
                    lex_raw_string(from);
                else
                    lex_string(from, prefix.empty() || prefix == "u8" ? CharWidth::narrow
                                                                      : CharWidth::wide);
                boundary_ = i_;
                return false;
            }
        }
        return true;
    }

    /* -- reports -- */

    void problem(size_t logical, std::string message) {
        const size_t at = logical_.at(logical);
        sink_.problem(Diagnostic::of_input(vel::severity::error, at, std::move(message)));
        unsettled_ = true;
    }

    // After a token whose problems have all been reported: outside watched
    // calls nothing can come before where the scan stands.  (A token may
    // report a later byte before its own start, as an unterminated literal
    // with a bad escape does.)
    void settle() {
        if (unsettled_ && calls_.empty()) {
            sink_.settled(logical_.at(i_));
            unsettled_ = false;
        }
    }

    void note(size_t at, std::string message) {
        sink_.note(Diagnostic::of_input(vel::severity::warning, at, std::move(message)));
    }

    // True when the literal about to be read must be kept: it may be part of
    // a watched call's argument or of a literal initialiser.
    bool wanted() const {
        return !calls_.empty() && calls_.back().keeping && !calls_.back().overflow;
    }

    /* -- lexing -- */

    void skip_line_comment() {
        const size_t text = i_ + 2;
        const void *nl = std::memchr(s_.data() + i_, '\n', s_.size() - i_);
        i_ = nl == nullptr ? s_.size()
                           : static_cast<size_t>(static_cast<const char *>(nl) - s_.data());
        comment(text, i_);
    }

    // The sink may report a problem of the comment (a malformed marker), so
    // the next settle() lets it out.
    void comment(size_t from, size_t to) {
        sink_.comment(logical_.at(from), logical_.at(to));
        unsettled_ = true;
    }

    void skip_block_comment() {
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

    void lex_number() {
        i_++;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if ((c == '+' || c == '-') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E' ||
                                           s_[i_ - 1] == 'p' || s_[i_ - 1] == 'P')) {
                i_++;
            } else if (c == '\'' && i_ + 1 < s_.size() && is_ident_char(s_[i_ + 1])) {
                i_ += 2; // digit separator
            } else if (is_ident_char(c) || c == '.') {
                i_++;
            } else {
                break;
            }
        }
        if (!problems_only_)
            token(Token{Kind::other, {}, logical_.at(i_), logical_.at(i_)});
    }

    void punct(size_t length) {
        if (problems_only_) {
            i_ += length;
            return;
        }
        Token t{Kind::punct, s_.substr(i_, length), logical_.at(i_), 0};
        i_ += length;
        t.end = logical_.at(i_);
        token(t);
    }

    void lex_identifier() {
        const size_t from = i_;
        while (i_ < s_.size() && is_ident_char(s_[i_]))
            i_++;
        const std::string_view name = s_.substr(from, i_ - from);
        const char next = i_ < s_.size() ? s_[i_] : '\0';
        if (next == '"' || next == '\'') {
            const bool raw = name.back() == 'R';
            const std::string_view prefix = raw ? name.substr(0, name.size() - 1) : name;
            if (prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" ||
                prefix == "L") {
                const CharWidth width =
                    prefix.empty() || prefix == "u8" ? CharWidth::narrow : CharWidth::wide;
                if (next == '\'' && !raw) {
                    lex_char_literal(from);
                    return;
                }
                if (next == '"') {
                    if (raw)
                        lex_raw_string(from);
                    else
                        lex_string(from, width);
                    return;
                }
            }
        }
        if (!problems_only_)
            token(Token{Kind::identifier, name, logical_.at(from), logical_.at(i_)});
    }

    void lex_char_literal(size_t from) {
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

    // An ordinary string literal; `from` is where its prefix (or quote)
    // stands.  Its escapes are checked whether or not its bytes are kept.
    void lex_string(size_t from, CharWidth width) {
        const bool keep = wanted();
        const size_t quote = i_;
        FoundString value = read_string(from, width, keep, true);
        string_token(std::move(value), keep, from, quote, width, false);
    }

    // Reads the ordinary string literal whose quote is at i_, reporting its
    // problems when `report`, its bytes when `keep`.
    FoundString read_string(size_t from, CharWidth width, bool keep, bool report) {
        FoundString value;
        value.start = logical_.at(from);
        i_++; // the opening quote
        const size_t n = s_.size();
        while (i_ < n) {
            // Plain bytes up to the next quote, backslash or line end.
            size_t k = i_;
            while (k < n && s_[k] != '"' && s_[k] != '\\' && s_[k] != '\n')
                k++;
            if (keep) {
                for (size_t j = i_; j < k; j++) {
                    const size_t at = logical_.at(j);
                    value.append(s_.substr(j, 1), at, at + 1);
                }
            }
            i_ = k;
            if (i_ >= n || s_[i_] != '\\')
                break;
            scratch_.clear();
            const EscapeResult r =
                decode_escape(s_, i_, UnknownEscape::drop_backslash, width, scratch_);
            if (keep)
                value.append(scratch_, logical_.at(i_), logical_.at(r.next));
            if (report && !r.problem.empty())
                problem(i_, r.problem);
            i_ = r.next;
        }
        value.origin.push_back(logical_.at(i_));
        if (i_ >= n || s_[i_] != '"') {
            if (report)
                problem(from, "unterminated string literal");
        } else {
            i_++;
        }
        value.end = logical_.at(i_);
        return value;
    }

    // R"delim(...)delim": line splices are not taken out inside, so the text
    // is read from the input itself.
    void lex_raw_string(size_t from) {
        const size_t quote = i_;
        const bool keep = wanted();
        FoundString value;
        if (!read_raw(from, keep, true, value)) {
            // Not a literal at all: the call's argument is then no string to
            // check, and the bytes after the quote are read as code.
            i_++;
            token(Token{Kind::other, {}, logical_.at(from), logical_.at(quote) + 1});
            return;
        }
        string_token(std::move(value), keep, from, quote, CharWidth::narrow, true);
    }

    // Reads the raw string whose quote is at i_; false, with i_ unmoved,
    // when its delimiter is malformed.
    bool read_raw(size_t from, bool keep, bool report, FoundString &value) {
        const size_t quote = logical_.at(i_);
        // The delimiter has at most 16 characters, so the '(' is looked for
        // in the 17 bytes after the quote only: a quote without one costs no
        // more than that.
        const std::string_view window = data_.substr(quote + 1, 17);
        const size_t paren = window.find('(');
        const std::string_view delim =
            paren == std::string_view::npos ? std::string_view() : window.substr(0, paren);
        if (paren == std::string_view::npos ||
            delim.find_first_of(" ()\\\t\v\f\n\"") != std::string_view::npos) {
            if (report)
                problem(i_, "invalid raw string delimiter");
            return false;
        }
        value.start = logical_.at(from);
        const std::string close = ")" + std::string(delim) + "\"";
        const size_t body = quote + 1 + paren + 1;
        size_t stop = data_.find(close, body);
        const size_t resume = stop == std::string_view::npos ? data_.size() : stop + close.size();
        if (stop == std::string_view::npos) {
            if (report)
                problem(i_, "unterminated raw string literal");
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
        i_ = logical_.from_input(resume);
        return true;
    }

    // The bytes of a literal token, read again from the text.
    FoundString reread(const Token &t) {
        const size_t saved = i_;
        i_ = t.quote;
        FoundString value;
        if (t.raw)
            read_raw(t.from, true, false, value);
        else
            value = read_string(t.from, t.width, true, false);
        i_ = saved;
        return value;
    }

    void string_token(FoundString value, bool keep, size_t from, size_t quote, CharWidth width,
                      bool raw) {
        Token t{Kind::string, {}, value.start, value.end};
        t.from = from;
        t.quote = quote;
        t.width = width;
        t.raw = raw;
        if (keep) {
            std::vector<FoundString> &store = calls_.back().strings;
            t.string = static_cast<int>(store.size());
            store.push_back(std::move(value));
        }
        token(t);
    }

    /* -- tokens -- */

    void token(const Token &t) {
        if (!problems_only_)
            read_token(t);
    }

    void read_token(const Token &t) {
        if (capture_ != Capture::off)
            capture(t);
        else
            declaration(t);
        if (!calls_.empty())
            in_call(t);
        else if (is_punct(t, '(') && prev_.kind == Kind::identifier)
            maybe_open_call();
        track_names(t);
        prev2_ = prev_;
        prev_ = t;
    }

    // The qualified name being written ("ns::emit"), and what came before it.
    void track_names(const Token &t) {
        if (t.kind == Kind::identifier) {
            if (prev_.kind == Kind::punct && prev_.text == "::" && chain_active_) {
                if (watched_.any_qualified())
                    chain_ += t.text;
            } else {
                chain_active_ = true;
                chain_before_ = prev_;
                chain_before2_ = prev2_;
                chain_.clear();
                if (watched_.any_qualified())
                    chain_ = t.text;
            }
        } else if (is_punct(t, "::")) {
            if (!(prev_.kind == Kind::identifier && chain_active_)) {
                chain_active_ = true;
                chain_before_ = prev_;
                chain_before2_ = prev2_;
                chain_.clear();
            }
            if (watched_.any_qualified())
                chain_ += "::";
        } else {
            chain_active_ = false;
        }
    }

    // A name and '(' after a type, a '*' or '&' or another name is a
    // declaration or definition; after a keyword that starts an expression,
    // or in a macro's body, it is a call.
    bool is_declaration() const {
        const Token &b = chain_before_;
        if (b.kind == Kind::identifier) {
            if (precedes_expression(b.text))
                return false;
            // "#define NAME call(...)": the name before is the macro's.
            if (chain_before2_.kind == Kind::identifier && chain_before2_.text == "define" &&
                b.text != "define")
                return false;
            return true;
        }
        return is_punct(b, '*') || is_punct(b, '&') || is_punct(b, '>');
    }

    void maybe_open_call() {
        const std::string_view chain =
            watched_.any_qualified() ? std::string_view(chain_) : prev_.text;
        const FunctionSpec *f = watched_.find(prev_.text, chain);
        if (f == nullptr || is_declaration())
            return;
        open_call(f);
    }

    void open_call(const FunctionSpec *f) {
        Call call;
        call.function = f;
        call.name = f->name;
        call.offset = prev_.offset;
        call.open = brackets_.size();
        call.keeping = f->argument == 0 || f->argument == 1;
        brackets_.push_back(true);
        calls_.push_back(std::move(call));
    }

    void in_call(const Token &t) {
        Call &call = calls_.back();
        const bool at_call_level = brackets_.size() == call.open + 1;
        if (t.kind == Kind::punct) {
            const char c = t.text[0];
            if (t.text.size() == 1 && (c == '(' || c == '[' || c == '{')) {
                // A watched call inside the argument.
                if (c == '(' && prev_.kind == Kind::identifier) {
                    const std::string_view chain =
                        watched_.any_qualified() ? std::string_view(chain_) : prev_.text;
                    if (const FunctionSpec *f = watched_.find(prev_.text, chain);
                        f != nullptr && !is_declaration()) {
                        keep(call, t);
                        call.tainted = true;
                        open_call(f);
                        return;
                    }
                }
                keep(call, t);
                brackets_.push_back(false);
                return;
            }
            if (t.text.size() == 1 && (c == ')' || c == ']' || c == '}')) {
                if (at_call_level) {
                    end_argument(call, true);
                    close_call();
                    return;
                }
                keep(call, t);
                brackets_.pop_back();
                return;
            }
            if (c == ',' && at_call_level) {
                end_argument(call, false);
                return;
            }
        }
        keep(call, t);
    }

    void keep(Call &call, const Token &t) {
        if (!call.keeping || call.overflow)
            return;
        if (call.tokens.size() >= max_argument_tokens) {
            call.overflow = true;
            return;
        }
        call.tokens.push_back(t);
    }

    // Where each bracket of an argument closes and each '?' finds its ':',
    // and how many literals precede each token: found in one pass, so that
    // reading the argument's shape costs time linear in its tokens however
    // deeply its parentheses and conditionals nest.
    struct Shape {
        std::vector<size_t> partner;        // of an open bracket or a '?', or none
        std::vector<size_t> strings_before; // literals among the tokens before k
        static constexpr size_t none = SIZE_MAX;

        explicit Shape(const std::vector<Token> &t)
            : partner(t.size(), none), strings_before(t.size() + 1, 0) {
            // Open brackets and pending '?'s; a ':' closes the innermost '?'
            // not hidden behind a bracket, a closing bracket drops the '?'s
            // left open inside it.
            std::vector<size_t> open;
            for (size_t k = 0; k < t.size(); k++) {
                strings_before[k + 1] = strings_before[k] + (t[k].kind == Kind::string ? 1 : 0);
                if (is_open(t[k]) || is_punct(t[k], '?')) {
                    open.push_back(k);
                } else if (is_punct(t[k], ':')) {
                    if (!open.empty() && is_punct(t[open.back()], '?')) {
                        partner[open.back()] = k;
                        open.pop_back();
                    }
                } else if (is_close(t[k])) {
                    while (!open.empty() && is_punct(t[open.back()], '?'))
                        open.pop_back();
                    if (!open.empty()) {
                        partner[open.back()] = k;
                        open.pop_back();
                    }
                }
            }
        }
        bool encloses(size_t first, size_t last) const { // t[first] opens, t[last - 1] closes it
            return partner[first] == last - 1;
        }
        bool has_string(size_t first, size_t last) const {
            return strings_before[last] > strings_before[first];
        }
    };

    // The strings an argument stands for: literals joined, the branches of
    // conditionals, or the initialisers of an object it names; false when it
    // is none of these.  The branches are read from a stack of token ranges,
    // the first branch before the second, so that no nesting deepens the
    // call stack.
    bool strings_of(Call &call, std::vector<FoundString> &out, bool &candidate) {
        const std::vector<Token> &t = call.tokens;
        const Shape shape(t);
        std::vector<std::pair<size_t, size_t>> ranges{{0, t.size()}};
        bool ok = true;
        while (!ranges.empty()) {
            auto [first, last] = ranges.back();
            ranges.pop_back();
            // Parentheses around the whole argument change nothing.
            while (last - first >= 2 && is_punct(t[first], '(') && shape.encloses(first, last)) {
                first++;
                last--;
            }
            if (first == last) {
                ok = false;
                continue;
            }
            // A conditional: the first '?' outside brackets, and its ':'.
            if (const size_t q = find_top(t, first, last, '?'); q != last) {
                candidate = candidate || shape.has_string(q + 1, last);
                const size_t colon = shape.partner[q];
                if (colon == Shape::none || colon >= last) {
                    ok = false;
                    continue;
                }
                ranges.emplace_back(colon + 1, last);
                ranges.emplace_back(q + 1, colon);
                continue;
            }
            ok = leaf_strings_of(call, shape, first, last, out, candidate) && ok;
        }
        return ok;
    }

    // The strings of a range without a conditional at its top.
    bool leaf_strings_of(Call &call, const Shape &shape, size_t first, size_t last,
                         std::vector<FoundString> &out, bool &candidate) {
        const std::vector<Token> &t = call.tokens;
        // A name of an object with literal initialisers: `fmt`, `fmts[i]`.
        if (t[first].kind == Kind::identifier && inttypes_macro(t[first].text).empty()) {
            const auto it = objects_.find(std::string(t[first].text));
            if (it == objects_.end())
                return false;
            LiteralObject &object = it->second;
            const bool plain = last - first == 1;
            const bool subscript = object.array && last - first >= 3 &&
                                   is_punct(t[first + 1], '[') && shape.encloses(first + 1, last);
            if (!plain && !subscript)
                return false;
            candidate = true;
            if (!object.checked) {
                object.checked = true;
                for (std::vector<Token> &init : object.initialisers) {
                    std::vector<FoundString> bytes;
                    for (Token &piece : init) {
                        if (piece.kind == Kind::string) {
                            piece.string = static_cast<int>(bytes.size());
                            bytes.push_back(reread(piece));
                        }
                    }
                    out.push_back(join(bytes, init, 0, init.size()));
                }
            }
            return true;
        }
        candidate = candidate || is_literal_piece(t[first]);
        for (size_t k = first; k < last; k++) {
            if (!is_literal_piece(t[k]) || (t[k].kind == Kind::string && t[k].string < 0))
                return false;
        }
        out.push_back(join(call.strings, t, first, last));
        return true;
    }

    static bool is_open(const Token &t) {
        return t.kind == Kind::punct && t.text.size() == 1 &&
               (t.text[0] == '(' || t.text[0] == '[' || t.text[0] == '{');
    }
    static bool is_close(const Token &t) {
        return t.kind == Kind::punct && t.text.size() == 1 &&
               (t.text[0] == ')' || t.text[0] == ']' || t.text[0] == '}');
    }

    static size_t find_top(const std::vector<Token> &t, size_t first, size_t last, char p) {
        size_t depth = 0;
        for (size_t k = first; k < last; k++) {
            if (is_open(t[k]))
                depth++;
            else if (is_close(t[k]) && depth > 0)
                depth--;
            else if (depth == 0 && is_punct(t[k], p))
                return k;
        }
        return last;
    }

    // The bytes of each literal are taken by one join only (the ranges of an
    // argument's branches do not overlap), so a lone literal is moved.
    static FoundString join(std::vector<FoundString> &strings, const std::vector<Token> &t,
                            size_t first, size_t last) {
        if (last - first == 1 && t[first].kind == Kind::string)
            return std::move(strings[static_cast<size_t>(t[first].string)]);
        FoundString joined;
        joined.start = t[first].offset;
        for (size_t k = first; k < last; k++) {
            if (t[k].kind == Kind::string) {
                const FoundString &part = strings[static_cast<size_t>(t[k].string)];
                joined.append(part);
            } else {
                // A macro's bytes stand at its name.
                joined.append(inttypes_macro(t[k].text), t[k].offset, t[k].end);
            }
        }
        const Token &tail = t[last - 1];
        joined.origin.push_back(tail.kind == Kind::string
                                    ? strings[static_cast<size_t>(tail.string)].origin.back()
                                    : tail.end);
        joined.end = tail.end;
        return joined;
    }

    void end_argument(Call &call, bool closing) {
        const FunctionSpec &f = *call.function;
        if (!call.decided && call.keeping) {
            const size_t at = call.tokens.empty() ? call.offset : call.tokens.front().offset;
            std::vector<FoundString> found;
            bool candidate = false;
            const bool ok = !call.overflow && !call.tainted && strings_of(call, found, candidate);
            if (f.argument != 0) {
                call.decided = true;
                if (ok)
                    emit(found, at);
                else
                    note(at, "argument " + std::to_string(f.argument) + " of '" + f.name +
                                 "' is not made only of string literals; skipped");
            } else if (ok || candidate) {
                call.decided = true;
                if (ok)
                    emit(found, at);
                else
                    note(at, "format argument of '" + f.name +
                                 "' is not made only of string literals; skipped");
            }
        }
        if (closing && !call.decided) {
            if (f.argument != 0)
                note(call.offset, "call of '" + f.name + "' has no argument " +
                                      std::to_string(f.argument) + "; skipped");
            else
                note(call.offset,
                     "call of '" + f.name + "' has no string literal argument; skipped");
        }
        call.tokens.clear();
        call.strings.clear();
        call.overflow = false;
        call.tainted = false;
        call.argument++;
        call.keeping = !call.decided && (f.argument == 0 || f.argument == call.argument);
    }

    void emit(std::vector<FoundString> &found, size_t order) {
        for (FoundString &s : found) {
            const size_t key = std::max(order, s.start);
            sink_.string(std::move(s), key);
        }
    }

    void close_call() {
        brackets_.pop_back();
        const size_t end = prev_.end;
        calls_.pop_back();
        if (calls_.empty()) {
            brackets_.clear();
            sink_.settled(end + 1);
        } else {
            // The closed call was a token of the enclosing argument.
            calls_.back().tainted = true;
        }
    }

    /* -- definitions of objects with literal initialisers -- */

    enum class Declarator { none, named, in_brackets, after_brackets };
    enum class Capture { off, first, single, braces };

    void reset_declaration() {
        const_seen_ = false;
        last_const_ = -1;
        last_star_ = -1;
        declarator_ = Declarator::none;
    }

    void declaration(const Token &t) {
        count_++;
        if (t.kind == Kind::identifier) {
            if (t.text[0] == 'c' && (t.text == "const" || t.text == "constexpr")) {
                const_seen_ = true;
                last_const_ = count_;
            } else if (declarator_ != Declarator::in_brackets) {
                declarator_ = Declarator::named;
                decl_name_ = t.text;
                decl_array_ = false;
            }
            return;
        }
        if (t.kind == Kind::punct && t.text.size() == 1) {
            switch (t.text[0]) {
            case ';':
            case '{':
            case '}':
                reset_declaration();
                return;
            case '[':
                if (declarator_ == Declarator::named) {
                    declarator_ = Declarator::in_brackets;
                    bracket_depth_ = 1;
                } else if (declarator_ == Declarator::in_brackets) {
                    bracket_depth_++;
                }
                return;
            case ']':
                if (declarator_ != Declarator::in_brackets)
                    break;
                if (--bracket_depth_ == 0) {
                    declarator_ = Declarator::after_brackets;
                    decl_array_ = true;
                }
                return;
            case '*':
                last_star_ = count_;
                break;
            case '=':
                if (calls_.empty() &&
                    (declarator_ == Declarator::named ||
                     declarator_ == Declarator::after_brackets) &&
                    !is_punct(prev_, '=')) {
                    target_ = std::string(decl_name_);
                    target_array_ = decl_array_;
                    target_const_ = const_seen_ && last_const_ > last_star_;
                    capture_ = Capture::first;
                    captured_.clear();
                    element_.clear();
                    capture_dropped_ = false;
                    declarator_ = Declarator::none;
                    return;
                }
                break;
            default:
                break;
            }
        }
        if (declarator_ != Declarator::in_brackets)
            declarator_ = Declarator::none;
    }

    void capture(const Token &t) {
        switch (capture_) {
        case Capture::off:
            return;
        case Capture::first:
            if (is_punct(t, '{')) {
                capture_ = Capture::braces;
                return;
            }
            if (is_punct(t, '=')) { // "==": no definition
                capture_ = Capture::off;
                return;
            }
            capture_ = Capture::single;
            [[fallthrough]];
        case Capture::single:
            if (is_literal_piece(t)) {
                keep_piece(t);
                return;
            }
            if ((is_punct(t, ';') || is_punct(t, ',')) && !element_.empty() && target_const_)
                finish_element();
            else
                captured_.clear();
            finish_capture();
            declaration(t);
            return;
        case Capture::braces:
            if (is_literal_piece(t)) {
                keep_piece(t);
                return;
            }
            if (is_punct(t, ',') && !element_.empty()) {
                finish_element();
                return;
            }
            if (is_punct(t, '}') && (!element_.empty() || !captured_.empty())) {
                if (!element_.empty())
                    finish_element();
            } else {
                captured_.clear();
            }
            finish_capture();
            if (!is_punct(t, '}'))
                declaration(t);
            return;
        }
    }

    // Keeps a piece of the current initialiser while the budget allows;
    // past it, the object being read is dropped.
    void keep_piece(const Token &t) {
        if (capture_dropped_)
            return;
        if (!afford(sizeof(Token))) {
            drop_capture();
            return;
        }
        element_.push_back(t);
    }

    bool afford(size_t bytes) {
        if (object_bytes_ + bytes > object_budget_)
            return false;
        object_bytes_ += bytes;
        return true;
    }

    void drop_capture() {
        capture_dropped_ = true;
        std::vector<Token>().swap(element_);
        std::vector<std::vector<Token>>().swap(captured_);
    }

    void finish_element() {
        // An initialiser's vector and its allocation.
        if (capture_dropped_ || !afford(sizeof(std::vector<Token>) + 32)) {
            drop_capture();
            return;
        }
        captured_.push_back(std::move(element_));
        element_.clear();
    }

    void finish_capture() {
        // The map's entry for the name.
        if (!capture_dropped_ && !captured_.empty() &&
            !afford(sizeof(LiteralObject) + target_.size() + 64))
            drop_capture();
        if (!capture_dropped_ && !captured_.empty() && (target_array_ || target_const_)) {
            LiteralObject &object = objects_[target_];
            object.initialisers = std::move(captured_);
            object.array = target_array_;
            object.checked = false;
        }
        captured_.clear();
        element_.clear();
        capture_dropped_ = false;
        capture_ = Capture::off;
    }

    std::string_view data_;
    Logical logical_;
    std::string_view s_;
    Watched watched_;
    ScanSink &sink_;
    // Where no watched name occurs, no call can be found: the tokens then
    // need no reading, and only the problems of the text are looked for.
    bool problems_only_;
    bool unsettled_ = false; // problems or comments reported since the last settle()
    size_t boundary_ = 0;    // where the last token the faster path lexed ends
    size_t start_ = 0;       // after a byte-order mark
    size_t i_ = 0;
    std::string scratch_;

    Token prev_;
    Token prev2_;
    bool chain_active_ = false;
    Token chain_before_;
    Token chain_before2_;
    std::string chain_;

    std::vector<Call> calls_;
    std::vector<bool> brackets_; // the brackets open inside watched calls; true for a call's '('

    long count_ = 0;
    bool const_seen_ = false;
    long last_const_ = -1;
    long last_star_ = -1;
    Declarator declarator_ = Declarator::none;
    std::string_view decl_name_;
    bool decl_array_ = false;
    int bracket_depth_ = 0;

    Capture capture_ = Capture::off;
    std::string target_;
    bool target_array_ = false;
    bool target_const_ = false;
    std::vector<Token> element_;
    std::vector<std::vector<Token>> captured_;
    std::unordered_map<std::string, LiteralObject> objects_;
    // The memory the objects' tokens may take: 32 MB, and the input's size
    // again when it has no line splices (whose removal copies the text), so
    // that the input, its tables and the rest stay within twice the input
    // and 64 MB.
    // An object that does not fit is not kept, and a call that names it is
    // passed over as one that names no such object.
    size_t object_budget_ = 0;
    size_t object_bytes_ = 0;
    bool capture_dropped_ = false;
};

} // namespace

std::string_view inttypes_macro(std::string_view name) {
    if (name.size() < 5 || !name.starts_with("PRI"))
        return {};
    static constexpr std::string_view convs = "diouxX";
    const size_t conv = convs.find(name[3]);
    if (conv == std::string_view::npos)
        return {};
    const std::string_view rest = name.substr(4);
    // On LP64 Linux the 64-bit, fast 16 to 64, max and pointer types are long.
    static constexpr std::string_view plain[] = {"8",       "16",      "32",   "LEAST8",
                                                 "LEAST16", "LEAST32", "FAST8"};
    static constexpr std::string_view longs[] = {"64",     "LEAST64", "FAST16", "FAST32",
                                                 "FAST64", "MAX",     "PTR"};
    static constexpr std::string_view values[] = {"d", "i", "o", "u", "x", "X"};
    static constexpr std::string_view long_values[] = {"ld", "li", "lo", "lu", "lx", "lX"};
    for (const std::string_view s : plain) {
        if (rest == s)
            return values[conv];
    }
    for (const std::string_view s : longs) {
        if (rest == s)
            return long_values[conv];
    }
    return {};
}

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

void scan_source(const Input &input, const std::vector<FunctionSpec> &functions, ScanSink &sink,
                 bool read_all) {
    Scanner(input, functions, sink, read_all).run();
}

} // namespace vel_tool

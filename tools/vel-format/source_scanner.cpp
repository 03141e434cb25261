#include "source_scanner.hpp"

#include "escapes.hpp"
#include "rules.hpp"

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
    __attribute__((always_inline)) size_t at(size_t logical) const {
        if (splices_.empty())
            return logical;
        const size_t k = hint_; // splices_[k - 1] is the last splice at or before `logical`
        if ((k == 0 || splices_[k - 1].first <= logical) &&
            (k == splices_.size() || logical < splices_[k].first))
            return logical + (k == 0 ? 0 : splices_[k - 1].second);
        return at_another_splice(logical);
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
    // at() when the splice found last is not the one before `logical`: the
    // next one, or one found by a search.
    __attribute__((noinline)) size_t at_another_splice(size_t logical) const {
        const size_t n = splices_.size();
        size_t k = hint_;
        if (k < n && logical >= splices_[k].first &&
            (k + 1 == n || logical < splices_[k + 1].first)) {
            k++;
        } else {
            k = static_cast<size_t>(
                std::upper_bound(
                    splices_.begin(), splices_.end(), logical,
                    [](size_t v, const std::pair<size_t, size_t> &sp) { return v < sp.first; }) -
                splices_.begin());
        }
        hint_ = k;
        return logical + (k == 0 ? 0 : splices_[k - 1].second);
    }

    std::string_view chars_;
    std::string copy_;
    size_t removed_ = 0;
    std::vector<std::pair<size_t, size_t>> splices_; // (logical index, bytes removed before it)
    mutable size_t hint_ = 0;
};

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

// What the readers keep of a token they have passed: enough to tell a
// name, a punctuation mark, and where it stood.
struct Seen {
    Kind kind = Kind::none;
    std::string_view text;
    size_t offset = 0;
    size_t end = 0;

    Seen() = default;
    Seen(const Token &t) : kind(t.kind), text(t.text), offset(t.offset), end(t.end) {}
};

template <class T> bool is_punct(const T &t, char c) {
    return t.kind == Kind::punct && t.text.size() == 1 && t.text[0] == c;
}

template <class T> bool is_punct(const T &t, std::string_view p) {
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
            if (chain == spec || (chain.size() >= spec.size() + 2 && chain.ends_with(spec) &&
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
    size_t offset = 0;        // of its name
    size_t depth = 0;         // brackets open inside it, its own '(' not counted
    unsigned argument = 1;    // the argument being read, from 1
    bool decided = false;     // the format argument has been found (or given up on)
    bool keeping = false;     // the tokens of the current argument are kept
    bool overflow = false;    // the current argument has more tokens than are kept
    bool tainted = false;     // the current argument holds a watched call
    std::string_view dropped; // the current argument names an object that was not kept
    std::vector<Token> tokens;
    std::vector<FoundString> strings;
};

// The calls open around the innermost one.  The current argument of each
// holds the call inside it, so it keeps no tokens, and what is left is
// packed into a byte stack: the distance of its name from that of the call
// around it, then, only where one differs from a fresh call's, its open
// brackets, argument and flags.  A run of unclosed calls then costs a byte or
// two a call, not a structure each.
class OuterCalls {
  public:
    size_t size() const {
        return full_.size();
    }

    void push(const Call &c, size_t function) {
        const bool full = c.depth != 0 || c.argument != 1 || c.decided || function != 0;
        if (full) {
            put(c.depth);
            put(c.argument - 1);
            put(function << 1 | (c.decided ? 1u : 0u));
        }
        // Names of inner calls stand after those of outer ones; the unsigned
        // difference undoes itself on the way back whatever it is.
        put(c.offset - last_offset_);
        full_.push_back(full);
        last_offset_ = c.offset;
    }

    // The innermost of them, taken off, into `c`; its tokens are not touched.
    void pop(Call &c, const std::vector<FunctionSpec> &functions) {
        const bool full = full_.back();
        full_.pop_back();
        c.offset = last_offset_;
        last_offset_ -= take();
        size_t function = 0;
        c.depth = 0;
        c.argument = 1;
        c.decided = false;
        if (full) {
            const size_t flags = take();
            c.argument = static_cast<unsigned>(take() + 1);
            c.depth = take();
            function = flags >> 1;
            c.decided = (flags & 1) != 0;
        }
        c.function = &functions[function];
    }

    // Calls `f(function, offset, decided)` for each, the outermost first.
    template <class F> void each(const std::vector<FunctionSpec> &functions, F f) const {
        size_t at = 0;
        size_t offset = 0;
        for (size_t k = 0; k < full_.size(); k++) {
            size_t flags = 0;
            if (full_[k]) {
                read(at);
                read(at);
                flags = read(at);
            }
            offset += read(at);
            f(functions[flags >> 1], offset, (flags & 1) != 0);
        }
    }

  private:
    // Seven bits a byte, low ones first; the last byte of a number has its
    // top bit set, so that numbers are found from either end.
    void put(size_t v) {
        while (v >= 0x80) {
            bytes_.push_back(static_cast<unsigned char>(v & 0x7F));
            v >>= 7;
        }
        bytes_.push_back(static_cast<unsigned char>(v | 0x80));
    }
    size_t take() {
        size_t k = bytes_.size() - 1;
        while (k > 0 && (bytes_[k - 1] & 0x80) == 0)
            k--;
        const size_t v = read_at(k);
        bytes_.resize(k);
        return v;
    }
    size_t read(size_t &at) const {
        const size_t v = read_at(at);
        while ((bytes_[at] & 0x80) == 0)
            at++;
        at++;
        return v;
    }
    size_t read_at(size_t at) const {
        size_t v = 0;
        for (unsigned shift = 0;; shift += 7, at++) {
            v |= static_cast<size_t>(bytes_[at] & 0x7F) << shift;
            if (bytes_[at] & 0x80)
                return v;
        }
    }

    std::vector<unsigned char> bytes_;
    std::vector<bool> full_;
    size_t last_offset_ = 0;
};

// An object defined with string-literal initialisers, each kept as its
// tokens: their bytes are read again only when a call names the object.
struct LiteralObject {
    std::vector<std::vector<Token>> initialisers;
    bool array = false;
    bool checked = false;
};

// The names of objects with literal initialisers that were not kept for lack
// of memory, as 64-bit hashes in a table made on the first one, so that a
// call that names one is reported rather than passed over.
class DroppedNames {
  public:
    static constexpr size_t capacity = size_t{1} << 19; // names; twice as many slots (8 MB)

    // False when the table is full and `name` is not in it.
    bool add(std::string_view name) {
        if (slots_.empty())
            slots_.assign(2 * capacity, 0);
        const uint64_t h = hash(name);
        size_t k = h & (slots_.size() - 1);
        for (; slots_[k] != 0; k = (k + 1) & (slots_.size() - 1)) {
            if (slots_[k] == h)
                return true;
        }
        if (count_ == capacity)
            return false;
        slots_[k] = h;
        count_++;
        return true;
    }

    bool contains(std::string_view name) const {
        if (slots_.empty())
            return false;
        const uint64_t h = hash(name);
        for (size_t k = h & (slots_.size() - 1); slots_[k] != 0;
             k = (k + 1) & (slots_.size() - 1)) {
            if (slots_[k] == h)
                return true;
        }
        return false;
    }

  private:
    static uint64_t hash(std::string_view s) {
        uint64_t h = 1469598103934665603ull;
        for (const char c : s) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        return h | 1; // never 0, the empty slot
    }

    std::vector<uint64_t> slots_;
    size_t count_ = 0;
};

constexpr size_t max_argument_tokens = 1 << 16;

enum class Declarator { none, named, in_brackets, after_brackets };
enum class Capture { off, first, single, braces };

// What a '(' as the next token would call: a watched function, the place of
// its name, and whether the name is being declared rather than called.
struct Callee {
    const FunctionSpec *function = nullptr;
    size_t offset = 0;
    bool declared = false;
};

// The reading of the token stream: the names before a '(', and the
// declaration or initialiser being written.  The body of a #define is read
// with a reading of its own, so that nothing of the directive carries into
// the code around it, nor the other way.
struct Reading {
    Seen prev;
    Seen before_paren; // what came before the last '('
    // The qualified name being written ("ns::emit"), and what came before it.
    bool chain_active = false;
    Seen chain_before;
    std::string chain;
    Callee callee;
    bool name_pending = false; // `callee` is to be found from the name in `prev`
    // Template arguments after a watched name ("emit<int>"): the call they
    // lead to, the '<' open, and the brackets open inside them.
    Callee angled;
    size_t angle_depth = 0;
    size_t angle_brackets = 0;

    // The declaration being written.
    long count = 0;
    bool const_seen = false;
    bool constexpr_seen = false;
    long last_const = -1;
    long last_star = -1;
    Declarator declarator = Declarator::none;
    std::string_view decl_name;
    bool decl_array = false;
    int bracket_depth = 0;

    // The initialiser being kept.
    Capture capture = Capture::off;
    std::string target;
    bool target_array = false;
    bool target_const = false;
    std::vector<Token> element;
    std::vector<std::vector<Token>> captured;
    bool capture_dropped = false;
};

// Where the scanner stands in a preprocessing directive.
enum class Directive {
    none,         // not in one, nor at the start of a line
    line_start,   // no token yet on this line: a '#' starts one
    name,         // after its '#'
    skipped,      // in one whose tokens count for nothing
    macro_name,   // after "#define"
    macro_params, // in a function-like macro's parameter list
    macro_body,   // in a #define body, read as code of its own
};

class Scanner {
  public:
    Scanner(const Input &input, const std::vector<FunctionSpec> &functions, ScanSink &sink,
            bool read_all)
        : data_(input.data()), logical_(input.data()), s_(logical_.chars()), functions_(functions),
          watched_(functions), sink_(sink), problems_only_(!read_all && watched_.absent_from(s_)),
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
            case newline:
                if (!problems_only_)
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
        // Calls left open at the end, the outermost first; one whose format
        // was found has had its strings checked.
        const auto unclosed = [this](const FunctionSpec &f, size_t offset, bool decided) {
            if (!decided)
                note(offset, "call of '" + f.name + "' is not closed; skipped");
        };
        outer_.each(functions_, unclosed);
        if (has_top_)
            unclosed(*top_.function, top_.offset, top_.decided);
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
        if (!lex_literal(from, s_.substr(from, i_ - from)))
            return true;
        boundary_ = i_;
        return false;
    }

    /* -- reports -- */

    void problem(size_t logical, std::string message) {
        const size_t at = logical_.at(logical);
        sink_.problem(Diagnostic::of_input(vel::severity::error, at, std::move(message)));
        unsettled_ = true;
    }

    // A format argument passed over because of a limit of the scanner: an
    // error, so that no call goes unchecked without a word and a status.
    void limit(size_t at, std::string message) {
        Diagnostic d = Diagnostic::of_input(vel::severity::error, at, std::move(message));
        d.rule = &limit_rule();
        sink_.problem(std::move(d));
        unsettled_ = true;
    }

    // After a token whose problems have all been reported: outside watched
    // calls nothing can come before where the scan stands.  (A token may
    // report a later byte before its own start, as an unterminated literal
    // with a bad escape does.)
    void settle() {
        if (unsettled_ && !has_top_) {
            sink_.settled(logical_.at(i_));
            unsettled_ = false;
        }
    }

    void note(size_t at, std::string message) {
        sink_.note(Diagnostic::of_input(vel::severity::warning, at, std::move(message)));
    }

    size_t open_calls() const {
        return open_;
    }

    // True when a call opened in the stream being read is open.
    bool inside_call() const {
        return open_calls() > call_floor_;
    }

    // True when the literal about to be read must be kept: it may be part of
    // a watched call's argument.
    bool wanted() const {
        return reads_tokens() && inside_call() && top_.keeping && !top_.overflow && !top_.tainted;
    }

    // Whether tokens now reach the readers of calls and declarations.
    bool reads_tokens() const {
        return directive_ == Directive::none || directive_ == Directive::line_start ||
               directive_ == Directive::macro_body;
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

    // A punctuation token of `length` characters; a digraph is given the
    // spelling of what it stands for.
    __attribute__((always_inline)) void punct(size_t length, std::string_view spelling = {}) {
        if (problems_only_) {
            i_ += length;
            return;
        }
        Token t{Kind::punct, spelling.empty() ? s_.substr(i_, length) : spelling, logical_.at(i_),
                0};
        i_ += length;
        t.end = logical_.at(i_);
        token(t);
    }

    // The digraphs "<:" ":>" "<%" "%>" "%:" "%:%:", and the tokens whose
    // halves would mislead the readers: "##" (no directive) and "&&" (no
    // reference before a name).
    void lex_punct() {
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

    void lex_identifier() {
        const size_t from = i_;
        while (i_ < s_.size() && is_ident_char(s_[i_]))
            i_++;
        const std::string_view name = s_.substr(from, i_ - from);
        if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'') && lex_literal(from, name))
            return;
        if (!problems_only_)
            token(Token{Kind::identifier, name, logical_.at(from), logical_.at(i_)});
    }

    // Lexes the literal whose quote is at i_ and whose prefix `prefix` (empty
    // for none) stands at `from`; false, with nothing read, when the prefix
    // and quote make no literal.
    bool lex_literal(size_t from, std::string_view prefix) {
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
            t.string = static_cast<int>(top_.strings.size());
            top_.strings.push_back(std::move(value));
        }
        token(t);
    }

    /* -- directives -- */

    // A directive is a unit of its own: it starts with a '#' (or "%:") that
    // is the first token of a line and ends at the first line end that no
    // splice takes out (a comment inside it, even over several lines, is a
    // blank of it).  Its tokens reach no reader, but those of a #define body,
    // which is read as code of its own.
    void token(const Token &t) {
        if (problems_only_)
            return;
        if (directive_ == Directive::none)
            read_token(t);
        else
            first_or_directive_token(t);
    }

    // The first token of a line, or a token of a directive: kept out of the
    // way of the others.
    __attribute__((noinline)) void first_or_directive_token(const Token &t) {
        if (directive_ != Directive::line_start) {
            directive_token(t);
        } else if (is_punct(t, '#')) {
            begin_directive();
        } else {
            directive_ = Directive::none;
            read_token(t);
        }
    }

    void end_of_line() {
        if (directive_ != Directive::none && directive_ != Directive::line_start)
            end_directive();
        directive_ = Directive::line_start;
    }

    void begin_directive() {
        directive_ = Directive::name;
        // Which arguments a call has, or what its format argument holds,
        // depends then on the build.  (A directive inside a call within the
        // argument leaves the argument as it is: it holds a call.)
        if (has_top_ && (top_.depth == 0 || top_.keeping))
            cross_directive(top_);
        // An initialiser cannot be read across one, but between the elements
        // of a brace list (every branch's elements are kept).
        if (r_->capture != Capture::off &&
            !(r_->capture == Capture::braces && r_->element.empty())) {
            drop_capture(false);
            finish_capture();
        }
    }

    void directive_token(const Token &t) {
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
                begin_macro_body();
            }
            return;
        case Directive::macro_params:
            if (is_punct(t, '('))
                macro_depth_++;
            else if (is_punct(t, ')') && --macro_depth_ == 0)
                begin_macro_body();
            return;
        case Directive::macro_body:
            read_token(t);
            return;
        default:
            return;
        }
    }

    // A call in a #define body is checked where it stands: its literals are
    // what every expansion passes.
    void begin_macro_body() {
        directive_ = Directive::macro_body;
        static const Reading fresh;
        body_reading_ = fresh; // a copy keeps the buffers of the last body's
        r_ = &body_reading_;
        call_floor_ = open_calls();
    }

    void end_directive() {
        if (directive_ == Directive::macro_body) {
            // The body's calls end with it.
            while (inside_call()) {
                if (!top_.decided)
                    note(top_.offset, "call of '" + top_.function->name +
                                          "' is not closed in its macro definition; skipped");
                pop_top();
            }
            if (r_->capture != Capture::off) {
                drop_capture(false);
                finish_capture();
            }
            r_ = &outer_reading_;
            call_floor_ = 0;
            if (!has_top_)
                sink_.settled(logical_.at(i_));
        }
        directive_ = Directive::none;
    }

    // A directive stands among the arguments of `call`, or in its format
    // argument: a format not found yet is given up on.
    void cross_directive(Call &call) {
        if (call.decided)
            return;
        call.decided = true;
        call.keeping = false;
        call.tokens.clear();
        call.strings.clear();
        note(call.offset, "call of '" + call.function->name +
                              "' has a preprocessing directive among its arguments; skipped");
    }

    /* -- tokens -- */

    void read_token(const Token &t) {
        current_ = t.offset;
        if (r_->capture != Capture::off)
            capture(t);
        else
            declaration(t);
        if (inside_call())
            in_call(t);
        else if (is_punct(t, '(') && callee().function != nullptr && !callee().declared)
            open_call(callee());
        track_names(t);
        if (is_punct(t, '('))
            r_->before_paren = r_->prev;
        r_->prev = t;
    }

    // Finds what a '(' after `t` would call: a watched name, the same after
    // its template arguments ("emit<int>"), or in parentheses ("(emit)").
    void track_names(const Token &t) {
        Reading &r = *r_;
        if (t.kind == Kind::identifier) {
            if (r.prev.kind == Kind::punct && r.prev.text == "::" && r.chain_active) {
                if (watched_.any_qualified())
                    r.chain += t.text;
            } else {
                r.chain_active = true;
                r.chain_before = r.prev;
                if (watched_.any_qualified())
                    r.chain = t.text;
            }
            r.callee.function = nullptr;
            r.name_pending = true;
            return;
        }
        if (is_punct(t, "::")) {
            if (!(r.prev.kind == Kind::identifier && r.chain_active)) {
                r.chain_active = true;
                r.chain_before = r.prev;
                r.chain.clear();
            }
            if (watched_.any_qualified())
                r.chain += "::";
        } else if (r.angled.function != nullptr) {
            r.callee.function = nullptr;
            r.name_pending = false;
            r.chain_active = false;
            angle_step(t); // the call, when it closes them
            return;
        } else if (is_punct(t, '<') && callee().function != nullptr) {
            r.angled = r.callee;
            r.angle_depth = 1;
            r.angle_brackets = 0;
            r.chain_active = false;
        } else if (is_punct(t, ')') && r.chain_active && is_punct(r.chain_before, '(') &&
                   callee().function != nullptr) {
            // "(emit)": declared when what stands before the '(' says so.
            r.callee.declared = declares(r.before_paren);
            r.name_pending = false;
            r.chain_active = false;
            return;
        } else {
            r.chain_active = false;
        }
        r.callee.function = nullptr;
        r.name_pending = false;
    }

    // What a '(' now would call.  After a name it is looked up only when
    // asked, as few names are followed by what could make them a call.
    const Callee &callee() {
        if (r_->name_pending) {
            r_->name_pending = false;
            const std::string_view chain =
                watched_.any_qualified() ? std::string_view(r_->chain) : r_->prev.text;
            if (const FunctionSpec *f = watched_.find(r_->prev.text, chain); f != nullptr)
                r_->callee = Callee{f, r_->prev.offset, declares(r_->chain_before)};
        }
        return r_->callee;
    }

    // A token of template arguments: a '>' that closes the first '<' leads
    // to the call; a bracket closed that none opened, or a ';', ends them.
    void angle_step(const Token &t) {
        if (t.kind != Kind::punct || t.text.size() != 1)
            return;
        switch (t.text[0]) {
        case '<':
            if (r_->angle_brackets == 0)
                r_->angle_depth++;
            return;
        case '>':
            if (r_->angle_brackets == 0 && --r_->angle_depth == 0) {
                r_->callee = r_->angled;
                r_->angled = Callee{};
            }
            return;
        case '(':
        case '[':
            r_->angle_brackets++;
            return;
        case ')':
        case ']':
            if (r_->angle_brackets == 0)
                r_->angled = Callee{};
            else
                r_->angle_brackets--;
            return;
        case ';':
        case '{':
        case '}':
            r_->angled = Callee{};
            return;
        default:
            return;
        }
    }

    // A name and '(' after a type, a '*' or '&' or another name is a
    // declaration or definition; after a keyword that starts an expression
    // (or "template", as in "obj.template emit<int>(...)"), it is a call.
    static bool declares(const Seen &before) {
        if (before.kind == Kind::identifier)
            return !precedes_expression(before.text) && before.text != "template";
        return is_punct(before, '*') || is_punct(before, '&') || is_punct(before, '>');
    }

    size_t function_index(const FunctionSpec *f) const {
        return static_cast<size_t>(f - functions_.data());
    }

    void open_call(const Callee &callee) {
        if (has_top_)
            outer_.push(top_, function_index(top_.function));
        Call &c = top_;
        c.function = callee.function;
        c.offset = callee.offset;
        c.depth = 0;
        c.argument = 1;
        c.decided = false;
        c.keeping = callee.function->argument == 0 || callee.function->argument == 1;
        c.overflow = false;
        c.tainted = false;
        c.dropped = {};
        c.tokens.clear();
        c.strings.clear();
        has_top_ = true;
        open_++;
    }

    // Takes the innermost call off; the one around it, if any, becomes the
    // innermost, its current argument holding a call.
    void pop_top() {
        open_--;
        top_.tokens.clear();
        top_.strings.clear();
        if (outer_.size() == 0) {
            has_top_ = false;
            return;
        }
        outer_.pop(top_, functions_);
        const FunctionSpec &f = *top_.function;
        top_.overflow = false;
        top_.tainted = true;
        top_.dropped = {};
        top_.keeping = !top_.decided && (f.argument == 0 || f.argument == top_.argument);
    }

    void in_call(const Token &t) {
        Call &call = top_;
        if (t.kind == Kind::punct && t.text.size() == 1) {
            const char c = t.text[0];
            if (c == '(' || c == '[' || c == '{') {
                // A watched call inside the argument.
                if (c == '(' && callee().function != nullptr && !callee().declared) {
                    call.tainted = true;
                    open_call(callee());
                    return;
                }
                keep(call, t);
                call.depth++;
                return;
            }
            if (c == ')' || c == ']' || c == '}') {
                if (call.depth == 0) {
                    end_argument(call, true);
                    close_call();
                    return;
                }
                keep(call, t);
                call.depth--;
                return;
            }
            // A ',' inside a watched name's template arguments
            // ("emit<std::pair<int, long>>") separates no arguments.
            if (c == ',' && call.depth == 0 && r_->angled.function == nullptr) {
                end_argument(call, false);
                return;
            }
        }
        keep(call, t);
    }

    void keep(Call &call, const Token &t) {
        if (!call.keeping || call.overflow || call.tainted)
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
            if (it == objects_.end()) {
                if (dropped_.contains(t[first].text))
                    call.dropped = t[first].text;
                return false;
            }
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

    // Whether the kept start of an argument too long to keep whole may be
    // the format: past any parentheses (or none but them kept), it starts
    // with a literal or names an object, or it holds a literal.
    bool could_be_format(const std::vector<Token> &t) const {
        size_t k = 0;
        while (k < t.size() && is_punct(t[k], '('))
            k++;
        if (k == t.size() ||
            (t[k].kind == Kind::identifier && objects_.count(std::string(t[k].text)) != 0))
            return true;
        return std::any_of(t.begin() + static_cast<long>(k), t.end(), is_literal_piece);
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
            const std::string what =
                f.argument != 0 ? "argument " + std::to_string(f.argument) + " of '" + f.name + "'"
                                : "format argument of '" + f.name + "'";
            if (call.overflow && !call.tainted) {
                // Its start tells whether it can be the format.
                if (f.argument != 0 || could_be_format(call.tokens)) {
                    call.decided = true;
                    limit(at, what + " has more than " + std::to_string(max_argument_tokens) +
                                  " tokens; not checked");
                }
            } else {
                std::vector<FoundString> found;
                bool candidate = false;
                const bool ok = !call.tainted && strings_of(call, found, candidate);
                if (!ok && !call.dropped.empty()) {
                    call.decided = true;
                    limit(at, what + " names '" + std::string(call.dropped) +
                                  "', whose initialisers are beyond the " +
                                  std::to_string(object_budget_ >> 20) +
                                  " MB kept for the file's literal objects; not checked");
                } else if (f.argument != 0 || ok || candidate) {
                    call.decided = true;
                    if (ok)
                        emit(found, at);
                    else
                        note(at, what + " is not made only of string literals; skipped");
                }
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
        call.dropped = {};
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
        const size_t end = r_->prev.end;
        pop_top();
        if (!has_top_)
            sink_.settled(end + 1);
    }

    /* -- definitions of objects with literal initialisers -- */

    void reset_declaration() {
        r_->const_seen = false;
        r_->constexpr_seen = false;
        r_->last_const = -1;
        r_->last_star = -1;
        r_->declarator = Declarator::none;
    }

    void declaration(const Token &t) {
        r_->count++;
        if (t.kind == Kind::identifier) {
            if (t.text[0] == 'c' && (t.text == "const" || t.text == "constexpr")) {
                r_->const_seen = true;
                r_->constexpr_seen = r_->constexpr_seen || t.text == "constexpr";
                r_->last_const = r_->count;
            } else if (r_->declarator != Declarator::in_brackets) {
                r_->declarator = Declarator::named;
                r_->decl_name = t.text;
                r_->decl_array = false;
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
                if (r_->declarator == Declarator::named) {
                    r_->declarator = Declarator::in_brackets;
                    r_->bracket_depth = 1;
                } else if (r_->declarator == Declarator::in_brackets) {
                    r_->bracket_depth++;
                }
                return;
            case ']':
                if (r_->declarator != Declarator::in_brackets)
                    break;
                if (--r_->bracket_depth == 0) {
                    r_->declarator = Declarator::after_brackets;
                    r_->decl_array = true;
                }
                return;
            case '*':
                r_->last_star = r_->count;
                break;
            case '=':
                if (!inside_call() &&
                    (r_->declarator == Declarator::named ||
                     r_->declarator == Declarator::after_brackets) &&
                    !is_punct(r_->prev, '=')) {
                    r_->target = std::string(r_->decl_name);
                    r_->target_array = r_->decl_array;
                    // constexpr makes the object const wherever it stands.
                    r_->target_const =
                        r_->constexpr_seen || (r_->const_seen && r_->last_const > r_->last_star);
                    r_->capture = Capture::first;
                    r_->captured.clear();
                    r_->element.clear();
                    r_->capture_dropped = false;
                    r_->declarator = Declarator::none;
                    return;
                }
                break;
            default:
                break;
            }
        }
        if (r_->declarator != Declarator::in_brackets)
            r_->declarator = Declarator::none;
    }

    void capture(const Token &t) {
        switch (r_->capture) {
        case Capture::off:
            return;
        case Capture::first:
            if (is_punct(t, '{')) {
                r_->capture = Capture::braces;
                return;
            }
            if (is_punct(t, '=')) { // "==": no definition
                r_->capture = Capture::off;
                return;
            }
            r_->capture = Capture::single;
            [[fallthrough]];
        case Capture::single:
            if (is_literal_piece(t)) {
                keep_piece(t);
                return;
            }
            if ((is_punct(t, ';') || is_punct(t, ',')) && !r_->element.empty() && r_->target_const)
                finish_element();
            else
                r_->captured.clear();
            finish_capture();
            declaration(t);
            return;
        case Capture::braces:
            if (is_literal_piece(t)) {
                keep_piece(t);
                return;
            }
            if (is_punct(t, ',') && !r_->element.empty()) {
                finish_element();
                return;
            }
            if (is_punct(t, '}') && (!r_->element.empty() || !r_->captured.empty())) {
                if (!r_->element.empty())
                    finish_element();
            } else {
                r_->captured.clear();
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
        if (r_->capture_dropped)
            return;
        if (!afford(sizeof(Token))) {
            drop_capture(true);
            return;
        }
        r_->element.push_back(t);
    }

    bool afford(size_t bytes) {
        if (object_bytes_ + bytes > object_budget_)
            return false;
        object_bytes_ += bytes;
        return true;
    }

    // Drops the object being read; `budget` when for lack of memory, which
    // a call that names it then reports.
    void drop_capture(bool budget) {
        if (budget && !r_->capture_dropped && (r_->target_array || r_->target_const) &&
            !dropped_.add(r_->target) && !dropped_full_) {
            // Past the names the table holds, the rest are reported here.
            dropped_full_ = true;
            limit(current_,
                  "objects with literal initialisers take more than the " +
                      std::to_string(object_budget_ >> 20) + " MB kept for them: '" + r_->target +
                      "' and those defined after it are not kept; calls that name them are not "
                      "checked");
        }
        r_->capture_dropped = true;
        std::vector<Token>().swap(r_->element);
        std::vector<std::vector<Token>>().swap(r_->captured);
    }

    void finish_element() {
        // An initialiser's vector and its allocation.
        if (r_->capture_dropped || !afford(sizeof(std::vector<Token>) + 32)) {
            drop_capture(true);
            return;
        }
        r_->captured.push_back(std::move(r_->element));
        r_->element.clear();
    }

    void finish_capture() {
        // The map's entry for the name.
        if (!r_->capture_dropped && !r_->captured.empty() &&
            !afford(sizeof(LiteralObject) + r_->target.size() + 64))
            drop_capture(true);
        if (!r_->capture_dropped && !r_->captured.empty() &&
            (r_->target_array || r_->target_const)) {
            LiteralObject &object = objects_[r_->target];
            object.initialisers = std::move(r_->captured);
            object.array = r_->target_array;
            object.checked = false;
        }
        r_->captured.clear();
        r_->element.clear();
        r_->capture_dropped = false;
        r_->capture = Capture::off;
    }

    std::string_view data_;
    Logical logical_;
    std::string_view s_;
    const std::vector<FunctionSpec> &functions_;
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

    Directive directive_ = Directive::line_start;
    size_t macro_depth_ = 0; // parentheses open in a macro's parameter list
    size_t call_floor_ = 0;  // calls open around the #define being read

    Reading outer_reading_;
    Reading body_reading_; // of a #define body
    Reading *r_ = &outer_reading_;

    // The innermost open call, whole, and the others packed.
    Call top_;
    bool has_top_ = false;
    OuterCalls outer_;
    size_t open_ = 0;    // calls open
    size_t current_ = 0; // the offset of the token being read

    std::unordered_map<std::string, LiteralObject> objects_;
    // The memory the objects' tokens may take: 32 MB, and the input's size
    // again when it has no line splices (whose removal copies the text), so
    // that the input, its tables and the rest stay within twice the input
    // and 64 MB.
    // An object that does not fit is not kept, and a call that names it is
    // reported as not checked.
    size_t object_budget_ = 0;
    size_t object_bytes_ = 0;
    DroppedNames dropped_;
    bool dropped_full_ = false;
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
